#pragma once
// Start-up shared by the two front ends, and what else they have in common.
#include <iosfwd>
#include <memory>

#include "app/Options.h"
#include "platform/Application.h"
#include "platform/GameServices.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"

namespace quarrow {

class HouseAds;

// What a running game holds. Destroying it pushes the two large records to the cloud
// (the clean end of a game), tears the World down, then uninstalls and closes the game
// services, the ads, the store and the log file.
struct GameSession {
  GameSession() = default;
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<HouseAds> ads;           // both ad SDKs, installed for the session
  std::unique_ptr<GameServices> services;  // null when offline
  std::unique_ptr<World> world;
};

// Opens <dataDir>/prefs.sqlite3 and installs it as PlayerPrefs, installs the cloud-folder
// game services on options.cloudDir (unless offline), logs to
// <dataDir>/quarrow.log, sets the asset root, seeds Random (--seed, else the clock), sets
// the screen, installs the ads of options.ads, builds the World and loads the game scene. On failure writes one line
// "quarrow: …" on err and returns null; the caller exits with status 1.
[[nodiscard]] std::unique_ptr<GameSession> StartGame(const Options& options, int screenWidth, int screenHeight,
                                                     std::ostream& err);

// Ends the session's world, then makes a last attempt to write what the store refused.
// Returns 0 when everything is stored, else 1 after naming the unsaved keys on err.
[[nodiscard]] int SaveBeforeExit(GameSession& session, std::ostream& err);

}  // namespace quarrow
