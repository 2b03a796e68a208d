#include "app/GameScreen.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "app/ScreenLayout.h"
#include "app/ScreenParts.h"
#include "app/ServicesScreens.h"
#include "app/StatisticsPanel.h"
#include "app/ThemePicker.h"
#include "app/ThemedParts.h"
#include "board/BaseGameController.h"
#include "platform/DefaultButton.h"
#include "platform/GameObject.h"
#include "platform/HouseAds.h"
#include "platform/JsonRecord.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"
#include "shell/Counters.h"
#include "shell/ReduceMotion.h"
#include "shell/SaveFailedNotice.h"
#include "shell/ScreenUtilities.h"
#include "shell/Sound.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {

using Kind = SetThemeColor::ColorType;
namespace N = GameScreenNames;

// Layout in logical units of the 540 × 960 reference.
constexpr float kMargin = 16;
constexpr float kTopBarHeight = 60;
constexpr float kIconButton = 60;
constexpr float kCardRadius = 18;
constexpr float kCardGap = 16;  // between a score card and the preview
constexpr float kCardHeight = 80;
constexpr float kMenuWidth = 420;
constexpr float kMenuButtonWidth = 356;
constexpr float kMenuButtonHeight = 60;
// Above the game-over dialog, so that the menu and the sound stay at hand when a game ends;
// below the menu, whose scrim closes it.
constexpr int kTopBarSortingOrder = 60;
constexpr int kMenuSortingOrder = 100;
// Above everything: the player must see it with the menu open too. It takes no input.
constexpr int kSaveNoticeSortingOrder = 110;

constexpr Color kCoinGold = Color::Hex(0xF5C542);
using ThemedParts::kCaptionAlpha;

const char* LevelName(LevelType t) { return t == LevelType::Simple ? "Simple" : "Infinite"; }

LevelType StoredLevelType() {
  return DifficultyManager::MappingStringToLevelType(DifficultyManager::GetLevelDifficulty());
}

// ---------------------------------------------------------------- screen components

// The caption of the top score card: which level type's best it shows.
class TopScoreCaption : public Component {
 public:
  void Start() override {
    if (Text* text = GetComponent<Text>()) {
      text->text = DifficultyManager::CurrentLevelType() == LevelType::Simple ? "BEST · SIMPLE" : "BEST · INFINITE";
    }
  }
};

// The best card's caption says "NEW BEST!" from the moment the running game's score
// passes the best, until the scene reloads.
class NewBestMark : public Component {
 public:
  Ref<TopScoreCounter> counter;

  void Start() override {
    if (TopScoreCounter* c = counter.Get()) {
      raised_ = c->Raised.Connect([this](std::int64_t /*value*/) { Mark(); });
    }
  }

 private:
  void Mark() {
    if (Text* text = GetComponent<Text>()) {
      text->text = "NEW BEST!";
      text->color = kCoinGold;
    }
    if (auto* tint = GetComponent<SetThemeColor>()) {
      tint->SetEnabled(false);
    }
  }

  ScopedConnection<std::int64_t> raised_;
};

// The level choice: the chosen type's button is drawn selected and, while it is not the
// running type, tagged "from the next game"; the caption above names the running type and
// the line below says when a choice applies.
class LevelChoiceView : public Component {
 public:
  Ref<Text> caption;
  Ref<SetThemeColor> simpleTint;
  Ref<SetThemeColor> infiniteTint;
  Ref<GameObject> simpleTag;
  Ref<GameObject> infiniteTag;
  Ref<GameObject> simpleName;  // the buttons' captions, raised over a shown tag
  Ref<GameObject> infiniteName;

  void OnEnable() override {
    Refresh();
    settled_ = false;
  }
  // Once more after the first frame, over the level controller's own colours (running type).
  void Update() override {
    if (!settled_) {
      settled_ = true;
      Refresh();
    }
  }

