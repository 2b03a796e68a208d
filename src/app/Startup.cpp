#include "app/Startup.h"

#include <chrono>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/AdCreatives.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "economy/AdsConfig.h"
#include "platform/Application.h"
#include "platform/CloudFolderServices.h"
#include "platform/HouseAds.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "progress/CloudVariables.h"
#include "progress/SavedGameManager.h"

namespace quarrow {

GameSession::~GameSession() {
  if (world) {
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      manager->PushOnQuit();
    }
  }
  world.reset();
  AdNetworks::Use(nullptr);
  VideoAdsSdk::Use(nullptr);
  ads.reset();
  GameServices::Use(nullptr);
  services.reset();
  ReviewManager::Use(nullptr);
  review.reset();
  PlayerPrefs::Use(nullptr);
  store.reset();
  Debug::SetLogFile("");
}

std::unique_ptr<GameSession> StartGame(const Options& options, int screenWidth, int screenHeight, std::ostream& err) {
  std::string error;
  if (!PrepareDataDir(options.dataDir, error)) {
    err << "quarrow: " << error << '\n';
    return nullptr;
  }
  Application::ClearQuitRequest();
  auto session = std::make_unique<GameSession>();
  session->store = KeyValueStore::Open(StoreFilePath(options.dataDir), error);
  if (!session->store) {
    err << "quarrow: " << error << '\n';
    return nullptr;
  }
  PlayerPrefs::Use(session->store.get());
  CloudVariables::Reset();
  if (!options.offline) {
    const std::string cloudDir = options.cloudDir.empty() ? DefaultCloudDir(options.dataDir) : options.cloudDir;
    session->services = std::make_unique<CloudFolderServices>(cloudDir);
    GameServices::Use(session->services.get());
  }
  session->review = std::make_unique<DesktopReviewManager>();
  ReviewManager::Use(session->review.get());
  Debug::SetLogFile((std::filesystem::path(options.dataDir) / "quarrow.log").string());
  Resources::SetRoot(options.assetsDir);
  Random::InitState(options.seed
                        ? *options.seed
                        : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  SetScreenSize(screenWidth, screenHeight);
  try {
    session->world = std::make_unique<World>();
    RegisterGameScene();
    session->ads = MakeHouseAds(options.ads, AdsConfig::Current());
    AdNetworks::Use(session->ads.get());
    VideoAdsSdk::Use(session->ads.get());
    SceneManager::LoadScene(kGameSceneName);
  } catch (const AssetError& e) {
    err << "quarrow: " << e.what() << '\n';
    return nullptr;
  }
  return session;
}

}  // namespace quarrow
