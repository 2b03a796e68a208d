/*
 * Plays the game's own ads through both ad interfaces, with loads and shows simulated over frames
 * and drawn on one overlay. Ad objects and placements share one State: a request joins its load
 * queue, the driver component ticks it once per frame, and the completion marks the ad as loaded.
 * A show then freezes game time and blocks keys until EndShow restores both and reports the
 * result. One video runs at a time, and the overlay is built on first need. Callbacks hold weak
 * references, since an ad object or the provider may be gone when they run.
 */
#include "platform/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

namespace {

namespace N = HouseAdsNames;

constexpr Color kBackdrop = Color::Hex(0x10121A);
constexpr Color kBannerBody = Color::Hex(0x1E2233);
constexpr Color kInk = Color::Hex(0xF4F5FA);
constexpr Color kQuietInk = Color::Hex(0xF4F5FA, 0.62F);
constexpr Color kTrack = Color::Hex(0xFFFFFF, 0.18F);
constexpr float kProgressHeight = 10;

HouseCreative GameItself() { return {"Quarrow", "Drop, merge, go higher", Color::Hex(0x4E7CF6)}; }

// For layers and labels that fill their parent.
GameObject* Child(const char* name, GameObject* parent) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().StretchToParent();
  return obj;
}

// The anchor doubles as the pivot, so offset is measured from the parent's corner or edge to the
// same corner or edge of the object. Anchor {1, 1} with offset {-24, -20} puts the top right
// corner 24 left of and 20 below the parent's.
GameObject* At(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset = {}) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().Anchor(anchor, size, offset);
  obj->transform().pivot = anchor;
  return obj;
}

Text* AddText(GameObject* obj, float size, bool bold, Color color, TextAlign align = TextAlign::Center) {
  auto* t = obj->AddComponent<Text>();
  t->fontSize = size;
  t->bold = bold;
  t->color = color;
  t->alignment = align;
  t->shrinkToFit = true;
  // Text takes no hits, so a label lying over a button leaves the click to the button's image.
  t->raycastTarget = false;
  return t;
}

// An image lets pointer events through unless hits is true; the overlay sets it for the banner
// body, the video backdrop and the skip button.
Image* AddImage(GameObject* obj, Color color, float radius = 0, bool hits = false) {
  auto* i = obj->AddComponent<Image>();
  i->color = color;
  i->cornerRadius = radius;
  i->raycastTarget = hits;
  return i;
}

}  // namespace

// ---------------------------------------------------------------- shared state

struct HouseAds::State : std::enable_shared_from_this<HouseAds::State> {
  Mode mode = Mode::House;
  Placements placements;
  // May be empty; NextCreative then falls back to the game's own ad. It is asked anew for each
  // banner or video shown.
  std::function<HouseCreative()> creativeSource;

  struct PendingLoad {
    long askedInFrame = 0;  // a load counts its frames from the next one
    int framesLeft = kLoadFrames;
    std::string what;                // for the log
    std::function<void(bool)> done;  // true: filled
  };
  // In order of request. Entries leave in Tick, or unanswered when the provider is destroyed.
  std::vector<PendingLoad> loads;

  struct Showing {
    long startFrame = 0;  // the show counts time from the frame after it started
    float elapsed = 0;
    // Seconds of elapsed before the skip button works; 0 lets it work from the start.
    float closableAfter = 0;
    bool rewarded = false;
    // The game's time scale from before the show froze it, put back when the show ends.
    float previousTimeScale = 1;
    std::function<void(bool)> onEnd;  // true: watched to the end
  };
  // Holds a value exactly while a video is showing; this is the test for "busy" and for IsShowing.
  std::optional<Showing> show;

  // The overlay's objects, rebuilt in a new World when the old ones are gone.
  Ref<GameObject> root;
  // These Refs don't own their objects. Each use goes through Get() and a null check, because the
  // World can go away while State lives on.
  Ref<GameObject> banner;
  Ref<Image> bannerAccent;
  Ref<Text> bannerHeadline;
  Ref<Text> bannerDetail;
  Ref<GameObject> video;
  Ref<Image> videoCard;
  Ref<Text> videoHeadline;
  Ref<Text> videoDetail;
  Ref<Text> secondsLeft;
  Ref<GameObject> progressFill;
  Ref<GameObject> skip;
  Ref<Text> skipLabel;
  // The banner object the strip currently speaks for. It is compared but never dereferenced, so it
  // needs no lifetime guarantee.
  const void* bannerOwner = nullptr;