  void Refresh() {
    const LevelType chosen = StoredLevelType();
    const LevelType running = DifficultyManager::CurrentLevelType();
    const bool pending = chosen != running;
    const ThemePreset& theme = ThemeController::Instance().CurrentTheme();
    for (const LevelType level : {LevelType::Simple, LevelType::Infinite}) {
      const bool selected = level == chosen;
      SetThemeColor* tint = (level == LevelType::Simple ? simpleTint : infiniteTint).Get();
      if (tint != nullptr) {
        tint->colorType = selected ? Kind::Button : Kind::Empty;
        tint->index = selected ? 1 : 0;
        tint->UpdateColor(theme);
      }
      const bool tagged = selected && pending;
      if (GameObject* tag = (level == LevelType::Simple ? simpleTag : infiniteTag).Get()) {
        tag->SetActive(tagged);
      }
      if (GameObject* name = (level == LevelType::Simple ? simpleName : infiniteName).Get()) {
        name->transform().anchoredPosition = {0, tagged ? 6.0F : 0.0F};
      }
    }
    if (Text* c = caption.Get()) {
      c->text = std::string("LEVEL · PLAYING ") + (running == LevelType::Simple ? "SIMPLE" : "INFINITE");
    }
    Text* text = GetComponent<Text>();
    SetThemeColor* tint = GetComponent<SetThemeColor>();
    if (text == nullptr || tint == nullptr) {
      return;
    }
    text->text = pending ? std::string(LevelName(chosen)) + " from the next game, " + LevelName(running) + " until then"
                         : "A change applies from the next game";
    text->bold = pending;
    tint->colorType = pending ? Kind::Button : Kind::Text;
    tint->index = 1;
    text->color.a = pending ? 1.0F : kCaptionAlpha;
    tint->UpdateColor(theme);
  }

 private:
  bool settled_ = false;
};

// The menu's heading says what it interrupts: "Paused" and Resume over a running game;
// over a finished one, where there is nothing to resume, "Game over" and the same button
// (it closes the menu either way) reading "Back to the result".
class MenuHeading : public Component {
 public:
  Ref<Text> title;
  Ref<Text> resumeCaption;
  Ref<GameObject> restartConfirm;  // closed whenever the menu opens

  void OnEnable() override {
    if (GameObject* c = restartConfirm.Get()) {
      c->SetActive(false);
    }
    UserProgress& progress = UserProgress::Current();
    const GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId());
    const bool over = state != nullptr && state->IsGameOver();
    if (Text* t = title.Get()) {
      t->text = over ? "Game over" : "Paused";
    }
    if (Text* t = resumeCaption.Get()) {
      t->text = over ? "Back to the result" : "Resume";
    }
  }
};

// A settings row's button that shows and flips one on/off choice.
class SettingSwitch : public Component {
 public:
  std::string caption;
  std::function<bool()> read;
  std::function<void()> flip;
  Ref<Text> label;

  void Start() override {
    if (auto* button = GetComponent<Button>()) {
      clicked_ = button->onClick.Connect([this] {
        if (flip) {
          flip();
        }
        Refresh();
      });
    }
  }
  void OnEnable() override { Refresh(); }
  void Refresh() {
    if (Text* t = label.Get(); t != nullptr && read) {
      t->text = caption + (read() ? ": On" : ": Off");
    }
  }

 private:
  ScopedConnection<> clicked_;
};

// ---------------------------------------------------------------- building blocks

GameObject* Node(const char* name, GameObject* parent) { return GameObject::Create(name, parent); }

using ScreenParts::Pinned;
using ScreenParts::Stretched;
using ThemedParts::Body;
using ThemedParts::CardButton;
using ThemedParts::InnerLabel;
using ThemedParts::Label;
using ThemedParts::Rows;
using ThemedParts::Tint;

// A button of the menu's column: accent (primary) or quiet.
Button* MenuButton(const char* name, GameObject* parent, float top, const std::string& caption, bool primary) {
  return CardButton(name, parent, {0.5F, 1}, {kMenuButtonWidth, kMenuButtonHeight}, {0, -top}, caption, primary, 26);
}

