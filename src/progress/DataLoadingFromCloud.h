#pragma once
// The overlay that covers a cloud load. It ends with a reload of the scene, which then
// shows the loaded data: 3 s after the cloud game state was applied, or 12 s after it was
// shown (at once if all four records are loaded by then, else 3 s later).
#include "platform/Component.h"
#include "platform/GameObject.h"

namespace quarrow {

class DataLoadingFromCloud : public Component {
 public:
  static constexpr float kLongestWait = 12.0F;  // seconds of scaled game time
  static constexpr float kReloadDelay = 3.0F;

  [[nodiscard]] static DataLoadingFromCloud* Instance();

  Ref<GameObject> loadingData;  // the overlay, inactive in the scene

  void ShowDataLoading();
  void HideDataLoading();
  // Reloads the active scene by its name.
  void Hide();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace quarrow
