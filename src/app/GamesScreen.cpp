/*
 * Reads the list of playable games and builds, in code, the parts of the screen that depend on
 * which game is chosen and whether it has ended. LoadGamePresets turns the list asset into id and
 * preset pairs, throwing at the first bad entry. BuildGamesParts derives positions from a board
 * preset, builds the cover, the locked panel and the navigation in separate sorting layers, then
 * has BuildDialog make the game-over dialog. The cover, the locked panel and the dialog start
 * inactive, and the returned GamesParts holds the pointers needed to show and fill them. The
 * dialog's summary reads UserProgress afresh on being enabled, so no score is passed in.
 */
#include "app/GamesScreen.h"

#include <optional>
#include <set>

#include "app/ScreenParts.h"
#include "app/ThemedParts.h"
#include "boosters/GameOverAds.h"
#include "economy/MonetizeButton.h"
#include "economy/PriceLabel.h"
#include "platform/DefaultButton.h"
#include "platform/GameObject.h"
#include "platform/JsonRecord.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"
#include "shell/ScreenUtilities.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {

using Kind = SetThemeColor::ColorType;
namespace N = GamesNames;
using ScreenParts::Layer;
using ScreenParts::Pinned;
using ScreenParts::Stretched;

// These orders stack the layers: the locked panel (25) must stay above the cover (20), or the
// cover would dim it and take its clicks, and the dialog (50) goes above both.
constexpr int kCoverSortingOrder = 20;
constexpr int kLockedSortingOrder = 25;
constexpr int kDialogSortingOrder = 50;
// Above the dialog's scrim, so that the player can step to another game from a finished one.
constexpr int kNavigationSortingOrder = 58;
constexpr float kArrowSide = 48;
constexpr float kDotSide = 10;
constexpr float kCardWidth = 420;
constexpr float kCardHeight = 374;
// Leaves a margin of 32 on either side of the card: (420 - 356) / 2.
constexpr float kOfferWidth = 356;
constexpr float kOfferHeight = 64;
constexpr float kTimeBarHeight = 8;
constexpr Color kCoinGold = Color::Hex(0xF5C542);

using ThemedParts::AccentLabel;
using ThemedParts::Body;
using ThemedParts::kCaptionAlpha;
using ThemedParts::kScrim;
using ThemedParts::Label;

// Makes a pinned, themed button with a centred caption. The caption stretches with the button but
// is 20 units narrower, so on a 356 wide button the text gets 336 and stays off the rounded ends.
Button* AccentButton(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset,
                     const std::string& caption) {
  GameObject* obj = Pinned(name, parent, anchor, size, offset);
  Body(obj, Kind::Button, 16, 1);
  auto* button = obj->AddComponent<Button>();
  GameObject* label = Stretched("Caption", obj);
  label->transform().sizeDelta = {-20, 0};
  AccentLabel(label, caption, 26, true);
  return button;
}

// Fills the dialog's account of the current game whenever the dialog opens: the score,
// "New best!" when the score reaches the best of the running level type, the highest
// brick, and the coins won by play in this game.
class GameSummary : public Component {
 public:
  // BuildDialog assigns these refs after adding the component. OnEnable tests each one before use,
  // so being enabled before they are set writes nothing.
  Ref<Text> score;
  Ref<Text> newBest;
  Ref<Text> details;

