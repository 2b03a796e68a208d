/*
 * Builds the overlays of the game's services as hidden object trees on a canvas: leaderboards,
 * achievements, an unlock toast and a review dialog. Each overlay's component sits on a layer that
 * stays active and switches a content object below it on and off, so it can still hear signals
 * while nothing shows. Those signals are connected in Start, so the services and the review
 * manager must be current by then, and the catalog before the screens are built. A button asks a
 * controller, the service signals back, and the view opens, draws a blank state and fills in when
 * the data arrives.
 */
#include "app/ServicesScreens.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "app/ScreenLayout.h"
#include "app/ScreenParts.h"
#include "app/ThemedParts.h"
#include "platform/CloudFolderServices.h"
#include "platform/GameObject.h"
#include "platform/GameServices.h"
#include "platform/Input.h"
#include "platform/Review.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/LevelType.h"
#include "services/GameServicesController.h"
#include "services/ReviewPromptSystem.h"
#include "services/ServicesCatalog.h"
#include "services/UIController.h"
#include "shell/ScreenUtilities.h"
#include "themes/ThemeController.h"

namespace quarrow {

namespace {

namespace N = ServicesScreenNames;
using Kind = SetThemeColor::ColorType;
using ScreenParts::Layer;
using ScreenParts::Pinned;
using ScreenParts::Stretched;
using ThemedParts::Body;
using ThemedParts::CardButton;
using ThemedParts::InnerLabel;
using ThemedParts::kCaptionAlpha;
using ThemedParts::kScrim;
using ThemedParts::Label;

// Above the menu, which stays open below a screen; below the loading overlay and the ads.
constexpr int kScreensSortingOrder = 200;
// Above the two screens at 200, so a review question asked while one is open is drawn over it.
constexpr int kReviewSortingOrder = 300;
// Highest of the three orders here, so an unlock shows over an open screen and over the review
// dialog.
constexpr int kToastSortingOrder = 900;
constexpr float kCardWidth = 500;
// The cards are centred in the room above the ad banner.
constexpr float kAboveBanner = 30;
constexpr int kTopRows = 7;  // the best entries; one more row shows the player's own below them
constexpr float kToastSeconds = 2.5F;

// Formats a Unix time as a local calendar date, such as 05 Mar 2024. A time that cannot be
// converted or formatted gives an empty string, so callers can append the result without a check.
std::string DateText(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (localtime_r(&t, &parts) == nullptr) {
    return {};
  }
  char text[32];
  return std::strftime(text, sizeof text, "%d %b %Y", &parts) > 0 ? std::string(text) : std::string();
}

// Changes which theme colour an object follows and applies it at once, since setting the fields
// alone would leave the old colour on screen. A null object, or one without the tint component, is
// left as it is, so results of Get and FindChild can be passed straight in. The views use Button
// with index 1 for a highlighted item and Empty with index 0 for a plain one.
void Restyle(GameObject* obj, Kind kind, int index) {
  if (auto* tint = obj != nullptr ? obj->GetComponent<SetThemeColor>() : nullptr) {
    tint->colorType = kind;
    tint->index = index;
    tint->UpdateColor(ThemeController::Instance().CurrentTheme());
  }
}

// A screen's layer with its scrim and card; the content starts hidden.
struct ScreenFrame {
  GameObject* layer = nullptr;  // stays active: the screen's component lives here
  GameObject* content = nullptr;
  GameObject* card = nullptr;
  // Has no action yet: each builder connects it to the Hide of its own view.
  Button* close = nullptr;
};

// Makes the part that both list screens share. The layer takes the name with Layer added, while
// the content takes the plain name, so looking up the screen's name finds the object that is
// switched on and off. The scrim is created before the card so that it lies behind it. Height must
// already include the room for the title, the rows and the close button, because nothing here
// measures the content.
ScreenFrame BuildFrame(GameObject* canvas, const char* name, const std::string& title, float height) {
  GameObject* layer = Layer((std::string(name) + "Layer").c_str(), canvas, kScreensSortingOrder);
  ScreenFrame frame;
  frame.layer = layer;
  frame.content = Stretched(name, layer);
  GameObject* scrim = Stretched("Scrim", frame.content);
  scrim->AddComponent<Image>()->color = kScrim;
  frame.card = Pinned("Card", frame.content, {0.5F, 0.5F}, {kCardWidth, height}, {0, kAboveBanner});
  // The longest lists are taller than a landscape screen.
  frame.card->AddComponent<FitCanvas>();
  Body(frame.card, Kind::Field, 28);
  Label(Pinned("Title", frame.card, {0.5F, 1}, {kCardWidth - 40, 44}, {0, -20}), title, 36, true);
  frame.close = CardButton(N::CloseButton, frame.card, {0.5F, 0}, {220, 56}, {0, 20}, "Close", true);
  // Over the open menu the back key closes the screen first, as it does the menu's panels.
  frame.content->AddComponent<ClosedByBackKey>();
  // Only the content is switched off. Switching off the layer would also stop the view's
  // component, which has to stay alive to open the screen again.
  frame.content->SetActive(false);
  return frame;
}

// ---------------------------------------------------------------- leaderboards

// The player's name on the boards, and typing a new one. Typing starts from an empty name;
// only the characters a name may hold are taken.
class PlayerNameField : public Component {
 public:
  Ref<Text> label;
  Ref<Text> caption;  // of the button
  std::function<void()> renamed;