  // Video-ads SDK.
  VideoAdsListenerList listeners;
  // A placement moves from loading to ready when its load fills, and leaves ready when its video
  // starts. Load refuses a placement found in either set, so each has one load or one stored video
  // at most.
  std::set<std::string> ready;
  std::set<std::string> loading;

  HouseCreative NextCreative() const { return creativeSource ? creativeSource() : GameItself(); }

  // Queues done to be called from a later Tick, never from inside this call. The overlay is
  // ensured first because its driver is what runs Tick; without it the queue would not move.
  void QueueLoad(std::string what, std::function<void(bool)> done) {
    EnsureOverlay();
    if (mode == Mode::None) {
      return;  // never answers
    }
    loads.push_back({Time::frameCount(), kLoadFrames, std::move(what), std::move(done)});
    // Frames must keep coming until it completes, also when it was asked for after this
    // frame's updates (a timed routine, a click).
    if (World::Exists()) {
      World::Current().KeepAwake();
    }
  }

  // While true, the driver asks for another frame after each tick, so a pending load or running
  // show doesn't stall when nothing else needs drawing.
  [[nodiscard]] bool Busy() const { return !loads.empty() || show.has_value(); }

  void EnsureOverlay();
  void Tick(float unscaledSeconds);
  bool StartShow(bool rewarded, std::function<void(bool)> onEnd);
  void EndShow(bool finished);
  void ShowBanner(const void* owner);
  void HideBanner(const void* owner);
};

// Ticks the provider once per frame, from the objects kept across scene loads.
class HouseAdsDriver final : public Component {
 public:
  // Weak, so the overlay, which outlives scene loads, doesn't keep the provider's state alive.
  // Once the state is gone, Update does nothing.
  std::weak_ptr<HouseAds::State> state;

  void Update() override {
    // The local shared_ptr holds State for the whole call: a callback run by Tick may drop the
    // provider and with it the last other owner.
    const std::shared_ptr<HouseAds::State> s = state.lock();
    if (!s) {
      return;
    }
    s->Tick(Time::unscaledDeltaTime());
    if (s->Busy()) {
      World::Current().KeepAwake();
    }
  }
};

