#pragma once
// The base of every board controller: the grid and its size, the board rectangle and the
// conversions between cells and positions, the neighbourhoods of a cell, the blast effect,
// drawing-order highlighting and the GameOver event.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/Grid.h"
#include "board/NumberedBrick.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Resources.h"

namespace quarrow {

class Animator;
class FigureController;
class GameState;
class SoundCollection;
struct LastChance;
// Defined with the booster catalogue; the board only stores and passes it.
enum class BoosterType : std::int32_t;

class BaseGameController : public Component {
 public:
  // Raised when the game is over.
  Event<> GameOver;

  Vector2Int bricksCount;          // columns (x) and rows (y)
  Ref<GameObject> fieldTransform;  // the board rectangle; bricks and effects are its children
  Template brickTemplate;          // one cell in size; its pivot enters the position formulas
  Ref<SoundCollection> soundCollection;
  float coinProbability = 0;       // chance that a merge awards one coin
  Ref<Animator> fieldAnimator;     // board layout triggers "Big", "Middle", "Small"
  bool isBoosterSelected = false;  // a booster is armed

  [[nodiscard]] int HighlightSortingOrder() const { return highlightSortingOrder; }
  void SetHighlightSortingOrder(int value) { highlightSortingOrder = value; }

  // Overridable operations, in slot order.
  virtual void StartGame() = 0;
  virtual void SaveGame() = 0;
  // The 4-neighbourhood inside the board: above, below, left, right.
  [[nodiscard]] virtual std::vector<Vector2Int> GetAdjacentCoords(Vector2Int coords) const;
  // Position of a brick at cell coords, relative to the board's bottom-left corner.
  [[nodiscard]] virtual Vector2 GetBrickPosition(Vector2 coords) const;
  // Clears part of the board as the record says, then settles it (OnLastChanceCompleted),
  // after the blast for Explosion. LinesCount is clamped to the board.
  virtual void LastChance(const ::quarrow::LastChance& lastChance);
  // Settles the board after a revive and resumes play.
  virtual void OnLastChanceCompleted() {}
  virtual void HighlightBoosterTarget(BoosterType type, bool active);
  virtual void HighlightField(bool active);
  virtual void HighlightBricks(bool active);
  virtual void HighlightFigures(bool /*active*/) {}
  // Runs the armed booster on the clicked object (a brick, a figure or the board itself).
  virtual void BoosterExecute(Component* target);
  // Settles the board after a booster changed it, saves it, then reports the use.
  virtual void OnBoostersComplete();
  virtual void OnFigureRemoved(FigureController* /*figure*/) {}
  virtual void OnClearGame() {}
  // No brick in the air, no cascade, no booster use under way and the game not over: a
  // booster may act.
  [[nodiscard]] virtual bool IsSettled() const;
  // Forgets input kept for the next brick: a booster chosen meanwhile comes first.
  virtual void ForgetBufferedInput() {}

 protected:
  void OnGameOver() { GameOver.Invoke(); }

  // Cell geometry. Sizes are (width, height) of one cell.
  [[nodiscard]] Vector2 GetBrickSize() const;       // in the board rectangle's units
  [[nodiscard]] Vector2 GetWorldBrickSize() const;  // in world units (screen pixels)
  // The cell of an object at world position `position` whose rectangle has this pivot.
  // Not clamped: objects outside the board give cells outside it.
  [[nodiscard]] Vector2Int BrickPositionToCoords(Vector3 position, Vector2 pivot) const;
  [[nodiscard]] Vector2Int GetCoords(const Brick& brick) const;
  // Cells for bricks placed together; false as soon as one lies outside the board or on an
  // occupied cell (later entries of coords stay unset).
  [[nodiscard]] bool TryGetCoords(const std::vector<Brick*>& bricks, std::vector<Vector2Int>& coords) const;
  // The 4-neighbourhood followed by the diagonals: up-left, up-right, down-left, down-right.
  [[nodiscard]] std::vector<Vector2Int> GetAdjacentAreaCoords(Vector2Int coords) const;

  [[nodiscard]] bool IsInside(Vector2Int c) const;
  // The live brick of a cell; null for an empty cell or one outside the board.
  [[nodiscard]] NumberedBrick* BrickAt(Vector2Int c) const;
  [[nodiscard]] bool IsEmpty(Vector2Int c) const { return BrickAt(c) == nullptr; }

  // Blast at a cell: its brick goes at once, its 8-neighbourhood 0.25 s later; onComplete
  // runs when the effect ends, 1 s after the start.
  void AnimateDestroy(Vector2Int coords, std::function<void()> onComplete = nullptr);
  // Removes the brick of one cell without an effect.
  void DestroyOneSquare(Vector2Int coords);
  // Raises (active) or restores an object's drawing order.
  void SetSortingOrder(GameObject* obj, bool active);
  // A click on a booster target: runs the armed booster when the target is of the kind
  // it acts on and no use is still settling.
  void OnHighlightedTargetClick(Component* target);
  // Whether the armed booster would change the board when used on target: the board itself
  // for Undo, a brick standing in its cell for the brick boosters, nothing for the rest.
  // Any other target is ignored, so that no unit is spent on a use that does nothing.
  [[nodiscard]] virtual bool AcceptsBoosterTarget(const Component* target) const;
  // True from a use's click until its board is settled and saved.
  [[nodiscard]] bool BoosterRunning() const { return boosterRunning_; }

  // The body of BoosterExecute, shared by every board; state holds the undo snapshots.
  void ExecuteBooster(Component* target, GameState* state);
  // Ends a running use: the unit is spent (succeed) only now, after the board was saved,
  // so that a process killed mid-use keeps both the old board and the unit.
  void OnBoosterSettled(bool succeed);

  // The clearing of a revive; topRows clears the top rows for LinesHorizontal, else the
  // middle ones. False when an Explosion's blast completes the revive later.
  bool ClearForLastChance(const ::quarrow::LastChance& lastChance, bool topRows);
  // LinesCount kept within 1 … side.
  [[nodiscard]] static int ClampedLinesCount(const ::quarrow::LastChance& lastChance, int side);

  [[nodiscard]] RectTransform& FieldRect() const { return fieldTransform->transform(); }
  // The pivot of brickTemplate's rectangle (read once from a copy).
  [[nodiscard]] Vector2 BrickPivot() const;

  BrickGrid field;
  BoosterType boosterType{};
  std::string destroyVfx = "DestroyVFX";

 private:
  void SpawnDestroyAnimation(Vector2Int coords, std::function<void()> onComplete);

  int highlightSortingOrder = 0;
  bool boosterRunning_ = false;
  mutable std::optional<Vector2> brickPivot_;
};

// Adds the game's persisted state record, owned by the player's progress.
template <class T>
class BaseGameControllerOf : public BaseGameController {
 public:
  void BoosterExecute(Component* target) override { ExecuteBooster(target, gameState); }

 protected:
  // Pushes an undo snapshot of the record as it was last saved.
  void SaveGameState() {
    if (gameState != nullptr) {
      gameState->SaveGameState();
    }
  }
  T* gameState = nullptr;
};

}  // namespace quarrow
