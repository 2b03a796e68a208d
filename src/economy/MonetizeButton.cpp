/*
 * Offers the one control that can pay the current price, settles the payment and builds the
 * button's look. SetPrice and UpdateButtons choose the control. A click on a video control sets a
 * pending flag, claims the video for this button and shows it through the main network when an ad
 * is loaded there, else through the video-ads SDK. SDK videos are credited in OnVideoAdsDidFinish,
 * which reads that flag. Coins and watched videos live in UserProgress, and every finished payment
 * ends in PurchaseComplete, whose handlers may destroy the button.
 */
#include "economy/MonetizeButton.h"

#include <utility>

#include "economy/AdsConfig.h"
#include "economy/AdsController.h"
#include "economy/MonetizeViews.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "progress/UserProgress.h"
#include "shell/ScreenUtilities.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {
constexpr Color kCoinGold = Color::Hex(0xF5C542);
}  // namespace

// Progress is stored per item name, so buttons and price labels given the same item share one
// count.
int MonetizeButton::PurchaseProgress() const { return UserProgress::Current().GetItemPurchaseProgress(item_); }

void MonetizeButton::SetPurchaseProgress(int value) { UserProgress::Current().SetItemPurchaseProgress(item_, value); }

void MonetizeButton::SetPrice(const std::string& item, ::quarrow::Price price) {
  item_ = item;
  price_ = price;
  // Runs before the event below because a handler may destroy the button; nothing touches the
  // members after the Invoke.
  UpdateButtons();
  // Holds for either price type: a price of 3 with 3 videos recorded completes here, and so does a
  // price of 0 with no progress.
  if (UserProgress::Current().GetItemPurchaseProgress(item) >= price.value) {
    PurchaseComplete.Invoke();
  }
}

bool MonetizeButton::IsVideoAvailable() {
  // Asked first because the controller's check below replaces an unloaded ad with a new load,
  // which is not needed when the SDK can already serve.
  if (VideoAdsSdk::Current().IsReady(AdsConfig::Current().rewardedPlacement)) {
    return true;
  }
  AdsController* ads = AdsController::Instance();
  return ads != nullptr && ads->IsRewardedVideoReady();
}

void MonetizeButton::UpdateButtons() {
  for (const Ref<Button>& b : {buy, getCoins, watchAds}) {
    if (Button* button = b.Get()) {
      button->gameObject()->SetActive(false);
    }
  }
  if (GameObject* l = loading.Get()) {
    l->SetActive(false);
  }
  // Loading is the fallback: it stays chosen unless a branch below finds a control that can work
  // now.
  GameObject* shown = loading.Get();
  const auto control = [](const Ref<Button>& b) { return b ? b->gameObject() : nullptr; };
  if (price_.type == PriceType::Ads) {
    if (IsVideoAvailable()) {
      shown = control(watchAds);
    }
  } else if (price_.type == PriceType::Coins) {
    // With a price of 100, a balance of 100 shows buy, while 99 shows get coins if a video is
    // available and loading if not. Availability is not queried when the balance suffices.
    if (UserProgress::Current().Coins() >= price_.value) {
      shown = control(buy);
    } else if (IsVideoAvailable()) {
      shown = control(getCoins);
    }
  }
  if (Button* g = getCoins.Get()) {
    // Found by name, so the child that Control creates must stay "Caption". The text follows
    // AdCoinsReward and replaces the "+25" set at build time.
    if (GameObject* caption = g->gameObject()->FindChild("Caption")) {
      if (Text* t = caption->GetComponent<Text>()) {
        t->text = "+" + std::to_string(AdCoinsReward);
      }
    }
  }
  if (shown != nullptr) {
    shown->SetActive(true);
  }
}

void MonetizeButton::OnBuyClick() {
  UserProgress& progress = UserProgress::Current();
  // The controls are chosen at a few moments only; coins may have gone since.
  if (price_.type != PriceType::Coins || progress.Coins() < price_.value) {
    UpdateButtons();
    return;
  }
  // The coins are taken before the event, so handlers see the reduced balance. The event comes
  // last because a handler may destroy the button.
  progress.SetCoins(progress.Coins() - price_.value);
  PurchaseComplete.Invoke();
}

void MonetizeButton::OnWatchAdsClick() {
  // One pending reward per request: an earlier request that was never credited is void.
  isWatchAdsClicked = true;
  isGetCoinsClicked = false;
  RequestVideo();
}