// Builds the overlay once per World and returns at once while its root exists. Without a World
// nothing is built and the Refs stay null, which callers must allow for.
void HouseAds::State::EnsureOverlay() {
  if (root.Get() != nullptr || !World::Exists()) {
    return;
  }
  show.reset();  // a show of a World that is gone ended with it
  bannerOwner = nullptr;

  GameObject* r = GameObject::Create("HouseAds");
  auto* canvas = r->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  r->AddComponent<GraphicRaycaster>();
  // The driver sits on the root, which stays active while the banner and video layers are switched
  // off.
  r->AddComponent<HouseAdsDriver>()->state = weak_from_this();
  DontDestroyOnLoad(r);
  root = r;

  // The banner: a strip along the bottom, full width. Its body takes pointer hits, so a
  // tap on it never reaches the game below.
  GameObject* b = GameObject::Create(N::Banner, r);
  b->transform().anchorMin = {0, 0};
  b->transform().anchorMax = {1, 0};
  b->transform().pivot = {0.5F, 0};
  // The anchors span the parent's width and sizeDelta adds to that span, so x = 0 means exactly
  // full width.
  b->transform().sizeDelta = {0, kBannerHeight};
  AddImage(b, kBannerBody, 0, true);
  GameObject* stripe = At("Accent", b, {0, 0.5F}, {8, kBannerHeight});
  bannerAccent = AddImage(stripe, GameItself().accent);
  GameObject* headline = At("Headline", b, {0, 1}, {420, 30}, {22, -4});
  bannerHeadline = AddText(headline, 22, true, kInk, TextAlign::Left);
  GameObject* detail = At("Detail", b, {0, 0}, {420, 24}, {22, 5});
  bannerDetail = AddText(detail, 16, false, kQuietInk, TextAlign::Left);
  GameObject* tag = At("AdTag", b, {1, 0.5F}, {44, 24}, {-12, 0});
  AddImage(tag, kTrack, 6);
  AddText(Child("Label", tag), 14, true, kQuietInk)->text = "AD";
  b->SetActive(false);
  banner = b;

  // The video: an opaque full-screen layer that takes every pointer event.
  GameObject* v = Child(N::Video, r);
  AddImage(v, kBackdrop, 0, true);
  GameObject* card = At("Clip", v, {0.5F, 0.5F}, {440, 300});
  card->transform().pivot = {0.5F, 0.5F};
  videoCard = AddImage(card, GameItself().accent, 28);
  videoHeadline = AddText(At("Headline", card, {0.5F, 0.5F}, {400, 64}, {0, 40}), 44, true, kInk);
  videoHeadline->gameObject()->transform().pivot = {0.5F, 0.5F};
  videoDetail = AddText(At("Detail", card, {0.5F, 0.5F}, {400, 32}, {0, -30}), 22, false, kInk);
  videoDetail->gameObject()->transform().pivot = {0.5F, 0.5F};
  GameObject* sponsor = At("Sponsor", v, {0.5F, 0}, {440, 28}, {0, 60});
  AddText(sponsor, 16, false, kQuietInk)->text = "A house ad of Quarrow";

  GameObject* seconds = At(N::SecondsLeft, v, {0, 1}, {120, 48}, {24, -24});
  secondsLeft = AddText(seconds, 28, true, kInk, TextAlign::Left);

  GameObject* s = At(N::Skip, v, {1, 1}, {132, 56}, {-24, -20});
  AddImage(s, kTrack, 16, true);
  // The button's handler outlives the provider if the overlay does, hence the weak capture. The
  // time test repeats the rule that governs the button's visibility, so an early click can't end
  // an interstitial.
  s->AddComponent<Button>()->onClick.Add([weak = weak_from_this()] {
    const std::shared_ptr<State> st = weak.lock();
    if (st && st->show && st->show->elapsed >= st->show->closableAfter) {
      st->EndShow(false);
    }
  });
  skipLabel = AddText(Child("Label", s), 24, true, kInk);
  skip = s;

  GameObject* track = At("ProgressTrack", v, {0.5F, 0}, {0, kProgressHeight}, {0, 24});
  track->transform().anchorMin = {0, 0};
  track->transform().anchorMax = {1, 0};
  // Full width less 48, centred by the pivot: a margin of 24 on each side.
  track->transform().sizeDelta = {-48, kProgressHeight};
  AddImage(track, kTrack, kProgressHeight / 2);
  GameObject* fill = GameObject::Create(N::Progress, track);
  fill->transform().anchorMin = {0, 0};
  // Both anchors start at the left edge with no extra size, so the bar has zero width. Moving
  // anchorMax.x alone then sets the filled share of the track.
  fill->transform().anchorMax = {0, 1};
  fill->transform().pivot = {0, 0.5F};
  fill->transform().sizeDelta = {0, 0};
  AddImage(fill, kInk, kProgressHeight / 2);
  progressFill = fill;
  v->SetActive(false);
  video = v;
}

// Advances loads first, then the running show. unscaledSeconds must be real time: StartShow sets
// the time scale to 0, and scaled time would never bring the video to its end.
void HouseAds::State::Tick(float unscaledSeconds) {
  // Loads: those due now complete; a completion may queue new loads.
  std::vector<PendingLoad> due;
  for (auto it = loads.begin(); it != loads.end();) {
    // The frame test comes first and short-circuits, so the asking frame isn't counted. Were
    // kLoadFrames 3, a load asked for in frame 10 would count 2, 1, 0 in frames 11 to 13 and
    // complete in 13.
    if (it->askedInFrame != Time::frameCount() && --it->framesLeft <= 0) {
      due.push_back(std::move(*it));
      it = loads.erase(it);
    } else {
      ++it;
    }
  }
  // Finished loads were moved out beforehand because done may call QueueLoad, and growing loads
  // during the walk above would invalidate its iterator.
  for (PendingLoad& l : due) {
    const bool filled = mode == Mode::House;
    if (!filled) {
      Debug::LogError("House ads: the " + l.what + " failed to load (no fill)");
    }
    if (l.done) {
      l.done(filled);
    }
  }

  // A completion above may have started a show in this very frame. It counts time from the next
  // one, so the delta of a frame that began before it isn't charged to it.
  if (!show || show->startFrame == Time::frameCount()) {
    return;
  }
  show->elapsed += unscaledSeconds;
  // Reaching the full length is the one way a show ends as finished. Returning here matters
  // because EndShow clears show, which the lines below read.
  if (show->elapsed >= kVideoSeconds) {
    EndShow(true);
    return;
  }
  const float t = show->elapsed / kVideoSeconds;
  if (GameObject* fill = progressFill.Get()) {
    fill->transform().anchorMax.x = t;
  }
  if (Text* s = secondsLeft.Get()) {
    // Rounding up keeps the label from showing 0 while the video runs: 2.1 seconds left reads "3
    // s", and the last second reads "1 s".
    s->text = std::to_string(static_cast<int>(std::ceil(kVideoSeconds - show->elapsed))) + " s";
  }
  if (Image* card = videoCard.Get()) {
    // The card's scale swings between 0.97 and 1.03, about once every 1.6 seconds.
    const float pulse = 1 + 0.03F * std::sin(show->elapsed * 4);
    card->transform().localScale = {pulse, pulse, 1};
  }
  const bool closable = show->elapsed >= show->closableAfter;
  if (GameObject* s = skip.Get()) {
    s->SetActive(closable);
  }
}