// A quiet button of half the menu's width: column 0 at the left, 1 at the right.
Button* HalfMenuButton(const char* name, GameObject* parent, float top, const std::string& caption, int column) {
  constexpr float kGap = 8;
  const float width = (kMenuButtonWidth - kGap) / 2;
  const float x = (column == 0 ? -1.0F : 1.0F) * (width + kGap) / 2;
  return CardButton(name, parent, {0.5F, 1}, {width, kMenuButtonHeight}, {x, -top}, caption, false);
}

// ---------------------------------------------------------------- the parts

// Across the top of the frame, as wide as the board's background.
void BuildTopBar(GameObject* frame, const GamePresetValues& board) {
  const GamePresetValues::Layout& l = board.layout;
  const float width = l.cellSize * static_cast<float>(board.bricksCount.x) + 2 * l.fieldPadding;
  GameObject* bar = Pinned("TopBar", frame, {0, 1}, {width, kTopBarHeight}, {l.boardCenterX, -kMargin});
  bar->transform().pivot = {0.5F, 1};
  auto* barCanvas = bar->AddComponent<Canvas>();
  barCanvas->overrideSorting = true;
  barCanvas->sortingOrder = kTopBarSortingOrder;
  bar->AddComponent<GraphicRaycaster>();

  // Coins: a pill at the left.
  GameObject* pill = Pinned("CoinsPill", bar, {0, 0.5F}, {156, kIconButton});
  Body(pill, Kind::Field, kIconButton / 2);
  GameObject* coin = Pinned("CoinIcon", pill, {0, 0.5F}, {36, 36}, {12, 0});
  auto* coinImage = coin->AddComponent<Image>();
  coinImage->color = kCoinGold;
  coinImage->cornerRadius = 18;
  coinImage->raycastTarget = false;
  GameObject* coins = Stretched(N::Coins, pill);
  coins->transform().sizeDelta = {-70, 0};
  coins->transform().anchoredPosition = {20, 0};
  Text* coinsText = Label(coins, "0", 28, true);
  coinsText->alignment = TextAlign::Left;
  coins->AddComponent<CoinsCounter>();

  // Menu toggle at the right, the sound button beside it.
  GameObject* menu = Pinned(N::MenuToggle, bar, {1, 0.5F}, {kIconButton, kIconButton});
  Body(menu, Kind::Field, 18);
  menu->AddComponent<Toggle>();
  menu->AddComponent<QuitToggle>();
  for (int i = -1; i <= 1; ++i) {
    GameObject* line = Pinned("Line", menu, {0.5F, 0.5F}, {28, 4}, {0, 9.0F * static_cast<float>(i)});
    auto* image = Body(line, Kind::Text, 2);
    image->raycastTarget = false;
  }

  GameObject* sound = Pinned(N::SoundButton, bar, {1, 0.5F}, {kIconButton, kIconButton}, {-(kIconButton + 12), 0});
  Body(sound, Kind::Field, 18);
  auto* soundButton = sound->AddComponent<Button>();
  auto* sfx = sound->AddComponent<SfxButton>();
  GameObject* icon = Pinned("Icon", sound, {0.5F, 0.5F}, {36, 36});
  auto* iconImage = icon->AddComponent<Image>();
  iconImage->raycastTarget = false;
  iconImage->sprite = sfx->sfxOn.sprite;
  Tint(icon, Kind::Text);
  sfx->icon = iconImage;
  // A small amber badge on the button's corner while no sound device could be opened.
  GameObject* badge = Pinned(N::SoundUnavailable, sound, {1, 1}, {22, 22}, {4, 4});
  auto* badgeImage = badge->AddComponent<Image>();
  badgeImage->color = kCoinGold;
  badgeImage->cornerRadius = 11;
  badgeImage->raycastTarget = false;
  GameObject* bang = Stretched("Label", badge);
  auto* bangText = bang->AddComponent<Text>();
  bangText->text = "!";
  bangText->fontSize = 18;
  bangText->bold = true;
  bangText->color = Color::Hex(0x1B1B1B);
  bangText->raycastTarget = false;
  badge->SetActive(false);
  sfx->unavailableMark = badge;
  soundButton->onClick.Add(Bind(sfx, &SfxButton::ChangeState));
}