  // Reopening the screen drops a name left half typed; typed_ itself is cleared when the next edit
  // starts.
  void OnEnable() override {
    editing_ = false;
    Refresh();
  }
  void Update() override {
    if (!editing_) {
      return;
    }
    // Set for any character received, even a refused one; at worst the same text is drawn again.
    bool changed = false;
    for (const char c : Input::inputString()) {
      if (c == '\b') {
        // A backspace on an empty name must be skipped, as pop_back on an empty string is
        // undefined.
        if (!typed_.empty()) {
          typed_.pop_back();
        }
      } else if (typed_.size() < 20 && CloudFolderServices::IsValidPlayerName(typed_ + c + "x")) {
        typed_.push_back(c);
      }
      changed = true;
    }
    // Return does the same as the Save button. OnButton redraws by itself, hence the else.
    if (Input::GetKeyDown(KeyCode::Return)) {
      OnButton();
    } else if (changed) {
      Refresh();
    }
  }
  // One button with two meanings: the first press starts an edit, the next tries to save it.
  // Without a service neither happens.
  void OnButton() {
    GameServices* services = GameServices::Current();
    if (services == nullptr) {
      return;
    }
    if (!editing_) {
      editing_ = true;
      typed_.clear();
    } else if (services->SetPlayerName(typed_)) {
      editing_ = false;
      if (renamed) {
        renamed();
      }
    }
    Refresh();
  }

 private:
  void Refresh() {
    GameServices* services = GameServices::Current();
    if (Text* t = label.Get()) {
      t->text =
          editing_ ? "Name: " + typed_ + "_" : (services != nullptr ? "You play as " + services->PlayerName() : "");
    }
    if (Text* t = caption.Get()) {
      t->text = editing_ ? "Save" : "Change name";
    }
  }

  bool editing_ = false;
  std::string typed_;
};

// A screen opened over the menu closes with it, so that it never stays over a game in play.
class ServicesScreenView : public Component {
 public:
  Ref<GameObject> content;
  Ref<GameObject> menu;  // none: the screen stays until closed

  // Runs while the content is hidden too, since the component is on the layer. The test uses the
  // menu's state in the hierarchy, so hiding one of the menu's parents also closes the screen.
  // When the menu reference yields nothing, this check never closes it.
  void Update() override {
    GameObject* c = content.Get();
    GameObject* m = menu.Get();
    if (c != nullptr && c->activeSelf() && m != nullptr && !m->activeInHierarchy()) {
      Hide();
    }
  }
  void Hide() {
    if (GameObject* c = content.Get()) {
      c->SetActive(false);
    }
  }
};

class LeaderboardsView : public ServicesScreenView {
 public:
  Ref<GameObject> empty;
  // tabs[i] stands for entry i of the catalog's leaderboards; SelectTab uses one index for both.
  std::vector<Ref<GameObject>> tabs;
  std::vector<Ref<GameObject>> rows;  // kTopRows + 1