// Returns false, without ever calling onEnd, when a video is already running or no overlay can be
// built. On true, onEnd is called later from EndShow, unless the show is dropped with its World or
// provider.
bool HouseAds::State::StartShow(bool rewarded, std::function<void(bool)> onEnd) {
  if (show) {
    return false;
  }
  EnsureOverlay();
  if (video.Get() == nullptr) {
    return false;
  }
  const HouseCreative c = NextCreative();
  // The time scale is read here, before it is set to 0 below. Read afterwards, it would be saved
  // as 0 and the game would stay frozen after the ad.
  show = Showing{Time::frameCount(), 0, rewarded ? 0.0F : kInterstitialCloseSeconds, rewarded, Time::timeScale(),
                 std::move(onEnd)};
  if (Image* card = videoCard.Get()) {
    card->color = c.accent;
    card->transform().localScale = {1, 1, 1};
  }
  if (Text* h = videoHeadline.Get()) {
    h->text = c.headline;
  }
  if (Text* d = videoDetail.Get()) {
    d->text = c.detail;
  }
  if (Text* l = skipLabel.Get()) {
    l->text = rewarded ? "Skip" : "Close";
  }
  // The overlay is reused, so bar, countdown and button still carry the last show's final state
  // and are reset before the layer appears.
  if (GameObject* fill = progressFill.Get()) {
    fill->transform().anchorMax.x = 0;
  }
  if (Text* s = secondsLeft.Get()) {
    s->text = std::to_string(static_cast<int>(kVideoSeconds)) + " s";
  }
  if (GameObject* s = skip.Get()) {
    // A rewarded video can be skipped at once, at the price of the reward. An interstitial's
    // button stays hidden until Tick finds closableAfter reached.
    s->SetActive(rewarded);
  }
  video->SetActive(true);
  Time::SetTimeScale(0);
  World::Current().SetKeysBlocked(true);
  World::Current().KeepAwake();
  return true;
}

// Ends the show and reports it; finished is false when the player skipped or closed it. Does
// nothing when no show is running.
void HouseAds::State::EndShow(bool finished) {
  if (!show) {
    return;
  }
  // The show is moved out and cleared before onEnd runs, so the callback sees IsShowing() false
  // and may start another video. Time scale and keys are also restored first; otherwise they would
  // overwrite what the callback sets.
  Showing ended = std::move(*show);
  show.reset();
  if (GameObject* v = video.Get()) {
    v->SetActive(false);
  }
  Time::SetTimeScale(ended.previousTimeScale);
  if (World::Exists()) {
    World::Current().SetKeysBlocked(false);
  }
  if (ended.onEnd) {
    ended.onEnd(finished);
  }
}

// The latest caller takes over the single strip, replacing the creative and owner of an earlier
// banner.
void HouseAds::State::ShowBanner(const void* owner) {
  EnsureOverlay();
  const HouseCreative c = NextCreative();
  bannerOwner = owner;
  if (Text* h = bannerHeadline.Get()) {
    h->text = c.headline;
  }
  if (Text* d = bannerDetail.Get()) {
    d->text = c.detail;
  }
  if (Image* a = bannerAccent.Get()) {
    a->color = c.accent;
  }
  if (GameObject* b = banner.Get()) {
    b->SetActive(true);
  }
}

// Acts for the current owner alone. If banner A was shown and then B, hiding or destroying A
// leaves B's strip in place.
void HouseAds::State::HideBanner(const void* owner) {
  if (bannerOwner != owner) {
    return;
  }
  bannerOwner = nullptr;
  if (GameObject* b = banner.Get()) {
    b->SetActive(false);
  }
}

