#pragma once
// The two level types, the holder that reads the stored choice once per scene, and the
// controller of the two level buttons.
#include <string>

#include "platform/Component.h"

namespace quarrow {

class SetThemeColor;
class GameObject;

enum class LevelType { Simple = 0, Infinite = 1 };

inline constexpr const char* kLevelTypeKey = "LEVEL_TYPE_SAVE_KEY";

class DifficultyManager : public Component {
 public:
  [[nodiscard]] static DifficultyManager* Instance();
  // The level type of the running scene; when no holder exists, the stored word's.
  [[nodiscard]] static LevelType CurrentLevelType();

  LevelType currentLevelType = LevelType::Infinite;
  Ref<GameObject> difficultyToggleGO;

  [[nodiscard]] static std::string GetLevelDifficulty();
  [[nodiscard]] static LevelType MappingStringToLevelType(const std::string& word);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

class DifficultyController : public Component {
 public:
  [[nodiscard]] static DifficultyController* Instance();

  Ref<SetThemeColor> simple;
  Ref<SetThemeColor> infinite;

  void SetLevelSimple();
  void SetLevelInfinite();
  void SetLevelDifficulty(LevelType levelType);
  [[nodiscard]] static std::string MappingLevelTypeToString(LevelType levelType);
  void UpdateUI();

  void Start() override;
  void OnDestroy() override;
};

}  // namespace quarrow
