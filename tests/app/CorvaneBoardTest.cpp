// The authored "Corvane" board: its values file, the board object's parts and order, the
// brick template, and a tap on a column of the real board.
#include "app/CorvaneBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameController_Quarrow.h"
#include "board/InputController.h"
#include "common/WorldFixture.h"
#include "platform/Animator.h"
#include "platform/Effect.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "shell/Sound.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

// Checks the authored board in two stages: the values file on its own, then the board object built
// from it. The preset tests load the JSON or parse damaged copies of its text, without building a
// board. The fixture turns the same values into a template, instantiates it under a canvas and
// runs one frame; the board tests then read that object's components, siblings, rectangles and
// animator. The last test plays a move and reads the result from stored progress. Asset root,
// progress and theme are static state, so they are set up before the board and reset afterwards.
constexpr const char* kGameId = "Corvane";

TEST(GamePresetTest, TheAuthoredValuesLoad) {
  Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
  const GamePresetValues v = LoadGamePreset(kGameId);
  EXPECT_EQ(v.bricksCount, (Vector2Int{5, 8}));
  // One frame at 60 a second is about 0.0167 s; a shorter move would be over before it could be
  // seen.
  EXPECT_GT(v.moveDuration, 1.0F / 60);
  EXPECT_GT(v.fallSpeed, 1.0F);
  // Board, preview and a strip for the counters fit the 540 × 960 layout.
  const GamePresetValues::Layout& l = v.layout;
  // Five columns plus the padding on both sides. The authored cell of 80 makes the columns 400
  // wide, which leaves at most 70 of padding a side.
  EXPECT_LE(l.cellSize * 5 + 2 * l.fieldPadding, 540);
  // Adds up from the bottom: board edge, eight rows, gap, scaled preview cell. Eight rows of 80
  // already use 640 of the 900 allowed.
  const float previewTop = l.boardBottom + l.cellSize * 8 + l.previewGap + l.cellSize * l.previewScale;
  EXPECT_LE(previewTop, 960 - 60);
}

