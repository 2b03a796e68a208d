/*
 * Builds the board of the chosen game and keeps everything around it in the matching state:
 * booster buttons, cover, price, navigation, time scale and the board's size. UpdateCurrentGame is
 * the one place where a board is replaced; start-up, the arrows and a purchase all lead there. A
 * booster goes through two stages, selected and then armed on the board once that is settled, held
 * in selected_ and armedOnBoard_. The layout is driven by three animator triggers: big for play,
 * middle for a locked or finished game, small behind the buy panel.
 */
#include "shell/GameSelector.h"

#include <cassert>
#include <string>
#include <tuple>

#include "board/BaseGameController.h"
#include "board/InputController.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoostersController.h"
#include "boosters/BoostersPanel.h"
#include "boosters/GameOverAds.h"
#include "economy/AdsController.h"
#include "economy/MonetizeButton.h"
#include "economy/PriceLabel.h"
#include "economy/ShowAds.h"
#include "platform/Animator.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/UserProgress.h"
#include "shell/ScreenUtilities.h"

namespace quarrow {

// ---------------------------------------------------------------- creation

void GameSelector::Awake() {
  assert(!presets.empty() && "the game selector needs at least one game preset");
  const std::string& stored = UserProgress::Current().CurrentGameId();
  // A stored name that matches no preset falls back to the first game.
  currentGameIndex = 0;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].name == stored) {
      currentGameIndex = static_cast<int>(i);
      break;
    }
  }
  // With a single game there is nothing to choose, so no indicators are made and the arrows are
  // hidden below.
  if (presets.size() > 1) {
    for (std::size_t i = 0; i < presets.size(); ++i) {
      GameObject* indicator = Instantiate(toggleTemplate, togglesParent.Get());
      indicator->name = "GameIndicator" + std::to_string(i);
      toggles.emplace_back(indicator->GetComponent<Toggle>());
    }
  }
  UpdateCurrentGame();
  for (const auto& [button, connection, handler] :
       {std::tuple{next.Get(), &nextConnection_, &GameSelector::OnNextClick},
        std::tuple{previous.Get(), &previousConnection_, &GameSelector::OnPreviousClick}}) {
    if (button != nullptr) {
      button->gameObject()->SetActive(presets.size() > 1);
      *connection = button->onClick.Connect(Bind(this, handler));
    }
  }
  if (Button* blocker = boostersBlocker.Get()) {
    blockerConnection_ = blocker->onClick.Connect(
        Bind(this, [this] { OnBoosterDeselected(BoostersController::Instance().CurrentBooster()); }));
  }
  // Closing the buy panel without a purchase gives the board back.
  if (BoostersPanel* panel = boostersPanel.Get()) {
    for (const Ref<Button>& b : panel->hideButtons) {
      if (Button* button = b.Get()) {
        panelCloseConnections_.push_back(button->onClick.Connect(Bind(this, &GameSelector::OnPanelClosed)));
      }
    }
  }
}

// Drops what Awake and UpdateCurrentGame connected; the connections made in OnEnable end in
// OnDisable.
void GameSelector::OnDestroy() {
  gameOverConnection_.Disconnect();
  nextConnection_.Disconnect();
  previousConnection_.Disconnect();
  blockerConnection_.Disconnect();
  panelCloseConnections_.clear();
  selectConnections_.clear();
}

void GameSelector::OnEnable() {
  BoostersController& controller = BoostersController::Instance();
  proceededConnection_ = controller.BoosterProceeded.Connect(Bind(this, &GameSelector::OnBoosterProceeded));
  purchasedConnection_ = controller.BoosterPurchased.Connect(Bind(this, &GameSelector::OnBoosterPurchased));
  if (MonetizeButton* pay = monetizeButton.Get()) {
    purchaseConnection_ = pay->PurchaseComplete.Connect(Bind(this, &GameSelector::OnGamePurchased));
  }
  if (GameOverAds* dialog = gameOver.Get()) {
    lastChanceConnection_ = dialog->LastChanceComplete.Connect(Bind(this, &GameSelector::OnLastChance));
  }
}

void GameSelector::Start() {
  if (AdsController* ads = AdsController::Instance()) {
    ads->SetLockedGamePanel(lockedGroup.Get(), monetizeButton.Get());
  }
}

void GameSelector::OnDisable() {
  proceededConnection_.Disconnect();
  purchasedConnection_.Disconnect();
  purchaseConnection_.Disconnect();
  lastChanceConnection_.Disconnect();
}

