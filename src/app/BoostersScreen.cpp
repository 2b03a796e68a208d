/*
 * Assembles the controls around the board and hands them to one game selector. Both public
 * builders first turn their games into presets, loading each game's boosters, then pass them to a
 * shared builder that creates the bar, the blocker, the buy panel and the parts for moving between
 * games. The selector comes last, because it is wired to all of these by pointer. Bar buttons are
 * not made here: the selector receives a template for them and the bar as their parent, and a
 * component on the bar spaces out whatever children it finds there.
 */
#include "app/BoostersScreen.h"

#include <utility>
#include <vector>

#include "app/ScreenParts.h"
#include "app/ThemedParts.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoostersPanel.h"
#include "boosters/GameOverAds.h"
#include "economy/MonetizeButton.h"
#include "economy/PriceLabel.h"
#include "platform/GameObject.h"
#include "platform/UI.h"
#include "shell/GameSelector.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {

using Kind = SetThemeColor::ColorType;
namespace N = BoosterNames;

constexpr float kButtonSide = 56;
constexpr float kBarGap = 8;  // between the board's background and the bar
constexpr float kIconSide = 38;
constexpr float kBadgeSide = 26;
constexpr float kPanelWidth = 420;
constexpr float kPanelHeight = 450;
constexpr float kPanelIconSide = 120;

using ScreenParts::Layer;
using ScreenParts::Pinned;
using ThemedParts::AccentLabel;
using ThemedParts::Body;
using ThemedParts::kOnAccent;
using ThemedParts::kScrim;
using ThemedParts::Label;
using ThemedParts::Tint;

// A bar button: the body takes the clicks; child 0 is the icon, child 1 the count badge,
// child 2 the empty look.
Template BoosterButtonTemplate() {
  // Returns a recipe and builds nothing yet; each run creates a separate button under the parent
  // it is given.
  return [](GameObject* parent) {
    GameObject* root = Pinned("Booster", parent, {0, 0.5F}, {kButtonSide, kButtonSide});
    // The centred pivot matters to the bar, whose layout sets the position of each button's
    // centre.
    root->transform().pivot = {0.5F, 0.5F};
    Body(root, Kind::Field, 18);
    auto* button = root->AddComponent<Button>();
    auto* booster = root->AddComponent<BoosterButton>();
    booster->button = button;

    // The order of creation fixes the child indices given above, so a further child belongs after
    // the three existing ones.
    GameObject* icon = Pinned("Icon", root, {0.5F, 0.5F}, {kIconSide, kIconSide});
    auto* iconImage = icon->AddComponent<Image>();
    iconImage->raycastTarget = false;
    Tint(icon, Kind::Text);
    booster->icon = iconImage;

    // Badges sit on the top-right corner, half outside.
    const Vector2 corner{kBadgeSide * 0.3F, kBadgeSide * 0.3F};
    GameObject* counter = Pinned("Counter", root, {1, 1}, {kBadgeSide, kBadgeSide}, corner);
    Body(counter, Kind::Button, kBadgeSide / 2, 1)->raycastTarget = false;
    GameObject* count = GameObject::Create(N::Count, counter);
    count->transform().StretchToParent();
    // On a stretched rect the size delta is added to the parent's size: a 26-wide badge leaves 22
    // for the number, so digits keep clear of the rounded rim.
    count->transform().sizeDelta = {-4, 0};
    booster->countText = AccentLabel(count, "0", 17, true);
    booster->counter = counter;

    // Shares the counter's corner, size and offset, so a change to the place of one badge has to
    // be made to the other as well.
    GameObject* empty = Pinned("CounterEmpty", root, {1, 1}, {kBadgeSide, kBadgeSide}, corner);
    Body(empty, Kind::Empty, kBadgeSide / 2)->raycastTarget = false;
    GameObject* plus = GameObject::Create("EmptyText", empty);
    plus->transform().StretchToParent();
    booster->emptyText = Label(plus, "+", 22, true);
    booster->counterEmpty = empty;
    return root;
  };
}