// ---------------------------------------------------------------- ad objects

namespace {

using StatePtr = std::shared_ptr<HouseAds::State>;
// Lets a pending callback find out whether its ad object still exists.
using Token = std::shared_ptr<int>;

// One banner on the shared strip. There is no separate show call: a filled load shows it.
class HouseBanner final : public BannerView {
 public:
  explicit HouseBanner(StatePtr s) : s_(std::move(s)) {}
  ~HouseBanner() override { s_->HideBanner(this); }

  void LoadAd(const AdRequest& /*request*/) override {
    if (destroyed_) {
      return;
    }
    std::weak_ptr<int> alive = token_;
    s_->QueueLoad("banner", [this, alive](bool filled) {
      // The token is tested first: if the banner is gone, the short-circuit keeps destroyed_, a
      // member of the dead object, from being read.
      if (alive.lock() && filled && !destroyed_) {
        s_->ShowBanner(this);
      }
    });
  }
  void Hide() override { s_->HideBanner(this); }
  void Destroy() override {
    destroyed_ = true;
    s_->HideBanner(this);
  }

 private:
  StatePtr s_;
  Token token_ = std::make_shared<int>(0);
  bool destroyed_ = false;
};

// A full-screen ad that is loaded, shown once and must then be loaded again. Destroy is final:
// later loads and shows are ignored.
class HouseInterstitial final : public InterstitialAd {
 public:
  explicit HouseInterstitial(StatePtr s) : s_(std::move(s)) {}

  [[nodiscard]] bool IsLoaded() const override { return loaded_; }
  void LoadAd(const AdRequest& /*request*/) override {
    if (destroyed_) {
      return;
    }
    std::weak_ptr<int> alive = token_;
    s_->QueueLoad("interstitial", [this, alive](bool filled) {
      if (alive.lock() && !destroyed_) {
        // A failed load also clears the flag, even if an earlier one had filled.
        loaded_ = filled;
      }
    });
  }
  void Show() override {
    if (!loaded_ || destroyed_) {
      return;
    }
    std::weak_ptr<int> alive = token_;
    if (s_->StartShow(false, [this, alive](bool /*finished*/) {
          if (alive.lock()) {
            OnAdClosed.Invoke();
          }
        })) {
      // Cleared only when the show really started; if another video was in the way, the ad stays
      // loaded for a later try.
      loaded_ = false;
    }
  }
  void Destroy() override {
    destroyed_ = true;
    loaded_ = false;
  }

 private:
  StatePtr s_;
  Token token_ = std::make_shared<int>(0);
  bool loaded_ = false;
  bool destroyed_ = false;
};

// Like the interstitial, but a video watched to the end earns the reward. OnUserEarnedReward comes
// before OnAdClosed; a skipped video raises OnAdClosed alone.
class HouseRewarded final : public RewardedAd {
 public:
  explicit HouseRewarded(StatePtr s) : s_(std::move(s)) {}

  [[nodiscard]] bool IsLoaded() const override { return loaded_; }
  void LoadAd(const AdRequest& /*request*/) override {
    std::weak_ptr<int> alive = token_;
    s_->QueueLoad("rewarded ad", [this, alive](bool filled) {
      if (alive.lock() && filled) {
        // Set before the event, so a handler of OnAdLoaded can call Show directly.
        loaded_ = true;
        OnAdLoaded.Invoke();
      }
    });
  }
  void Show() override {
    if (!loaded_) {
      return;
    }
    std::weak_ptr<int> alive = token_;
    if (s_->StartShow(true, [this, alive](bool finished) {
          // A handler may drop this ad: test before each callback.
          if (finished && alive.lock()) {
            OnUserEarnedReward.Invoke(this, Reward{1, "Reward"});
          }
          if (alive.lock()) {
            OnAdClosed.Invoke();
          }
        })) {
      loaded_ = false;
    }
  }

 private:
  StatePtr s_;
  Token token_ = std::make_shared<int>(0);
  bool loaded_ = false;
};

}  // namespace

// ---------------------------------------------------------------- the provider

HouseAds::HouseAds(Mode mode, Placements placements) : state_(std::make_shared<State>()) {
  state_->mode = mode;
  state_->placements = std::move(placements);
}

// Ad objects share State and may outlive the provider, so a running show is undone here instead of
// in State's destruction. Its onEnd and the queued loads are dropped without an answer.
HouseAds::~HouseAds() {
  if (state_->show) {
    Time::SetTimeScale(state_->show->previousTimeScale);
    if (World::Exists()) {
      World::Current().SetKeysBlocked(false);
    }
  }
  state_->show.reset();
  state_->loads.clear();
}

