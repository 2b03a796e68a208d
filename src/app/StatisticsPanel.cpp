/*
 * Builds the statistics card once, hidden, and refills it whenever it is shown.
 * BuildStatisticsPanel lays out the rows from the top down and hands the changing parts to a
 * StatisticsView on the card. Activating the panel runs the view's OnEnable, which picks the
 * running game and level type; the arrows and level buttons then change that choice. Each of these
 * paths ends in Refresh, which reads the figures for the chosen pair and passes the last scores to
 * DrawPlot. The plot reuses a fixed set of bars instead of creating them per score.
 */
#include "app/StatisticsPanel.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/ScreenParts.h"
#include "app/ThemedParts.h"
#include "platform/DefaultButton.h"
#include "platform/GameObject.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/LevelType.h"
#include "progress/Statistics.h"
#include "progress/UserProgress.h"
#include "shell/GameSelector.h"
#include "themes/ThemeController.h"

namespace quarrow {

namespace {

namespace N = StatisticsNames;
using Kind = SetThemeColor::ColorType;
using ScreenParts::Pinned;
using ScreenParts::Stretched;
using ThemedParts::Body;

// Layout in logical units of the 540 × 960 reference, matching the menu's card.
constexpr float kCardWidth = 420;
constexpr float kRowWidth = 356;
constexpr float kButtonHeight = 56;
constexpr float kFigureHeight = 30;
constexpr float kPlotHeight = 110;
constexpr float kPlotPadding = 8;
constexpr float kBarGap = 2;
// Keeps a bar visible for a score of 0 or one tiny beside the highest.
constexpr float kMinBarHeight = 3;
constexpr float kTopLabelHeight = 18;
// With fewer scores than this the plot still divides into 10 slots, so one or two games don't
// become huge blocks.
constexpr std::size_t kFewestSlots = 10;
using ThemedParts::kCaptionAlpha;

struct Figure {
  const char* name;
  const char* caption;
};
// The order here must match the shown array in Refresh, since values are paired with captions by
// index alone.
constexpr std::array<Figure, 7> kFigures = {{{N::GamesPlayed, "Games played"},
                                             {N::BestScore, "Best score"},
                                             {N::AverageScore, "Average score"},
                                             {N::HighestBrick, "Highest brick"},
                                             {N::LongestCascade, "Longest cascade"},
                                             {N::TotalMerges, "Total merges"},
                                             {N::CoinsEarned, "Coins earned"}}};

// Shows the figures of one game and level type, and switches between them.
class StatisticsView : public Component {
 public:
  // These references are filled by BuildStatisticsPanel. Refresh and DrawPlot test the parts they
  // get from them for null before use.
  Ref<Text> gameName;
  Ref<SetThemeColor> simpleTint;
  Ref<SetThemeColor> infiniteTint;
  std::array<Ref<Text>, kFigures.size()> values;
  Ref<GameObject> plot;
  Ref<GameObject> empty;
  std::vector<Ref<GameObject>> bars;  // PlayFigures::kScoresKept, oldest score first
  Ref<GameObject> averageLine;
  Ref<Text> topLabel;  // the highest score shown, at the top of the plot

  // Every time it opens: the running game and level type.
  void OnEnable() override {
    // The list is rebuilt on each opening, so it follows the selector's current presets.
    games_.clear();
    if (const GameSelector* selector = FindObjectOfType<GameSelector>()) {
      for (const GamePreset& p : selector->presets) {
        games_.push_back(p.name);
      }
    }
    const std::string& running = UserProgress::Current().CurrentGameId();
    auto it = std::find(games_.begin(), games_.end(), running);
    // A running game that is not among the presets, or a scene without a selector, still gets an
    // entry. The list therefore holds at least one name once the panel has opened.
    if (it == games_.end()) {
      it = games_.insert(games_.end(), running);
    }
    game_ = static_cast<std::size_t>(it - games_.begin());
    level_ = DifficultyManager::CurrentLevelType();
    Refresh();
  }