// Counterpart of OnWatchAdsClick. The flags are set before the request because whoever credits the
// video reads them to decide what it pays.
void MonetizeButton::OnGetCoinsClick() {
  isGetCoinsClicked = true;
  isWatchAdsClicked = false;
  RequestVideo();
}

void MonetizeButton::RequestVideo() {
  // Claimed before either network shows anything; without the claim OnVideoAdsDidFinish would
  // ignore the finished video.
  RewardedVideoRequest::Claim(*this);
  AdsController* ads = AdsController::Instance();
  // The main network has priority here, although IsVideoAvailable asks the SDK first. If its ad is
  // not loaded, this check also starts a fresh load and the SDK shows the video instead.
  if (ads != nullptr && ads->IsRewardedVideoReady()) {
    ads->ShowRewardedVideo();
  } else {
    VideoAdsSdk::Current().Show(AdsConfig::Current().rewardedPlacement);
  }
}

void MonetizeButton::MakeRecentRewardedAdWatchedFalse() {
  if (AdsController* ads = AdsController::Instance()) {
    ads->MakeRecentRewardedAdWatchedFalse();
  }
}

// A button left on the loading indicator for lack of a video switches to its video control here.
void MonetizeButton::OnVideoAdsReady(const std::string& placementId) {
  if (placementId == AdsConfig::Current().rewardedPlacement) {
    UpdateButtons();
  }
}

void MonetizeButton::OnVideoAdsDidError(const std::string& message) { Debug::LogError(message); }

void MonetizeButton::OnVideoAdsDidStart(const std::string& /*placementId*/) {}

void MonetizeButton::OnVideoAdsDidFinish(const std::string& placementId, ShowResult result) {
  // Videos that were skipped or failed, or that belong to another placement, pay nothing, and the
  // pending flag stays set.
  if (placementId != AdsConfig::Current().rewardedPlacement || result != ShowResult::Finished) {
    return;
  }
  // Every button hears every video; only the one that asked for this video is paid.
  if (!RewardedVideoRequest::IsLatest(*this)) {
    return;
  }
  // Tells after PurchaseComplete whether a handler destroyed this button.
  const Ref<MonetizeButton> self(this);
  UserProgress& progress = UserProgress::Current();
  if (isWatchAdsClicked) {
    // The flag and the claim are dropped before anything is paid, so a repeated finish report, or
    // one arriving from within a handler, cannot pay again.
    isWatchAdsClicked = false;
    RewardedVideoRequest::Clear();
    SetPurchaseProgress(PurchaseProgress() + 1);
    // With a price of 3 and 2 videos recorded, this video makes 3 and completes the purchase; at 1
    // recorded it makes 2 and the button keeps asking.
    if (PurchaseProgress() >= price_.value) {
      PurchaseComplete.Invoke();
      if (!self) {
        return;
      }
    }
  } else if (isGetCoinsClicked) {
    isGetCoinsClicked = false;
    RewardedVideoRequest::Clear();
    // Only the balance grows; the player still has to press buy. With a price of 40 and a balance
    // of 20, the default 25 makes 45 and the refresh below shows buy.
    progress.SetCoins(Mathf::SaturatingAdd(progress.Coins(), AdCoinsReward));
  } else {
    return;
  }
  UpdateButtons();
  if (AdsController* ads = AdsController::Instance()) {
    // Starts the 120-second period in which ShowAds refuses interstitials.
    ads->MarkRecentRewardedAdWatched();
  }
}

void MonetizeButton::Awake() {
  // The buttons' events die with them; the handlers go quiet once this component is gone.
  for (const auto& [control, handler] :
       {std::pair{buy, &MonetizeButton::OnBuyClick}, std::pair{watchAds, &MonetizeButton::OnWatchAdsClick},
        std::pair{getCoins, &MonetizeButton::OnGetCoinsClick}}) {
    // The control references must be assigned before Awake runs; a missing one is skipped and gets
    // no click handler.
    if (Button* b = control.Get()) {
      b->onClick.Add(Bind(this, handler));
    }
  }
  VideoAdsSdk::Current().AddListener(this);
  listening_ = true;
}

// The balance and the available videos may have changed while the button was inactive, so the
// choice is made again.
void MonetizeButton::OnEnable() { UpdateButtons(); }

void MonetizeButton::OnDestroy() {
  // Awake may not have run, in which case there is no registration to undo.
  if (listening_) {
    VideoAdsSdk::Current().RemoveListener(this);
    listening_ = false;
  }
}

// ---------------------------------------------------------------- the authored look