  void Start() override {
    if (GameServices* services = GameServices::Current()) {
      shown_ = services->LeaderboardUIRequested.Connect(Bind(this, &LeaderboardsView::Show));
    }
    // The first tab shown is the running level type's top scores.
    const char* role = DifficultyManager::CurrentLevelType() == LevelType::Simple ? "LeaderboardTopScoreSimple"
                                                                                  : "LeaderboardTopScoreInfinite";
    const auto& boards = ServicesCatalog::Current().leaderboards;
    for (std::size_t i = 0; i < boards.size(); ++i) {
      if (boards[i].role == role) {
        tab_ = static_cast<int>(i);
      }
    }
  }
  void OnDestroy() override { shown_.Disconnect(); }

  void Show() {
    if (GameObject* c = content.Get()) {
      c->SetActive(true);
    }
    // Selecting the current tab again requests its scores anew, so each opening asks for fresh
    // data.
    SelectTab(tab_);
  }

  // Takes a zero-based index, while the objects' names count from one. An index outside the
  // catalog changes nothing, which also covers a catalog without leaderboards.
  void SelectTab(int tab) {
    const auto& boards = ServicesCatalog::Current().leaderboards;
    if (tab < 0 || tab >= static_cast<int>(boards.size())) {
      return;
    }
    tab_ = tab;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      const bool selected = i == tab;
      Restyle(tabs[static_cast<std::size_t>(i)].Get(), selected ? Kind::Button : Kind::Empty, selected ? 1 : 0);
    }
    GameServices* services = GameServices::Current();
    // Clears the previous board's rows, so that they never stand under the newly selected tab. It
    // must come before the request: an answer delivered at once would otherwise be wiped.
    Fill(LeaderboardScoreData{});
    if (services == nullptr) {
      return;
    }
    services->LoadScores(boards[static_cast<std::size_t>(tab)].id, LeaderboardStart::TopScores, kTopRows,
                         LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
                         Bind(this, [this, tab](const LeaderboardScoreData& data) {
                           // Answers can arrive after the player has moved on. If tab 0 is
                           // requested and tab 1 is then selected, the late answer for 0 is
                           // dropped here and does not overwrite board 1.
                           if (tab == tab_) {
                             Fill(data);
                           }
                         }));
  }

 private:
  // Draws a result into the fixed rows and hides those left over. With seven best entries and the
  // player at rank 23, the eighth row shows rank 23; if the player is third, that entry is already
  // marked as own, nothing is appended and the eighth row stays hidden.
  void Fill(const LeaderboardScoreData& data) {
    std::vector<LeaderboardEntry> shown = data.scores;
    const bool ownShown = std::any_of(shown.begin(), shown.end(), [](const LeaderboardEntry& e) { return e.own; });
    if (data.playerScore && !ownShown) {
      shown.push_back(*data.playerScore);  // the player's own entry, below the best ones
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      GameObject* row = rows[i].Get();
      if (row == nullptr) {
        continue;
      }
      row->SetActive(i < shown.size());
      // Rows past the end are already hidden, and reading shown[i] for them would be out of range.
      if (i >= shown.size()) {
        continue;
      }
      const LeaderboardEntry& e = shown[i];
      Restyle(row, e.own ? Kind::Button : Kind::Empty, e.own ? 1 : 0);
      if (auto* name = row->FindChild("Name")) {
        name->GetComponent<Text>()->text = std::to_string(e.rank) + ".  " + e.playerName + (e.own ? "  (you)" : "");
        name->GetComponent<Text>()->bold = e.own;
      }
      if (auto* value = row->FindChild("Value")) {
        value->GetComponent<Text>()->text = std::to_string(e.value);
      }
    }
    if (GameObject* e = empty.Get()) {
      e->SetActive(shown.empty());
      // With nothing to list, a valid result, or no service to wait for, reads as an empty board.
      // A result not marked valid reads as still loading, as after the clearing call in SelectTab.
      e->GetComponent<Text>()->text =
          data.valid || GameServices::Current() == nullptr ? "No scores yet: play a game to set one" : "Loading…";
    }
  }

