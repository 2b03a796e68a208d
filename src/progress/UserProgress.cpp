/*
 * Holds the player's progress record and the game state records, and moves them between memory,
 * the store and the cloud copy. A change to the coins, the current game or a new purchase is saved
 * first and announced through ProgressUpdate after, because SavedGameManager listens there and
 * sends the stored text. Each game state is stored apart from the progress, under its own game id.
 * Loading tries the strict FromJson first and falls back to SalvageFrom, which takes the parts
 * that still read.
 */
#include "progress/UserProgress.h"

#include <algorithm>
#include <typeinfo>

#include "platform/JsonRecord.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "progress/DamagedText.h"
#include "progress/SavedGameManager.h"
#include "progress/Statistics.h"

namespace quarrow {

namespace {

std::unique_ptr<UserProgress>& Slot() {
  static std::unique_ptr<UserProgress> instance;
  return instance;
}

void AddError(std::string& error, const std::string& what) {
  if (!error.empty()) {
    error += "; ";
  }
  error += what;
}

// "<start>; kept "a", "b" from it" for the keys salvaged from a damaged text.
std::string SalvageOutcome(const std::string& start, const std::vector<std::string>& taken) {
  std::string outcome = start;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    outcome += (i == 0 ? "; kept \"" : ", \"") + taken[i] + '"';
  }
  return taken.empty() ? outcome : outcome + " from it";
}

}  // namespace

UserProgress& UserProgress::Current() {
  auto& slot = Slot();
  if (!slot) {
    auto made = std::make_unique<UserProgress>();
    const std::string text = PlayerPrefs::GetString(kUserProgressKey, "{}");
    Debug::Log("UserProgress : " + text);
    std::string error;
    if (!made->FromJson(text, error)) {
      // The failed FromJson has left the new record untouched, so the fields the salvage cannot
      // read keep their starting values.
      const std::vector<std::string> taken = made->SalvageFrom(text);
      (void)KeepDamagedText(kUserProgressKey, text, error,
                            SalvageOutcome("starting from a new progress record", taken));
    }
    slot = std::move(made);
  }
  return *slot;
}

void UserProgress::ResetCurrent() {
  Slot().reset();
  // The statistics belong to the same store and are read again with the progress.
  Statistics::ResetCurrent();
}

// The store is written before the announcement because a listener may push at once, and the push
// reads the stored text, not this object.
void UserProgress::SetCoins(std::int32_t value) {
  coins = value;
  Save();
  ProgressUpdate.Invoke();
}

void UserProgress::EarnCoins(const std::string& id, std::int32_t n) {
  // The tally is raised first, so listeners called by SetCoins see it in step with the total. Both
  // saturate instead of wrapping. ToJson does not write the tally.
  std::int32_t& tally = coinsEarnedInGame[id];
  tally = Mathf::SaturatingAdd(tally, n);
  SetCoins(Mathf::SaturatingAdd(coins, n));
}

std::int32_t UserProgress::CoinsEarnedInGame(const std::string& id) const {
  const auto it = coinsEarnedInGame.find(id);
  return it == coinsEarnedInGame.end() ? 0 : it->second;
}

void UserProgress::SetCurrentGameId(const std::string& value) {
  currentGameId = value;
  Save();
  ProgressUpdate.Invoke();
}

std::string UserProgress::CurrentThemeId() {
  const GameState* record = GetGameState<GameState>(currentGameId);
  return record != nullptr ? record->ThemeId() : std::string();
}

void UserProgress::SetCurrentThemeId(const std::string& value) {
  GameState* record = GetGameState<GameState>(currentGameId);
  if (record == nullptr) {
    Debug::LogWarning("UserProgress: game \"" + currentGameId + "\" has no game state record; theme \"" + value +
                      "\" is not kept");
    return;
  }
  record->SetThemeId(value);
  // Stored under the current game's own key: the run's game-state key may name another
  // game after a switch, and the choice would then be lost.
  if (typeid(*record) == typeid(GameState) && StoreThemeInStoredText(currentGameId, value)) {
    // Only the cloud push is left to ask for: the text is stored, and SaveGameState(id) would
    // write the plain record's ToJson over it.
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      manager->SaveGameState();
    }
  } else {
    SaveGameState(currentGameId);
  }
  Save();
  ProgressUpdate.Invoke();
}

// Parses the stored text, replaces its themeId and writes it back, so fields the plain record does
// not know survive. False means nothing was written and the caller has to store the whole record.
bool UserProgress::StoreThemeInStoredText(const std::string& id, const std::string& themeId) {
  // A plain record read for its theme stands in for the game's own record until the board
  // claims it; it knows only the common fields, so its text would drop the board's.
  if (!PlayerPrefs::HasKey(id)) {
    return false;
  }
  std::string error;
  std::optional<Json> stored = ParseJsonObject(PlayerPrefs::GetString(id), error);
  if (!stored) {
    return false;  // damaged and already kept aside when it was read
  }
  (*stored)["themeId"] = themeId;
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(id, ToCompactText(*stored)));
  return true;
}

