#include "app/ScreenLayout.h"

#include <algorithm>
#include <cmath>

#include "board/BaseGameController.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace quarrow {

namespace {

// Landscape column, in frame units.
constexpr float kMargin = 16;
constexpr float kGap = 16;
constexpr float kTopBarHeight = 60;
constexpr float kStepsRowHeight = 72;  // the arrows to the other games
constexpr float kArrowWidth = 48;
constexpr float kIndicatorsWidth = 160;
constexpr float kCardHalfHeight = 40;
constexpr float kNextCaptionHeight = 22;  // the caption above the next brick, with its gap
constexpr float kBarHeight = 56;
constexpr float kHintHeight = 26;
constexpr float kHintBottom = 14;

// The names the parts are built with.
constexpr const char* kTopBar = "TopBar";
constexpr const char* kScoreCard = "ScoreCard";
constexpr const char* kBestCard = "BestCard";
constexpr const char* kNextCaption = "NextCaption";
constexpr const char* kHint = "ControlsHint";
constexpr const char* kBar = "BoostersBar";
constexpr const char* kPrevious = "PreviousGameButton";
constexpr const char* kNext = "NextGameButton";
constexpr const char* kIndicators = "GameIndicators";
constexpr const char* kGameName = "GameName";
constexpr const char* kPreview = "NextBrickPoint";

// Scales on a sixth of an octave, where labels are drawn at rest (Text::Draw): a board so
// scaled keeps its numbers crisp.
float SnapDownToSixthOctave(float s) {
  constexpr float kSteps = 6;
  return std::exp2(std::floor(std::log2(s) * kSteps + 1e-4F) / kSteps);
}

}  // namespace

Placement Placement::Of(const RectTransform& t) {
  return {t.anchorMin, t.anchorMax, t.pivot, t.anchoredPosition, t.sizeDelta, t.localScale};
}

void Placement::ApplyTo(RectTransform& t) const {
  t.anchorMin = anchorMin;
  t.anchorMax = anchorMax;
  t.pivot = pivot;
  t.anchoredPosition = anchoredPosition;
  t.sizeDelta = sizeDelta;
  t.localScale = localScale;
}

// ---------------------------------------------------------------- game screen

const Placement& GameScreenLayout::Built(GameObject* part) {
  for (const auto& [handle, placement] : built_) {
    if (handle == part->Handle()) {
      return placement;
    }
  }
  built_.emplace_back(part->Handle(), Placement::Of(part->transform()));
  return built_.back().second;
}

void GameScreenLayout::Restore(GameObject* part) {
  if (part != nullptr) {
    Built(part).ApplyTo(part->transform());
  }
}

void GameScreenLayout::PlaceAt(GameObject* part, Vector2 point, bool inBoardFrame) {
  if (part == nullptr) {
    return;
  }
  Placement p = Built(part);
  p.anchorMin = p.anchorMax = {0, 0};
  if (inBoardFrame) {
    // The board frame is scaled by boardScale_ and anchored at the frame's bottom-left; the
    // part's parents inside it stretch over it.
    p.anchoredPosition = (point - boardOffset_) / boardScale_;
    p.localScale = {p.localScale.x / boardScale_, p.localScale.y / boardScale_, p.localScale.z};
  } else {
    p.anchoredPosition = point;
  }
  p.ApplyTo(part->transform());
}

GameObject* GameScreenLayout::CurrentBoard() const {
  const GameObject* frame = boardFrame.Get();
  if (frame == nullptr) {
    return nullptr;
  }
  for (int i = frame->childCount() - 1; i >= 0; --i) {
    GameObject* child = frame->GetChild(i);
    if (child->GetComponent<BaseGameController>() != nullptr) {
      return child;
    }
  }
  return nullptr;
}

void GameScreenLayout::Update() {
  const GameObject* parent = gameObject()->parent();
  const Vector2 room = parent != nullptr ? parent->transform().Size() : Vector2{};
  const GameObject* current = CurrentBoard();
  const ObjectHandle shown = current != nullptr ? current->Handle() : ObjectHandle{};
  if (!laidOut_ || Canvas::IsLandscape() != landscape_ || room.x != room_.x || room.y != room_.y || shown != board_) {
    Relayout();
  }
  HoldPreview();
}

