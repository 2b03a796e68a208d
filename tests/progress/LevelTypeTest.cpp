// The level type: the stored word, the holder that reads it once per scene, and the two
// level buttons.
#include "progress/LevelType.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/ProgressFixture.h"
#include "themes/ThemedViews.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

using ColorType = SetThemeColor::ColorType;

// Runs the level-type holder and the button controller in a small scene, with the chosen word kept
// in PlayerPrefs. A holder takes the word when it is created, so a test stores the word first,
// then adds the holder and buttons, then runs a frame before looking at the result. While a holder
// exists it answers for the level type; without one the stored word does. Both components are
// reached through static instances, so the table-driven scene tests destroy their objects at the
// end of each pass.
class LevelTypeTest : public test::ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    fs::create_directories(assets_.path() / "Themes");
    // The button test depends on two of these colours: the second button colour, #445566, and the
    // empty colour, #778899. The stream is a temporary, so the file is closed and complete when
    // this statement ends.
    std::ofstream(assets_.path() / "Themes" / "ThemesCollectionCorvane.json")
        << R"({"themes":[{"name":"Day","key":0,"price":{"type":"Coins","value":0},"label":{"labelType":"Text"},)"
           R"("labelColors":["#000000"],"spriteColors":["#000000"],"buttonColors":["#112233","#445566"],)"
           R"("emptyColor":"#778899","fieldColor":"#000000","text":"#000000","backgroundColor":"#ffffff"}]})";
    // The root is shared by the whole process, so it is remembered here and put back in TearDown;
    // later tests would otherwise look in this test's temporary folder.
    previousRoot_ = Resources::Root();
    Resources::SetRoot(assets_.path().string());
  }
  void TearDown() override {
    Resources::SetRoot(previousRoot_);
    ProgressFixture::TearDown();
  }

  // Null removes the key, which is a different case from storing an empty word.
  static void StoreWord(const char* word) {
    if (word != nullptr) {
      EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, word), SaveResult::Saved);
    } else {
      EXPECT_EQ(PlayerPrefs::DeleteKey(kLevelTypeKey), SaveResult::Saved);
    }
  }

  static DifficultyManager* AddManager() { return GameObject::Create("Difficulty")->AddComponent<DifficultyManager>(); }

  struct Buttons {
    DifficultyController* controller;
    SetThemeColor* simple;
    SetThemeColor* infinite;
  };
  // The menu with its two level buttons, each an image coloured by the theme.
  static Buttons AddButtons() {
    GameObject* menu = GameObject::Create("Menu");
    const auto button = [menu](const char* name) {
      GameObject* b = GameObject::Create(name, menu);
      b->AddComponent<Image>();
      auto* color = b->AddComponent<SetThemeColor>();
      // Starts as a type that no case expects, so a controller that leaves a button untouched is
      // noticed.
      color->colorType = ColorType::Text;
      return color;
    };
    Buttons out{nullptr, button("Simple"), button("Infinite")};
    out.controller = menu->AddComponent<DifficultyController>();
    // The buttons are linked only after AddComponent has returned, so the controller can use them
    // no earlier than that; callers run Frame afterwards.
    out.controller->simple = out.simple;
    out.controller->infinite = out.infinite;
    return out;
  }

 private:
  test::TempDir assets_{"quarrow-level"};
  std::string previousRoot_;
};

TEST_F(LevelTypeTest, OnlyTheExactWordSimpleMeansSimple) {
  struct Case {
    const char* word;  // null: nothing stored
    LevelType want;
  };
  // The match is exact: another case, a trailing space or an empty word all count as infinite.
  const Case cases[] = {
      {"SIMPLE", LevelType::Simple},   {"INFINITE", LevelType::Infinite}, {nullptr, LevelType::Infinite},
      {"simple", LevelType::Infinite}, {"Simple", LevelType::Infinite},   {"SIMPLE ", LevelType::Infinite},
      {"", LevelType::Infinite},       {"0", LevelType::Infinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
    StoreWord(c.word);
    // The word comes back as stored, even when it is empty or unknown; "INFINITE" stands in only
    // when the key is absent.
    EXPECT_EQ(DifficultyManager::GetLevelDifficulty(), c.word != nullptr ? c.word : "INFINITE");
    EXPECT_EQ(DifficultyManager::CurrentLevelType(), c.want) << "no holder: the stored word decides";
  }
  EXPECT_EQ(DifficultyController::MappingLevelTypeToString(LevelType::Simple), "SIMPLE");
  EXPECT_EQ(DifficultyController::MappingLevelTypeToString(LevelType::Infinite), "INFINITE");
  // A value outside the enum also maps to "INFINITE", in line with how unknown words are read.
  EXPECT_EQ(DifficultyController::MappingLevelTypeToString(static_cast<LevelType>(7)), "INFINITE");
}

TEST_F(LevelTypeTest, HolderKeepsTheWordReadAtCreationForTheWholeScene) {
  StoreWord("SIMPLE");
  DifficultyManager* manager = AddManager();
  // A second holder must not take over the instance from the first.
  DifficultyManager* second = AddManager();
  EXPECT_EQ(DifficultyManager::Instance(), manager);

  // The store now disagrees with the holder, so the answer Simple below can come only from the
  // word read at creation.
  StoreWord("INFINITE");
  Frame();
  EXPECT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Simple);

  Destroy(second->gameObject());
  Frame();
  EXPECT_EQ(DifficultyManager::Instance(), manager) << "only the holder itself clears the instance";
  Destroy(manager->gameObject());
  Frame();
  EXPECT_EQ(DifficultyManager::Instance(), nullptr);
  // With the holder gone, the stored word decides again, and by now that is "INFINITE".
  EXPECT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Infinite);
}