  // Works from the current game id at the moment of enabling. The texts are not refreshed while
  // the dialog stays open; a change shows after it has been disabled and enabled again.
  void OnEnable() override {
    UserProgress& progress = UserProgress::Current();
    const std::string& id = progress.CurrentGameId();
    const GameState* state = progress.GetGameState<GameState>(id);
    const std::int64_t value = state != nullptr ? state->Score() : 0;
    // Simple and the other level type keep separate top scores, so the comparison uses the one for
    // the type now running. Without a state both numbers are 0.
    const std::int64_t best = state == nullptr                                             ? 0
                              : DifficultyManager::CurrentLevelType() == LevelType::Simple ? state->TopScoreSimple()
                                                                                           : state->TopScoreInfinite();
    if (Text* t = score.Get()) {
      t->text = state != nullptr ? "Score " + std::to_string(value) : "";
    }
    if (Text* t = newBest.Get()) {
      // Reaching the best counts, not just passing it: with a best of 1200, a score of 1200 shows
      // the label and 1199 hides it. The test for more than 0 keeps a first game that ended at 0
      // from equalling a best of 0.
      t->gameObject()->SetActive(state != nullptr && value > 0 && value >= best);
    }
    if (Text* t = details.Get()) {
      // The cast gives null both for a missing state and for a state of another type; the line
      // then holds the coins alone. With a highest brick of 64 and 12 coins it reads "Highest
      // brick 64   ·   Coins +12".
      const auto* quarrowState = dynamic_cast<const GameStateQuarrow*>(state);
      std::string line;
      if (quarrowState != nullptr && quarrowState->HighestBrick() > 0) {
        line = "Highest brick " + std::to_string(quarrowState->HighestBrick()) + "   ·   ";
      }
      t->text = line + "Coins +" + std::to_string(progress.CoinsEarnedInGame(id));
    }
  }
};

// Returns a recipe for one page dot, run once per dot. The filled On child is the toggle's graphic
// over an empty dot, and a corner radius of half the side makes both round. The toggle is not
// interactable and neither body takes raycasts, so a dot displays the page but cannot be clicked.
Template IndicatorTemplate() {
  return [](GameObject* parent) {
    GameObject* dot = GameObject::Create("GameIndicator", parent);
    dot->transform().sizeDelta = {kDotSide, kDotSide};
    Body(dot, Kind::Empty, kDotSide / 2)->raycastTarget = false;
    GameObject* on = Stretched("On", dot);
    Body(on, Kind::Button, kDotSide / 2, 1)->raycastTarget = false;
    auto* toggle = dot->AddComponent<Toggle>();
    toggle->interactable = false;
    toggle->graphic = on;
    return dot;
  };
}

// Lays the page indicators out in a centred row whenever their number changes.
class CentredRow : public Component {
 public:
  // Compares the child count each frame and moves the dots only when it differs, so whoever adds
  // or removes dots need not ask for a layout.
  void Update() override {
    const int n = gameObject()->childCount();
    if (n == laidOut_) {
      return;
    }
    laidOut_ = n;
    const float step = kDotSide * 2;
    for (int i = 0; i < n; ++i) {
      RectTransform& t = gameObject()->GetChild(i)->transform();
      t.anchorMin = t.anchorMax = {0.5F, 0.5F};
      // Spreads the dots evenly about the middle, 20 units apart: three dots land at -20, 0 and
      // 20, four at -30, -10, 10 and 30.
      t.anchoredPosition = {(static_cast<float>(i) - static_cast<float>(n - 1) / 2) * step, 0};
    }
  }

 private:
  // Starts at -1, which no child count equals, so the first Update lays out whatever is there.
  int laidOut_ = -1;
};

