#pragma once
// The game screen's two compositions: portrait, with the counters and the bars above and
// under the board, and landscape, with the board over the full height at the left and a
// column beside it holding the counters, the next brick, the game's steps, the boosters
// bar and the controls hint. The layout follows the screen's shape from frame to frame.
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quarrow {

class RectTransform;

// Where a rectangle lies in its parent.
struct Placement {
  Vector2 anchorMin;
  Vector2 anchorMax;
  Vector2 pivot;
  Vector2 anchoredPosition;
  Vector2 sizeDelta;
  Vector3 localScale;

  [[nodiscard]] static Placement Of(const RectTransform& t);
  void ApplyTo(RectTransform& t) const;
};

// The first game's board as the screen around it is composed, in units of the 540 × 960
// portrait frame (origin bottom-left).
struct BoardGeometry {
  float centerX = 270;
  float backgroundBottom = 112;  // the board's background, padding included
  Vector2 backgroundSize{416, 656};
  float cardsCenterY = 808;  // the score cards and the next brick between them
};

// On the play frame. Portrait: the frame is 540 × 960 and every part lies where it was
// built. Landscape: the frame is kLandscapeWidth wide and as tall as the room allows (within
// 660 … 960), the board frame (holding the board, its cover, steps and bar) is scaled so
// that the board fills the height, and the parts move into the column. Every frame fits
// its parent, scaled down only when the parent is smaller. A part is captured as built the
// first time the layout meets it, so that turning back to portrait restores it exactly; a
// board built later (another game) is met and placed in its turn.
class GameScreenLayout : public Component {
 public:
  static constexpr float kLandscapeWidth = 960;
  static constexpr float kLandscapeMinHeight = 660;  // the 720 reference above the banner
  static constexpr float kLandscapeMaxHeight = 960;

  BoardGeometry board;
  Ref<GameObject> boardFrame;  // 540 × 960, anchored at the frame's bottom-left

  void Start() override { Relayout(); }
  void Update() override;

  // The board frame's scale in the current layout (1 in portrait).
  [[nodiscard]] float BoardScale() const { return boardScale_; }
  [[nodiscard]] bool IsLandscape() const { return landscape_; }

 private:
  void Relayout();
  void Restore(GameObject* part);
  // Places part (a child of the frame or, with inBoardFrame, below the board frame) with
  // its pivot at point of the frame, at its built size as seen in the frame.
  void PlaceAt(GameObject* part, Vector2 point, bool inBoardFrame);
  [[nodiscard]] GameObject* CurrentBoard() const;
  const Placement& Built(GameObject* part);
  // Keeps the next brick in its slot of the column while the board object itself is
  // scaled or lifted (its layout states).
  void HoldPreview();

  std::vector<std::pair<ObjectHandle, Placement>> built_;
  bool laidOut_ = false;
  bool landscape_ = false;
  Vector2 room_;
  ObjectHandle board_;
  float boardScale_ = 1;
  Vector2 boardOffset_;
  Ref<GameObject> preview_;  // in landscape: the board's next-brick point
  Vector2 previewSlot_;      // in the board frame's units
  Vector3 previewScale_;     // as built
};

// On a card whose rows are pinned to its top centre: in landscape, the rows from
// firstRightRow on go into a second column beside those from firstRow on, so that a tall
// card fits the shorter landscape screen; in portrait they lie as built. Children before
// firstRow (a heading) and children not pinned to the top (a button at the bottom) stay
// centred where they were built.
class ColumnsInLandscape : public Component {
 public:
  int firstRow = 0;
  int firstRightRow = 0;
  float columnGap = 24;

  void Start() override { Relayout(); }
  void Update() override;

 private:
  void Relayout();

  std::vector<std::pair<Ref<GameObject>, Placement>> built_;
  Placement card_;
  bool captured_ = false;
  bool landscape_ = false;
};

// Scales a card centred in the root canvas (its anchors and pivot at the middle, perhaps
// offset up or down) down, never up, so that it fits the canvas with margin units free on
// every side.
class FitCanvas : public Component {
 public:
  float margin = 12;

  void Start() override { Fit(); }
  void Update() override { Fit(); }
  void Fit();
};

}  // namespace quarrow
