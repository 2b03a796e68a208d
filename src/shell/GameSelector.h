#pragma once
// The shell of the game screen: builds the running board from its game preset, makes the
// preset's name the current game id, steps between games, keeps a locked game frozen behind
// its price, builds the boosters bar and arms, cancels and sells boosters, resizes the board
// through its layout triggers, and runs game over and the last-chance revive.
#include <optional>
#include <string>
#include <vector>

#include "boosters/BoosterPreset.h"
#include "boosters/LastChance.h"
#include "economy/Price.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Resources.h"

namespace quarrow {

class BaseGameController;
class BoosterButton;
class BoostersPanel;
class Button;
class GameOverAds;
class MonetizeButton;
class PriceLabel;
class Text;
class Toggle;

// One game: its name is the game id.
struct GamePreset {
  std::string name;
  Price price;                                 // unlock price; a value below 1 means free
  Template gameTemplate;                       // the board
  ::quarrow::LastChance lastChance;            // what a revive clears
  std::vector<const BoosterPreset*> boosters;  // the bar, in display order
};

class GameSelector : public Component {
 public:
  static constexpr const char* kBig = "Big";
  static constexpr const char* kMiddle = "Middle";
  static constexpr const char* kSmall = "Small";

  // Authored references.
  std::vector<GamePreset> presets;  // at least one
  Ref<BoostersPanel> boostersPanel;
  Template boosterTemplate;  // a BoosterButton on its root
  Ref<GameObject> boostersParent;
  Ref<Button> boostersBlocker;  // full-screen; a click cancels the armed booster
  Ref<GameObject> navigation;
  Ref<GameObject> fieldBlocker;
  Ref<GameOverAds> gameOver;  // the game-over dialog
  Ref<Button> next;           // step to the next / previous game; shown for several games
  Ref<Button> previous;
  Template toggleTemplate;  // a Toggle on its root: one page indicator per game
  Ref<GameObject> togglesParent;
  Ref<PriceLabel> priceLabel;  // shown with the monetize button while the game is locked
  Ref<MonetizeButton> monetizeButton;
  Ref<GameObject> lockedGroup;  // holds the price label and the monetize button
  Ref<Text> gameName;           // the current game's name
  Ref<GameObject> boardParent;  // where the board is built
  int highlightSortingOrder = 0;

  int currentGameIndex = 0;

  [[nodiscard]] BaseGameController* CurrentGame() const { return currentGame.Get(); }
  [[nodiscard]] const std::vector<Ref<Toggle>>& Toggles() const { return toggles; }
  // Whether the current game is free or paid for.
  [[nodiscard]] bool IsCurrentGameUnlocked() const { return IsUnlocked(); }
  [[nodiscard]] const std::vector<Ref<BoosterButton>>& Boosters() const { return boosters; }
  // True while a booster is armed or waiting for the board to settle.
  [[nodiscard]] bool IsBoosterArmed() const;

  // true minimises the board (time scale 0, bar and navigation hidden); false restores it.
  void MinimizeCurrentGame(bool value);
  // Restores the board to the state the game's situation allows.
  void MaximizeCurrentGame();
  // The back key: cancels the armed booster, else closes the buy panel. False when there
  // was neither, so that the key goes on to the menu.
  bool TakeBackKey();

  // Creation: picks the stored game and builds it.
  void Awake() override;
  void OnEnable() override;
  // Makes the locked game's monetize button the recipient of main-network rewards while shown.
  void Start() override;
  void OnDisable() override;
  // Arms a booster chosen while the board was busy once the board has settled.
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateCurrentGame();
  void UpdateBoosters();
  void ResetTriggers();
  void SetTrigger(const char* trigger);
  [[nodiscard]] bool IsUnlocked() const;
  void Arm();
  void OnBoosterSelected(const BoosterPreset& preset, bool isPurchased);
  void OnBoosterDeselected(const BoosterPreset* preset);
  void OnBoosterProceeded(const BoosterPreset& preset, bool succeed);
  void OnBoosterPurchased(const BoosterPreset& preset);
  void OnPanelClosed();
  void OnNextClick();
  void OnPreviousClick();
  void OnGamePurchased();
  void OnGameOver();
  void OnLastChance();
  void SetBoosterRaycasts(bool value);

  Ref<BaseGameController> currentGame;
  std::vector<Ref<BoosterButton>> boosters;
  std::vector<Ref<Toggle>> toggles;        // empty with one game
  ScopedConnection<> gameOverConnection_;  // to the current board; goes with it
  ScopedConnection<> nextConnection_;
  ScopedConnection<> previousConnection_;
  ScopedConnection<> purchaseConnection_;
  ScopedConnection<> lastChanceConnection_;
  std::vector<ScopedConnection<const BoosterPreset&, bool>> selectConnections_;
  ScopedConnection<> blockerConnection_;
  ScopedConnection<const BoosterPreset&, bool> proceededConnection_;
  ScopedConnection<const BoosterPreset&> purchasedConnection_;
  std::vector<ScopedConnection<>> panelCloseConnections_;
  // The booster chosen on the bar and not yet disarmed; armedOnBoard once the board took it.
  const BoosterPreset* selected_ = nullptr;
  bool armedOnBoard_ = false;
};

}  // namespace quarrow