  void StepGame(int by) {
    const auto n = static_cast<long>(games_.size());
    if (n == 0) {
      return;
    }
    // Adding n before the second remainder wraps negative steps, because % keeps the sign in C++.
    // With 3 games at index 0, a step of -1 gives (-1 + 3) % 3 = 2, the last game; a step of 1
    // from index 2 gives 0.
    game_ = static_cast<std::size_t>(((static_cast<long>(game_) + by) % n + n) % n);
    Refresh();
  }
  void ShowLevel(LevelType level) {
    level_ = level;
    Refresh();
  }

 private:
  void Refresh() {
    // The bounds check covers a refresh before the first OnEnable, when games_ is still empty.
    const std::string id = game_ < games_.size() ? games_[game_] : std::string();
    if (Text* t = gameName.Get()) {
      t->text = id;
    }
    const ThemePreset& theme = ThemeController::Instance().CurrentTheme();
    for (const LevelType level : {LevelType::Simple, LevelType::Infinite}) {
      if (SetThemeColor* tint = (level == LevelType::Simple ? simpleTint : infiniteTint).Get()) {
        const bool selected = level == level_;
        // Both tints are rewritten each time, so the button that was selected before loses its
        // mark. UpdateColor applies the new choice at once.
        tint->colorType = selected ? Kind::Button : Kind::Empty;
        tint->index = selected ? 1 : 0;
        tint->UpdateColor(theme);
      }
    }
    const PlayFigures f = Statistics::Current().Of(id, level_);
    // Same order as kFigures. A figure added there but not here would read 0, since missing array
    // elements are zero-filled.
    const std::array<std::int64_t, kFigures.size()> shown = {
        f.gamesPlayed, f.bestScore, f.AverageScore(), f.highestBrick, f.longestCascade, f.merges, f.coins};
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (Text* t = values[i].Get()) {
        t->text = std::to_string(shown[i]);
      }
    }
    if (GameObject* e = empty.Get()) {
      e->SetActive(f.lastScores.empty());
    }
    DrawPlot(f.lastScores);
  }

  // One bar per score, oldest at the left, as high as the score against the highest one
  // shown; a few games get wider bars. A line marks the average of the scores shown.
  void DrawPlot(const std::vector<std::int64_t>& scores) {
    const GameObject* area = plot.Get();
    if (area == nullptr || bars.empty()) {
      return;
    }
    const Vector2 size = area->transform().sizeDelta;
    // std::clamp needs its lower bound not above its upper one, so there must be at least
    // kFewestSlots bars. With 4 scores this gives 10 slots.
    const std::size_t slots = std::clamp(scores.size(), kFewestSlots, bars.size());
    // At the built width of 356, 10 slots share 340 units, 34 each; a bar then takes 32 and leaves
    // a gap of 2.
    const float slot = (size.x - 2 * kPlotPadding) / static_cast<float>(slots);
    // Room for the tallest bar under the top label: 110 - 16 - 18 = 76 units.
    const float room = size.y - 2 * kPlotPadding - kTopLabelHeight;
    const std::int64_t top = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    const auto height = [&](double value) {
      // With a top of 1000, a score of 500 gives 38 units. A top of 0 gives height 0 instead of
      // dividing by zero.
      return top > 0 ? room * static_cast<float>(value / static_cast<double>(top)) : 0.0F;
    };
    for (std::size_t i = 0; i < bars.size(); ++i) {
      GameObject* bar = bars[i].Get();
      if (bar == nullptr) {
        continue;
      }
      // Bars beyond the current scores are switched off, or they would linger from a game with
      // more scores.
      bar->SetActive(i < scores.size());
      if (i >= scores.size()) {
        continue;
      }
      RectTransform& t = bar->transform();
      t.sizeDelta = {std::max(1.0F, slot - kBarGap), std::max(kMinBarHeight, height(static_cast<double>(scores[i])))};
      // Half the gap goes on each side of a bar. With 34-unit slots the first bar starts at x = 9
      // and the second at 43.
      t.anchoredPosition = {kPlotPadding + slot * static_cast<float>(i) + kBarGap / 2, kPlotPadding};
    }
    if (GameObject* line = averageLine.Get()) {
      line->SetActive(!scores.empty());
      // Summed as double, so large scores can't overflow an integer total. This mean covers only
      // the scores plotted and may differ from the Average score figure above. For 200, 600 and
      // 1000 it is 600, which puts the line at 8 + 45.6 = 53.6.
      double sum = 0;
      for (const std::int64_t v : scores) {
        sum += static_cast<double>(v);
      }
      const double mean = scores.empty() ? 0 : sum / static_cast<double>(scores.size());
      line->transform().anchoredPosition = {kPlotPadding, kPlotPadding + height(mean)};
    }
    if (Text* t = topLabel.Get()) {
      t->text = scores.empty() ? "" : std::to_string(top);
    }
  }