void GameSelector::UpdateCurrentGame() {
  // The old board is cut off first, so it cannot report a game over while it is being replaced.
  gameOverConnection_.Disconnect();
  // Deselecting needs the old board, whose highlight it turns off, so it comes before the
  // destruction. It also sets the time scale to 1, which is why the scale for the new game is
  // chosen further down.
  if (selected_ != nullptr) {
    OnBoosterDeselected(selected_);
  }
  if (BaseGameController* old = currentGame.Get()) {
    DestroyImmediate(old->gameObject());
  }
  currentGame.Reset();
  selected_ = nullptr;
  armedOnBoard_ = false;
  const GamePreset& preset = presets[static_cast<std::size_t>(currentGameIndex)];
  GameObject* board = Instantiate(preset.gameTemplate, boardParent.Get());
  board->name = preset.name;
  currentGame = board->GetComponent<BaseGameController>();
  UserProgress::Current().SetCurrentGameId(preset.name);
  board->AddComponent<SetCameraToCanvas>();
  if (BaseGameController* game = currentGame.Get()) {
    game->SetHighlightSortingOrder(highlightSortingOrder);
  }
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    if (Toggle* t = toggles[i].Get()) {
      t->SetIsOnWithoutNotify(static_cast<int>(i) == currentGameIndex);
    }
  }
  if (Text* label = gameName.Get()) {
    label->text = preset.name;
  }
  UpdateBoosters();
  if (GameOverAds* dialog = gameOver.Get()) {
    dialog->gameObject()->SetActive(false);
  }
  const bool unlocked = IsUnlocked();
  // A locked game is shown but stands still.
  Time::SetTimeScale(unlocked ? 1.0F : 0.0F);
  for (GameObject* shown : {lockedGroup.Get(), fieldBlocker.Get()}) {
    if (shown != nullptr) {
      shown->SetActive(!unlocked);
    }
  }
  if (unlocked) {
    if (BaseGameController* game = currentGame.Get()) {
      // Only an unlocked game is listened to, so a locked one never opens the last-chance dialog.
      gameOverConnection_ = game->GameOver.Connect(Bind(this, &GameSelector::OnGameOver));
    }
    // A board built while another was minimised or behind a dialog comes back full size.
    ResetTriggers();
    SetTrigger(kBig);
    if (GameObject* bar = boostersParent.Get()) {
      bar->SetActive(true);
    }
    return;
  }
  // The cover stops pointers; the keys of a frozen board must not steer its brick either.
  if (BaseGameController* game = currentGame.Get()) {
    if (auto* keys = game->GetComponent<StandaloneInputController>()) {
      keys->SetEnabled(false);
    }
  }
  if (PriceLabel* label = priceLabel.Get()) {
    label->SetPrice(preset.name, preset.price);
  }
  ResetTriggers();
  SetTrigger(kMiddle);
  if (GameObject* bar = boostersParent.Get()) {
    bar->SetActive(false);
  }
  // Last: a price already covered by videos watched earlier completes the purchase here.
  if (MonetizeButton* pay = monetizeButton.Get()) {
    // While the selector is enabled, a completed purchase comes back through OnGamePurchased and
    // runs UpdateCurrentGame again inside this call. The board made above is then already
    // replaced, so no step may follow.
    pay->SetPrice(preset.name, preset.price);
  }
}

void GameSelector::OnNextClick() {
  // With three games, index 2 goes to 3 % 3 = 0.
  currentGameIndex = (currentGameIndex + 1) % static_cast<int>(presets.size());
  UpdateCurrentGame();
}

void GameSelector::OnPreviousClick() {
  currentGameIndex -= 1;
  // The remainder of a negative number is negative in C++, so the wrap is done by adding: with
  // three games, 0 becomes -1 and then 2.
  if (currentGameIndex < 0) {
    currentGameIndex += static_cast<int>(presets.size());
  }
  UpdateCurrentGame();
}

void GameSelector::OnGamePurchased() {
  const GamePreset& preset = presets[static_cast<std::size_t>(currentGameIndex)];
  // A repeated event for a game already owned, or for a free one, neither records a purchase nor
  // rebuilds the board.
  if (IsUnlocked()) {
    return;
  }
  UserProgress::Current().OnItemPurchased(preset.name);
  UpdateCurrentGame();
}

// ---------------------------------------------------------------- game over

void GameSelector::SetBoosterRaycasts(bool value) {
  for (const Ref<BoosterButton>& b : boosters) {
    if (BoosterButton* button = b.Get()) {
      button->SetRaycast(value);
    }
  }
}

void GameSelector::OnGameOver() {
  // The selection is given up before the dialog opens, so no booster stays armed on a finished
  // board.
  if (selected_ != nullptr) {
    OnBoosterDeselected(selected_);
  }
  ResetTriggers();
  SetTrigger(kMiddle);
  if (GameObject* cover = fieldBlocker.Get()) {
    cover->SetActive(true);
  }
  // Undone in OnLastChance; when the player changes the game instead, UpdateBoosters replaces the
  // buttons altogether.
  SetBoosterRaycasts(false);
  if (GameOverAds* dialog = gameOver.Get()) {
    dialog->gameObject()->SetActive(true);
    dialog->LastChance();
  }
}