  ScopedConnection<> shown_;
  // Zero-based, and also the key by which late answers are recognised, so it must change before a
  // request is sent.
  int tab_ = 0;

 public:
  [[nodiscard]] int Tab() const { return tab_; }
};

// Lays the card out by fixed sums. The rows start at 226: title, name row and gaps take 110, two
// lines of tabs with a gap take 100, and 16 more separate them from the list. Eight rows of 56 and
// 92 for the bottom margin and close button give a height of 766. A change to one part has to be
// carried into these sums and into the tab positions below.
void BuildLeaderboardsScreen(GameObject* canvas, GameObject* menu) {
  const auto& boards = ServicesCatalog::Current().leaderboards;
  constexpr float kRowHeight = 50;
  constexpr float kRowGap = 6;
  const float rowsTop = 20 + 44 + 8 + 24 + 14 + 2 * 46 + 8 + 16;
  const float height = rowsTop + (kTopRows + 1) * (kRowHeight + kRowGap) + 16 + 56 + 20;
  const ScreenFrame frame = BuildFrame(canvas, N::LeaderboardsScreen, "Leaderboards", height);
  auto* view = frame.layer->AddComponent<LeaderboardsView>();
  view->content = frame.content;
  view->menu = menu;
  frame.close->onClick.Add(Bind(view, [view] { view->Hide(); }));

  GameObject* nameRow = Pinned("NameRow", frame.card, {0.5F, 1}, {kCardWidth - 40, 30}, {0, -69});
  auto* field = nameRow->AddComponent<PlayerNameField>();
  GameObject* name = Pinned(N::PlayerName, nameRow, {0, 0.5F}, {kCardWidth - 40 - 150, 30});
  field->label = Label(name, "", 18, false, kCaptionAlpha);
  field->label->alignment = TextAlign::Left;
  Button* change = CardButton(N::ChangeNameButton, nameRow, {1, 0.5F}, {140, 30}, {}, "Change name", false);
  field->caption = change->gameObject()->FindChild("Label")->GetComponent<Text>();
  field->caption->fontSize = 16;
  change->onClick.Add(Bind(field, &PlayerNameField::OnButton));
  // A new name has to appear in the rows as well, so the board on show is loaded again.
  field->renamed = Bind(view, [view] { view->SelectTab(view->Tab()); });

  // Two tabs of 226 with a gap of 8 fill the 460 inside the card's margins.
  constexpr float kTabWidth = (kCardWidth - 40 - 8) / 2;
  for (int i = 0; i < static_cast<int>(boards.size()); ++i) {
    // Even indices go left and odd ones right, centred at -117 and 117; i / 2 picks the line,
    // starting at 110 or 164 below the card's top. The height leaves room for two such lines, so
    // for four boards.
    const float x = i % 2 == 0 ? -(kTabWidth + 8) / 2 : (kTabWidth + 8) / 2;
    const float y = -(20 + 44 + 8 + 24 + 14) - static_cast<float>(i / 2) * (46 + 8);
    Button* tab = CardButton(LeaderboardTabName(i + 1).c_str(), frame.card, {0.5F, 1}, {kTabWidth, 46}, {0, y},
                             boards[static_cast<std::size_t>(i)].title, false);
    tab->gameObject()->transform().anchoredPosition.x = x;
    // Hung by its top edge, so that y is the distance from the card's top to the tab's top.
    tab->gameObject()->transform().pivot = {0.5F, 1};
    tab->onClick.Add(Bind(view, [view, i] { view->SelectTab(i); }));
    view->tabs.emplace_back(tab->gameObject());
  }

  // Runs to kTopRows inclusive: the extra row is for the player's own entry when it is not among
  // the best.
  for (int i = 0; i <= kTopRows; ++i) {
    GameObject* row = Pinned(LeaderboardRowName(i + 1).c_str(), frame.card, {0.5F, 1}, {kCardWidth - 40, kRowHeight},
                             {0, -(rowsTop + static_cast<float>(i) * (kRowHeight + kRowGap))});
    Body(row, Kind::Empty, 14)->raycastTarget = false;
    GameObject* rowName = Pinned("Name", row, {0, 0.5F}, {300, 30}, {16, 0});
    Label(rowName, "", 22, false)->alignment = TextAlign::Left;
    GameObject* value = Pinned("Value", row, {1, 0.5F}, {150, 30}, {-16, 0});
    Label(value, "", 22, true)->alignment = TextAlign::Right;
    row->SetActive(false);
    view->rows.emplace_back(row);
  }
  // Shares the space of the first rows. They don't collide, because Fill shows this text just when
  // it has no entry for a row.
  GameObject* empty = Pinned(N::EmptyBoard, frame.card, {0.5F, 1}, {kCardWidth - 40, 30}, {0, -(rowsTop + 40)});
  Label(empty, "", 20, false, kCaptionAlpha);
  view->empty = empty;
}

// ---------------------------------------------------------------- achievements

class AchievementsView : public ServicesScreenView {
 public:
  std::vector<Ref<GameObject>> rows;  // in the catalog's order

