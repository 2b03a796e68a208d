/*
 * Keeps the chosen level type as a stored word and as a copy that a DifficultyManager takes in
 * Awake. The level buttons write just the word, so a running scene keeps its level type until
 * another manager awakes. CurrentLevelType prefers the manager's copy and falls back to the word,
 * and UpdateUI colours the buttons from that answer.
 */
#include "progress/LevelType.h"

#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "services/UIController.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {
Ref<DifficultyManager>& ManagerSlot() {
  static Ref<DifficultyManager> instance;
  return instance;
}
Ref<DifficultyController>& ControllerSlot() {
  static Ref<DifficultyController> instance;
  return instance;
}

constexpr int kSimpleButton = 1;
constexpr int kInfiniteButton = 2;
constexpr auto kButtonColor = static_cast<int>(SetThemeColor::ColorType::Button);
constexpr auto kEmptyColor = static_cast<int>(SetThemeColor::ColorType::Empty);
}  // namespace

DifficultyManager* DifficultyManager::Instance() { return ManagerSlot().Get(); }

LevelType DifficultyManager::CurrentLevelType() {
  if (const DifficultyManager* manager = Instance()) {
    return manager->currentLevelType;
  }
  return MappingStringToLevelType(GetLevelDifficulty());
}

// A store without the key counts as INFINITE.
std::string DifficultyManager::GetLevelDifficulty() { return PlayerPrefs::GetString(kLevelTypeKey, "INFINITE"); }

// The match is exact: "simple", an empty text or an unknown word all give Infinite.
LevelType DifficultyManager::MappingStringToLevelType(const std::string& word) {
  return word == "SIMPLE" ? LevelType::Simple : LevelType::Infinite;
}

void DifficultyManager::Awake() {
  // Read before the slot is filled, so whoever finds this manager through Instance sees the stored
  // choice and not the default.
  currentLevelType = MappingStringToLevelType(GetLevelDifficulty());
  if (!ManagerSlot()) {
    ManagerSlot() = this;
  }
}

void DifficultyManager::Start() {
  difficultyToggleGO = GameObject::Find("DifficultyToggle");
  // For Simple the toggle keeps the scale it has in the scene; for Infinite it is set to full size
  // below.
  if (currentLevelType == LevelType::Simple) {
    return;
  }
  if (GameObject* toggle = difficultyToggleGO.Get()) {
    toggle->transform().localScale = Vector3{1, 1, 1};
  }
}

void DifficultyManager::OnDestroy() {
  // A manager that never got the slot must not empty it for the one that holds it.
  if (ManagerSlot().Get() == this) {
    ManagerSlot().Reset();
  }
}

DifficultyController* DifficultyController::Instance() { return ControllerSlot().Get(); }

void DifficultyController::SetLevelSimple() { SetLevelDifficulty(LevelType::Simple); }

void DifficultyController::SetLevelInfinite() { SetLevelDifficulty(LevelType::Infinite); }

void DifficultyController::SetLevelDifficulty(LevelType levelType) {
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kLevelTypeKey, MappingLevelTypeToString(levelType)));
  if (levelType == LevelType::Simple) {
    UIController::UnlockAchievement(ServiceIds::AchievementSimpleLevel);
  }
}

std::string DifficultyController::MappingLevelTypeToString(LevelType levelType) {
  return levelType == LevelType::Simple ? "SIMPLE" : "INFINITE";
}

void DifficultyController::UpdateUI() {
  const bool isSimple = DifficultyManager::CurrentLevelType() == LevelType::Simple;
  // For Simple this button gets kButtonColor with 1 and the other kEmptyColor with 0; for Infinite
  // the pairs swap. An unset button is skipped.
  if (SetThemeColor* s = simple.Get()) {
    s->SetColorTypeAndIndex(kSimpleButton, isSimple ? kButtonColor : kEmptyColor, isSimple ? 1 : 0);
  }
  if (SetThemeColor* i = infinite.Get()) {
    i->SetColorTypeAndIndex(kInfiniteButton, isSimple ? kEmptyColor : kButtonColor, isSimple ? 0 : 1);
  }
}

void DifficultyController::Start() {
  if (!ControllerSlot()) {
    ControllerSlot() = this;
  }
  UpdateUI();
}

void DifficultyController::OnDestroy() {
  if (ControllerSlot().Get() == this) {
    ControllerSlot().Reset();
  }
}

}  // namespace quarrow