// The score cards sit level with the next-brick preview, one at each side, reaching out to
// the board's edges.
void BuildScoreCards(GameObject* frame, const GamePresetValues& board) {
  const GamePresetValues::Layout& l = board.layout;
  const float boardWidth = l.cellSize * static_cast<float>(board.bricksCount.x);
  const float boardTop = l.boardBottom + l.cellSize * static_cast<float>(board.bricksCount.y);
  const float previewSide = l.cellSize * l.previewScale;
  const float centreY = boardTop + l.previewGap + previewSide / 2;
  const float cardWidth = (boardWidth + 2 * l.fieldPadding - previewSide) / 2 - kCardGap;
  const float leftX = l.boardCenterX - boardWidth / 2 - l.fieldPadding + cardWidth / 2;
  const float rightX = l.boardCenterX + boardWidth / 2 + l.fieldPadding - cardWidth / 2;

  GameObject* next = Pinned("NextCaption", frame, {0, 0}, {previewSide + 2 * kCardGap, 18});
  next->transform().pivot = {0.5F, 0};
  next->transform().anchoredPosition = {l.boardCenterX, centreY + previewSide / 2 + 4};
  Label(next, "NEXT", 14, true, kCaptionAlpha);

  struct Card {
    const char* name;
    const char* valueName;
    float x;
    bool top;
  };
  for (const Card& c : {Card{"ScoreCard", N::Score, leftX, false}, Card{"BestCard", N::TopScore, rightX, true}}) {
    GameObject* card = Pinned(c.name, frame, {0, 0}, {cardWidth, kCardHeight});
    card->transform().pivot = {0.5F, 0.5F};
    card->transform().anchoredPosition = {c.x, centreY};
    Body(card, Kind::Field, kCardRadius)->raycastTarget = false;

    GameObject* caption = Pinned("Caption", card, {0.5F, 1}, {cardWidth - 20, 22}, {0, -10});
    Label(caption, c.top ? "BEST" : "SCORE", 16, true, kCaptionAlpha);
    if (c.top) {
      caption->AddComponent<TopScoreCaption>();
    }

    GameObject* value = Pinned(c.valueName, card, {0.5F, 0}, {cardWidth - 20, 44}, {0, 8});
    Label(value, "0", 38, true);
    if (c.top) {
      caption->AddComponent<NewBestMark>()->counter = value->AddComponent<TopScoreCounter>();
    } else {
      value->AddComponent<ScoreCounter>();
    }
    value->AddComponent<CounterPulse>();
  }
}

void BuildHint(GameObject* frame) {
  GameObject* hint = Pinned("ControlsHint", frame, {0.5F, 0}, {500, 26}, {0, 14});
  Label(hint, "Drag or tap a column, release to drop", 17, false, kCaptionAlpha);
}