  void Start() override {
    if (GameServices* services = GameServices::Current()) {
      shown_ = services->AchievementsUIRequested.Connect(Bind(this, &AchievementsView::Show));
    }
  }
  void OnDestroy() override { shown_.Disconnect(); }

  void Show() {
    if (GameObject* c = content.Get()) {
      c->SetActive(true);
    }
    // Shows every row as locked until the answer comes, and leaves it so if there is no service.
    Fill({});
    if (GameServices* services = GameServices::Current()) {
      services->LoadAchievements(
          Bind(this, [this](bool, const std::vector<AchievementProgress>& list) { Fill(list); }));
    }
  }

 private:
  // Walks the catalog and looks each id up in the list, so the list may be in another order or
  // lack entries; a missing one counts as locked. Row i must belong to catalog entry i, which the
  // builder ensures.
  void Fill(const std::vector<AchievementProgress>& list) {
    const auto& all = ServicesCatalog::Current().achievements;
    for (std::size_t i = 0; i < rows.size() && i < all.size(); ++i) {
      GameObject* row = rows[i].Get();
      if (row == nullptr) {
        continue;
      }
      const auto it =
          std::find_if(list.begin(), list.end(), [&](const AchievementProgress& a) { return a.id == all[i].id; });
      // The end check comes first because it may not be dereferenced there. The date below is read
      // only when unlocked is true, so it is covered by the same check.
      const bool unlocked = it != list.end() && it->unlocked;
      Restyle(row->FindChild("Badge"), unlocked ? Kind::Button : Kind::Empty, unlocked ? 1 : 0);
      if (GameObject* status = row->FindChild("Status")) {
        status->GetComponent<Text>()->text = unlocked ? "Unlocked " + DateText(it->date) : "Locked";
        status->GetComponent<Text>()->bold = unlocked;
      }
      if (GameObject* title = row->FindChild("AchievementTitle")) {
        title->GetComponent<Text>()->color.a = unlocked ? 1.0F : kCaptionAlpha;
      }
    }
  }

