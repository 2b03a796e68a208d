#pragma once
// The falling-brick board: the brick the player steers, the preview of the next one, the
// drop timing, the numbers that may fall, the merge cascade after every landing, and the
// mapping between the live board and its state record.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BaseGameController.h"
#include "progress/GameState.h"

namespace quarrow {

enum class SoundId : std::int32_t;

class GameController_Quarrow : public BaseGameControllerOf<GameStateQuarrow> {
 public:
  // Decimal texts of 2^0 … 2^60; a number's row is its exponent. Rows 55 … 60 hold rounded
  // texts that no number matches, so the supported numbers are 2^1 … 2^54.
  static const std::array<std::string, 61> steps;
  static constexpr int kHighestRow = 54;
  // The row of a number's decimal text in steps, or −1 when no row holds it.
  [[nodiscard]] static int StepRow(std::int64_t number);
  // The number of a row of steps (rows 0 … 60).
  [[nodiscard]] static std::int64_t StepValue(int row);
  // The nearest integer to log2(number) − 1: 2 → 0, 4 → 1, 2^k → k − 1.
  [[nodiscard]] static int GetColorIndex(std::int64_t number);

  // A brick sliding into its group's target, with the cells it has still to pass.
  struct BrickPath {
    Ref<NumberedBrick> brick;
    std::vector<Vector2Int> path;  // the last entry is the target cell
  };

  float fallSpeed = 1;              // rows per second of a dropped brick
  Ref<GameObject> fieldBackGround;  // the board's background
  Ref<GameObject> nextBrickPoint;   // parent of the preview; lies above the board
  Ref<GameObject> columnsParent;    // parent of the column strips, in column order
  Template columnTemplate;          // a Brick; one copy per column
  bool spawnColumns = false;

  [[nodiscard]] bool IsAnimating() const { return isAnimating; }
  void SetIsAnimating(bool value) { isAnimating = value; }
  // The current brick, spawned at currentBrickCoords when there is none.
  NumberedBrick* CurrentBrick();
  void SetCurrentBrick(NumberedBrick* brick) { currentBrick = brick; }

  void StartGame() override;
  void SaveGame() override;
  void HighlightBoosterTarget(BoosterType type, bool active) override;
  // Lifts the background, whose layer holds the board's input, and holds the brick.
  void HighlightField(bool active) override;
  // Lifts the bricks of the grid and lets them (alone) take pointer hits while active.
  void HighlightBricks(bool active) override;
  // Closes the gaps, runs the merge cascade on the cells that moved, saves, then reports.
  void OnBoostersComplete() override;
  void OnClearGame() override;
  // The revive: the landed brick stays in the grid, the top rows go for LinesHorizontal.
  void LastChance(const ::quarrow::LastChance& lastChance) override;
  // Closes the gaps and merges; should the spawn cell still be taken, its column is cleared
  // too, so that a paid revive always goes on. Then a new brick, no undo, saved.
  void OnLastChanceCompleted() override;
  [[nodiscard]] bool IsSettled() const override;
  void ForgetBufferedInput() override { bufferedInput_.clear(); }
  // Restores the board from the record; false (nothing changed) when there is none to restore.
  virtual bool LoadGame();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // Input handlers.
  void OnLeft();
  void OnRight();
  void OnDown();
  void OnTapMove(int value);

  void SpawnColumns();
  void SpawnNextBrick();
  NumberedBrick* SpawnBrick(Vector2Int coords, std::int64_t number, bool hasBack);
  [[nodiscard]] std::int64_t GetRandomNumber() const;
  [[nodiscard]] std::int64_t GetSimpleRandomNumber() const;
  [[nodiscard]] std::int64_t GetInfiniteRandomNumber() const;
  void SetStartAndEndIndex();
  void MoveDown();
  void Move(int value);
  void MoveHorizontally(int value);
  [[nodiscard]] Vector2Int SpawnCell() const { return {bricksCount.x / 2, bricksCount.y - 1}; }

  // The merge cascade around the changed cells; onComplete runs once, after the first
  // pass that merges nothing.
  void Merge(std::vector<Vector2Int> toMerge, std::function<void()> onComplete);
  // Slides one group's bricks into its target, longest remaining path first.
  void AnimateMerge(std::shared_ptr<std::vector<BrickPath>> brickPaths, std::function<void()> onComplete);
  // Lets every brick fall onto the brick or floor below it; reports the cells that
  // received a brick, in scan order.
  void Normalize(std::function<void(std::vector<Vector2Int>)> onComplete);

  Ref<NumberedBrick> currentBrick;
  Ref<NumberedBrick> nextBrick;
  std::int64_t highestBrickNumber = 0;
  int highestIndex = 0;
  Vector2Int currentBrickCoords;
  float timeSinceMoveDown = 0;
  bool isFalling = false;
  bool isAnimating = false;
  int startIndex = 1;
  int endIndex = 3;

 private:
  struct MergePass;
  void OnGroupSlideEnd(const std::shared_ptr<MergePass>& pass, Vector2Int target, Ref<NumberedBrick> brick, int size);
  void AfterMergingAnimation(const std::shared_ptr<MergePass>& pass, NumberedBrick* brick);
  void UpdateHighestBrick(std::int64_t value);
  void Purge();
  // Draws the falling brick between its row and the one below, by the time of the step.
  void DrawFallBetweenRows();
  // The landing animation, then the brick enters the grid and its cascade runs.
  void Land();
  void OnLanded();
  // The live board as the record stores it; with landed, the current brick in its cell.
  [[nodiscard]] std::vector<std::int64_t> BoardValues() const;
  void SaveBoard(bool landed);
  void OnLandingCascadeComplete();
  void ResumeAfterLastChance();
  // Stores the statistics of a cascade that did not follow a landing (a booster, a revive).
  void CountCascade();
  void PlaySound(SoundId id) const;
  [[nodiscard]] const std::string& GameId() const;
  [[nodiscard]] bool IsValidWindow(int start, int end) const;
  // Copies the stored game to its backup key with one warning, before a new game replaces it.
  void KeepStoredGameAside(const std::string& problem);

  // Input made while the dropped brick falls or its cascade runs is kept for the next
  // brick and replayed the moment it spawns: the latest gesture's steps in order, then its
  // drop. A gesture ends with its drop; the next step starts a new one.
  struct BufferedInput {
    enum class Kind { Step, Column, Drop };
    Kind kind;
    int value;  // columns for Step (−1, +1), the column for Column
  };
  [[nodiscard]] bool BuffersInput() const;
  void BufferInput(BufferedInput::Kind kind, int value);
  void ReplayBufferedInput();

  std::vector<BufferedInput> bufferedInput_;
  // The frame of the latest drop: what arrives in it belongs to the gesture that dropped.
  long dropFrame_ = -1;

  bool resumedLanding_ = false;  // the running cascade finishes a landing of an earlier run
  ScopedConnection<> leftConnection_;
  ScopedConnection<> rightConnection_;
  ScopedConnection<> downConnection_;
  ScopedConnection<int> moveConnection_;
};

}  // namespace quarrow
