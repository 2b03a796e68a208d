#include "progress/DataLoadingFromCloud.h"

#include "board/InputController.h"
#include "platform/World.h"
#include "services/GameServicesController.h"
#include "shell/ScreenUtilities.h"

namespace quarrow {

namespace {
DataLoadingFromCloud* gInstance = nullptr;
}

DataLoadingFromCloud* DataLoadingFromCloud::Instance() { return gInstance; }

void DataLoadingFromCloud::Awake() {
  if (gInstance == nullptr) {
    gInstance = this;
  }
}

void DataLoadingFromCloud::OnDestroy() {
  if (gInstance == this) {
    gInstance = nullptr;
  }
}

void DataLoadingFromCloud::ShowDataLoading() {
  if (GameObject* overlay = loadingData.Get()) {
    overlay->SetActive(true);
  }
  // The overlay takes the pointer; the keys must not drop a brick either, or the board's
  // next save would write the game on screen over the one being loaded; nor open the menu
  // beneath it, whose pause would hold the reload.
  for (StandaloneInputController* keys : FindObjectsOfType<StandaloneInputController>()) {
    keys->SetEnabled(false);
  }
  for (QuitToggle* menuKey : FindObjectsOfType<QuitToggle>()) {
    menuKey->SetEnabled(false);
  }
  Invoke("HideDataLoading", kLongestWait, [this] { HideDataLoading(); });
}

void DataLoadingFromCloud::HideDataLoading() {
  const GameServicesController* services = GameServicesController::Instance();
  if (services != nullptr && services->AllLoaded()) {
    Hide();
    return;
  }
  Invoke("Hide", kReloadDelay, [this] { Hide(); });
}

void DataLoadingFromCloud::Hide() {
  if (Scene* scene = SceneManager::GetActiveScene()) {
    SceneManager::LoadScene(scene->name);
  }
}

}  // namespace quarrow