// Over the menu card, inside the menu: closing the menu closes it too.
void BuildSettingsPanel(GameObject* menuContent, Button* opener, Toggle* menuToggle) {
  const ThemedParts::Modal modal =
      ThemedParts::MenuPanel(menuContent, menuToggle, N::SettingsPanel, "SettingsScrim", "SettingsCard", kMenuWidth);
  GameObject* panel = modal.panel;
  GameObject* card = modal.card;
  Rows rows(28);
  Label(Pinned("Title", card, {0.5F, 1}, {kMenuButtonWidth, 48}, {0, -rows.Next(48, 18)}), "Settings", 40, true);

  struct Switch {
    const char* name;
    const char* caption;
    std::function<bool()> read;
    std::function<void()> flip;
  };
  const Switch switches[] = {
      {N::SettingsSoundToggle, "Sound", [] { return SfxButton::IsOn(); },
       [] {
         // Through the sound button when there is one, so its icon follows.
         if (SfxButton* sfx = FindObjectOfType<SfxButton>()) {
           sfx->ChangeState();
         } else {
           SfxButton::SetIsOn(!SfxButton::IsOn());
         }
       }},
      {N::ReduceMotionToggle, "Reduce motion", [] { return ReduceMotion::IsOn(); },
       [] { (void)ReduceMotion::SetIsOn(!ReduceMotion::IsOn()); }},
  };
  for (const Switch& s : switches) {
    Button* button = MenuButton(s.name, card, rows.Next(kMenuButtonHeight), s.caption, false);
    auto* view = button->gameObject()->AddComponent<SettingSwitch>();
    view->caption = s.caption;
    view->read = s.read;
    view->flip = s.flip;
    view->label = button->gameObject()->GetComponentInChildren<Text>(true);
  }

  Label(Pinned("KeysCaption", card, {0.5F, 1}, {kMenuButtonWidth, 22}, {0, -rows.Next(22, 8)}), "KEYS", 16, true,
        kCaptionAlpha);
  for (const char* line : {"Left, Right: move (hold to repeat)", "Down, Up, Space, Enter: drop",
                           "Escape: menu; Enter: highlighted button", "Gamepad: d-pad or stick, A, B, Start"}) {
    Label(Pinned("KeysLine", card, {0.5F, 1}, {kMenuButtonWidth, 24}, {0, -rows.Next(24, 4)}), line, 18, false);
  }
  rows.Skip(10);
  // Kept free for the player's profile name from the game services; hidden until it shows one.
  GameObject* profile = Pinned(N::ProfileNameRow, card, {0.5F, 1}, {kMenuButtonWidth, 22}, {0, -rows.Next(22, 18)});
  Label(profile, "", 16, true, kCaptionAlpha);
  profile->SetActive(false);
  WireProfileNameRow(profile);

  Button* close = MenuButton(N::SettingsPanelClose, card, rows.Next(kMenuButtonHeight, 28), "Done", true);
  close->gameObject()->AddComponent<DefaultButton>();
  ScreenParts::SetsActive(close, panel, false);
  card->transform().sizeDelta.y = rows.Height();
  ScreenParts::SetsActive(opener, panel, true);
}

BoardGeometry Geometry(const GamePresetValues& board) {
  const GamePresetValues::Layout& l = board.layout;
  const Vector2 cells{l.cellSize * static_cast<float>(board.bricksCount.x),
                      l.cellSize * static_cast<float>(board.bricksCount.y)};
  BoardGeometry g;
  g.centerX = l.boardCenterX;
  g.backgroundBottom = l.boardBottom - l.fieldPadding;
  g.backgroundSize = {cells.x + 2 * l.fieldPadding, cells.y + 2 * l.fieldPadding};
  g.cardsCenterY = l.boardBottom + cells.y + l.previewGap + l.cellSize * l.previewScale / 2;
  return g;
}

// True while the current game has points and is not over: restarting it then loses something.
bool GameInProgress() {
  UserProgress& progress = UserProgress::Current();
  const GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId());
  return state != nullptr && state->Score() > 0 && !state->IsGameOver();
}

