/*
 * Sets up a playable board that a test can start, feed with input and read back as text.
 * BuildBoard first puts a stored game, if there is one, into the progress, then creates the board
 * and fills in its settings; the board starts up in the next frame, which StartBoard runs. After
 * that a test drops bricks, waits with Settle and compares LiveRows or Record. The singletons for
 * boosters, themes and progress are reset around each test, so no state passes from one to the
 * next.
 */
#pragma once
// A small falling-brick board on a test World: a temporary assets folder with two themes,
// stand-in effect templates, a level-type holder, and a board whose layout is easy to
// reason about (cells of 50 × 50 units from (20, 40), one unit = one screen pixel).
// Boards are written and read as rows of numbers, top row first, "." for an empty cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/GameController_Quarrow.h"
#include "board/InputController.h"
#include "board/NumberedBrick.h"
#include "boosters/BoostersController.h"
#include "common/TempDir.h"
#include "common/WorldFixture.h"
#include "platform/Animator.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "shell/SoundClips.h"
#include "themes/ThemeController.h"

namespace quarrow::test {

// Opens the protected parts of the board to the tests.
class TestBoard : public GameController_Quarrow {
 public:
  using BaseGameController::AnimateDestroy;
  using BaseGameController::BrickAt;
  using BaseGameController::BrickPositionToCoords;
  using BaseGameController::field;
  using BaseGameController::GetAdjacentAreaCoords;
  using BaseGameController::GetBrickSize;
  using BaseGameController::GetCoords;
  using BaseGameController::GetWorldBrickSize;
  using BaseGameController::TryGetCoords;
  using GameController_Quarrow::currentBrickCoords;
  using GameController_Quarrow::endIndex;
  using GameController_Quarrow::highestBrickNumber;
  using GameController_Quarrow::highestIndex;
  using GameController_Quarrow::isFalling;
  using GameController_Quarrow::Merge;
  using GameController_Quarrow::nextBrick;
  using GameController_Quarrow::Normalize;
  using GameController_Quarrow::SetStartAndEndIndex;
  using GameController_Quarrow::SpawnBrick;
  using GameController_Quarrow::SpawnCell;
  using GameController_Quarrow::startIndex;
  using BaseGameControllerOf<GameStateQuarrow>::gameState;

  using BaseGameController::BoosterRunning;
  using BaseGameController::OnHighlightedTargetClick;

  // Counts the calls of BoosterExecute. While executeBoosters is false the call ends with the
  // count and the board stays as it was, so a test can check the choice of a target on its own.
  int targetClicks = 0;
  bool executeBoosters = false;  // run the real booster after counting the click
  void BoosterExecute(Component* target) override {
    ++targetClicks;
    if (executeBoosters) {
      BaseGameControllerOf<GameStateQuarrow>::BoosterExecute(target);
    }
  }
};

// The defaults describe a new 5 × 8 game. The values from current to endIndex are read only by
// StoreGame, so they have no effect while rows is empty.
struct BoardSetup {
  Vector2Int size{5, 8};
  LevelType level = LevelType::Simple;
  Vector2 brickPivot{0.5F, 0.5F};
  float fallSpeed = 10;  // one row per 0.1 s
  float moveDuration = 0.1F;
  // Zero keeps chance out of the tests; a test that wants coins raises it.
  float coinProbability = 0;
  bool columns = true;
  bool tapInput = true;
  bool pointerInput = true;
  // A stored game to resume (rows, top first); empty for a new game.
  std::vector<std::string> rows;
  Vector2Int current{-1, -1};  // stored current brick cell; default: the spawn cell
  std::int64_t currentNumber = 2;
  std::int64_t nextNumber = 2;
  std::int64_t highest = 0;
  int startIndex = 1;
  int endIndex = 3;
};

class BoardFixture : public WorldFixture {
 protected:
  static constexpr float kCell = 50;
  static constexpr Vector2 kOrigin{20, 40};
  static constexpr float kPadding = 6;
  // Names the board object and is also the key under which StoreGame files the record. The two
  // must stay the same for a stored game to be found.
  static constexpr const char* kGameId = "Corvane";

  // The themes file is written and closed before the resources root points to its folder, and the
  // singletons are reset after that, so whatever is created next reads the test's themes.
  void SetUp() override {
    std::filesystem::create_directories(assets_.path() / "Themes");
    std::ofstream(assets_.path() / "Themes" / "ThemesCollectionCorvane.json") << kThemes;
    previousRoot_ = Resources::Root();
    Resources::SetRoot(assets_.path().string());
    ResetSingletons();
    Resources::RegisterTemplate("DestroyVFX",
                                [](GameObject* parent) { return GameObject::Create("DestroyVFX", parent); });
    Resources::RegisterTemplate("CoinVFX", [](GameObject* parent) { return GameObject::Create("CoinVFX", parent); });
    canvas = CreateCanvas();
    difficulty = GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
  }