// Builds the whole dialog inside the template given to Instantiate, wires its parts into the
// GameOverAds component on the root, and returns that component with its object inactive.
GameOverAds* BuildDialog(GameObject* canvas, GameObject* bar) {
  GameObject* layer = Layer("GameOverLayer", canvas, kDialogSortingOrder);
  GameObject* obj = Instantiate(
      [bar](GameObject* parent) {
        GameObject* root = Stretched(N::Dialog, parent);
        // Covers the board so that it takes no more input; the top bar draws above it.
        GameObject* scrim = Stretched("GameOverScrim", root);
        scrim->AddComponent<Image>()->color = kScrim.WithAlpha(0.45F);

        // The rows hang from the card's top edge by negative offsets: title at 26, score at 80,
        // best at 110, details at 136, offers at 180, time bar at 304. A taller row means moving
        // those below it, and kCardHeight too if they no longer fit.
        GameObject* card = Pinned("GameOverCard", root, {0.5F, 0.5F}, {kCardWidth, kCardHeight});
        Body(card, Kind::Field, 28);
        GameObject* title = Pinned("Title", card, {0.5F, 1}, {kOfferWidth, 48}, {0, -26});
        Label(title, "Game over", 40, true);
        title->AddComponent<AlphaFlashing>();
        auto* summary = card->AddComponent<GameSummary>();
        summary->score = Label(Pinned(N::FinalScore, card, {0.5F, 1}, {kOfferWidth, 30}, {0, -80}), "", 26, true);
        Text* best = Label(Pinned(N::NewBest, card, {0.5F, 1}, {kOfferWidth, 24}, {0, -110}), "New best!", 20, true);
        best->color = kCoinGold;
        // The label comes with a theme colour component; disabling it keeps the theme from
        // replacing the gold set above.
        best->GetComponent<SetThemeColor>()->SetEnabled(false);
        summary->newBest = best;
        summary->details = Label(Pinned(N::GameDetails, card, {0.5F, 1}, {kOfferWidth, 24}, {0, -136}), "", 18, false);
        summary->details->color.a = kCaptionAlpha;

        // The two offers share a place; one shows at a time.
        GameObject* coins = Pinned("ReviveWithCoins", card, {0.5F, 1}, {kOfferWidth, 110}, {0, -180});
        Label(Pinned("Caption", coins, {0.5F, 1}, {kOfferWidth, 24}), "Keep playing? The board clears a little", 18,
              false)
            ->color.a = kCaptionAlpha;
        Button* payCoins =
            AccentButton(N::ReviveWithCoins, coins, {0.5F, 0}, {kOfferWidth, kOfferHeight}, {0, 8}, "Revive   100");
        GameObject* coin = Pinned("CoinIcon", payCoins->gameObject(), {1, 0.5F}, {28, 28}, {-24, 0});
        auto* coinImage = coin->AddComponent<Image>();
        coinImage->color = kCoinGold;
        coinImage->cornerRadius = 14;
        // The icon lies on the button, so it must not take the click meant for it.
        coinImage->raycastTarget = false;

        GameObject* video = Pinned("ReviveWithVideo", card, {0.5F, 1}, {kOfferWidth, 110}, {0, -180});
        Label(Pinned("Caption", video, {0.5F, 1}, {kOfferWidth, 24}), "Keep playing? Watch one video", 18, false)
            ->color.a = kCaptionAlpha;
        Button* watch =
            AccentButton(N::ReviveWithVideo, video, {0.5F, 0}, {kOfferWidth, kOfferHeight}, {0, 8}, "Revive   ▶ video");

        // One bar for both offers, shrinking towards its left end.
        GameObject* track = Pinned("ReviveTimeTrack", card, {0.5F, 1}, {kOfferWidth, kTimeBarHeight}, {0, -304});
        Body(track, Kind::Empty, kTimeBarHeight / 2)->raycastTarget = false;
        GameObject* timeBar = Pinned(N::TimeBar, track, {0, 0.5F}, {kOfferWidth, kTimeBarHeight});
        Body(timeBar, Kind::Button, kTimeBarHeight / 2, 1)->raycastTarget = false;

        // A holder of the button's own size. The dialog receives this holder as restartObject, so
        // showing or hiding it takes the button along.
        GameObject* restart = Pinned("GameOverRestart", card, {0.5F, 0}, {kOfferWidth, kOfferHeight}, {0, 28});
        Button* again = AccentButton(N::Restart, restart, {0.5F, 0.5F}, {kOfferWidth, kOfferHeight}, {}, "Play again");
        again->gameObject()->AddComponent<RestartButton>();
        again->gameObject()->AddComponent<DefaultButton>();

        auto* dialog = root->AddComponent<GameOverAds>();
        dialog->restartObject = restart;
        dialog->lastChanceWithCoins = coins;
        dialog->lastChanceButtonWithCoins = payCoins;
        // The same bar is given for the coin offer here and for the video offer below, so both
        // offers drive one object.
        dialog->maskImageWithCoins = timeBar;
        dialog->lastChanceWatchAD = video;
        dialog->lastChanceButtonWatchAD = watch;
        dialog->maskImageWatchAD = timeBar;
        dialog->boostersParent = bar;
        // The time bar shows only while an offer runs.
        return root;
      },
      layer);
  auto* dialog = obj->GetComponent<GameOverAds>();
  // Activating the object later is what enables GameSummary and fills in the texts.
  obj->SetActive(false);
  return dialog;
}

}  // namespace