void GameSelector::OnLastChance() {
  // The dialog has to be inactive before MaximizeCurrentGame runs below, because that method takes
  // an active dialog as a blocked board and would keep it at middle size.
  if (GameOverAds* dialog = gameOver.Get()) {
    dialog->gameObject()->SetActive(false);
  }
  if (GameObject* cover = fieldBlocker.Get()) {
    cover->SetActive(false);
  }
  SetBoosterRaycasts(true);
  if (BaseGameController* game = currentGame.Get()) {
    game->LastChance(presets[static_cast<std::size_t>(currentGameIndex)].lastChance);
  }
  MaximizeCurrentGame();
}

bool GameSelector::IsUnlocked() const {
  const GamePreset& preset = presets[static_cast<std::size_t>(currentGameIndex)];
  // A price below 1 means free; from 1 upward the game must have been bought under its preset
  // name.
  return preset.price.value < 1 || UserProgress::Current().IsItemPurchased(preset.name);
}

void GameSelector::UpdateBoosters() {
  // The connections go before the buttons they belong to.
  selectConnections_.clear();
  for (const Ref<BoosterButton>& b : boosters) {
    if (BoosterButton* button = b.Get()) {
      DestroyImmediate(button->gameObject());
    }
  }
  boosters.clear();
  for (const BoosterPreset* booster : presets[static_cast<std::size_t>(currentGameIndex)].boosters) {
    GameObject* obj = Instantiate(boosterTemplate, boostersParent.Get());
    auto* button = obj->GetComponent<BoosterButton>();
    assert(button != nullptr && "the booster template needs a BoosterButton on its root");
    obj->name = "Booster" + booster->name;
    button->Init(*booster, highlightSortingOrder);
    // The vector owns the connection; clearing it at the next rebuild is what ends it.
    selectConnections_.push_back(button->Select.Connect(Bind(this, &GameSelector::OnBoosterSelected)));
    boosters.emplace_back(button);
    if (booster->Type == BoosterType::Booker) {
      // This type shows its button without the first two children; the second bound covers a
      // template with fewer.
      for (int c = 0; c < 2 && c < obj->childCount(); ++c) {
        obj->GetChild(c)->SetActive(false);
      }
    }
  }
}

// ---------------------------------------------------------------- layout states

void GameSelector::ResetTriggers() {
  BaseGameController* game = currentGame.Get();
  if (Animator* animator = game != nullptr ? game->fieldAnimator.Get() : nullptr) {
    for (const char* trigger : {kBig, kMiddle, kSmall}) {
      animator->ResetTrigger(trigger);
    }
  }
}

void GameSelector::SetTrigger(const char* trigger) {
  BaseGameController* game = currentGame.Get();
  if (Animator* animator = game != nullptr ? game->fieldAnimator.Get() : nullptr) {
    animator->SetTrigger(trigger);
  }
}

void GameSelector::MinimizeCurrentGame(bool value) {
  if (!value) {
    MaximizeCurrentGame();
    return;
  }
  // The board stands still behind the panel until MaximizeCurrentGame sets the scale back to 1.
  Time::SetTimeScale(0);
  ResetTriggers();
  SetTrigger(kSmall);
  if (GameObject* n = navigation.Get()) {
    n->SetActive(false);
  }
  if (GameObject* bar = boostersParent.Get()) {
    bar->SetActive(false);
  }
}

void GameSelector::MaximizeCurrentGame() {
  const GameOverAds* dialog = gameOver.Get();
  // A locked game or an open game-over dialog still owns the screen. The navigation returns in
  // that case too, but the time scale and the booster bar stay as they are.
  const bool blocked = !IsUnlocked() || (dialog != nullptr && dialog->gameObject()->activeSelf());
  ResetTriggers();
  if (GameObject* n = navigation.Get()) {
    n->SetActive(true);
  }
  if (blocked) {
    SetTrigger(kMiddle);
    if (GameObject* cover = fieldBlocker.Get()) {
      cover->SetActive(true);
    }
  } else {
    Time::SetTimeScale(1);
    SetTrigger(kBig);
    if (GameObject* bar = boostersParent.Get()) {
      bar->SetActive(true);
    }
  }
  // Tried on every return to the board, blocked or not, after the layout has been set.
  if (ShowAds* ads = FindObjectOfType<ShowAds>(); ads != nullptr && ads->CanShowInterstitialAd()) {
    ads->Show();
  }
}

// ---------------------------------------------------------------- boosters