// Spreads the bar's buttons evenly over its width whenever the set of buttons changes.
class SpreadChildren : public Component {
 public:
  // Runs every update but moves buttons just when the list of children differs from the one last
  // laid out. Handles are compared in order, so adding, removing, replacing or reordering a button
  // counts as a change, while a new bar width alone does not.
  void Update() override {
    GameObject* bar = gameObject();
    const int n = bar->childCount();
    std::vector<ObjectHandle> children;
    children.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      children.push_back(bar->GetChild(i)->Handle());
    }
    if (children == laidOut_) {
      return;
    }
    laidOut_ = std::move(children);
    const float width = bar->transform().Size().x;
    // The first and last buttons touch the bar's ends. A bar 456 wide with three buttons gives a
    // step of (456 - 56) / 2 = 200 and centres at 28, 228 and 428. A single button takes step 0,
    // which avoids dividing by zero and leaves it at the left end.
    const float step = n > 1 ? (width - kButtonSide) / static_cast<float>(n - 1) : 0;
    for (int i = 0; i < n; ++i) {
      RectTransform& t = bar->GetChild(i)->transform();
      t.anchoredPosition = {kButtonSide / 2 + step * static_cast<float>(i), 0};
    }
  }

 private:
  std::vector<ObjectHandle> laidOut_;
};

GameObject* BuildBar(GameObject* playFrame, const GamePresetValues& board) {
  const GamePresetValues::Layout& l = board.layout;
  // The bar is as wide as the board with its padding: five columns of 60 with a padding of 8 give
  // 5 * 60 + 16 = 316.
  const float width = l.cellSize * static_cast<float>(board.bricksCount.x) + 2 * l.fieldPadding;
  const float top = l.boardBottom - l.fieldPadding - kBarGap;
  GameObject* bar = Pinned(N::Bar, playFrame, {0, 0}, {width, kButtonSide});
  // With the pivot on the top edge, the position below names the bar's top centre, so the bar
  // hangs down from there and its height does not affect the gap to the board.
  bar->transform().pivot = {0.5F, 1};
  bar->transform().anchoredPosition = {l.boardCenterX, top};
  bar->AddComponent<SpreadChildren>();
  return bar;
}

// Creates the dimming cover in a layer of its own, whose sorting order places it among the other
// layers. The cover alone starts inactive, so activating the returned button's object is what
// shows it. Its image fills the layer and gives the button an area to be clicked on.
Button* BuildBlocker(GameObject* canvas) {
  GameObject* layer = Layer("BoostersBlockerLayer", canvas, kBoostersBlockerSortingOrder);
  GameObject* blocker = GameObject::Create(N::Blocker, layer);
  blocker->transform().StretchToParent();
  blocker->AddComponent<Image>()->color = kScrim.WithAlpha(0.5F);
  auto* button = blocker->AddComponent<Button>();
  blocker->SetActive(false);
  return button;
}

// The primary flag chooses the body and the caption style together, so that the text colour stays
// matched to the fill behind it. The caption is stretched over the button and narrowed by 16 to
// keep it off the sides.
Button* PanelButton(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset,
                    const std::string& caption, bool primary) {
  GameObject* obj = Pinned(name, parent, anchor, size, offset);
  if (primary) {
    Body(obj, Kind::Button, 16, 1);
  } else {
    Body(obj, Kind::Empty, 16);
  }
  auto* button = obj->AddComponent<Button>();
  GameObject* label = GameObject::Create("Label", obj);
  label->transform().StretchToParent();
  label->transform().sizeDelta = {-16, 0};
  if (primary) {
    AccentLabel(label, caption, 26, true);
  } else {
    Label(label, caption, 26, true);
  }
  return button;
}

// Builds the card from top to bottom and then gives the panel component pointers to the parts it
// has to fill in or listen to. Rows hang from the card's top centre at fixed offsets, so making
// one taller means moving the ones beneath it and perhaps raising the panel height.
BoostersPanel* BuildPanel(GameObject* canvas) {
  GameObject* layer = Layer("BoostersPanelLayer", canvas, kBoostersPanelSortingOrder);
  // Hidden from the start: the monetize button first asks for a video when it is shown.
  const ThemedParts::Modal modal =
      ThemedParts::HiddenModal(layer, N::Panel, "BoostersPanelScrim", "BoostersPanelCard", {kPanelWidth, kPanelHeight});
  GameObject* content = modal.panel;
  Button* scrimButton = modal.scrim;
  GameObject* card = modal.card;

  Button* close = PanelButton(N::PanelClose, card, {1, 1}, {52, 52}, {-14, -14}, "×", false);

  GameObject* iconBack = Pinned("IconBack", card, {0.5F, 1}, {kPanelIconSide, kPanelIconSide}, {0, -36});
  Body(iconBack, Kind::Button, 28, 1)->raycastTarget = false;
  GameObject* icon = Pinned("Icon", iconBack, {0.5F, 0.5F}, {kPanelIconSide * 0.7F, kPanelIconSide * 0.7F});
  auto* iconImage = icon->AddComponent<Image>();
  iconImage->raycastTarget = false;
  iconImage->color = kOnAccent;

  GameObject* count = Pinned("PackSize", card, {0.5F, 1}, {200, 36}, {0, -168});
  Text* countText = Label(count, "", 30, true);

  GameObject* description = Pinned("Description", card, {0.5F, 1}, {kPanelWidth - 48, 96}, {0, -212});
  Text* descriptionText = Label(description, "", 21, false);
  // Keeps the description at its set size of 21 instead of letting a long text shrink.
  descriptionText->shrinkToFit = false;

  PriceLabel* price = BuildPriceLabel(card, "BoostersPrice", {150, 40});
  // The builder is told a size but no place, so the label is anchored here to the card's top
  // centre like the other rows; the pay button below gets the same treatment.
  price->transform().anchorMin = price->transform().anchorMax = {0.5F, 1};
  price->transform().anchoredPosition = {0, -336};
  MonetizeButton* pay = BuildMonetizeButton(card, {260, 64});
  pay->transform().anchorMin = pay->transform().anchorMax = {0.5F, 1};
  pay->transform().anchoredPosition = {0, -396};

  // The component goes on the layer, not on the content, because the content is the part that gets
  // hidden and shown.
  auto* panel = layer->AddComponent<BoostersPanel>();
  panel->priceLabel = price;
  panel->monetizeButton = pay;
  panel->content = content;
  panel->icon = iconImage;
  panel->count = countText;
  panel->description = descriptionText;
  // The close button and the scrim around the card are both registered as ways to dismiss the
  // panel.
  panel->hideButtons = {close, scrimButton};
  return panel;
}

