#pragma once
// Per-game state records: score, top scores per level type, the board, the falling and
// next bricks, the spawn window, the chosen theme, and at most two undo snapshots.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Event.h"
#include "platform/Math.h"

namespace quarrow {

struct GameSave {
  std::int64_t score = 0;
  std::vector<std::int64_t> field;
  std::vector<std::int64_t> nextBricks;
};

struct SaveQuarrow {
  std::int64_t currentBrick = 0;
  std::int64_t highestBrick = 0;
  std::int32_t startIndex = 0;
  std::int32_t endIndex = 0;
  std::int64_t nextBrick = 0;
};

class GameStateJson;

class GameState {
 public:
  static constexpr std::size_t kMaxSnapshots = 2;

  GameState() = default;
  virtual ~GameState() = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  Event<> StateUpdate;  // after every assignment of the score

  [[nodiscard]] std::int64_t Score() const { return score; }
  // Raises the top score of the current level type when beaten (posting it), then StateUpdate.
  void SetScore(std::int64_t value);
  [[nodiscard]] std::int64_t TopScoreSimple() const { return topScoreSimple; }
  [[nodiscard]] std::int64_t TopScoreInfinite() const { return topScoreInfinite; }
  // Sets a top score as it is, without a post or StateUpdate (the leaderboard check).
  void SetTopScoreSimple(std::int64_t value) { topScoreSimple = value; }
  void SetTopScoreInfinite(std::int64_t value) { topScoreInfinite = value; }
  [[nodiscard]] bool IsGameOver() const { return isGameOver; }
  void SetIsGameOver(bool value) { isGameOver = value; }
  [[nodiscard]] const std::string& ThemeId() const { return themeId; }
  void SetThemeId(std::string value) { themeId = std::move(value); }
  [[nodiscard]] std::vector<std::int64_t> GetField() const { return field; }
  void SetField(const std::vector<std::int64_t>& values) { field = values; }
  [[nodiscard]] std::vector<std::int64_t> GetNextBricks() const { return nextBricks; }
  [[nodiscard]] std::size_t SnapshotCount() const { return fieldSaves.size(); }

  virtual void SaveGameState();
  [[nodiscard]] virtual bool UndoGameState();
  virtual void ClearSave();
  // Marks the game over and drops every snapshot.
  void Reset();

  // The stored text: compact JSON, keys in declaration order, this class's fields first.
  [[nodiscard]] virtual std::string ToJson() const;
  // Reads a stored text over this record (missing keys keep their values). Returns false
  // and describes the fault in error for text that is not a JSON object or has a field of
  // the wrong type; the record is then left as it was.
  [[nodiscard]] virtual bool FromJson(const std::string& text, std::string& error);
  // Takes over from a text that FromJson refused the values that still read on their own
  // there: the top scores and the theme id. Returns the keys taken (empty when none).
  std::vector<std::string> SalvageFrom(const std::string& text);

 protected:
  friend class GameStateJson;
  std::int64_t score = 0;
  std::int64_t topScoreSimple = 0;
  std::int64_t topScoreInfinite = 0;
  std::vector<std::int64_t> field;
  std::vector<std::int64_t> nextBricks;
  std::vector<GameSave> fieldSaves;
  bool isGameOver = false;
  std::string themeId;
};

class GameStateQuarrow : public GameState {
 public:
  [[nodiscard]] Vector2Int CurrentBrickCoords() const { return currentBrickCoordsCoords; }
  void SetCurrentBrickCoords(Vector2Int v) { currentBrickCoordsCoords = v; }
  [[nodiscard]] std::int64_t CurrentBrick() const { return currentBrick; }
  void SetCurrentBrick(std::int64_t v) { currentBrick = v; }
  [[nodiscard]] std::int64_t HighestBrick() const { return highestBrick; }
  void SetHighestBrick(std::int64_t v) { highestBrick = v; }
  [[nodiscard]] std::int32_t StartIndex() const { return startIndex; }
  void SetStartIndex(std::int32_t v) { startIndex = v; }
  [[nodiscard]] std::int32_t EndIndex() const { return endIndex; }
  void SetEndIndex(std::int32_t v) { endIndex = v; }
  [[nodiscard]] std::int64_t NextBrick() const { return nextBrick; }
  void SetNextBrick(std::int64_t v) { nextBrick = v; }

  void SaveGameState() override;
  [[nodiscard]] bool UndoGameState() override;
  void ClearSave() override;
  // Applies a game state that came from the cloud (top scores and the spawn window stay
  // local); a damaged text is kept under a backup key and changes nothing.
  void SetGameStateFormCloud(const std::string& text);

  [[nodiscard]] std::string ToJson() const override;
  [[nodiscard]] bool FromJson(const std::string& text, std::string& error) override;

 private:
  friend class GameStateJson;
  std::vector<SaveQuarrow> saves;
  Vector2Int currentBrickCoordsCoords;
  std::int64_t currentBrick = 0;
  std::int64_t highestBrick = 0;
  std::int32_t startIndex = 0;
  std::int32_t endIndex = 0;
  std::int64_t nextBrick = 0;
};

}  // namespace quarrow
