/*
 * Books booster units in the player's progress under a key made from the game id and the preset's
 * name. Instance subscribes to the progress before handing the controller out, so the key follows
 * the current game. Purchases and uses change the progress first and raise their event afterwards,
 * so listeners read the new counts.
 */
#include "boosters/BoostersController.h"

#include <memory>

#include "progress/UserProgress.h"

namespace quarrow {

namespace {
std::unique_ptr<BoostersController>& Slot() {
  static std::unique_ptr<BoostersController> slot;
  return slot;
}
}  // namespace

BoostersController& BoostersController::Instance() {
  auto& slot = Slot();
  if (!slot) {
    slot.reset(new BoostersController());
  }
  if (!slot->progressConnection_.Connected()) {
    slot->Follow();
  }
  return *slot;
}

void BoostersController::ResetInstance() {
  // The events stay: scene objects of a test may still be subscribed to them.
  if (auto& slot = Slot()) {
    slot->progressConnection_.Disconnect();
    slot->currentBooster = nullptr;
    slot->currentGameId.clear();
  }
}

void BoostersController::Follow() {
  progressConnection_ = UserProgress::Current().ProgressUpdate.Connect([this] { OnProgressUpdate(); });
  // The event tells only of later changes, so the present game id is fetched here.
  OnProgressUpdate();
}

void BoostersController::OnProgressUpdate() { currentGameId = UserProgress::Current().CurrentGameId(); }

// BoostersPanel::Item builds the same key for the price. The two must stay alike, or units and
// video progress land under different keys.
std::string BoostersController::ItemName(const BoosterPreset& preset) const { return currentGameId + preset.name; }

bool BoostersController::IsBoosterPurchased(const BoosterPreset& preset) const {
  return UserProgress::Current().IsItemPurchased(ItemName(preset));
}

std::int32_t BoostersController::GetBoosterPurchaseCount(const BoosterPreset& preset) const {
  return UserProgress::Current().GetItemsPurchasedCount(ItemName(preset));
}

void BoostersController::OnBoosterPurchased(const BoosterPreset& preset) {
  for (std::int32_t i = 0; i < preset.CountToBuy; ++i) {
    UserProgress::Current().OnItemPurchased(ItemName(preset));
  }
  BoosterPurchased.Invoke(preset);
}

void BoostersController::RemoveBoosterPurchase(const BoosterPreset& preset) {
  UserProgress& progress = UserProgress::Current();
  const std::string item = ItemName(preset);
  progress.RemoveItemPurchase(item);
  progress.SetItemPurchaseProgress(item, 0);
}

void BoostersController::OnBoosterProceeded(bool succeed) {
  // Held locally, so the unit taken and the event concern the same booster even if a progress
  // listener sets another one in between.
  const BoosterPreset* preset = currentBooster;
  if (preset == nullptr) {
    return;
  }
  if (succeed) {
    RemoveBoosterPurchase(*preset);
  }
  BoosterProceeded.Invoke(*preset, succeed);
}

}  // namespace quarrow