bool GameSelector::IsBoosterArmed() const { return selected_ != nullptr; }

void GameSelector::OnBoosterSelected(const BoosterPreset& preset, bool isPurchased) {
  // Set for both branches: the tap on the blocker asks the controller for this booster when it
  // deselects.
  BoostersController::Instance().SetCurrentBooster(&preset);
  if (!isPurchased) {
    // Minimised first: showing the panel may complete the purchase at once (videos watched
    // earlier cover the price), and that arms the booster on the restored board.
    MinimizeCurrentGame(true);
    if (BoostersPanel* panel = boostersPanel.Get()) {
      panel->Init(preset);
    }
    // Nothing is selected yet. A purchase comes back through OnBoosterPurchased, which calls this
    // method again with isPurchased true.
    return;
  }
  // The previous booster is released first, because that hides the blocker which is shown again
  // below. Choosing the same booster again skips this and leaves it armed.
  if (selected_ != nullptr && selected_ != &preset) {
    OnBoosterDeselected(selected_);
  }
  // Only the address is kept, and buttons are matched by it, so the preset must outlive the
  // selection.
  selected_ = &preset;
  if (Button* blocker = boostersBlocker.Get()) {
    blocker->gameObject()->SetActive(true);
  }
  // A booster acts on a settled board only: chosen while a brick falls or a cascade runs,
  // it takes the board when that is over.
  BaseGameController* game = currentGame.Get();
  if (game != nullptr) {
    game->ForgetBufferedInput();
  }
  if (game != nullptr && game->IsSettled()) {
    Arm();
  }
}

void GameSelector::Arm() {
  BaseGameController* game = currentGame.Get();
  // The flag makes this safe to call repeatedly: the highlight is switched on once per selection,
  // and OnBoosterDeselected switches it off once.
  if (game == nullptr || selected_ == nullptr || armedOnBoard_) {
    return;
  }
  armedOnBoard_ = true;
  game->HighlightBoosterTarget(selected_->Type, true);
}

void GameSelector::Update() {
  // There is work only between selection and arming.
  if (selected_ == nullptr || armedOnBoard_) {
    return;
  }
  BaseGameController* game = currentGame.Get();
  if (game != nullptr && game->IsSettled()) {
    Arm();
  } else if (World::Exists()) {
    // Keeps the world awake while the booster waits, so that this check goes on until the board
    // settles.
    World::Current().KeepAwake();
  }
}

void GameSelector::OnBoosterDeselected(const BoosterPreset* preset) {
  if (Button* blocker = boostersBlocker.Get()) {
    blocker->gameObject()->SetActive(false);
  }
  // Without a preset only the blocker is hidden; the selection and the time scale are left alone.
  if (preset == nullptr) {
    return;
  }
  for (const Ref<BoosterButton>& b : boosters) {
    // Presets are compared by address, and the search ends at the first match.
    if (BoosterButton* button = b.Get(); button != nullptr && button->Preset() == preset) {
      button->Deselect();
      break;
    }
  }
  // Only a board that took the booster is disarmed: disarming an untouched board would
  // clear its busy flag in the middle of a fall or cascade.
  if (BaseGameController* game = currentGame.Get(); game != nullptr && armedOnBoard_ && selected_ == preset) {
    game->HighlightBoosterTarget(preset->Type, false);
  }
  // Cleared after the highlight, which depends on both fields. Deselecting a preset other than the
  // selected one leaves the selection as it is.
  if (selected_ == preset) {
    selected_ = nullptr;
    armedOnBoard_ = false;
  }
  Time::SetTimeScale(1);
}

// The result is ignored: whether the booster succeeded or not, its turn on the board is over.
void GameSelector::OnBoosterProceeded(const BoosterPreset& preset, bool /*succeed*/) { OnBoosterDeselected(&preset); }

void GameSelector::OnBoosterPurchased(const BoosterPreset& preset) {
  // Undoes the minimising done for the buy panel, then selects the booster as an owned one.
  MaximizeCurrentGame();
  OnBoosterSelected(preset, true);
}

void GameSelector::OnPanelClosed() { MaximizeCurrentGame(); }

bool GameSelector::TakeBackKey() {
  // One press undoes one thing: a selected booster first, then an open buy panel. False tells the
  // caller that the key was not used here.
  if (selected_ != nullptr) {
    OnBoosterDeselected(selected_);
    return true;
  }
  BoostersPanel* panel = boostersPanel.Get();
  const GameObject* content = panel != nullptr ? panel->content.Get() : nullptr;
  if (content != nullptr && content->activeSelf()) {
    panel->Hide();
    // Called by hand, since the handler is otherwise reached only through a click on one of the
    // panel's hide buttons.
    OnPanelClosed();
    return true;
  }
  return false;
}

}  // namespace quarrow