bool UserProgress::IsItemPurchased(const std::string& item) const {
  return std::find(purchasedItems.begin(), purchasedItems.end(), item) != purchasedItems.end();
}

int UserProgress::GetItemsPurchasedCount(const std::string& item) const {
  return static_cast<int>(std::count(purchasedItems.begin(), purchasedItems.end(), item));
}

void UserProgress::OnItemPurchased(const std::string& item) {
  purchasedItems.push_back(item);
  Save();
  ProgressUpdate.Invoke();
}

// Takes out one entry only: from a, b, a the first a goes and the item still counts as purchased.
// Nothing is saved or announced here, so the change reaches the store with the next Save.
void UserProgress::RemoveItemPurchase(const std::string& item) {
  if (auto it = std::find(purchasedItems.begin(), purchasedItems.end(), item); it != purchasedItems.end()) {
    purchasedItems.erase(it);
  }
}

std::int32_t UserProgress::GetItemPurchaseProgress(const std::string& item) const {
  for (const PurchaseProgress& p : purchaseInProgress) {
    if (p.item == item) {
      return p.value;
    }
  }
  return 0;
}

void UserProgress::SetItemPurchaseProgress(const std::string& item, std::int32_t value) {
  // Every older entry goes before the new one is added, so the item has one value afterwards and
  // sits at the end of the list. A value of 0 is stored too, and reads the same as no entry.
  std::erase_if(purchaseInProgress, [&](const PurchaseProgress& p) { return p.item == item; });
  purchaseInProgress.emplace_back(item, value);
  Save();
  ProgressUpdate.Invoke();
}

// Takes ownership of state; the returned pointer is borrowed and lasts until the record of this id
// is replaced or erased. Passing null erases it, so pointers handed out earlier must not be used
// after either.
GameState* UserProgress::SetGameState(const std::string& id, std::unique_ptr<GameState> state) {
  if (!state) {
    gameStates.erase(id);
    return nullptr;
  }
  auto& slot = gameStates[id];
  slot = std::move(state);
  return slot.get();
}

void UserProgress::SaveGameState(const std::string& id) {
  // With no record in memory the store is left alone, but the push is still requested. That push
  // reads the key held by StorageKeys, which can name another game than id.
  if (auto it = gameStates.find(id); it != gameStates.end() && it->second) {
    (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(id, it->second->ToJson()));
  }
  if (SavedGameManager* manager = SavedGameManager::Instance()) {
    manager->SaveGameState();
  }
}

void UserProgress::Save() { (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kUserProgressKey, ToJson())); }

void UserProgress::SetUserProgressFormCloud(const std::string& text) {
  // Read into a separate record, so a damaged cloud text changes no local field. A list the cloud
  // text lacks comes over as the parsed record's own starting list, not the local one.
  UserProgress parsed;
  std::string error;
  if (!parsed.FromJson(text, error)) {
    (void)KeepDamagedText(kUserProgressKey, text, error, "the cloud progress is not applied");
    return;
  }
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kUserProgressKey, text));
  SetCurrentGameId(parsed.currentGameId);
  SetCoins(parsed.coins);
  purchasedItems = std::move(parsed.purchasedItems);
  purchaseInProgress = std::move(parsed.purchaseInProgress);
  // Needed although both setters saved: their text still held the local lists.
  Save();
  // The two setters above announced the record with the lists still local.
  ProgressUpdate.Invoke();
}

std::string UserProgress::ToJson() const {
  Json j = Json::object();
  j["currentGameId"] = currentGameId;
  j["coins"] = coins;
  Json items = Json::array();
  for (const std::string& item : purchasedItems) {
    items.push_back(item);
  }
  j["purchasedItems"] = std::move(items);
  Json progress = Json::array();
  for (const PurchaseProgress& p : purchaseInProgress) {
    Json o = Json::object();
    o["item"] = p.item;
    o["value"] = p.value;
    progress.push_back(std::move(o));
  }
  j["purchaseInProgress"] = std::move(progress);
  return ToCompactText(j);
}