  std::vector<std::string> games_;
  // Index into games_, reset by OnEnable after the list is rebuilt.
  std::size_t game_ = 0;
  LevelType level_ = LevelType::Infinite;
};

// Offsets are measured from the card's top centre, so rows further down have a more negative y.
Button* PanelButton(const char* name, GameObject* parent, Vector2 size, Vector2 offset, const std::string& caption,
                    bool primary) {
  return ThemedParts::CardButton(name, parent, {0.5F, 1}, size, offset, caption, primary);
}

}  // namespace

void BuildStatisticsPanel(GameObject* menuContent, Button* opener, Toggle* menuToggle) {
  const ThemedParts::Modal modal =
      ThemedParts::MenuPanel(menuContent, menuToggle, N::Panel, "StatisticsScrim", "StatisticsCard", kCardWidth);
  GameObject* panel = modal.panel;
  GameObject* card = modal.card;
  // The calls to rows.Next must stay in top-to-bottom order: each takes the next place down the
  // card, and the total becomes the card's height at the end.
  ThemedParts::Rows rows(24);
  auto* view = card->AddComponent<StatisticsView>();
  ThemedParts::Label(Pinned("Title", card, {0.5F, 1}, {kRowWidth, 44}, {0, -rows.Next(44, 12)}), "Statistics", 36,
                     true);

  // The game: its name between two arrows.
  const float gameTop = rows.Next(kButtonHeight, 10);
  const Vector2 arrow{kButtonHeight, kButtonHeight};
  // The arrows' centres lie 150 units either side of the middle, flush with the row's ends. The
  // name is 228 wide, which leaves 8 units between it and each arrow.
  const float arrowX = (kRowWidth - kButtonHeight) / 2;
  Button* previous = PanelButton(N::PreviousGame, card, arrow, {-arrowX, -gameTop}, "<", false);
  Button* following = PanelButton(N::NextGame, card, arrow, {arrowX, -gameTop}, ">", false);
  view->gameName = ThemedParts::Label(
      Pinned(N::GameName, card, {0.5F, 1}, {kRowWidth - 2 * kButtonHeight - 16, kButtonHeight}, {0, -gameTop}), "", 28,
      true);
  previous->onClick.Add(Bind(view, [view] { view->StepGame(-1); }));
  following->onClick.Add(Bind(view, [view] { view->StepGame(1); }));

  // The level type, the shown one drawn selected.
  const float levelTop = rows.Next(kButtonHeight, 14);
  // Each half is 174 wide and centred 91 from the middle, so the two buttons sit 8 units apart and
  // fill the row.
  const Vector2 half{(kRowWidth - 8) / 2, kButtonHeight};
  const float halfX = (half.x + 8) / 2;
  for (const LevelType level : {LevelType::Simple, LevelType::Infinite}) {
    const bool simple = level == LevelType::Simple;
    Button* b = PanelButton(simple ? N::Simple : N::Infinite, card, half, {simple ? -halfX : halfX, -levelTop},
                            simple ? "Simple" : "Infinite", false);
    (simple ? view->simpleTint : view->infiniteTint) = b->gameObject()->GetComponent<SetThemeColor>();
    b->onClick.Add(Bind(view, [view, level] { view->ShowLevel(level); }));
  }

  // The figures: a caption at the left, its value at the right.
  for (std::size_t i = 0; i < kFigures.size(); ++i) {
    const float top = rows.Next(kFigureHeight, 2);
    Text* caption = ThemedParts::Label(Pinned("FigureCaption", card, {0.5F, 1}, {kRowWidth, kFigureHeight}, {0, -top}),
                                       kFigures[i].caption, 20, false);
    caption->alignment = TextAlign::Left;
    // The value box is 178 wide and centred at +89, so its right edge meets the row's right edge
    // at 178.
    Text* value = ThemedParts::Label(
        Pinned(kFigures[i].name, card, {0.5F, 1}, {kRowWidth / 2, kFigureHeight}, {kRowWidth / 4, -top}), "0", 20,
        true);
    value->alignment = TextAlign::Right;
    view->values[i] = value;
  }

  // The plot of the last scores, oldest at the left.
  rows.Skip(8);
  ThemedParts::Label(Pinned("PlotCaption", card, {0.5F, 1}, {kRowWidth, 20}, {0, -rows.Next(20, 6)}), "LAST 50 SCORES",
                     14, true, kCaptionAlpha);
  GameObject* plot = Pinned(N::Plot, card, {0.5F, 1}, {kRowWidth, kPlotHeight}, {0, -rows.Next(kPlotHeight, 22)});
  Body(plot, Kind::Empty, 12)->raycastTarget = false;
  view->plot = plot;
  // One bar for each score that can be kept, made hidden. Their size and position here are
  // placeholders that DrawPlot replaces.
  for (std::size_t i = 0; i < PlayFigures::kScoresKept; ++i) {
    GameObject* bar = Pinned("PlotBar", plot, {0, 0}, {1, 1});
    // With the pivot at the lower left, a bar grows up from the baseline and its x is its left
    // edge.
    bar->transform().pivot = {0, 0};
    Body(bar, Kind::Button, 1, 1)->raycastTarget = false;
    bar->SetActive(false);
    view->bars.emplace_back(bar);
  }
  GameObject* average = Pinned("PlotAverage", plot, {0, 0}, {kRowWidth - 2 * kPlotPadding, 2});
  // The pivot at half height centres the line's thickness on the average, rather than resting it
  // on top.
  average->transform().pivot = {0, 0.5F};
  Body(average, Kind::Text, 0, 0, 0.45F)->raycastTarget = false;
  average->SetActive(false);
  view->averageLine = average;
  GameObject* topValue = Pinned("PlotTop", plot, {0, 1}, {kRowWidth / 2, kTopLabelHeight}, {kPlotPadding, -4});
  view->topLabel = ThemedParts::Label(topValue, "", 13, true, kCaptionAlpha);
  view->topLabel->alignment = TextAlign::Left;
  GameObject* empty = Stretched(N::Empty, plot);
  ThemedParts::Label(empty, "No games yet", 20, false, kCaptionAlpha);
  view->empty = empty;

  Button* close =
      PanelButton(N::Close, card, {kRowWidth, kButtonHeight}, {0, -rows.Next(kButtonHeight, 24)}, "Done", true);
  close->gameObject()->AddComponent<DefaultButton>();
  ScreenParts::SetsActive(close, panel, false);
  // Set after the last row, when the full height is known.
  card->transform().sizeDelta.y = rows.Height();
  ScreenParts::SetsActive(opener, panel, true);
}

}  // namespace quarrow