void HouseAds::SetCreativeSource(std::function<HouseCreative()> source) { state_->creativeSource = std::move(source); }
HouseAds::Mode HouseAds::mode() const { return state_->mode; }
bool HouseAds::IsShowing() const { return state_->show.has_value(); }

// There is nothing to start up, so onComplete runs inside this call.
void HouseAds::Initialize(std::function<void()> onComplete) {
  if (onComplete) {
    onComplete();
  }
}

std::unique_ptr<BannerView> HouseAds::CreateBanner(const std::string& /*adUnitId*/, AdSize /*size*/,
                                                   AdPosition /*position*/) {
  // Unit id, size and position have no effect: all banners use the same full-width strip at the
  // bottom.
  return std::make_unique<HouseBanner>(state_);
}

std::unique_ptr<InterstitialAd> HouseAds::CreateInterstitial(const std::string& /*adUnitId*/) {
  return std::make_unique<HouseInterstitial>(state_);
}

std::unique_ptr<RewardedAd> HouseAds::CreateRewardedAd(const std::string& /*adUnitId*/) {
  return std::make_unique<HouseRewarded>(state_);
}

void HouseAds::Initialize(const std::string& /*gameId*/) {
  // The SDK fetches every placement it knows of once it starts.
  const Placements all = state_->placements;
  for (const std::set<std::string>* kind : {&all.rewarded, &all.interstitial}) {
    for (const std::string& p : *kind) {
      Load(p);
    }
  }
}

void HouseAds::AddListener(IVideoAdsListener* listener) { state_->listeners.Add(listener); }
void HouseAds::RemoveListener(IVideoAdsListener* listener) { state_->listeners.Remove(listener); }

bool HouseAds::IsReady(const std::string& placementId) const { return state_->ready.contains(placementId); }

void HouseAds::Load(const std::string& placementId) {
  State& s = *state_;
  if (s.ready.contains(placementId) || s.loading.contains(placementId)) {
    return;
  }
  s.loading.insert(placementId);
  // State owns the queued callback, so a shared_ptr captured in it would form a cycle. The weak
  // one lets State go with its real owners.
  std::weak_ptr<State> weak = state_;
  s.QueueLoad("placement " + placementId, [weak, placementId](bool filled) {
    const std::shared_ptr<State> st = weak.lock();
    if (!st) {
      return;
    }
    // Both sets are updated before listeners hear of it. A listener can then Show the placement on
    // success, or call Load again after an error without being turned away as still loading.
    st->loading.erase(placementId);
    if (filled) {
      st->ready.insert(placementId);
      st->listeners.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsReady(placementId); });
    } else {
      st->listeners.Notify(
          [&](IVideoAdsListener& l) { l.OnVideoAdsDidError("Placement " + placementId + " failed to load"); });
    }
  });
}

void HouseAds::Show(const std::string& placementId) {
  State& s = *state_;
  // A refused show reports twice: the error with its reason, then a finish marked Failed, so code
  // waiting for the finish isn't left hanging.
  const auto fail = [&](const std::string& why) {
    s.listeners.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidError(why); });
    s.listeners.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidFinish(placementId, ShowResult::Failed); });
  };
  if (!s.ready.contains(placementId)) {
    fail("Placement " + placementId + " is not ready");
    Load(placementId);
    return;
  }
  // Any placement not listed as interstitial counts as rewarded and can be skipped from the start.
  const bool rewarded = !s.placements.interstitial.contains(placementId);
  std::weak_ptr<State> weak = state_;
  const bool started = s.StartShow(rewarded, [weak, placementId](bool finished) {
    const std::shared_ptr<State> st = weak.lock();
    if (!st) {
      return;
    }
    st->listeners.Notify([&](IVideoAdsListener& l) {
      l.OnVideoAdsDidFinish(placementId, finished ? ShowResult::Finished : ShowResult::Skipped);
    });
  });
  if (!started) {
    fail("Another video is showing");
    return;
  }
  // Must come before the Load below, which returns at once for a ready placement. The next load
  // then counts its frames while this video plays, since Tick handles loads during a show too.
  s.ready.erase(placementId);
  s.listeners.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidStart(placementId); });
  Load(placementId);  // the next video of this placement
}

}  // namespace quarrow