TEST(GamePresetTest, MalformedValuesNameTheFileAndTheField) {
  Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
  const std::string good = Resources::LoadText("Games/Corvane.json");
  struct Case {
    const char* from;
    const char* to;
    const char* field;
  };
  // Each `from` must match the authored file to the character, spacing included, so changing one
  // of these values in the JSON means changing it here too. The expected text is only the
  // beginning of the message.
  const Case cases[] = {
      {"\"fallSpeed\": 12", "\"fallSpeed\": \"fast\"", "fallSpeed: expected a number"},
      {"\"fallSpeed\": 12", "\"fallSpeed\": 0", "fallSpeed: must be above 0"},
      {"\"moveDuration\": 0.08", "\"moveDuration\": 0.01", "moveDuration: must be longer than one frame"},
      {"\"coinProbability\": 0.1", "\"coinProbability\": 1.5", "coinProbability: must lie in 0"},
      {"\"x\": 5", "\"x\": 0", "bricksCount.x: must lie in 1"},
      {"\"cellSize\": 80", "\"cellSizes\": 80", "layout.cellSize: missing"},
      {"\"spawnColumns\": true", "\"spawnColumns\": 1", "spawnColumns: expected true or false"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // A `from` that no longer occurs stops the test here with its text shown; replace() would
    // otherwise throw std::out_of_range.
    ASSERT_NE(at, std::string::npos) << c.from;
    // Only the first match is replaced, so the x of bricksCount must be the first `"x": 5` in the
    // file.
    text.replace(at, std::string(c.from).size(), c.to);
    try {
      (void)ParseGamePreset(text, "Games/Corvane.json");
      // Reached only if the parser returned normally, so an accepted bad value counts as a
      // failure.
      ADD_FAILURE() << "accepted " << c.to;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Games/Corvane.json: ") + c.field), std::string::npos)
          << e.what();
    }
  }
  // Well-formed JSON is refused as well when its root is an array instead of an object.
  EXPECT_THROW((void)ParseGamePreset("[1]", "Games/Corvane.json"), AssetError);
}

class CorvaneBoardTest : public test::WorldFixture {
 protected:
  // The old root is saved before it is replaced, and progress is cleared before anything reads it.
  // The effects, the canvas and the level type exist before the board is instantiated, and the
  // closing frame lets the board put out its first bricks.
  void SetUp() override {
    previousRoot_ = Resources::Root();
    Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
    Forget();
    Effects::Register("DestroyVFX");
    Effects::Register("CoinVFX");
    preset = LoadGamePreset(kGameId);
    GameObject* canvas = CreateCanvas();
    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>()->currentLevelType = LevelType::Simple;
    UserProgress::Current().SetCurrentGameId(kGameId);
    boardObject = Instantiate(MakeCorvaneBoardTemplate(preset), canvas);
    boardObject->name = kGameId;
    board = boardObject->GetComponent<GameController_Quarrow>();
    Frame();
  }
  void TearDown() override {
    Forget();
    Resources::ClearTemplates();
    Resources::SetRoot(previousRoot_);
  }
  static void Forget() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }
  // Takes corners 0 and 2 as opposite ends, so it suits unrotated objects: corners (70, 100) and
  // (470, 740) give a rectangle of 400 by 640 at (70, 100).
  static Rect WorldRect(const GameObject& o) {
    Vector3 c[4];
    o.transform().GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
  }
  // Finds bricks by tag, so the preview is among them.
  [[nodiscard]] std::vector<NumberedBrick*> Bricks() const {
    std::vector<NumberedBrick*> out;
    for (GameObject* o : GameObject::FindGameObjectsWithTag("Square")) {
      out.push_back(o->GetComponent<NumberedBrick>());
    }
    return out;
  }
  [[nodiscard]] NumberedBrick* Preview() const {
    return board->nextBrickPoint->GetComponentInChildren<NumberedBrick>();
  }
  // The first tagged brick that is not the preview, or null if there is none. It is unambiguous
  // only while no brick has landed, since landed ones would match too.
  [[nodiscard]] NumberedBrick* Waiting() const {
    for (NumberedBrick* b : Bricks()) {
      if (b != Preview()) {
        return b;
      }
    }
    return nullptr;
  }

  GamePresetValues preset;
  GameObject* boardObject = nullptr;
  GameController_Quarrow* board = nullptr;

 private:
  std::string previousRoot_;
};

TEST_F(CorvaneBoardTest, TapsReachTheBoardBeforeItsDropAndKeysAreRead) {
  std::vector<std::string> order;
  // Walks the components in their stored order. Comparing the whole list below also catches a
  // missing or doubled controller.
  for (const auto& c : boardObject->components()) {
    if (dynamic_cast<TapInputController*>(c.get()) != nullptr) {
      order.push_back("tap");
    }
    if (dynamic_cast<PointerInputController*>(c.get()) != nullptr) {
      order.push_back("pointer");
    }
    if (dynamic_cast<StandaloneInputController*>(c.get()) != nullptr) {
      order.push_back("keys");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"tap", "pointer", "keys"}));
  const auto* pointer = boardObject->GetComponent<PointerInputController>();
  EXPECT_EQ(pointer->moveThreshold, preset.moveThreshold);
  EXPECT_EQ(pointer->swipeThreshold, preset.swipeThreshold);
  ASSERT_NE(board->soundCollection.Get(), nullptr);
  for (const SoundId id : {SoundId::Landing, SoundId::Merging, SoundId::Destroying}) {
    EXPECT_NE(board->soundCollection->GetSfx(id), nullptr);
  }
}