void GameScreenLayout::HoldPreview() {
  GameObject* preview = preview_.Get();
  const GameObject* boardObject = preview != nullptr ? preview->parent() : nullptr;
  if (!landscape_ || boardObject == nullptr) {
    return;
  }
  // The board stretches over the board frame: its pivot lies at the same point of both.
  const RectTransform& b = boardObject->transform();
  const Vector2 size = b.Size();
  const Vector2 pivot{size.x * b.pivot.x, size.y * b.pivot.y};
  const float sx = b.localScale.x;
  const float sy = b.localScale.y;
  if (!(sx > 0) || !(sy > 0)) {
    return;
  }
  const Vector2 d = previewSlot_ - pivot - b.anchoredPosition;
  RectTransform& t = preview->transform();
  const Vector2 position = Vector2{d.x / sx, d.y / sy} + pivot;
  const Vector3 scale{previewScale_.x / (boardScale_ * sx), previewScale_.y / (boardScale_ * sy), previewScale_.z};
  if (!(t.anchoredPosition == position) || !(t.localScale == scale)) {
    t.anchoredPosition = position;
    t.localScale = scale;
  }
}

void GameScreenLayout::Relayout() {
  GameObject* frame = gameObject();
  const GameObject* parent = frame->parent();
  room_ = parent != nullptr ? parent->transform().Size() : Vector2{};
  landscape_ = Canvas::IsLandscape();
  laidOut_ = true;
  GameObject* boardObject = CurrentBoard();
  board_ = boardObject != nullptr ? boardObject->Handle() : ObjectHandle{};
  GameObject* holder = boardFrame.Get();
  // The parts of boards built before this one are gone.
  std::erase_if(built_, [](const auto& entry) { return !Object::IsAlive(entry.first); });

  GameObject* topBar = frame->FindChild(kTopBar);
  GameObject* scoreCard = frame->FindChild(kScoreCard);
  GameObject* bestCard = frame->FindChild(kBestCard);
  GameObject* nextCaption = frame->FindChild(kNextCaption);
  GameObject* hint = frame->FindChild(kHint);
  GameObject* bar = holder != nullptr ? holder->FindChild(kBar) : nullptr;
  GameObject* previous = holder != nullptr ? holder->FindChild(kPrevious) : nullptr;
  GameObject* next = holder != nullptr ? holder->FindChild(kNext) : nullptr;
  GameObject* indicators = holder != nullptr ? holder->FindChild(kIndicators) : nullptr;
  GameObject* gameName = holder != nullptr ? holder->FindChild(kGameName) : nullptr;
  GameObject* preview = boardObject != nullptr ? boardObject->FindChild(kPreview) : nullptr;
  GameObject* parts[] = {holder, topBar,   scoreCard, bestCard,   nextCaption, hint,
                         bar,    previous, next,      indicators, gameName,    preview};
  for (GameObject* part : parts) {
    if (part != nullptr) {
      (void)Built(part);  // as built: the portrait placement
    }
  }

  Vector2 size = Canvas::kReferenceResolution;
  preview_.Reset();
  if (!landscape_) {
    boardScale_ = 1;
    boardOffset_ = {};
    for (GameObject* part : parts) {
      Restore(part);
    }
  } else {
    size = {kLandscapeWidth, std::clamp(room_.y, kLandscapeMinHeight, kLandscapeMaxHeight)};
    const float column = board.backgroundSize.x;
    const float boardRoom = size.x - column - 3 * kMargin;
    boardScale_ = SnapDownToSixthOctave(
        std::min((size.y - 2 * kMargin) / board.backgroundSize.y, boardRoom / board.backgroundSize.x));
    const float boardX = kMargin + boardRoom / 2;
    const float boardBottom = (size.y - board.backgroundSize.y * boardScale_) / 2;
    boardOffset_ = {boardX - board.centerX * boardScale_, boardBottom - board.backgroundBottom * boardScale_};
    if (holder != nullptr) {
      Placement p = Built(holder);
      p.anchoredPosition = boardOffset_;
      p.localScale = {boardScale_, boardScale_, 1};
      p.ApplyTo(holder->transform());
    }

    // The column, from the top: the top bar, the steps between games with the game's name
    // and page dots, the score cards with the next brick between them; from the bottom: the
    // controls hint and above it the boosters bar.
    const float cx = size.x - kMargin - column / 2;
    const float left = cx - column / 2;
    const float right = cx + column / 2;
    float y = size.y - kMargin;
    PlaceAt(topBar, {cx, y}, false);
    y -= kTopBarHeight + kGap + kStepsRowHeight / 2;
    PlaceAt(previous, {left + kArrowWidth / 2, y}, true);
    PlaceAt(next, {right - kArrowWidth / 2, y}, true);
    PlaceAt(indicators, {right - kArrowWidth - kGap - kIndicatorsWidth / 2, y}, true);
    if (gameName != nullptr) {
      const Placement& built = Built(gameName);
      PlaceAt(gameName, {left + kArrowWidth + kGap, y - built.sizeDelta.y / 2}, true);
    }
    y -= kStepsRowHeight / 2 + kGap + kNextCaptionHeight + kCardHalfHeight;
    const Vector2 shift{cx - board.centerX, y - board.cardsCenterY};
    for (GameObject* part : {scoreCard, bestCard, nextCaption}) {
      if (part != nullptr) {
        PlaceAt(part, Built(part).anchoredPosition + shift, false);
      }
    }
    if (preview != nullptr) {
      PlaceAt(preview, {cx, y}, true);
      preview_ = preview;
      previewSlot_ = (Vector2{cx, y} - boardOffset_) / boardScale_;
      previewScale_ = Built(preview).localScale;
    }
    if (hint != nullptr) {
      PlaceAt(hint, {cx, kHintBottom}, false);
      hint->transform().sizeDelta.x = column;
    }
    PlaceAt(bar, {cx, kHintBottom + kHintHeight + kGap + kBarHeight}, true);
  }

  frame->transform().sizeDelta = size;
  const float s = std::min({1.0F, room_.x / size.x, room_.y / size.y});
  if (s > 0) {
    frame->transform().localScale = {s, s, 1};
  }
}