  ScopedConnection<> shown_;
};

void BuildAchievementsScreen(GameObject* canvas, GameObject* menu) {
  const auto& all = ServicesCatalog::Current().achievements;
  constexpr float kRowHeight = 46;
  constexpr float kRowGap = 4;
  constexpr float kRowsTop = 20 + 44 + 12;
  // Grows with the catalog by 50 for each entry: ten achievements give 76 + 500 + 88 = 664.
  const float height = kRowsTop + static_cast<float>(all.size()) * (kRowHeight + kRowGap) + 12 + 56 + 20;
  const ScreenFrame frame = BuildFrame(canvas, N::AchievementsScreen, "Achievements", height);
  auto* view = frame.layer->AddComponent<AchievementsView>();
  view->content = frame.content;
  view->menu = menu;
  frame.close->onClick.Add(Bind(view, [view] { view->Hide(); }));

  // On a landscape screen the rows stand in two columns.
  auto* columns = frame.card->AddComponent<ColumnsInLandscape>();
  // Taken after the frame has added its own children and before the loop adds the rows, so it is
  // the index of the first row. Moving it past the loop would point behind them.
  columns->firstRow = frame.card->childCount();
  // Rounds up, so an odd entry goes to the left column: nine achievements put five on the left and
  // four on the right.
  columns->firstRightRow = columns->firstRow + static_cast<int>(all.size() + 1) / 2;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ServicesCatalog::Entry& entry = all[i];
    GameObject* row =
        Pinned(AchievementRowName(static_cast<int>(i) + 1).c_str(), frame.card, {0.5F, 1},
               {kCardWidth - 32, kRowHeight}, {0, -(kRowsTop + static_cast<float>(i) * (kRowHeight + kRowGap))});
    // The badge: a disc in the accent colour once unlocked, with the title's initial.
    GameObject* badge = Pinned("Badge", row, {0, 0.5F}, {40, 40}, {4, 0});
    Body(badge, Kind::Empty, 20)->raycastTarget = false;
    InnerLabel(badge, entry.title.substr(0, 1), 22, true)->gameObject()->transform().sizeDelta = {0, 0};
    GameObject* title = Pinned("AchievementTitle", row, {0, 1}, {250, 22}, {56, -2});
    Label(title, entry.title, 18, true)->alignment = TextAlign::Left;
    GameObject* description = Pinned("Description", row, {0, 0}, {kCardWidth - 32 - 60, 20}, {56, 2});
    Label(description, entry.description, 14, false, kCaptionAlpha)->alignment = TextAlign::Left;
    GameObject* status = Pinned("Status", row, {1, 1}, {160, 22}, {-4, -2});
    Label(status, "Locked", 14, false, kCaptionAlpha)->alignment = TextAlign::Right;
    view->rows.emplace_back(row);
  }
}

// ---------------------------------------------------------------- the unlock toast

// Shows each unlock for kToastSeconds of real time, one after another; it takes no
// pointer input, so play goes on below it.
class AchievementToastView : public Component {
 public:
  Ref<GameObject> content;
  Ref<Text> text;

  void Start() override {
    if (GameServices* services = GameServices::Current()) {
      unlocked_ = services->AchievementUnlocked.Connect(
          Bind(this, [this](const std::string& id) { OnAchievementUnlocked(id); }));
    }
  }
  void OnDestroy() override { unlocked_.Disconnect(); }

 private:
  // Queues the title, or the bare id when the catalog doesn't know it. If a toast is already up,
  // its timer will reach this entry; starting another here would cut the current one short.
  void OnAchievementUnlocked(const std::string& id) {
    const ServicesCatalog::Entry* entry = ServicesCatalog::Current().Achievement(id);
    waiting_.push_back(entry != nullptr ? entry->title : id);
    if (!IsRoutineRunning(showing_)) {
      ShowNext();
    }
  }
  // Shows the next waiting title and sets a timer that calls this method again, so the queue
  // drains itself. Three unlocks at once take 7.5 seconds, and the call that finds the queue empty
  // hides the toast.
  void ShowNext() {
    GameObject* c = content.Get();
    if (waiting_.empty() || c == nullptr) {
      if (c != nullptr) {
        c->SetActive(false);
      }
      return;
    }
    if (Text* t = text.Get()) {
      t->text = "Achievement unlocked: " + waiting_.front();
    }
    waiting_.pop_front();
    c->SetActive(true);
    // The delay is started on the layer's component and not on the toast, which gets switched off.
    showing_ = StartDelay(
        kToastSeconds, [this] { ShowNext(); }, /*scaled=*/false);
  }