TEST_F(CorvaneBoardTest, ColumnStripsLieBehindTheBricksAndThePreviewAboveTheBoard) {
  GameObject* field = board->fieldTransform.Get();
  GameObject* columns = board->columnsParent.Get();
  ASSERT_EQ(columns->childCount(), 5);
  EXPECT_EQ(columns->parent(), field);
  NumberedBrick* waiting = Waiting();
  ASSERT_NE(waiting, nullptr);
  EXPECT_LT(columns->GetSiblingIndex(), waiting->gameObject()->GetSiblingIndex()) << "strips draw first";
  EXPECT_LT(board->fieldBackGround->GetSiblingIndex(), columns->GetSiblingIndex());

  const Rect fieldRect = WorldRect(*field);
  const Rect previewRect = WorldRect(*Preview()->gameObject());
  EXPECT_GE(previewRect.y, fieldRect.y + fieldRect.height) << "the preview's row is above the top row";
  EXPECT_NEAR(fieldRect.x + fieldRect.width / 2, 270, 0.5F) << "centred";
  EXPECT_GE(fieldRect.width, 400) << "large";
  const Rect cell = WorldRect(*waiting->gameObject());
  EXPECT_NEAR(cell.width, fieldRect.width / 5, 0.01F) << "a brick is one cell";
  // The spawn column is the middle one of five, index 2, so its centre lies two and a half cells
  // from the field's left edge.
  EXPECT_NEAR(cell.x + cell.width / 2, fieldRect.x + 2.5F * cell.width, 0.01F) << "centred on the spawn column";
}

TEST_F(CorvaneBoardTest, BricksTakeNoPointerHitsAndCarryTheirParts) {
  for (NumberedBrick* b : Bricks()) {
    EXPECT_EQ(b->gameObject()->tag, "Square");
    EXPECT_EQ(b->transform().pivot, (Vector2{0.5F, 0.5F}));
    // A graphic that took pointer hits would keep a tap from the column strip behind the brick;
    // the strips checked at the end must take them.
    for (const Graphic* g :
         std::vector<const Graphic*>{b->sprite.Get(), b->label.Get(), b->spriteBack.Get(), b->labelImage.Get()}) {
      ASSERT_NE(g, nullptr);
      EXPECT_FALSE(g->raycastTarget) << g->gameObject()->name;
    }
    EXPECT_TRUE(b->label->bold);
    EXPECT_GT(b->sprite->cornerRadius, 0);
    EXPECT_EQ(b->moveDuration, preset.moveDuration);
  }
  EXPECT_TRUE(Waiting()->spriteBack->gameObject()->activeSelf()) << "the waiting brick shows its back plate";
  EXPECT_FALSE(Preview()->spriteBack->gameObject()->activeSelf());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(board->columnsParent->GetChild(i)->GetComponent<Image>()->raycastTarget);
  }
}

TEST_F(CorvaneBoardTest, EveryBrickTriggerPlaysAClip) {
  auto* animator = Waiting()->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  for (const char* trigger : {"Land", "Merge", "Destroy", "Blink", "Default"}) {
    animator->SetTrigger(trigger);
    Frame();
    EXPECT_EQ(animator->CurrentClip(), trigger);
    EXPECT_TRUE(animator->IsPlaying()) << trigger;
  }
  animator->SetTrigger("Merge");
  // Runs well past the 0.18 s wait, so a clip still playing is too long. The scale must then be
  // back at 1, or the brick would stay deformed.
  Step(0.3F);
  EXPECT_FALSE(animator->IsPlaying()) << "the clips fit the 0.18 s the code waits";
  EXPECT_EQ(Waiting()->transform().localScale, (Vector3{1, 1, 1}));
}

TEST_F(CorvaneBoardTest, ATapOnAColumnMovesTheBrickThereAndDropsIt) {
  const Rect strip = WorldRect(*board->columnsParent->GetChild(0));
  const Rect field = WorldRect(*board->fieldTransform.Get());
  ClickAt({strip.x + strip.width / 2, field.y + field.height * 0.8F});
  Step(3);
  const std::vector<std::int64_t> stored = UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId)->GetField();
  EXPECT_NE(stored[0], 0) << "the brick landed in column 0";
  // A brick left in its spawn column would fill one of these cells instead.
  for (std::size_t i = 1; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i], 0) << i;
  }
}

}  // namespace
}  // namespace quarrow
