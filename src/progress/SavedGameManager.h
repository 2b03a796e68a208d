#pragma once
// Mirrors local saves to the cloud. Offline stand-in until the cloud services exist: the
// calls are accepted and do nothing.
namespace quarrow {

class SavedGameManager {
 public:
  static SavedGameManager& Instance();
  void SaveGameState() {}
  void SaveUserProgress() {}
  void SaveLevelType() {}
  void SaveSFX() {}
};

}  // namespace quarrow