// The question the menu's Restart asks over a game in progress; Enter keeps the game.
GameObject* BuildRestartConfirm(GameObject* menuContent) {
  const ThemedParts::Modal modal = ThemedParts::HiddenModal(menuContent, N::RestartConfirm, "RestartConfirmScrim",
                                                            "RestartConfirmCard", {kMenuWidth, 0});
  GameObject* panel = modal.panel;
  GameObject* card = modal.card;
  // The back key cancels, as Keep playing does.
  panel->AddComponent<ClosedByBackKey>();
  Rows rows(28);
  Label(Pinned("Title", card, {0.5F, 1}, {kMenuButtonWidth, 44}, {0, -rows.Next(44, 10)}), "Restart?", 36, true);
  Label(Pinned("Caption", card, {0.5F, 1}, {kMenuButtonWidth, 24}, {0, -rows.Next(24, 22)}),
        "This game and its score will be lost", 18, false, kCaptionAlpha);
  MenuButton(N::ConfirmRestartButton, card, rows.Next(kMenuButtonHeight), "Restart", false)->onClick.Add([] {
    RestartButton::OnClick();
  });
  Button* cancel = MenuButton(N::CancelRestartButton, card, rows.Next(kMenuButtonHeight, 28), "Keep playing", true);
  cancel->gameObject()->AddComponent<DefaultButton>();
  cancel->onClick.Add([panel = Ref<GameObject>(panel)] {
    if (GameObject* p = panel.Get()) {
      p->SetActive(false);
    }
  });
  card->transform().sizeDelta.y = rows.Height();
  return panel;
}