namespace MonetizeViews {

using Kind = SetThemeColor::ColorType;

GameObject* CoinIcon(const char* name, GameObject* parent, float side) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().sizeDelta = {side, side};
  auto* image = obj->AddComponent<Image>();
  image->color = kCoinGold;
  // A radius of half the side turns the square image into a disc. Its colour is fixed, unlike the
  // video icon, which follows the theme.
  image->cornerRadius = side / 2;
  // Icons and captions ignore the pointer, so a press on them reaches the control's body
  // underneath.
  image->raycastTarget = false;
  return obj;
}

GameObject* VideoIcon(const char* name, GameObject* parent, float side) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().sizeDelta = {side, side};
  auto* image = obj->AddComponent<Image>();
  image->sprite = kVideoSprite;
  image->raycastTarget = false;
  obj->AddComponent<SetThemeColor>()->colorType = Kind::Text;
  return obj;
}

Text* Caption(GameObject* obj, const std::string& text, float size, bool bold) {
  auto* label = obj->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->bold = bold;
  label->shrinkToFit = true;
  label->raycastTarget = false;
  obj->AddComponent<SetThemeColor>()->colorType = Kind::Text;
  return label;
}

}  // namespace MonetizeViews

namespace {

// A control filling the monetize button: themed body, an icon at the left, a caption.
Button* Control(const char* name, GameObject* parent, Vector2 size, bool video, const std::string& caption,
                bool trailingCoin = false) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().StretchToParent();
  auto* body = obj->AddComponent<Image>();
  body->cornerRadius = size.y * 0.3F;
  auto* tint = obj->AddComponent<SetThemeColor>();
  tint->colorType = MonetizeViews::Kind::Button;
  tint->index = 1;
  auto* button = obj->AddComponent<Button>();

  // Every measure derives from the height. At 300 by 72 the icon is 36 wide with a margin of 25.2,
  // which puts its centre 43.2 from the left edge.
  const float icon = size.y * 0.5F;
  GameObject* iconObj =
      video ? MonetizeViews::VideoIcon("Icon", obj, icon) : MonetizeViews::CoinIcon("Icon", obj, icon);
  iconObj->transform().Anchor({0, 0.5F}, {icon, icon}, {size.y * 0.35F + icon / 2, 0});
  GameObject* text = GameObject::Create("Caption", obj);
  text->transform().StretchToParent();
  const float inset = size.y * 0.35F + icon;
  // At height 72 the caption is 86.4 narrower than the control, or 122.4 with a trailing coin. The
  // shift below drops from 30.6 to 12.6 in that case, so the left edge stays put and the room for
  // the coin comes off the right.
  text->transform().sizeDelta = {-(inset + size.y * 0.35F + (trailingCoin ? icon : 0)), 0};
  text->transform().anchoredPosition = {(inset - (trailingCoin ? icon : 0)) / 2, 0};
  MonetizeViews::Caption(text, caption, size.y * 0.42F, true);
  if (trailingCoin) {
    GameObject* coin = MonetizeViews::CoinIcon("Coin", obj, icon * 0.8F);
    coin->transform().Anchor({1, 0.5F}, {icon * 0.8F, icon * 0.8F}, {-(size.y * 0.35F + icon * 0.4F), 0});
  }
  return button;
}

}  // namespace

MonetizeButton* BuildMonetizeButton(GameObject* parent, Vector2 size) {
  namespace N = MonetizeButtonNames;
  // The component's references are assigned after AddComponent, yet Awake binds the clicks through
  // them, so keep the wiring inside this scope.
  const BuildScope scope;
  GameObject* root = GameObject::Create("MonetizeButton", parent);
  root->transform().Anchor({0.5F, 0.5F}, size);

  Button* buy = Control(N::Buy, root, size, false, "Buy");
  Button* watch = Control(N::WatchAds, root, size, true, "Watch");
  Button* coins = Control(N::GetCoins, root, size, true, "+25", true);

  GameObject* loading = GameObject::Create(N::Loading, root);
  const float side = size.y * 0.6F;
  loading->transform().Anchor({0.5F, 0.5F}, {side, side});
  auto* ring = loading->AddComponent<Image>();
  ring->sprite = MonetizeViews::kLoadingSprite;
  ring->raycastTarget = false;
  loading->AddComponent<SetThemeColor>()->colorType = MonetizeViews::Kind::Text;
  loading->AddComponent<Rotate>();

  auto* monetize = root->AddComponent<MonetizeButton>();
  monetize->buy = buy;
  monetize->watchAds = watch;
  monetize->getCoins = coins;
  monetize->loading = loading;
  return monetize;
}

}  // namespace quarrow