  ScopedConnection<const std::string&> unlocked_;
  std::deque<std::string> waiting_;
  RoutineId showing_ = 0;
};

void BuildToast(GameObject* canvas) {
  GameObject* layer = Stretched("AchievementToastLayer", canvas);
  auto* layerCanvas = layer->AddComponent<Canvas>();
  layerCanvas->overrideSorting = true;
  layerCanvas->sortingOrder = kToastSortingOrder;
  // No raycaster: the toast never takes a click from the board.
  auto* view = layer->AddComponent<AchievementToastView>();
  GameObject* toast = Pinned(N::AchievementToast, layer, {0.5F, 1}, {460, 56}, {0, -96});
  Body(toast, Kind::Button, 28, 1)->raycastTarget = false;
  view->text = InnerLabel(toast, "", 20, true);
  view->content = toast;
  toast->SetActive(false);
}

// ---------------------------------------------------------------- the review dialog

// The desktop's review dialog. It does not hold up the game: only its card takes clicks,
// it sits clear of the game-over notice, and it goes away when the menu opens or closes.
class ReviewDialogView : public Component {
 public:
  Ref<GameObject> content;
  Ref<GameObject> card;
  Ref<GameObject> menu;

  void Start() override {
    // Only the desktop manager has a dialog to show. With another manager, or none, the cast gives
    // null and the dialog stays hidden.
    if (auto* desktop = dynamic_cast<DesktopReviewManager*>(ReviewManager::Current())) {
      shown_ = desktop->ShowDialog.Connect(Bind(this, &ReviewDialogView::Show));
    }
  }
  void OnDestroy() override { shown_.Disconnect(); }
  void Show() {
    // Remembered so that Update can tell when the menu changes in either direction: a dialog asked
    // for in the menu goes when it closes, and one shown in play goes when it opens.
    menuWasOpen_ = MenuOpen();
    if (GameObject* c = card.Get()) {
      // Over the menu's middle when asked from the menu, else below the top bar.
      RectTransform& t = c->transform();
      // One point serves as both anchors and the pivot, so the offset below runs from the card's
      // middle to the parent's middle, or from top edge to top edge. Changing only some of them
      // would shift or stretch the card.
      const Vector2 anchor = menuWasOpen_ ? Vector2{0.5F, 0.5F} : Vector2{0.5F, 1};
      t.anchorMin = anchor;
      t.anchorMax = anchor;
      t.pivot = anchor;
      t.anchoredPosition = menuWasOpen_ ? Vector2{0, kAboveBanner} : Vector2{0, -96};
    }
    if (GameObject* c = content.Get()) {
      c->SetActive(true);
    }
  }
  void Hide() {
    if (GameObject* c = content.Get()) {
      c->SetActive(false);
    }
  }
  void Update() override {
    const GameObject* c = content.Get();
    if (c != nullptr && c->activeSelf() && MenuOpen() != menuWasOpen_) {
      Hide();
    }
  }

 private:
  // A menu that is not set counts as closed, so the dialog then stays until one of its buttons is
  // pressed.
  [[nodiscard]] bool MenuOpen() const {
    const GameObject* m = menu.Get();
    return m != nullptr && m->activeInHierarchy();
  }

  ScopedConnection<> shown_;
  bool menuWasOpen_ = false;
};