GameObject* BuildMenu(GameObject* canvas, GameObject* menuToggle, const std::string& aboutUrl) {
  GameObject* layer = Stretched("MenuLayer", canvas);
  auto* layerCanvas = layer->AddComponent<Canvas>();
  layerCanvas->overrideSorting = true;
  layerCanvas->sortingOrder = kMenuSortingOrder;
  layer->AddComponent<GraphicRaycaster>();

  GameObject* content = Stretched(N::Menu, layer);
  content->AddComponent<Pause>();
  content->SetActive(false);

  const ThemedParts::Modal modal = ThemedParts::ScrimAndCard(content, "Scrim", "MenuCard", {kMenuWidth, 0});
  Button* scrimButton = modal.scrim;
  GameObject* card = modal.card;
  Rows rows(28);
  auto* columns = card->AddComponent<ColumnsInLandscape>();

  Text* title =
      Label(Pinned(N::MenuTitle, card, {0.5F, 1}, {kMenuButtonWidth, 48}, {0, -rows.Next(48, 18)}), "Paused", 40, true);
  Button* resume = MenuButton(N::ResumeButton, card, rows.Next(kMenuButtonHeight, 26), "Resume", true);
  resume->gameObject()->AddComponent<DefaultButton>();
  auto* heading = content->AddComponent<MenuHeading>();
  heading->title = title;
  heading->resumeCaption = resume->gameObject()->GetComponentInChildren<Text>(true);

  Text* levelCaption = Label(Pinned(N::LevelCaption, card, {0.5F, 1}, {kMenuButtonWidth, 22}, {0, -rows.Next(22, 10)}),
                             "LEVEL", 16, true, kCaptionAlpha);
  GameObject* levels = Pinned(N::DifficultyToggle, card, {0.5F, 1}, {kMenuButtonWidth, kMenuButtonHeight},
                              {0, -rows.Next(kMenuButtonHeight, 8)});
  auto* difficulty = levels->AddComponent<DifficultyController>();
  GameObject* hintObject = Pinned(N::LevelHint, card, {0.5F, 1}, {kMenuButtonWidth, 24}, {0, -rows.Next(24, 26)});
  Label(hintObject, "", 17, false, kCaptionAlpha);
  auto* view = hintObject->AddComponent<LevelChoiceView>();
  view->caption = levelCaption;

  // The chosen level's button is drawn selected; LevelChoiceView keeps it so.
  const LevelType chosen = StoredLevelType();
  for (const LevelType level : {LevelType::Simple, LevelType::Infinite}) {
    const bool simple = level == LevelType::Simple;
    const bool selected = level == chosen;
    GameObject* obj = Node(simple ? N::SimpleButton : N::InfiniteButton, levels);
    RectTransform& t = obj->transform();
    t.anchorMin = {simple ? 0.0F : 0.5F, 0};
    t.anchorMax = {simple ? 0.5F : 1.0F, 1};
    t.sizeDelta = {-8, 0};
    t.anchoredPosition = {simple ? -4.0F : 4.0F, 0};
    SetThemeColor* tint =
        Body(obj, selected ? Kind::Button : Kind::Empty, 16, selected ? 1 : 0)->GetComponent<SetThemeColor>();
    (simple ? difficulty->simple : difficulty->infinite) = tint;
    (simple ? view->simpleTint : view->infiniteTint) = tint;
    auto* button = obj->AddComponent<Button>();
    Text* name = InnerLabel(obj, LevelName(level), 26, true);
    (simple ? view->simpleName : view->infiniteName) = name->gameObject();
    GameObject* tag = Pinned(simple ? N::SimpleNextTag : N::InfiniteNextTag, obj, {0.5F, 0}, {160, 16}, {0, 10});
    Label(tag, "from the next game", 13, false, 0.85F);
    tag->SetActive(false);
    (simple ? view->simpleTag : view->infiniteTag) = tag;
    button->onClick.Add(
        Bind(difficulty, simple ? &DifficultyController::SetLevelSimple : &DifficultyController::SetLevelInfinite));
    button->onClick.Add(Bind(view, &LevelChoiceView::Refresh));
  }

  MenuButton(ThemePickerNames::ThemesMenuButton, card, rows.Next(kMenuButtonHeight), "Themes", false);
  // In landscape the rows from here on form the card's second column, about as tall as the
  // first.
  columns->firstRightRow = card->childCount();
  const float settingsTop = rows.Next(kMenuButtonHeight);
  Button* settings = HalfMenuButton(N::SettingsButton, card, settingsTop, "Settings", 0);
  Button* statistics = HalfMenuButton(StatisticsNames::Button, card, settingsTop, "Statistics", 1);
  Button* restart = MenuButton(N::RestartButton, card, rows.Next(kMenuButtonHeight), "Restart", false);
  // The services' screens, then About and Rate: two to a row, so that the menu fits above
  // the ad banner.
  const float servicesTop = rows.Next(kMenuButtonHeight);
  WireLeaderboardsButton(HalfMenuButton(ServicesScreenNames::LeaderboardsButton, card, servicesTop, "Leaderboards", 0));
  WireAchievementsButton(HalfMenuButton(ServicesScreenNames::AchievementsButton, card, servicesTop, "Achievements", 1));
  const float aboutTop = rows.Next(kMenuButtonHeight);
  HalfMenuButton(N::AboutButton, card, aboutTop, "About", 0)->gameObject()->AddComponent<OpenUrlButton>()->url =
      aboutUrl;
  WireRateButton(HalfMenuButton(ServicesScreenNames::RateButton, card, aboutTop, "Rate", 1));
  MenuButton(N::QuitButton, card, rows.Next(kMenuButtonHeight, 28), "Quit", false)
      ->gameObject()
      ->AddComponent<QuitButton>();
  card->transform().sizeDelta.y = rows.Height();
  BuildSettingsPanel(content, settings, menuToggle->GetComponent<Toggle>());
  BuildStatisticsPanel(content, statistics, menuToggle->GetComponent<Toggle>());
  // A new or finished game restarts at once; one in progress asks first.
  GameObject* confirm = BuildRestartConfirm(content);
  heading->restartConfirm = confirm;
  restart->onClick.Add([confirm = Ref<GameObject>(confirm)] {
    if (!GameInProgress()) {
      RestartButton::OnClick();
    } else if (GameObject* c = confirm.Get()) {
      c->SetActive(true);
    }
  });

  auto* panel = layer->AddComponent<Panel>();
  panel->showToggle = menuToggle->GetComponent<Toggle>();
  panel->content = content;
  panel->hideButtons = {resume, scrimButton};
  return content;
}