TEST_F(LevelTypeTest, InfiniteRaisesTheToggleToFullScale) {
  struct Case {
    const char* word;
    float wantScale;
  };
  const Case cases[] = {{"SIMPLE", 0.5F}, {"INFINITE", 1.0F}, {nullptr, 1.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
    StoreWord(c.word);
    GameObject* toggle = GameObject::Create("DifficultyToggle");
    // Half scale is the starting point, so "SIMPLE" passes by leaving the toggle alone, while the
    // other cases must raise all three axes to 1.
    toggle->transform().localScale = {0.5F, 0.5F, 0.5F};
    DifficultyManager* manager = AddManager();
    Frame();
    EXPECT_EQ(manager->difficultyToggleGO.Get(), toggle);
    EXPECT_FLOAT_EQ(toggle->transform().localScale.x, c.wantScale);
    EXPECT_FLOAT_EQ(toggle->transform().localScale.y, c.wantScale);
    EXPECT_FLOAT_EQ(toggle->transform().localScale.z, c.wantScale);
    // Removed at once rather than at the next frame, so that the next pass finds its own toggle
    // and its holder becomes the instance.
    DestroyImmediate(manager->gameObject());
    DestroyImmediate(toggle);
  }
  AddManager();
  Frame();  // a scene without the toggle starts as well
  EXPECT_EQ(DifficultyManager::Instance()->difficultyToggleGO.Get(), nullptr);
}

TEST_F(LevelTypeTest, ButtonsShowTheLevelTypeOfTheScene) {
  struct Case {
    const char* word;
    ColorType simpleType;
    int simpleIndex;
    ColorType infiniteType;
    int infiniteIndex;
  };
  // The running level's button gets button colour 1 and the other one the empty colour with index
  // 0. With nothing stored, infinite is the running level.
  const Case cases[] = {
      {nullptr, ColorType::Empty, 0, ColorType::Button, 1},
      {"SIMPLE", ColorType::Button, 1, ColorType::Empty, 0},
  };
  // These repeat the colours written to the theme file in SetUp, so the two places must change
  // together.
  const Color button1 = Color::Hex(0x445566);
  const Color empty = Color::Hex(0x778899);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
    StoreWord(c.word);
    DifficultyManager* manager = AddManager();
    const Buttons b = AddButtons();
    Frame();
    EXPECT_EQ(DifficultyController::Instance(), b.controller);
    EXPECT_EQ(b.simple->colorType, c.simpleType);
    EXPECT_EQ(b.simple->index, c.simpleIndex);
    EXPECT_EQ(b.infinite->colorType, c.infiniteType);
    EXPECT_EQ(b.infinite->index, c.infiniteIndex);
    EXPECT_EQ(b.simple->GetComponent<Image>()->color, c.simpleType == ColorType::Button ? button1 : empty);
    EXPECT_EQ(b.infinite->GetComponent<Image>()->color, c.infiniteType == ColorType::Button ? button1 : empty);
    DestroyImmediate(b.controller->gameObject());
    DestroyImmediate(manager->gameObject());
    EXPECT_EQ(DifficultyController::Instance(), nullptr);
  }
}

TEST_F(LevelTypeTest, ChoosingALevelOnlyStoresItUntilTheNextScene) {
  struct Case {
    const char* name;
    void (DifficultyController::*press)();
    int presses;
    const char* wantWord;
    int wantUnlocks;
  };
  // The achievement call is made on each press and not only on a change, so two presses give two
  // posts; choosing infinite gives none.
  const Case cases[] = {
      {"simple once", &DifficultyController::SetLevelSimple, 1, "SIMPLE", 1},
      {"simple twice", &DifficultyController::SetLevelSimple, 2, "SIMPLE", 2},
      {"infinite", &DifficultyController::SetLevelInfinite, 1, "INFINITE", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No stored word makes the holder start as infinite, which sets it apart from the "SIMPLE"
    // presses that follow.
    StoreWord(nullptr);
    DifficultyManager* manager = AddManager();
    const Buttons b = AddButtons();
    Frame();
    log.Clear();

    for (int i = 0; i < c.presses; ++i) {
      (b.controller->*c.press)();
    }
    Frame();

    EXPECT_EQ(PlayerPrefs::GetString(kLevelTypeKey), c.wantWord);
    EXPECT_EQ(Posts("UnlockAchievement achievement_simple_level"), c.wantUnlocks);
    // The store has changed, but the holder was created before the press, so the running level and
    // both button colours stay as they were.
    EXPECT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Infinite);
    EXPECT_EQ(b.infinite->colorType, ColorType::Button) << "the buttons keep the running level type";
    EXPECT_EQ(b.simple->colorType, ColorType::Empty);
    DestroyImmediate(b.controller->gameObject());
    DestroyImmediate(manager->gameObject());
  }
}

}  // namespace
}  // namespace quarrow