// Declared ahead so that the public builders can call it; the definition further down reopens the
// same unnamed namespace.
GameSelector* BuildSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                            std::vector<GamePreset> presets);

}  // namespace

// One game: the same board values place the shared parts and supply the preset's price and last
// chance. Boosters are loaded before the first object is created, so a malformed preset throws
// while the canvas is still untouched.
GameSelector* BuildGameSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                                const std::string& gameId, Template boardTemplate) {
  GamePreset preset;
  preset.name = gameId;
  preset.gameTemplate = std::move(boardTemplate);
  preset.price = board.price;
  preset.lastChance = board.lastChance;
  preset.boosters = LoadGameBoosters(gameId);
  std::vector<GamePreset> presets;
  presets.push_back(std::move(preset));
  return BuildSelector(canvas, playFrame, board, std::move(presets));
}

GameSelector* BuildGameSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                                const std::vector<GameEntry>& games) {
  std::vector<GamePreset> presets;
  for (const GameEntry& game : games) {
    GamePreset preset;
    preset.name = game.id;
    // Each game gets a template from its own values; the separate board argument affects just the
    // shared parts.
    preset.gameTemplate = MakeCorvaneBoardTemplate(game.values);
    preset.price = game.values.price;
    preset.lastChance = game.values.lastChance;
    preset.boosters = LoadGameBoosters(game.id);
    presets.push_back(std::move(preset));
  }
  return BuildSelector(canvas, playFrame, board, std::move(presets));
}

namespace {

GameSelector* BuildSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                            std::vector<GamePreset> presets) {
  // The bar has to come first, since the parts for moving between games are built with it as an
  // argument.
  GameObject* bar = BuildBar(playFrame, board);
  Button* blocker = BuildBlocker(canvas);
  BoostersPanel* panel = BuildPanel(canvas);
  const GamesParts games = BuildGamesParts(canvas, playFrame, board, bar);

  // Built as a template, so that its creation runs with every reference in place.
  GameObject* obj = Instantiate(
      [&](GameObject* parent) {
        GameObject* root = GameObject::Create("GameSelector", parent);
        auto* selector = root->AddComponent<GameSelector>();
        // Moves the presets out of the enclosing call, so this template is good for a single run;
        // a second would find the list emptied.
        selector->presets = std::move(presets);
        selector->navigation = games.navigation;
        selector->next = games.next;
        selector->previous = games.previous;
        selector->toggleTemplate = games.indicatorTemplate;
        selector->togglesParent = games.indicators;
        selector->gameName = games.gameName;
        selector->fieldBlocker = games.cover;
        selector->lockedGroup = games.locked;
        selector->priceLabel = games.price;
        selector->monetizeButton = games.pay;
        selector->gameOver = games.dialog;
        selector->boostersPanel = panel;
        selector->boosterTemplate = BoosterButtonTemplate();
        // The bar is the parent for the booster buttons, which is how they come under its spacing
        // component.
        selector->boostersParent = bar;
        selector->boostersBlocker = blocker;
        selector->boardParent = playFrame;
        selector->highlightSortingOrder = kBoosterHighlightSortingOrder;
        return root;
      },
      canvas);
  return obj->GetComponent<GameSelector>();
}

}  // namespace

}  // namespace quarrow
