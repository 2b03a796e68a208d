// The game screen: the camera, the root canvas with its background and the title, and the
// "Corvane" board.
#include "app/GameScene.h"

#include "app/BoostersScreen.h"
#include "app/CloudObjects.h"
#include "app/CorvaneBoard.h"
#include "app/GameScreen.h"
#include "boosters/BoosterPreset.h"
#include "economy/AdsConfig.h"
#include "economy/AdsController.h"
#include "economy/ShowAds.h"
#include "economy/VideoAdsController.h"
#include "platform/Effect.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameIds.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {
constexpr Color kBackground = Color::Hex(0x1B1E2B);
constexpr const char* kBoardGameId = "Corvane";
}  // namespace

void RegisterGameScene() {
  // Read once at start-up, where a missing or malformed asset stops the game before it runs.
  Effects::Register("DestroyVFX");
  Effects::Register("CoinVFX");
  const GamePresetValues preset = LoadGamePreset(kBoardGameId);
  GameIds::Register(kBoardGameId);
  const std::string aboutUrl = LoadAboutUrl();
  (void)LoadGameBoosters(kBoardGameId);
  AdsConfig::Set(LoadAdsConfig());
  SceneManager::Register(kGameSceneName, [preset, aboutUrl](Scene&) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Camera>()->backgroundColor = kBackground;

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();

    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
    BuildCloudObjects(canvas);
    UserProgress::Current().SetCurrentGameId(kBoardGameId);

    // The screen around the board (counters, menu, sound and level buttons); the board
    // goes into its play frame.
    const GameScreen screen = BuildGameScreen(cameraObject, canvas, preset, aboutUrl);
    // The ad placements; panels with monetize buttons register with the controller.
    const AdsConfig& ads = AdsConfig::Current();
    GameObject* adsObject = GameObject::Create("Ads");
    auto* adsController = adsObject->AddComponent<AdsController>();
    adsController->bannerAdUnitId = ads.bannerAdUnitId;
    adsController->interstitialAdUnitId = ads.interstitialAdUnitId;
    adsController->rewardedAdUnitId = ads.rewardedAdUnitId;
    adsObject->AddComponent<VideoAdsController>()->GameId = ads.videoAdsGameId;
    adsObject->AddComponent<ShowAds>();

    // The selector builds the board into the play frame, with its boosters bar.
    BuildGameSelector(canvas, screen.playFrame, preset, kBoardGameId, MakeCorvaneBoardTemplate(preset));
  });
}

}  // namespace quarrow