  void TearDown() override {
    // A test may have destroyed the board itself, which leaves boardObject pointing at nothing;
    // the handle tells whether it is still alive. A board that still lives goes before the
    // singletons and templates are reset.
    if (boardObject != nullptr && Object::IsAlive(boardHandle_)) {
      DestroyImmediate(boardObject);
    }
    ResetSingletons();
    Resources::ClearTemplates();
    Resources::SetRoot(previousRoot_);
  }

  static void ResetSingletons() {
    BoostersController::ResetInstance();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  // Forgets the in-memory progress (and the theme controller that follows it), so the next
  // board reads its record from the store as a fresh run would.
  static void ForgetProgress() { ResetSingletons(); }

  // Returns a function that builds one brick under a given parent. It captures its two settings by
  // value, because the board calls it long after BuildBoard has returned.
  static Template BrickTemplate(Vector2 pivot, float moveDuration) {
    return [pivot, moveDuration](GameObject* parent) {
      GameObject* root = GameObject::Create("Brick", parent);
      root->tag = "Square";
      root->transform().pivot = pivot;
      root->transform().sizeDelta = {kCell, kCell};
      auto* brick = root->AddComponent<NumberedBrick>();
      brick->moveDuration = moveDuration;
      GameObject* back = GameObject::Create("Back", root);
      back->transform().StretchToParent();
      brick->spriteBack = back->AddComponent<Image>();
      GameObject* body = GameObject::Create("Body", root);
      body->transform().StretchToParent();
      brick->sprite = body->AddComponent<Image>();
      for (const char* name : {"SeriesBar1", "SeriesBar2"}) {
        GameObject* bar = GameObject::Create(name, root);
        // The series bars start hidden, so a test can tell when the brick shows them.
        bar->SetActive(false);
        brick->seriesBars.emplace_back(bar->AddComponent<Image>());
      }
      GameObject* label = GameObject::Create("Label", root);
      label->transform().StretchToParent();
      brick->label = label->AddComponent<Text>();
      GameObject* picture = GameObject::Create("LabelImage", root);
      picture->transform().StretchToParent();
      brick->labelImage = picture->AddComponent<Image>();
      for (Graphic* g : std::vector<Graphic*>{brick->spriteBack.Get(), brick->sprite.Get(), brick->label.Get(),
                                              brick->labelImage.Get()}) {
        // These four graphics let a press through, so a brick does not catch a click meant for
        // what lies behind it.
        g->raycastTarget = false;
      }
      auto* animator = root->AddComponent<Animator>();
      for (const char* trigger : {"Land", "Merge", "Destroy", "Blink", "Default"}) {
        // Each clip has a single key, scale 1 at time 0. It takes the usual time but leaves the
        // brick's size alone, so the timing is real and positions and sizes stay easy to predict.
        animator->AddClip(trigger, {kBrickAnimationSeconds, false, {{"", AnimProperty::Scale, {{0, 1}}}}});
      }
      return root;
    };
  }

  // A column is an image with a plain Brick on it. It carries no tag, so CountSquares does not
  // count it.
  static Template ColumnTemplate() {
    return [](GameObject* parent) {
      GameObject* column = GameObject::Create("Column", parent);
      auto* image = column->AddComponent<Image>();
      column->AddComponent<Brick>()->sprite = image;
      return column;
    };
  }

  // Builds the board (and the stored game it resumes); its start-up runs in the next frame.
  TestBoard* BuildBoard(const BoardSetup& s = {}) {
    // Kept because PlaceOnBoard and LiveRows need the board's size later.
    setup = s;
    difficulty->currentLevelType = s.level;
    // The record goes in before the board exists, since the board looks for a game to resume when
    // it starts up.
    if (!s.rows.empty()) {
      StoreGame(s);
    }

    boardObject = GameObject::Create(kGameId, canvas);
    boardHandle_ = boardObject->Handle();
    boardObject->transform().StretchToParent();
    // The component is added before its settings are filled in. This works because its start-up
    // waits for the next frame, so no frame may run before the end of this method.
    board = boardObject->AddComponent<TestBoard>();
    board->soundCollection = AddSoundCollection(boardObject);
    if (s.tapInput) {
      boardObject->AddComponent<TapInputController>();
    }
    if (s.pointerInput) {
      boardObject->AddComponent<PointerInputController>();
    }

    fieldObject = GameObject::Create("Field", boardObject);
    const Vector2 size{kCell * static_cast<float>(s.size.x), kCell * static_cast<float>(s.size.y)};
    // The position is the field's centre. A 5 × 8 board is 250 × 400 units, so its centre is (145,
    // 240) and it reaches from (20, 40) to (270, 440), which CellCentre relies on.
    fieldObject->transform().Anchor({0, 0}, size, kOrigin + size * 0.5F);
    GameObject* background = GameObject::Create("FieldBackGround", fieldObject);
    background->transform().StretchToParent();
    // On a stretched object this is the extra size over the parent: 12 units in all, which is 6
    // beyond each edge of the field.
    background->transform().sizeDelta = {2 * kPadding, 2 * kPadding};
    background->AddComponent<Image>();
    columnsObject = GameObject::Create("Columns", fieldObject);
    columnsObject->transform().StretchToParent();
    GameObject* preview = GameObject::Create("NextBrickPoint", boardObject);
    // Centred over the field, one cell above its top edge: (145, 490) for the default board.
    preview->transform().Anchor({0, 0}, {kCell, kCell}, {kOrigin.x + size.x / 2, kOrigin.y + size.y + kCell});

    board->bricksCount = s.size;
    board->fieldTransform = fieldObject;
    board->brickTemplate = BrickTemplate(s.brickPivot, s.moveDuration);
    board->coinProbability = s.coinProbability;
    board->fallSpeed = s.fallSpeed;
    board->fieldBackGround = background;
    board->nextBrickPoint = preview;
    board->columnsParent = columnsObject;
    board->columnTemplate = ColumnTemplate();
    board->spawnColumns = s.columns;
    return board;
  }

  // Builds the board and runs its start-up.
  TestBoard* StartBoard(const BoardSetup& s = {}) {
    BuildBoard(s);
    Frame();
    return board;
  }

  void StoreGame(const BoardSetup& s) {
    auto record = std::make_unique<GameStateQuarrow>();
    record->SetField(FieldFromRows(s.rows, s.size));
    // The middle column of the top row, (2, 7) on a 5 × 8 board. For an even width the division
    // picks the column right of the middle, so a width of 4 gives column 2.
    const Vector2Int spawn{s.size.x / 2, s.size.y - 1};
    // Only a negative x asks for the spawn cell; y is not looked at for this choice.
    record->SetCurrentBrickCoords(s.current.x < 0 ? spawn : s.current);
    record->SetCurrentBrick(s.currentNumber);
    record->SetNextBrick(s.nextNumber);
    record->SetHighestBrick(s.highest);
    record->SetStartIndex(s.startIndex);
    record->SetEndIndex(s.endIndex);
    // The progress takes over the record, so it must not be used here afterwards.
    UserProgress::Current().SetGameState(kGameId, std::move(record));
  }

  // Puts bricks straight onto the live board of a started game and stores it: for boards
  // that a stored game may not hold (a brick above a gap, a number outside the table).
  void PlaceOnBoard(const std::vector<std::string>& rows) {
    // Uses the size kept by BuildBoard, so it can only be called once a board has been built.
    const std::vector<std::int64_t> values = FieldFromRows(rows, setup.size);
    for (int x = 0; x < setup.size.x; ++x) {
      for (int y = 0; y < setup.size.y; ++y) {
        // Cells are stored column by column: (2, 7) on a board 8 high is index 2 * 8 + 7 = 23. A
        // "." became 0 and is skipped, so it leaves a brick that is already in that cell alone.
        if (const std::int64_t v = values[static_cast<std::size_t>(x * setup.size.y + y)]; v != 0) {
          board->field(x, y) = board->SpawnBrick({x, y}, v, false);
        }
      }
    }
    board->SaveGame();
  }

  // Turns text rows into the flat list of numbers that the game record stores, with 0 for an empty
  // cell.
  static std::vector<std::int64_t> FieldFromRows(const std::vector<std::string>& rows, Vector2Int size) {
    EXPECT_EQ(static_cast<int>(rows.size()), size.y) << "one text row per board row";
    std::vector<std::int64_t> values(static_cast<std::size_t>(size.x * size.y), 0);
    for (std::size_t line = 0; line < rows.size(); ++line) {
      std::istringstream in(rows[line]);
      const int y = size.y - 1 - static_cast<int>(line);
      std::string word;
      // A short row leaves its remaining cells empty, and words beyond the board's width are
      // ignored.
      for (int x = 0; x < size.x && in >> word; ++x) {
        if (word != ".") {
          values[static_cast<std::size_t>(x * size.y + y)] = std::stoll(word);
        }
      }
    }
    return values;
  }

  // The live board as rows, top first (the current brick is shown only once it landed).
  [[nodiscard]] std::vector<std::string> LiveRows() const {
    // Writes the same form that FieldFromRows reads, with single spaces and no space at the end,
    // so the expected rows must be spelled that way: "2 . 4 . .".
    std::vector<std::string> rows;
    for (int y = setup.size.y - 1; y >= 0; --y) {
      std::string row;
      for (int x = 0; x < setup.size.x; ++x) {
        const NumberedBrick* b = board->BrickAt({x, y});
        if (x > 0) {
          row += ' ';
        }
        row += b != nullptr ? std::to_string(b->Number()) : ".";
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Refers to the board's own record and not to a copy, so it shows later changes too. It needs a
  // board that has started up.
  [[nodiscard]] GameStateQuarrow& Record() const { return *board->gameState; }
  [[nodiscard]] NumberedBrick* Current() const { return board->CurrentBrick(); }

  // Frames until the board is waiting again (or over), at most `seconds`.
  void Settle(float seconds = 10) {
    // The state is checked before each frame, so a board that is already at rest costs no time.
    // The limit turns an endless animation into a test failure instead of a hang.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (!board->IsAnimating() && !board->isFalling) {
        return;
      }
      // A finished game counts as settled even if something is still moving, because no further
      // brick is coming to wait for.
      if (Record().IsGameOver()) {
        return;
      }
      Frame();
    }
    ADD_FAILURE() << "the board did not settle within " << seconds << " s";
  }

  // Sends one press and waits until the brick has landed and any merges it set off are over.
  void Drop() {
    InputDown();
    Settle();
  }
  static void InputDown() { InputController::Down.Invoke(); }

  // Gives -1 when the sound or its source is missing, so a sound that was never set up is not
  // mistaken for one that was played 0 times.
  [[nodiscard]] int Plays(SoundId id) const {
    const PlaySfx* sfx = board->soundCollection->GetSfx(id);
    return sfx != nullptr && sfx->source ? sfx->source->playCount() : -1;
  }

  // Screen point of a cell's centre (the canvas maps one unit to one pixel).
  static Vector2 CellCentre(Vector2Int c) {
    // Cell (2, 7) gives 20 + 2.5 * 50 = 145 and 40 + 7.5 * 50 = 415.
    return {kOrigin.x + (static_cast<float>(c.x) + 0.5F) * kCell, kOrigin.y + (static_cast<float>(c.y) + 0.5F) * kCell};
  }

  [[nodiscard]] int CountSquares() const {
    // Counts by the tag that BrickTemplate gives each brick, so it also finds bricks that are not
    // in the field, such as a preview made from the same template.
    return static_cast<int>(GameObject::FindGameObjectsWithTag("Square").size());
  }

  BoardSetup setup;
  GameObject* canvas = nullptr;
  DifficultyManager* difficulty = nullptr;
  GameObject* boardObject = nullptr;
  GameObject* fieldObject = nullptr;
  GameObject* columnsObject = nullptr;
  TestBoard* board = nullptr;

 private:
  // Two themes: text labels with 11 body colours, and picture labels.
  static constexpr const char* kThemes = R"({"themes":[
    {"name":"Plain","key":0,"price":{"type":"Coins","value":0},"label":{"labelType":"Text"},
     "labelColors":["#000001"],
     "spriteColors":["#000000","#010000","#020000","#030000","#040000","#050000","#060000","#070000","#080000","#090000","#0A0000"],
     "buttonColors":["#FFFFFF"],"emptyColor":"#FFFFFF","fieldColor":"#222222","text":"#EEEEEE","backgroundColor":"#111111"},
    {"name":"Pictures","key":1,"price":{"type":"Coins","value":0},
     "label":{"labelType":"Sprite","collection":["n2","n4","n8"]},
     "labelColors":["#000100","#000200","#000300"],
     "spriteColors":["#000010","#000020","#000030"],
     "buttonColors":["#FFFFFF"],"emptyColor":"#FFFFFF","fieldColor":"#222222","text":"#EEEEEE","backgroundColor":"#111111"}
  ]})";

  TempDir assets_{"quarrow-board"};
  std::string previousRoot_;
  // Taken when the board is created, since the plain pointer cannot tell whether the object still
  // exists.
  ObjectHandle boardHandle_;
};

}  // namespace quarrow::test
