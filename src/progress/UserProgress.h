#pragma once
// The player-wide progress: current game id, coins, purchased items, purchase progress,
// and the owner of every game state record (one per game id).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Event.h"
#include "progress/GameState.h"

namespace quarrow {

inline constexpr const char* kUserProgressKey = "PPK_USER_PROGRESS_SAVE_KEY";
inline constexpr const char* kDefaultGameId = "Corvane";

class UserProgress {
 public:
  struct PurchaseProgress {
    PurchaseProgress(std::string i, std::int32_t v) : item(std::move(i)), value(v) {}
    std::string item;
    std::int32_t value = 0;
  };

  // The process-wide instance, loaded from the store on first use.
  static UserProgress& Current();
  // Forgets the instance so the next Current() loads again (tests and the soak harness).
  static void ResetCurrent();

  Event<> ProgressUpdate;  // after every saved change

  [[nodiscard]] std::int32_t Coins() const { return coins; }
  void SetCoins(std::int32_t value);
  // Adds n coins won by play in game id, and counts them towards that game's tally.
  void EarnCoins(const std::string& id, std::int32_t n);
  // The coins won by play in game id since its game started, or since this process
  // resumed it; kept in memory only, never stored.
  [[nodiscard]] std::int32_t CoinsEarnedInGame(const std::string& id) const;
  // Starts the tally of game id again at 0; the game calls it when a new game begins.
  void ResetCoinsEarnedInGame(const std::string& id) { coinsEarnedInGame.erase(id); }
  [[nodiscard]] const std::string& CurrentGameId() const { return currentGameId; }
  void SetCurrentGameId(const std::string& value);
  // The theme id stored in the current game's record; empty when none (or no record).
  [[nodiscard]] std::string CurrentThemeId();
  // Writes the theme into the current game's record and stores both records; without a
  // record for the current game it only logs a warning.
  void SetCurrentThemeId(const std::string& value);

  [[nodiscard]] bool IsItemPurchased(const std::string& item) const;
  [[nodiscard]] int GetItemsPurchasedCount(const std::string& item) const;
  void OnItemPurchased(const std::string& item);
  void RemoveItemPurchase(const std::string& item);
  [[nodiscard]] std::int32_t GetItemPurchaseProgress(const std::string& item) const;
  void SetItemPurchaseProgress(const std::string& item, std::int32_t value);
  [[nodiscard]] const std::vector<std::string>& PurchasedItems() const { return purchasedItems; }
  [[nodiscard]] const std::vector<PurchaseProgress>& PurchaseInProgress() const { return purchaseInProgress; }

  // The record of game id as T (GameState or a subclass), read from the store when the
  // cache has none of a suitable class; null when there is none. The progress owns it.
  // A stored text that cannot be read is kept under a backup key and gives a new record.
  template <class T>
  [[nodiscard]] T* GetGameState(const std::string& id);
  // Puts state into the cache under id, replacing any cached record; returns it.
  GameState* SetGameState(const std::string& id, std::unique_ptr<GameState> state);
  // Stores the cached record of id (when there is one), then asks for the cloud push.
  void SaveGameState(const std::string& id);
  // Stores this record under kUserProgressKey.
  void Save();
  // Applies a progress text from the cloud; a damaged one is kept under a backup key and
  // changes nothing.
  void SetUserProgressFormCloud(const std::string& text);

  [[nodiscard]] std::string ToJson() const;
  [[nodiscard]] bool FromJson(const std::string& text, std::string& error);
  // Takes over from a text that FromJson refused the values that still read on their own
  // there: the game id, the coins, each readable purchased item and purchase progress
  // entry. Returns the keys taken from (empty when none).
  std::vector<std::string> SalvageFrom(const std::string& text);

 private:
  // Writes themeId into the stored text of id, keeping every other field; false when there
  // is no readable stored text.
  bool StoreThemeInStoredText(const std::string& id, const std::string& themeId);
  // Reads and parses the stored text of id as a fresh T; null when absent.
  std::unique_ptr<GameState> LoadGameState(const std::string& id, bool asQuarrow);

  std::string currentGameId;
  std::int32_t coins = 0;
  std::vector<std::string> purchasedItems;
  std::vector<PurchaseProgress> purchaseInProgress;
  std::map<std::string, std::unique_ptr<GameState>> gameStates;
  std::map<std::string, std::int32_t> coinsEarnedInGame;
  std::set<std::string> reportedDamage;  // game id and text of each damaged record reported
};

template <class T>
T* UserProgress::GetGameState(const std::string& id) {
  if (id.empty()) {
    return nullptr;
  }
  if (auto it = gameStates.find(id); it != gameStates.end()) {
    if (auto* t = dynamic_cast<T*>(it->second.get())) {
      return t;
    }
  }
  auto loaded = LoadGameState(id, std::is_base_of_v<GameStateQuarrow, T>);
  if (!loaded) {
    return nullptr;
  }
  return dynamic_cast<T*>(SetGameState(id, std::move(loaded)));
}

}  // namespace quarrow