// Loads everything or nothing: any fault in the list or in a preset leaves by exception, and no
// partial list is returned. The order of the array is kept.
std::vector<GameEntry> LoadGamePresets() {
  const std::string file = kGamePresetsListAsset;
  std::string error;
  const std::optional<Json> root = ParseJsonObject(Resources::LoadText(file), error);
  if (!root) {
    throw AssetError(file + ": " + error);
  }
  const auto it = root->find("presets");
  if (it == root->end() || !it->is_array() || it->empty()) {
    throw AssetError(file + ": presets: expected a non-empty array of game ids");
  }
  std::vector<GameEntry> out;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& id = (*it)[i];
    const std::string field = "presets[" + std::to_string(i) + "]";
    // The type is tested first, so the string reads that follow run on strings alone. Refusing
    // slashes, backslashes and dots keeps an id a bare name: "Corvane" passes, while "../Corvane"
    // and "Corvane.json" are rejected before LoadGamePreset sees them.
    if (!id.is_string() || id.get<std::string>().empty() ||
        id.get<std::string>().find_first_of("/\\.") != std::string::npos) {
      throw AssetError(file + ": " + field + ": expected a game id");
    }
    // insert reports false for an id already seen, so ["Corvane", "Corvane"] fails at presets[1]
    // before that preset is loaded a second time.
    if (!seen.insert(id.get<std::string>()).second) {
      throw AssetError(file + ": " + field + ": \"" + id.get<std::string>() + "\" is listed twice");
    }
    out.push_back({id.get<std::string>(), LoadGamePreset(id.get<std::string>())});
  }
  return out;
}