void BuildReviewDialog(GameObject* canvas, GameObject* menu) {
  GameObject* layer = Layer("ReviewLayer", canvas, kReviewSortingOrder);
  auto* view = layer->AddComponent<ReviewDialogView>();
  view->menu = menu;
  GameObject* content = Stretched(N::ReviewDialog, layer);
  view->content = content;

  // Below the top bar, above the game-over notice's card (placed again at each show).
  GameObject* card = Pinned("Card", content, {0.5F, 1}, {440, 200}, {0, -96});
  view->card = card;
  Body(card, Kind::Field, 28);
  Label(Pinned("Title", card, {0.5F, 1}, {400, 44}, {0, -22}), "Enjoying Quarrow?", 32, true);
  Label(Pinned("Question", card, {0.5F, 1}, {400, 26}, {0, -72}), "A rating on the game's page helps it along.", 18,
        false, kCaptionAlpha);
  Button* rate = CardButton(N::ReviewPageButton, card, {0.5F, 0}, {190, 56}, {-100, 24}, "Rate it", true);
  // The link and the hiding are separate parts of the same button, so a click both opens the page
  // and closes the dialog.
  rate->gameObject()->AddComponent<OpenUrlButton>()->url = ServicesCatalog::Current().gamePage;
  rate->onClick.Add(Bind(view, &ReviewDialogView::Hide));
  Button* dismiss = CardButton(N::ReviewDismissButton, card, {0.5F, 0}, {190, 56}, {100, 24}, "Not now", false);
  dismiss->onClick.Add(Bind(view, &ReviewDialogView::Hide));
  // Pivots at the bottom centre make the offsets of -100 and 100 the buttons' middles: they reach
  // from -195 to -5 and from 5 to 195, leaving 10 between them.
  rate->gameObject()->transform().pivot = {0.5F, 0};
  dismiss->gameObject()->transform().pivot = {0.5F, 0};
  content->SetActive(false);
}

}  // namespace

// These names count from one, while the views' indices count from zero: board 0 is
// LeaderboardTab1.
std::string LeaderboardTabName(int tab) { return "LeaderboardTab" + std::to_string(tab); }
std::string LeaderboardRowName(int row) { return "LeaderboardRow" + std::to_string(row); }
std::string AchievementRowName(int row) { return "AchievementRow" + std::to_string(row); }

// Call once per canvas, as each call adds another set of objects. The order of the builders does
// not decide what lies on top; the layers' sorting orders do. The menu is the object whose state
// closes the screens and the dialog.
void BuildServicesScreens(GameObject* canvas, GameObject* menu) {
  GameObject::Create(N::ReviewPromptSystem)->AddComponent<ReviewPromptSystem>();
  BuildLeaderboardsScreen(canvas, menu);
  BuildAchievementsScreen(canvas, menu);
  BuildReviewDialog(canvas, menu);
  BuildToast(canvas);
}

// The controller is looked up at each click and not now, so the button may be wired before it
// exists; until then a click does nothing.
void WireLeaderboardsButton(Button* button) {
  button->onClick.Add([] {
    if (UIController* ui = UIController::Instance()) {
      ui->ButtonShowLeaderboards();
    }
  });
}

void WireAchievementsButton(Button* button) {
  button->onClick.Add([] {
    if (UIController* ui = UIController::Instance()) {
      ui->ButtonShowAchievements();
    }
  });
}

namespace {
// Sits on the row's parent because it hides the row itself: on the row it would be switched off
// along with it and could not bring it back. The text is refreshed each time the parent is
// enabled, so a name changed in between appears at the next opening.
class ProfileNameView : public Component {
 public:
  Ref<GameObject> row;
  void OnEnable() override {
    GameObject* r = row.Get();
    // Also covers an enable that comes before row has been assigned.
    if (r == nullptr) {
      return;
    }
    const bool shown = GameServicesController::SignedIn();
    if (Text* t = r->GetComponent<Text>(); t != nullptr && shown) {
      t->text = "On the leaderboards as " + GameServices::Current()->PlayerName();
    }
    r->SetActive(shown);
  }
};
}  // namespace

// A row without a parent has nowhere to hold the view, so it is left unchanged.
void WireProfileNameRow(GameObject* row) {
  if (row != nullptr && row->parent() != nullptr) {
    row->parent()->AddComponent<ProfileNameView>()->row = row;
  }
}

// Goes through the prompt system and does not open the dialog directly, so what appears depends on
// the review manager in use.
void WireRateButton(Button* button) {
  button->onClick.Add([] {
    if (ReviewPromptSystem* review = ReviewPromptSystem::Instance()) {
      review->RequestReviewInfo();
    }
  });
}

}  // namespace quarrow