bool UserProgress::FromJson(const std::string& text, std::string& error) {
  const std::optional<Json> j = ParseRecordText(text, error);
  if (!j) {
    return false;
  }
  std::string readError;
  // All or nothing: the copies start from the current values, so an absent list stays as it is,
  // and they replace the fields only when no error was found. Statistics::FromJson keeps partial
  // results instead.
  std::string gameId = currentGameId;
  std::int32_t coinCount = coins;
  std::vector<std::string> items = purchasedItems;
  std::vector<PurchaseProgress> progress = purchaseInProgress;
  ReadField(*j, "currentGameId", gameId, readError);
  ReadField(*j, "coins", coinCount, readError);
  if (const auto it = j->find("purchasedItems"); it != j->end()) {
    if (!it->is_array()) {
      AddError(readError, "field \"purchasedItems\" is not an array");
    } else {
      items.clear();
      for (std::size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string()) {
          AddError(readError, "field \"purchasedItems[" + std::to_string(i) + "]\" is not a string");
          // One bad entry already refuses the record, so the rest of the list is not read.
          break;
        }
        items.push_back((*it)[i].get<std::string>());
      }
    }
  }
  if (const auto it = j->find("purchaseInProgress"); it != j->end()) {
    if (!it->is_array()) {
      AddError(readError, "field \"purchaseInProgress\" is not an array");
    } else {
      progress.clear();
      for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string path = "purchaseInProgress[" + std::to_string(i) + "]";
        const Json& entry = (*it)[i];
        if (!entry.is_object()) {
          AddError(readError, "field \"" + path + "\" is not an object");
          break;
        }
        PurchaseProgress p("", 0);
        std::string entryError;
        ReadField(entry, "item", p.item, entryError);
        ReadField(entry, "value", p.value, entryError);
        if (!entryError.empty()) {
          AddError(readError, path + ": " + entryError);
          break;
        }
        progress.push_back(std::move(p));
      }
    }
  }
  if (!readError.empty()) {
    error = readError;
    return false;
  }
  currentGameId = std::move(gameId);
  coins = coinCount;
  purchasedItems = std::move(items);
  purchaseInProgress = std::move(progress);
  return true;
}

std::vector<std::string> UserProgress::SalvageFrom(const std::string& text) {
  std::vector<std::string> taken;
  const std::optional<Json> j = ParseObjectPrefix(text);
  if (!j) {
    return taken;
  }
  // Reads one key into a copy, so a value that fails to read leaves the field alone. The contains
  // test keeps absent keys out of taken, which becomes the warning's list of what was kept.
  const auto readOne = [&](const char* key, auto& field) {
    std::string error;
    auto value = field;
    if (j->contains(key)) {
      ReadField(*j, key, value, error);
      if (error.empty()) {
        field = std::move(value);
        taken.emplace_back(key);
      }
    }
  };
  readOne("currentGameId", currentGameId);
  readOne("coins", coins);
  // Lists keep each entry that reads, so one bad entry costs only itself.
  if (const auto it = j->find("purchasedItems"); it != j->end() && it->is_array()) {
    std::vector<std::string> items;
    for (const Json& entry : *it) {
      if (entry.is_string()) {
        items.push_back(entry.get<std::string>());
      }
    }
    if (!items.empty()) {
      purchasedItems = std::move(items);
      taken.emplace_back("purchasedItems");
    }
  }
  if (const auto it = j->find("purchaseInProgress"); it != j->end() && it->is_array()) {
    std::vector<PurchaseProgress> entries;
    for (const Json& entry : *it) {
      if (!entry.is_object()) {
        continue;
      }
      PurchaseProgress p("", 0);
      std::string error;
      ReadField(entry, "item", p.item, error);
      ReadField(entry, "value", p.value, error);
      // An entry lacking a key could otherwise pass as one with an empty item or a value of 0.
      const bool complete = entry.contains("item") && entry.contains("value");
      if (error.empty() && complete) {
        // The last entry of an item wins: values 1 and then 3 leave one entry with 3.
        std::erase_if(entries, [&](const PurchaseProgress& q) { return q.item == p.item; });
        entries.push_back(std::move(p));
      }
    }
    if (!entries.empty()) {
      purchaseInProgress = std::move(entries);
      taken.emplace_back("purchaseInProgress");
    }
  }
  return taken;
}

std::unique_ptr<GameState> UserProgress::LoadGameState(const std::string& id, bool asQuarrow) {
  if (!PlayerPrefs::HasKey(id)) {
    return nullptr;
  }
  const std::string text = PlayerPrefs::GetString(id);
  // From here on a record is returned even for damaged text; null means only that nothing is
  // stored under id.
  std::unique_ptr<GameState> state =
      asQuarrow ? std::unique_ptr<GameState>(std::make_unique<GameStateQuarrow>()) : std::make_unique<GameState>();
  std::string error;
  // A record can be read twice in a run (a cached base record gives way to its game's own
  // class): the same damaged text is reported once.
  if (!state->FromJson(text, error)) {
    const std::vector<std::string> taken = state->SalvageFrom(text);
    // The insert reports true the first time only. The separator keeps id and text apart, so that
    // id "ab" with text "c" is not taken for id "a" with text "bc".
    if (reportedDamage.insert(id + '\x1f' + text).second) {
      (void)KeepDamagedText(id, text, error, SalvageOutcome("starting from a new game state record", taken));
    }
  }
  return state;
}

}  // namespace quarrow