// ---------------------------------------------------------------- menu columns

void ColumnsInLandscape::Update() {
  if (Canvas::IsLandscape() != landscape_) {
    Relayout();
  }
}

void ColumnsInLandscape::Relayout() {
  GameObject* card = gameObject();
  landscape_ = Canvas::IsLandscape();
  if (!captured_) {
    captured_ = true;
    card_ = Placement::Of(card->transform());
    for (int i = 0; i < card->childCount(); ++i) {
      GameObject* row = card->GetChild(i);
      built_.emplace_back(row, Placement::Of(row->transform()));
    }
  }
  card_.ApplyTo(card->transform());
  for (const auto& [row, placement] : built_) {
    if (GameObject* r = row.Get()) {
      placement.ApplyTo(r->transform());
    }
  }
  const int count = static_cast<int>(built_.size());
  if (landscape_ && firstRow >= 0 && firstRow < firstRightRow && firstRightRow < count) {
    // Rows hang from the card's top: a row's top is -anchoredPosition.y.
    const auto pinnedToTop = [](const Placement& p) { return p.anchorMin.y == 1 && p.anchorMax.y == 1; };
    const auto top = [](const Placement& p) { return -p.anchoredPosition.y; };
    const auto bottom = [&](const Placement& p) { return top(p) + p.sizeDelta.y; };
    float rowWidth = 0;
    float lowest = 0;
    for (int i = 0; i < count; ++i) {
      const Placement& p = built_[static_cast<std::size_t>(i)].second;
      if (pinnedToTop(p)) {
        lowest = std::max(lowest, bottom(p));
        if (i >= firstRow) {
          rowWidth = std::max(rowWidth, p.sizeDelta.x);
        }
      }
    }
    const float lift = top(built_[static_cast<std::size_t>(firstRightRow)].second) -
                       top(built_[static_cast<std::size_t>(firstRow)].second);
    const float half = (rowWidth + columnGap) / 2;
    float bottomMost = 0;
    for (int i = 0; i < count; ++i) {
      Placement p = built_[static_cast<std::size_t>(i)].second;
      if (!pinnedToTop(p)) {
        continue;
      }
      if (i >= firstRow) {
        const bool right = i >= firstRightRow;
        p.anchoredPosition.x += right ? half : -half;
        if (right) {
          p.anchoredPosition.y += lift;
        }
        if (GameObject* r = built_[static_cast<std::size_t>(i)].first.Get()) {
          p.ApplyTo(r->transform());
        }
      }
      bottomMost = std::max(bottomMost, bottom(p));
    }
    const float side = (card_.sizeDelta.x - rowWidth) / 2;
    card->transform().sizeDelta = {2 * rowWidth + columnGap + 2 * side, bottomMost + card_.sizeDelta.y - lowest};
  }
  if (auto* fit = GetComponent<FitCanvas>()) {
    fit->Fit();  // to the card's size of this layout, before it is drawn
  }
}

// ---------------------------------------------------------------- fit

void FitCanvas::Fit() {
  const Vector2 size = transform().sizeDelta;
  const float canvas = Canvas::ScaleFactor();
  // Centred with an offset: the farther edge sets the room.
  const Vector2 offset{std::abs(transform().anchoredPosition.x), std::abs(transform().anchoredPosition.y)};
  const Vector2 room{static_cast<float>(Screen::width()) / canvas - 2 * (margin + offset.x),
                     static_cast<float>(Screen::height()) / canvas - 2 * (margin + offset.y)};
  float s = 1;
  if (size.x > room.x && size.x > 0) {
    s = room.x / size.x;
  }
  if (size.y > room.y && size.y > 0) {
    s = std::min(s, room.y / size.y);
  }
  if (s > 0 && (transform().localScale.x != s || transform().localScale.y != s)) {
    transform().localScale = {s, s, 1};
  }
}

}  // namespace quarrow
