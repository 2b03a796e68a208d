#pragma once
// The one process-wide keeper of booster holdings: turns presets into item keys, adds the
// units of a purchase, takes one away after a use, remembers the armed booster, and
// announces purchases and uses. It pays nothing itself: the monetize button has taken the
// price before a purchase is reported here.
#include <cstdint>
#include <string>

#include "boosters/BoosterPreset.h"
#include "platform/Event.h"

namespace quarrow {

class BoostersController {
 public:
  // The instance, created on first use; it follows the player's progress of the moment
  // (a progress forgotten by tests is replaced by the next one on the next read).
  static BoostersController& Instance();
  // Forgets the armed booster and the followed progress (tests); subscriptions stay.
  static void ResetInstance();

  // A booster was used (succeed) or its use failed.
  Event<const BoosterPreset&, bool> BoosterProceeded;
  // Units of a booster were added by a purchase.
  Event<const BoosterPreset&> BoosterPurchased;

  // The armed or last chosen booster; presets live for the process.
  [[nodiscard]] const BoosterPreset* CurrentBooster() const { return currentBooster; }
  void SetCurrentBooster(const BoosterPreset* preset) { currentBooster = preset; }
  [[nodiscard]] const std::string& CurrentGameId() const { return currentGameId; }

  // The current game id immediately followed by the preset's name.
  [[nodiscard]] std::string ItemName(const BoosterPreset& preset) const;
  [[nodiscard]] bool IsBoosterPurchased(const BoosterPreset& preset) const;
  [[nodiscard]] std::int32_t GetBoosterPurchaseCount(const BoosterPreset& preset) const;
  // Adds CountToBuy units (one stored entry, one save and one progress update each), then
  // raises BoosterPurchased.
  void OnBoosterPurchased(const BoosterPreset& preset);
  // Takes one unit away and stores a video progress of 0 for the key, held or not.
  void RemoveBoosterPurchase(const BoosterPreset& preset);
  // Ends a use of the current booster: a success takes one unit; BoosterProceeded either way.
  void OnBoosterProceeded(bool succeed);
  void OnProgressUpdate();

 private:
  BoostersController() = default;
  void Follow();

  const BoosterPreset* currentBooster = nullptr;
  std::string currentGameId;
  ScopedConnection<> progressConnection_;
};

}  // namespace quarrow
