/*
 * Builds a game session around process-wide pointers such as PlayerPrefs and GameServices, and
 * takes it down again. StartGame opens the store first, then installs the services and ads before
 * the scene loads. EndWorld does the cloud push and the world's teardown for both SaveBeforeExit
 * and the destructor. SaveBeforeExit also reports what stayed unsaved; the destructor frees the
 * rest, so the session must outlive the running game.
 */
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

namespace {
// At exit the game may wait this long for another program's lock.
constexpr int kExitBusyTimeoutMs = 1000;

// The last cloud push, then the scene and everything in it.
void EndWorld(GameSession& session) {
  // A second call finds world null and skips the push, so SaveBeforeExit followed by the
  // destructor pushes once.
  if (session.world) {
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      manager->PushOnQuit();
    }
  }
  session.world.reset();
}
}  // namespace

GameSession::~GameSession() {
  // Without SaveBeforeExit (a window, or an early return) the last attempt is made here.
  const bool ended = world == nullptr;
  // This call resets world, so ended is read before it. When SaveBeforeExit has already flushed,
  // ended keeps the destructor from waiting and reporting again.
  EndWorld(*this);
  if (store && !ended && !PlayerPrefs::Flush(kExitBusyTimeoutMs)) {
    Debug::LogError("quarrow: progress not saved (" + PlayerPrefs::FailureReason() + ")");
  }
  // Each Use(nullptr) comes before the matching reset, so the global pointer is cleared while its
  // object still exists.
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
  if (!options.dataDirPrepared && !PrepareDataDir(options.dataDir, error)) {
    err << "quarrow: " << error << '\n';
    return nullptr;
  }
  Application::ClearQuitRequest();
  // From here a return of nullptr also runs ~GameSession, which uninstalls whatever is already in
  // place.
  auto session = std::make_unique<GameSession>();
  session->store = KeyValueStore::Open(StoreFilePath(options.dataDir), error);
  if (!session->store) {
    err << "quarrow: " << error << '\n';
    return nullptr;
  }
  // A real commit: a full disk or a read-only store shows now, not at the first save. A
  // lock held by another program may pass; saving then waits for it.
  if (!session->store->CheckWritable() && session->store->LastFailure() != StoreFailure::Locked) {
    err << "quarrow: cannot write to the store " << session->store->Path() << ": "
        << DescribeFailure(session->store->LastFailure()) << " (" << session->store->LastError() << ")\n";
    return nullptr;
  }
  PlayerPrefs::Use(session->store.get());
  CloudVariables::Reset();
  if (!options.offline) {
    const std::string cloudDir = options.cloudDir.empty() ? DefaultCloudDir(options.dataDir) : options.cloudDir;
    session->services = std::make_unique<CloudFolderServices>(cloudDir, FolderWorker::Executor::Thread);
    GameServices::Use(session->services.get());
  }
  session->review = std::make_unique<DesktopReviewManager>();
  ReviewManager::Use(session->review.get());
  Debug::SetLogFile((std::filesystem::path(options.dataDir) / "quarrow.log").string());
  Resources::SetRoot(options.assetsDir);
  // The test is for a seed's presence, not its value, so a seed of 0 is used as given.
  Random::InitState(options.seed
                        ? *options.seed
                        : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  SetScreenSize(screenWidth, screenHeight);
  // The scene is registered before it is loaded by name, with the ads already installed. Only
  // AssetError turns into a message and a null return; other exceptions reach the caller.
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

int SaveBeforeExit(GameSession& session, std::ostream& err) {
  EndWorld(session);
  // Flushing after EndWorld lets writes made during the push and the teardown join this last
  // attempt.
  if (PlayerPrefs::Flush(kExitBusyTimeoutMs)) {
    return 0;
  }
  err << "quarrow: progress not saved (" << PlayerPrefs::FailureReason() << "):";
  const char* separator = " ";
  for (const std::string& key : PlayerPrefs::UnsavedKeys()) {
    err << separator << key;
    separator = ", ";
  }
  err << '\n';
  return 1;
}

}  // namespace quarrow
