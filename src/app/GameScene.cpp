// The game screen: the camera, the root canvas with its background and the title, and the
// boards of every game, built by the game selector.
#include "app/GameScene.h"

#include "app/BoostersScreen.h"
#include "app/CloudObjects.h"
#include "app/CorvaneBoard.h"
#include "app/GameScreen.h"
#include "app/GamesScreen.h"
#include "app/ServicesScreens.h"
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
#include "services/ServicesCatalog.h"
#include "themes/ThemePreset.h"

namespace quarrow {

namespace {
constexpr Color kBackground = Color::Hex(0x1B1E2B);
}  // namespace

void RegisterGameScene() {
  // Read once at start-up, where a missing or malformed asset stops the game before it runs.
  Effects::Register("DestroyVFX");
  Effects::Register("CoinVFX");
  const std::vector<GameEntry> games = LoadGamePresets();
  for (const GameEntry& game : games) {
    GameIds::Register(game.id);
    (void)LoadGameBoosters(game.id);
    (void)ThemesCollection::Load("Themes/ThemesCollection" + game.id);
  }
  // The screen around the boards is laid out for the first game; the others fit in its frame.
  const GamePresetValues preset = games.front().values;
  const std::string aboutUrl = LoadAboutUrl();
  AdsConfig::Set(LoadAdsConfig());
  ServicesCatalog::Set(LoadServicesCatalog());
  SceneManager::Register(kGameSceneName, [games, preset, aboutUrl](Scene&) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Camera>()->backgroundColor = kBackground;

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();

    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
    BuildCloudObjects(canvas);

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

    // The selector builds the board into the board frame, with its boosters bar.
    BuildGameSelector(canvas, screen.boardFrame, preset, games);
    BuildServicesScreens(canvas, screen.menu);
  });
}

}  // namespace quarrow