// A strip near the bottom of the safe area; its colours stay the same under every theme.
void BuildSaveFailedNotice(GameObject* safeArea) {
  GameObject* layer = Stretched("SaveNoticeLayer", safeArea);
  auto* layerCanvas = layer->AddComponent<Canvas>();
  layerCanvas->overrideSorting = true;
  layerCanvas->sortingOrder = kSaveNoticeSortingOrder;
  auto* notice = layer->AddComponent<SaveFailedNotice>();

  // Over the controls hint, which matters less while saving fails; clear of the board.
  GameObject* content = Pinned(N::SaveFailedNotice, layer, {0.5F, 0}, {500, 38}, {0, 8});
  auto* strip = content->AddComponent<Image>();
  strip->color = Color::Hex(0xB3261E).WithAlpha(0.92F);
  strip->cornerRadius = 14;
  strip->raycastTarget = false;
  GameObject* labelObject = Stretched("Label", content);
  labelObject->transform().sizeDelta = {-24, 0};
  auto* label = labelObject->AddComponent<Text>();
  label->fontSize = 18;
  label->bold = true;
  label->color = Color::Hex(0xFFFFFF);
  label->raycastTarget = false;
  label->shrinkToFit = true;
  content->SetActive(false);
  notice->content = content;
  notice->label = label;
}

}  // namespace

std::string LoadAboutUrl() {
  const std::string text = Resources::LoadText(kAboutAsset);
  std::string error;
  const std::optional<Json> root = ParseJsonObject(text, error);
  if (!root) {
    throw AssetError(std::string(kAboutAsset) + ": " + error);
  }
  const auto it = root->find("url");
  if (it == root->end()) {
    throw AssetError(std::string(kAboutAsset) + ": url: missing");
  }
  if (!it->is_string() || it->get<std::string>().empty()) {
    throw AssetError(std::string(kAboutAsset) + ": url: expected a non-empty string");
  }
  return it->get<std::string>();
}

GameScreen BuildGameScreen(GameObject* camera, GameObject* canvas, const GamePresetValues& board,
                           const std::string& aboutUrl) {
  if (FindObjectOfType<DifficultyManager>() == nullptr) {
    Node("DifficultyManager", nullptr)->AddComponent<DifficultyManager>();
  }
  if (camera != nullptr) {
    camera->AddComponent<SetCameraColor>();
  }

  GameObject* background = Stretched("Background", canvas);
  background->SetSiblingIndex(0);
  auto* backgroundImage = background->AddComponent<Image>();
  backgroundImage->raycastTarget = false;
  background->AddComponent<SetThemeBackground>();

  GameScreen screen;
  screen.safeArea = Stretched("SafeArea", canvas);
  screen.safeArea->AddComponent<SafeArea>();

  // The ad banner's strip along the bottom of the screen stays free: nothing of the game
  // goes under it.
  GameObject* gameArea = Stretched("GameArea", screen.safeArea);
  gameArea->transform().sizeDelta = {0, -HouseAds::kBannerHeight};
  gameArea->transform().anchoredPosition = {0, HouseAds::kBannerHeight / 2};
  screen.playFrame = Pinned(N::PlayFrame, gameArea, {0.5F, 0.5F}, Canvas::kReferenceResolution);

  // One composition for each shape of screen: it keeps together in windows of any size.
  BuildTopBar(screen.playFrame, board);
  BuildScoreCards(screen.playFrame, board);
  BuildHint(screen.playFrame);
  screen.boardFrame = Pinned(N::BoardFrame, screen.playFrame, {0, 0}, Canvas::kReferenceResolution);
  auto* layout = screen.playFrame->AddComponent<GameScreenLayout>();
  layout->boardFrame = screen.boardFrame;
  layout->board = Geometry(board);
  screen.menu = BuildMenu(canvas, screen.playFrame->FindChild(N::MenuToggle), aboutUrl);
  BuildSaveFailedNotice(screen.safeArea);
  BuildThemePicker(canvas, screen.playFrame->FindChild("TopBar"), screen.menu);
  return screen;
}

}  // namespace quarrow
