#include "app/ThemePicker.h"

#include <memory>

#include "app/ScreenParts.h"
#include "app/ThemedParts.h"
#include "economy/MonetizeButton.h"
#include "platform/GameObject.h"
#include "platform/HouseAds.h"
#include "platform/UI.h"
#include "shell/ScreenUtilities.h"
#include "themes/ThemeController.h"
#include "themes/ThemePanel.h"
#include "themes/ThemePreview.h"

namespace quarrow {

namespace {

using ScreenParts::Layer;
using ScreenParts::Pinned;
using ScreenParts::Stretched;
using ThemedParts::Body;
using ThemedParts::InnerLabel;
using ThemedParts::kCaptionAlpha;
using ThemedParts::Kind;
using ThemedParts::kOnAccent;
using ThemedParts::Label;
namespace N = ThemePickerNames;

// Layout in logical units of the 540 × 960 reference.
constexpr int kPickerSortingOrder = 90;  // above the top bar, below the menu
constexpr float kSheetTop = 104;         // the title rows above the tiles
constexpr float kActionRow = 64;
constexpr float kSheetRadius = 28;
// The action row's bottom in the sheet: clear of the hidden corners and of the ad banner.
constexpr float kActionBottom = kSheetRadius + HouseAds::kBannerHeight + 12;
constexpr float kTileWidth = 116;
constexpr float kTileHeight = 156;
constexpr float kTileGap = 12;
constexpr int kTileColumns = 4;
constexpr int kTileRows = 2;
constexpr int kSampleColumns = 3;
constexpr int kSampleRows = 2;
constexpr float kSample = 28;
constexpr float kSampleGap = 4;
constexpr Color kScrim{0, 0, 0, 0.35F};  // lighter: the board shows through as themes are tried
constexpr Color kCoinGold = Color::Hex(0xF5C542);

// A plain picture that lets pointer hits through.
Image* Picture(GameObject* obj, float radius, Color color = {1, 1, 1, 1}) {
  auto* image = obj->AddComponent<Image>();
  image->cornerRadius = radius;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// A text in a fixed colour (on an accent body, whatever the theme).
Text* FixedLabel(GameObject* obj, const char* text, float size) {
  auto* label = obj->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->bold = true;
  label->color = kOnAccent;
  label->raycastTarget = false;
  return label;
}

// One tile: sample bricks on the theme's board colour, the theme's name and kind, what is
// still to pay, and two check marks (a ring and a badge) on the current theme. Tiles are
// laid out in rows of four in the order they are made.
Template TileTemplate() {
  auto made = std::make_shared<int>(0);
  return [made](GameObject* parent) {
    const int i = (*made)++;
    const auto col = static_cast<float>(i % kTileColumns);
    const auto row = static_cast<float>((i / kTileColumns) % kTileRows);
    GameObject* tile = Pinned(N::TilePrefix, parent, {0, 1}, {kTileWidth, kTileHeight},
                              {col * (kTileWidth + kTileGap), -row * (kTileHeight + kTileGap)});
    auto* preview = tile->AddComponent<ThemePreview>();

    GameObject* ring = Stretched("CheckRing", tile);
    ring->transform().sizeDelta = {8, 8};
    Body(ring, Kind::Button, 18, 1)->raycastTarget = false;
    GameObject* body = Stretched("TileBody", tile);
    Image* bodyImage = Body(body, Kind::Empty, 14);
    auto* button = tile->AddComponent<Button>();
    button->targetGraphic = bodyImage;
    preview->button = button;

    GameObject* board = Pinned("Board", tile, {0.5F, 1}, {100, 72}, {0, -8});
    preview->background.emplace_back(Picture(board, 10));
    for (int r = 0; r < kSampleRows; ++r) {
      for (int c = 0; c < kSampleColumns; ++c) {
        GameObject* brick = Pinned("Brick", board, {0, 1}, {kSample, kSample},
                                   {4 + static_cast<float>(c) * (kSample + kSampleGap),
                                    -(6 + static_cast<float>(r) * (kSample + kSampleGap))});
        preview->bricks.emplace_back(Picture(brick, 6));
      }
    }

    preview->title = Label(Pinned("Title", tile, {0.5F, 1}, {108, 22}, {0, -84}), "", 17, true);
    preview->kind = Label(Pinned("Kind", tile, {0.5F, 1}, {108, 16}, {0, -106}), "", 12, false, kCaptionAlpha);

    GameObject* priceRow = Pinned("PriceRow", tile, {0.5F, 0}, {108, 22}, {0, 8});
    preview->price = Label(Stretched("Price", priceRow), "", 16, true);
    GameObject* video = Pinned("VideoIcon", priceRow, {0, 0.5F}, {26, 18}, {12, 0});
    preview->ads = Body(video, Kind::Button, 5, 1);
    preview->ads->raycastTarget = false;
    FixedLabel(Stretched("Play", video), "▶", 11);
    GameObject* coin = Pinned("CoinIcon", priceRow, {0, 0.5F}, {18, 18}, {16, 0});
    Picture(coin, 9, kCoinGold);
    preview->coinIcon = coin;

    GameObject* badge = Pinned("CheckBadge", tile, {1, 1}, {26, 26}, {6, 6});
    Body(badge, Kind::Button, 13, 1)->raycastTarget = false;
    FixedLabel(Stretched("Check", badge), "✓", 17);
    preview->checkMarks = {ring, badge};
    return tile;
  };
}

// A primary button of the sheet's bottom row.
Button* ActionButton(const char* name, GameObject* parent, const char* caption) {
  GameObject* obj = Pinned(name, parent, {0.5F, 0}, {300, kActionRow}, {0, kActionBottom});
  Body(obj, Kind::Button, 18, 1);
  auto* button = obj->AddComponent<Button>();
  FixedLabel(Stretched("Label", obj), caption, 26);
  return button;
}

void Build(GameObject* canvas, GameObject* topBar, GameObject* menu) {
  // The top bar's button: four dots in the current theme's first brick colours.
  GameObject* open = Pinned(N::ThemesButton, topBar, {1, 0.5F}, {60, 60}, {-144, 0});
  Body(open, Kind::Field, 18);
  auto* toggle = open->AddComponent<Toggle>();
  for (int i = 0; i < 4; ++i) {
    GameObject* dot =
        Pinned("Dot", open, {0.5F, 0.5F}, {16, 16}, {i % 2 == 0 ? -10.0F : 10.0F, i < 2 ? 10.0F : -10.0F});
    Body(dot, Kind::Button, 8, i)->raycastTarget = false;
  }

  GameObject* layer = Layer("ThemesLayer", canvas, kPickerSortingOrder);

  GameObject* content = Stretched(N::ThemesPanel, layer);
  content->AddComponent<Pause>();
  content->SetActive(false);
  // Light enough that the screen behind shows the theme being tried on.
  GameObject* scrim = Stretched("ThemesScrim", content);
  scrim->AddComponent<Image>()->color = kScrim;
  auto* scrimButton = scrim->AddComponent<Button>();

  // One row of tiles or two, as the game's collection needs; the sheet's lower corners sit
  // below the screen's edge.
  const int rows = ThemeController::Instance().GetThemes().size() > kTileColumns ? kTileRows : 1;
  const float tilesWidth = kTileColumns * kTileWidth + (kTileColumns - 1) * kTileGap;
  const float tilesHeight = static_cast<float>(rows) * kTileHeight + static_cast<float>(rows - 1) * kTileGap;
  const float sheetHeight = kSheetTop + tilesHeight + 24 + kActionRow + kActionBottom - kSheetRadius;
  GameObject* sheet = Pinned("ThemesSheet", content, {0.5F, 0}, {540, sheetHeight + kSheetRadius}, {0, -kSheetRadius});
  Body(sheet, Kind::Field, kSheetRadius);
  GameObject* title = Pinned("Title", sheet, {0, 1}, {300, 44}, {28, -22});
  Label(title, "Themes", 34, true)->alignment = TextAlign::Left;
  GameObject* hint = Pinned("Hint", sheet, {0, 1}, {400, 22}, {28, -66});
  Label(hint, "Tap a theme to try it on", 17, false, kCaptionAlpha)->alignment = TextAlign::Left;
  GameObject* close = Pinned(N::ThemesPanelClose, sheet, {1, 1}, {56, 56}, {-20, -18});
  Body(close, Kind::Empty, 18);
  auto* closeButton = close->AddComponent<Button>();
  InnerLabel(close, "✕", 26, true);

  GameObject* tiles = Pinned("ThemeTiles", sheet, {0.5F, 1}, {tilesWidth, tilesHeight}, {0, -kSheetTop});

  Button* keep = ActionButton(N::KeepThemeButton, sheet, "Keep theme");
  MonetizeButton* pay = BuildMonetizeButton(sheet, {300, kActionRow});
  GameObject* monetize = pay->gameObject();
  monetize->name = N::ThemeMonetize;
  monetize->transform().anchorMin = monetize->transform().anchorMax = {0.5F, 0};
  monetize->transform().anchoredPosition = {0, kActionBottom + kActionRow / 2};

  auto* panel = layer->AddComponent<ThemePanel>();
  panel->showToggle = toggle;
  panel->content = content;
  panel->hideButtons = {keep, closeButton, scrimButton};
  panel->themePreviewTemplate = TileTemplate();
  panel->themePreviewParent = tiles;
  panel->playButton = keep->gameObject();
  panel->monetizeButton = pay;

  if (GameObject* entry = menu != nullptr ? menu->FindChild(N::ThemesMenuButton) : nullptr) {
    if (auto* entryButton = entry->GetComponent<Button>()) {
      const Ref<Toggle> themes(toggle);
      const Ref<GameObject> menuContent(menu);
      entryButton->onClick.Add([themes, menuContent] {
        // The menu's pause ends before the picker's begins, so play stays frozen.
        if (GameObject* m = menuContent.Get()) {
          if (auto* menuPanel = m->GetComponentInParent<Panel>()) {
            if (Toggle* menuToggle = menuPanel->showToggle.Get()) {
              menuToggle->SetIsOn(false);
            }
          }
        }
        if (Toggle* t = themes.Get()) {
          t->SetIsOn(true);
        }
      });
    }
  }
}

}  // namespace

void BuildThemePicker(GameObject* canvas, GameObject* topBar, GameObject* menu) { Build(canvas, topBar, menu); }

}  // namespace quarrow