// Places the parts in the play frame's logical units from the given board's layout. They are not
// moved here for another preset, so boards sharing these parts need matching layouts.
GamesParts BuildGamesParts(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board, GameObject* bar) {
  const GamePresetValues::Layout& l = board.layout;
  // The outer size is the cells plus the padding on both sides: 5 cells of 80 with a padding of 10
  // give 420.
  const float boardWidth = l.cellSize * static_cast<float>(board.bricksCount.x) + 2 * l.fieldPadding;
  const float boardHeight = l.cellSize * static_cast<float>(board.bricksCount.y) + 2 * l.fieldPadding;
  // Half the cell rows above boardBottom, with no padding term because equal padding on both sides
  // leaves the middle where it is. With a bottom of 200 and 6 rows of 80 this is 440.
  const float boardMidY = l.boardBottom + l.cellSize * static_cast<float>(board.bricksCount.y) / 2;
  GamesParts parts;

  // The cover lies over the board's area and swallows its input.
  GameObject* coverLayer = Layer("GameCoverLayer", playFrame, kCoverSortingOrder);
  parts.cover = Pinned(N::Cover, coverLayer, {0, 0}, {boardWidth + 24, boardHeight + 24});
  // Anchoring at the frame's corner with the pivot in the middle makes the anchored position the
  // centre of the cover in frame coordinates. The extra 24 in its size then reaches 12 past each
  // edge of the board.
  parts.cover->transform().pivot = {0.5F, 0.5F};
  parts.cover->transform().anchoredPosition = {l.boardCenterX, boardMidY};
  auto* coverImage = parts.cover->AddComponent<Image>();
  coverImage->color = kScrim.WithAlpha(0.35F);
  coverImage->cornerRadius = l.fieldCornerRadius;
  parts.cover->AddComponent<Button>();  // a click on the cover goes nowhere
  parts.cover->SetActive(false);

  // The locked game's price and controls, over the middle of the reduced board.
  GameObject* lockedLayer = Layer("GameBuyLayer", playFrame, kLockedSortingOrder);
  parts.locked = Pinned(N::Locked, lockedLayer, {0, 0}, {320, 210});
  parts.locked->transform().pivot = {0.5F, 0.5F};
  parts.locked->transform().anchoredPosition = {l.boardCenterX, boardMidY};
  Body(parts.locked, Kind::Field, 24);
  ThemedParts::Label(Pinned("LockedTitle", parts.locked, {0.5F, 1}, {280, 36}, {0, -18}), "Locked", 30, true);
  parts.price = BuildPriceLabel(parts.locked, "GamePrice", {150, 40});
  // The price is built elsewhere with its own anchors, so it is anchored again here to the top of
  // the panel; the pay button below is likewise anchored to the bottom.
  parts.price->transform().anchorMin = parts.price->transform().anchorMax = {0.5F, 1};
  parts.price->transform().anchoredPosition = {0, -86};
  parts.pay = BuildMonetizeButton(parts.locked, {260, 64});
  parts.pay->transform().anchorMin = parts.pay->transform().anchorMax = {0.5F, 0};
  parts.pay->transform().anchoredPosition = {0, 50};
  parts.locked->SetActive(false);

  // Steps between games at the sides of the board, the page dots under the top bar.
  GameObject* navLayer = Layer("GameNavigationLayer", playFrame, kNavigationSortingOrder);
  parts.navigation = Stretched(N::Navigation, navLayer);
  const auto arrow = [&](const char* name, bool right) {
    // The arrow's centre lies half a board, a gap of 10 and half an arrow from the board's centre.
    // For a 420 wide board centred at 270 that is 244 away, so the arrows sit at 26 and 514 and
    // still fit a 540 wide frame.
    const float edge = l.boardCenterX + (right ? 1.0F : -1.0F) * (boardWidth / 2 + 10 + kArrowSide / 2);
    GameObject* obj = Pinned(name, parts.navigation, {0, 0}, {kArrowSide, kArrowSide * 1.5F});
    obj->transform().pivot = {0.5F, 0.5F};
    obj->transform().anchoredPosition = {edge, boardMidY};
    Body(obj, Kind::Field, 16);
    auto* button = obj->AddComponent<Button>();
    ThemedParts::Label(Stretched("Caption", obj), right ? "›" : "‹", 40, true);
    return button;
  };
  parts.previous = arrow(N::Previous, false);
  parts.next = arrow(N::Next, true);
  // Above the score cards: the game's name over the left one, the page dots over the right.
  const float band = l.boardBottom + l.cellSize * static_cast<float>(board.bricksCount.y) + 92;
  const float left = l.boardCenterX - boardWidth / 2;
  parts.indicators = Pinned(N::Indicators, parts.navigation, {0, 0}, {160, kDotSide});
  parts.indicators->transform().pivot = {0.5F, 0.5F};
  // The row is 160 wide, so a centre 80 in from the board's right edge lines up the two right
  // edges. The added 14 is half the name's height of 28, which brings the dots level with the
  // name.
  parts.indicators->transform().anchoredPosition = {l.boardCenterX + boardWidth / 2 - 80, band + 14};
  parts.indicators->AddComponent<CentredRow>();
  // No dot is made here. The template is handed back for the caller to fill the row, and
  // CentredRow then places what it finds.
  parts.indicatorTemplate = IndicatorTemplate();

  // The name belongs to the play frame and not to the navigation, so hiding the navigation leaves
  // it visible. Its text starts empty.
  GameObject* nameObj = Pinned(N::GameName, playFrame, {0, 0}, {150, 28}, {left + 6, band});
  parts.gameName = ThemedParts::Label(nameObj, "", 22, true);
  parts.gameName->alignment = TextAlign::Left;

  // Built on the canvas, not in the play frame, so that the scrim stretches over the whole canvas
  // and not just the board's frame.
  parts.dialog = BuildDialog(canvas, bar);
  return parts;
}

}  // namespace quarrow
