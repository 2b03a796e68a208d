#include "board/GameController_Quarrow.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "board/InputController.h"
#include "board/PointsPopup.h"
#include "board/StoredGameCheck.h"
#include "board/WaveAlgorithm.h"
#include "boosters/BoosterPreset.h"
#include "boosters/GridCommands.h"
#include "boosters/LastChance.h"
#include "platform/Application.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/DamagedText.h"
#include "progress/LevelType.h"
#include "progress/Statistics.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "shell/Sound.h"

namespace quarrow {

namespace {

constexpr int kFrameRate = 60;
constexpr int kSimpleFirstRow = 1;
constexpr int kSimpleEndRow = 5;  // exclusive: 2, 4, 8 and 16
constexpr float kLn2 = 0.6931472F;
constexpr float kEvenColumnAlpha = 0.2F;
constexpr float kOddColumnAlpha = 0.55F;
constexpr float kCoinEffectSeconds = 1.5F;
constexpr float kPointsFontSize = 30;
// Steps of one buffered gesture beyond this many are dropped from its start.
constexpr std::size_t kMaxBufferedInput = 16;
// Sums of frame times that should reach one fall step exactly may miss it by a rounding error.
constexpr float kFallTolerance = 1e-6F;
const char* const kBrickTag = "Square";

// The exponent of a positive number, computed as the game always has: ln in 32-bit floating
// point over ln 2, rounded half to even. 0 gives the lowest 32-bit integer.
int ExponentOf(std::int64_t value) { return Mathf::RoundToInt(std::log(static_cast<float>(value)) / kLn2); }

}  // namespace

// ---------------------------------------------------------------- number table

const std::array<std::string, 61> GameController_Quarrow::steps = [] {
  std::array<std::string, 61> s;
  for (int i = 0; i <= kHighestRow; ++i) {
    s[static_cast<std::size_t>(i)] = std::to_string(std::int64_t{1} << i);
  }
  s[55] = "36028797018963970";
  s[56] = "72057594037927940";
  s[57] = "144115188075855870";
  s[58] = "288230376151711740";
  s[59] = "576460752303423500";
  s[60] = "1152921504606847000";
  return s;
}();

int GameController_Quarrow::StepRow(std::int64_t number) {
  static const std::unordered_map<std::string, int> rows = [] {
    std::unordered_map<std::string, int> m;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      m.emplace(steps[i], static_cast<int>(i));
    }
    return m;
  }();
  const auto it = rows.find(std::to_string(number));
  return it != rows.end() ? it->second : -1;
}

std::int64_t GameController_Quarrow::StepValue(int row) {
  static const std::array<std::int64_t, 61> values = [] {
    std::array<std::int64_t, 61> v{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::string& text = steps[i];
      std::from_chars(text.data(), text.data() + text.size(), v[i]);
    }
    return v;
  }();
  assert(row >= 0 && row < static_cast<int>(values.size()) && "row outside the number table");
  return values[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(values.size()) - 1))];
}

int GameController_Quarrow::GetColorIndex(std::int64_t number) {
  return Mathf::RoundToInt(std::log2(static_cast<double>(number)) - 1.0);
}

// ---------------------------------------------------------------- lifecycle

void GameController_Quarrow::Start() {
  Application::SetTargetFrameRate(kFrameRate);
  if (spawnColumns) {
    SpawnColumns();
  }
  leftConnection_ = InputController::Left.Connect([this] { OnLeft(); });
  rightConnection_ = InputController::Right.Connect([this] { OnRight(); });
  downConnection_ = InputController::Down.Connect([this] { OnDown(); });
  moveConnection_ = InputController::Move.Connect([this](int value) { OnTapMove(value); });
  field = BrickGrid(bricksCount.x, bricksCount.y);
  SpawnNextBrick();
  UserProgress& progress = UserProgress::Current();
  gameState = progress.GetGameState<GameStateQuarrow>(GameId());
  if (gameState == nullptr) {
    gameState = static_cast<GameStateQuarrow*>(progress.SetGameState(GameId(), std::make_unique<GameStateQuarrow>()));
  }
  progress.SetCurrentGameId(GameId());
  StartGame();
}

void GameController_Quarrow::OnDestroy() {
  leftConnection_.Disconnect();
  rightConnection_.Disconnect();
  downConnection_.Disconnect();
  moveConnection_.Disconnect();
}

void GameController_Quarrow::Update() {
  if (isAnimating || isBoosterSelected || BoosterRunning()) {
    return;
  }
  timeSinceMoveDown += Time::deltaTime();
  if (!isFalling) {
    return;
  }
  // The fall is driven by frames, not by a timed routine: keep them coming.
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
  const float step = 1.0F / fallSpeed;
  if (timeSinceMoveDown + kFallTolerance >= step) {
    timeSinceMoveDown -= step;
    MoveDown();
  }
  DrawFallBetweenRows();
}

void GameController_Quarrow::DrawFallBetweenRows() {
  if (!isFalling || isAnimating || !currentBrick) {
    return;
  }
  const Vector2Int c = currentBrickCoords;
  const Vector2 at = GetBrickPosition({static_cast<float>(c.x), static_cast<float>(c.y)});
  Vector2 drawn = at;
  // Only the drawing moves on: the brick's cell, and so the game, changes once per step.
  if (c.y > 0 && IsEmpty({c.x, c.y - 1})) {
    const Vector2 below = GetBrickPosition({static_cast<float>(c.x), static_cast<float>(c.y - 1)});
    drawn = at + (below - at) * Mathf::Clamp01(timeSinceMoveDown * fallSpeed);
  }
  currentBrick->transform().anchoredPosition = drawn;
}

const std::string& GameController_Quarrow::GameId() const { return gameObject()->name; }

// ---------------------------------------------------------------- start, save, load

void GameController_Quarrow::StartGame() {
  currentBrickCoords = SpawnCell();
  gameState->ClearSave();
  // The record keeps its brick cell until the restore has read it: a brick saved during
  // its fall resumes at the row where it was saved.
  if (LoadGame()) {
    Statistics::Current().ResumeGame(GameId(), DifficultyManager::CurrentLevelType(), gameState->Score(),
                                     highestBrickNumber);
    return;
  }
  // The record still holds the game this one replaces.
  Statistics::Current().BeginGame(GameId(), DifficultyManager::CurrentLevelType(), gameState->Score());
  gameState->SetCurrentBrickCoords(currentBrickCoords);
  UserProgress::Current().ResetCoinsEarnedInGame(GameId());
  gameState->SetScore(0);
  gameState->SetIsGameOver(false);
  const std::int64_t next = GetRandomNumber();
  nextBrick->SetNumber(next);
  nextBrick->SetColorIndex(GetColorIndex(next));
  SaveGame();
}

std::vector<std::int64_t> GameController_Quarrow::BoardValues() const {
  std::vector<std::int64_t> values(field.size(), 0);
  for (int x = 0; x < bricksCount.x; ++x) {
    for (int y = 0; y < bricksCount.y; ++y) {
      if (const NumberedBrick* b = BrickAt({x, y})) {
        values[field.IndexOf({x, y})] = b->Number();
      }
    }
  }
  return values;
}

void GameController_Quarrow::SaveGame() { SaveBoard(false); }

void GameController_Quarrow::SaveBoard(bool landed) {
  if (gameState == nullptr) {
    return;
  }
  std::vector<std::int64_t> values = BoardValues();
  // The landed brick enters the grid when its landing animation ends; the record has it
  // in its cell already, so that a game resumed from here finishes this landing.
  if (landed) {
    values[field.IndexOf(currentBrickCoords)] = CurrentBrick()->Number();
  }
  gameState->SetField(values);
  gameState->SetCurrentBrickCoords(currentBrickCoords);
  gameState->SetCurrentBrick(CurrentBrick()->Number());
  gameState->SetHighestBrick(highestBrickNumber);
  gameState->SetStartIndex(startIndex);
  gameState->SetEndIndex(endIndex);
  gameState->SetNextBrick(nextBrick ? nextBrick->Number() : 0);
  UserProgress::Current().SaveGameState(GameId());
}

bool GameController_Quarrow::IsValidWindow(int start, int end) const {
  // Draws must come from the supported rows 1 … 54.
  return start >= 1 && end <= kHighestRow + 1 && start < end;
}

bool GameController_Quarrow::LoadGame() {
  if (gameState == nullptr || gameState->IsGameOver()) {
    return false;
  }
  const std::vector<std::int64_t> values = gameState->GetField();
  if (values.empty()) {
    return false;
  }
  // A game that no play leaves behind is not resumed, and not overwritten unseen either.
  if (const std::string problem = FindImpossibleState(*gameState, bricksCount); !problem.empty()) {
    KeepStoredGameAside(problem);
    return false;
  }
  const auto stored = [&](Vector2Int c) { return values[field.IndexOf(c)] >= 1; };

  // A record stored at a landing holds the current brick in its own cell: that landing's
  // cascade has still to run.
  Vector2Int coords = gameState->CurrentBrickCoords();
  const bool landed = stored(coords) && values[field.IndexOf(coords)] == gameState->CurrentBrick();
  // Any other stored brick on an occupied cell would hide a board brick: it waits at the
  // spawn cell instead, and with that cell taken too there is no game left to resume.
  if (!landed && stored(coords)) {
    if (stored(SpawnCell())) {
      KeepStoredGameAside("the falling brick and the spawn cell both hold a brick");
      return false;
    }
    coords = SpawnCell();
  }

  for (int x = 0; x < bricksCount.x; ++x) {
    for (int y = 0; y < bricksCount.y; ++y) {
      const std::int64_t v = values[field.IndexOf({x, y})];
      if (v >= 1 && !(landed && Vector2Int{x, y} == coords)) {
        field(x, y) = SpawnBrick({x, y}, v, false);
      }
    }
  }
  currentBrickCoords = coords;
  currentBrick = SpawnBrick(coords, gameState->CurrentBrick(), !landed);
  highestBrickNumber = gameState->HighestBrick();
  highestIndex = ExponentOf(highestBrickNumber);
  nextBrick->SetNumber(gameState->NextBrick());
  nextBrick->SetColorIndex(GetColorIndex(gameState->NextBrick()));
  startIndex = gameState->StartIndex();
  endIndex = gameState->EndIndex();
  if (!IsValidWindow(startIndex, endIndex)) {
    Debug::LogWarning("setting new start and end index");
    SetStartAndEndIndex();
  }
  // A record without the falling numbers (written by hand or by a foreign tool) gets
  // fresh ones from the restored window.
  for (NumberedBrick* b : {currentBrick.Get(), nextBrick.Get()}) {
    if (b->Number() >= 1) {
      continue;
    }
    const std::int64_t n = GetRandomNumber();
    b->SetNumber(n);
    b->SetColorIndex(GetColorIndex(n));
  }
  if (landed) {
    // The coins this cascade paid before the game stopped are stored already; a finished
    // landing pays none, so that none is paid twice.
    resumedLanding_ = true;
    isFalling = true;
    Land();
  }
  return true;
}

void GameController_Quarrow::KeepStoredGameAside(const std::string& problem) {
  const std::string& id = GameId();
  const std::string text = PlayerPrefs::HasKey(id) ? PlayerPrefs::GetString(id) : gameState->ToJson();
  (void)KeepDamagedText(id, text, problem, "starting a new game with the best scores kept");
}

// ---------------------------------------------------------------- spawning

void GameController_Quarrow::SpawnColumns() {
  const Vector2 size = FieldRect().Size();
  for (int i = 0; i < bricksCount.x; ++i) {
    GameObject* strip = Instantiate(columnTemplate, columnsParent.Get());
    RectTransform& rt = strip->transform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {0, 0};
    rt.anchoredPosition = {GetBrickPosition({static_cast<float>(i), 0}).x, size.y * 0.5F};
    rt.sizeDelta = {size.x / static_cast<float>(bricksCount.x), size.y};
    Image* image = nullptr;
    if (auto* b = strip->GetComponent<Brick>()) {
      image = b->sprite.Get();
    }
    if (image == nullptr) {
      image = strip->GetComponent<Image>();
    }
    if (image != nullptr) {
      image->color.a = i % 2 == 0 ? kEvenColumnAlpha : kOddColumnAlpha;
    }
  }
}

void GameController_Quarrow::SpawnNextBrick() {
  GameObject* obj = Instantiate(brickTemplate, nextBrickPoint.Get());
  obj->transform().Anchor({0.5F, 0.5F}, obj->transform().sizeDelta, {0, 0});
  nextBrick = obj->GetComponent<NumberedBrick>();
  assert(nextBrick && "the brick template needs a NumberedBrick on its root");
}

NumberedBrick* GameController_Quarrow::SpawnBrick(Vector2Int coords, std::int64_t number, bool hasBack) {
  GameObject* obj = Instantiate(brickTemplate, fieldTransform.Get());
  auto* brick = obj->GetComponent<NumberedBrick>();
  assert(brick != nullptr && "the brick template needs a NumberedBrick on its root");
  if (Image* back = brick->spriteBack.Get()) {
    back->gameObject()->SetActive(hasBack);
  }
  RectTransform& rt = obj->transform();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {0, 0};
  rt.anchoredPosition = GetBrickPosition({static_cast<float>(coords.x), static_cast<float>(coords.y)});
  brick->SetNumber(number);
  brick->SetColorIndex(GetColorIndex(number));
  brick->PointerClick.Add(Bind(this, &GameController_Quarrow::OnHighlightedTargetClick));
  return brick;
}

NumberedBrick* GameController_Quarrow::CurrentBrick() {
  if (!currentBrick || currentBrick->IsDestroyed()) {
    currentBrick = SpawnBrick(currentBrickCoords, GetRandomNumber(), true);
  }
  return currentBrick.Get();
}

// ---------------------------------------------------------------- numbers that fall

std::int64_t GameController_Quarrow::GetRandomNumber() const {
  return DifficultyManager::CurrentLevelType() == LevelType::Simple ? GetSimpleRandomNumber()
                                                                    : GetInfiniteRandomNumber();
}

std::int64_t GameController_Quarrow::GetSimpleRandomNumber() const {
  return StepValue(Random::Range(kSimpleFirstRow, kSimpleEndRow));
}

std::int64_t GameController_Quarrow::GetInfiniteRandomNumber() const {
  return StepValue(Random::Range(startIndex, endIndex));
}

void GameController_Quarrow::SetStartAndEndIndex() {
  const int h = highestIndex;
  if (h <= 3) {
    endIndex = 3;
    startIndex = 1;
  } else if (h <= 7) {
    endIndex = 5;
    startIndex = 1;
  } else if (h <= 11) {
    endIndex = h - Random::Range(2, 4);
    startIndex = endIndex - 3;
  } else if (h <= 19) {
    endIndex = h - Random::Range(4, 6);
    startIndex = endIndex - Random::Range(4, 6);
  } else if (h <= 39) {
    endIndex = h - Random::Range(5, 7);
    startIndex = endIndex - Random::Range(4, 6);
  } else if (h <= 59) {
    endIndex = h - Random::Range(6, 9);
    startIndex = endIndex - Random::Range(4, 6);
  } else {
    endIndex = h - Random::Range(7, 10);
    startIndex = endIndex - Random::Range(4, 6);
  }
  // Only a stored highest brick beyond the supported range gets this far: keep the draws
  // on supported numbers.
  endIndex = std::min(endIndex, kHighestRow + 1);
  startIndex = std::clamp(startIndex, 1, endIndex - 1);
  Debug::Log("startSquare=" + steps[static_cast<std::size_t>(startIndex)] +
             ", endSquare=" + steps[static_cast<std::size_t>(endIndex - 1)]);
}

// ---------------------------------------------------------------- input and the fall

void GameController_Quarrow::OnLeft() {
  if (isAnimating || isFalling || BoosterRunning()) {
    BufferInput(BufferedInput::Kind::Step, -1);
    return;
  }
  MoveHorizontally(-1);
}

void GameController_Quarrow::OnRight() {
  if (isAnimating || isFalling || BoosterRunning()) {
    BufferInput(BufferedInput::Kind::Step, 1);
    return;
  }
  MoveHorizontally(1);
}

void GameController_Quarrow::OnDown() {
  if (isBoosterSelected) {
    // Only a booster that acts on the board itself (Undo) fires this way; the others wait
    // for their brick, and nothing fires while a brick is in the air.
    if (IsSettled() && AcceptsBoosterTarget(this)) {
      isAnimating = true;
      OnHighlightedTargetClick(this);
    }
    return;
  }
  if (isAnimating || isFalling || BoosterRunning()) {
    BufferInput(BufferedInput::Kind::Drop, 0);
    return;
  }
  isFalling = true;
  timeSinceMoveDown = 0;
  dropFrame_ = Time::frameCount();
  MoveDown();
}

bool GameController_Quarrow::BuffersInput() const {
  return isFalling && !isBoosterSelected && gameState != nullptr && !gameState->IsGameOver() &&
         Time::frameCount() != dropFrame_;
}

void GameController_Quarrow::BufferInput(BufferedInput::Kind kind, int value) {
  if (!BuffersInput()) {
    return;
  }
  using Kind = BufferedInput::Kind;
  std::vector<BufferedInput>& b = bufferedInput_;
  const bool endsWithDrop = !b.empty() && b.back().kind == Kind::Drop;
  if (kind == Kind::Drop) {
    if (!endsWithDrop) {
      b.push_back({kind, value});
    }
    return;
  }
  if (endsWithDrop) {
    b.clear();
  }
  // Of a run of column targets (a drag over the strips) only the last one counts.
  if (kind == Kind::Column && !b.empty() && b.back().kind == Kind::Column) {
    b.back().value = value;
    return;
  }
  b.push_back({kind, value});
  if (b.size() > kMaxBufferedInput) {
    b.erase(b.begin());
  }
}

void GameController_Quarrow::ReplayBufferedInput() {
  const std::vector<BufferedInput> replay = std::exchange(bufferedInput_, {});
  for (const BufferedInput& in : replay) {
    switch (in.kind) {
      case BufferedInput::Kind::Step:
        in.value < 0 ? OnLeft() : OnRight();
        break;
      case BufferedInput::Kind::Column:
        OnTapMove(in.value);
        break;
      case BufferedInput::Kind::Drop:
        OnDown();
        break;
    }
  }
}

void GameController_Quarrow::OnTapMove(int value) {
  if (isBoosterSelected) {
    return;
  }
  if (isAnimating || isFalling || BoosterRunning()) {
    BufferInput(BufferedInput::Kind::Column, value);
    return;
  }
  const int x = currentBrickCoords.x;
  const int y = currentBrickCoords.y;
  long long free = 0;
  if (value != x) {
    const int dir = value > x ? 1 : -1;
    for (int i = x + dir;; i += dir) {
      if (!IsInside({i, y}) || !IsEmpty({i, y})) {
        break;
      }
      ++free;
      if (i == value) {
        break;
      }
    }
  }
  const long long distance = std::llabs(static_cast<long long>(x) - value);
  Move(free < distance ? x : value);
}

void GameController_Quarrow::Move(int value) {
  if (value < 0 || value >= bricksCount.x) {
    return;
  }
  if (!IsEmpty({value, currentBrickCoords.y})) {
    return;
  }
  currentBrickCoords.x = value;
  CurrentBrick()->transform().anchoredPosition =
      GetBrickPosition({static_cast<float>(currentBrickCoords.x), static_cast<float>(currentBrickCoords.y)});
}

void GameController_Quarrow::MoveHorizontally(int value) { Move(currentBrickCoords.x + value); }

void GameController_Quarrow::MoveDown() {
  NumberedBrick* brick = CurrentBrick();
  if (Image* back = brick->spriteBack.Get()) {
    back->gameObject()->SetActive(false);
  }
  Vector2Int& c = currentBrickCoords;
  if (c.y > 0 && IsEmpty({c.x, c.y - 1})) {
    c.y -= 1;
    brick->transform().anchoredPosition = GetBrickPosition({static_cast<float>(c.x), static_cast<float>(c.y)});
    SaveGame();
    return;
  }
  SaveGameState();
  SaveBoard(true);
  Land();
}

void GameController_Quarrow::Land() {
  isAnimating = true;
  PlaySound(SoundId::Landing);
  CurrentBrick()->DoLandingAnimation(Bind(this, &GameController_Quarrow::OnLanded));
}

void GameController_Quarrow::OnLanded() {
  isAnimating = false;
  field[currentBrickCoords] = currentBrick;
  Merge({currentBrickCoords}, Bind(this, &GameController_Quarrow::OnLandingCascadeComplete));
}

void GameController_Quarrow::OnLandingCascadeComplete() {
  isFalling = false;
  resumedLanding_ = false;
  currentBrickCoords = SpawnCell();
  if (!IsEmpty(SpawnCell())) {
    isAnimating = true;
    bufferedInput_.clear();
    // The board as the cascade left it, not as it was at the landing.
    gameState->SetField(BoardValues());
    // A final score can stand above the best without having raised it (a game state from
    // the cloud keeps the local bests; a resumed game may run in another level type):
    // setting it once more makes it the best, so the best card agrees with the dialog.
    gameState->SetScore(gameState->Score());
    gameState->SetIsGameOver(true);
    UserProgress::Current().SaveGameState(GameId());
    Statistics::Current().EndGame(GameId(), gameState->Score(), highestBrickNumber);
    OnGameOver();
    return;
  }
  currentBrick = SpawnBrick(SpawnCell(), nextBrick->Number(), true);
  const std::int64_t next = GetRandomNumber();
  nextBrick->SetNumber(next);
  nextBrick->SetColorIndex(GetColorIndex(next));
  SaveGame();
  Statistics::Current().EndCascade(GameId(), gameState->Score(), highestBrickNumber, true);
  ReplayBufferedInput();
}

// ---------------------------------------------------------------- boosters

void GameController_Quarrow::HighlightBoosterTarget(BoosterType type, bool active) {
  isBoosterSelected = active;
  boosterType = type;
  switch (type) {
    case BoosterType::Undo:
      HighlightField(active);
      break;
    case BoosterType::ClearBrick:
    case BoosterType::ClearNumber:
    case BoosterType::Explosion:
    case BoosterType::ClearHorizontalLine:
    case BoosterType::ClearVerticalLine:
      HighlightBricks(active);
      break;
    default:
      break;
  }
}

void GameController_Quarrow::HighlightField(bool active) {
  isAnimating = active;
  SetSortingOrder(fieldBackGround.Get(), active);
}

void GameController_Quarrow::HighlightBricks(bool active) {
  BaseGameController::HighlightBricks(active);
  for (int x = 0; x < bricksCount.x; ++x) {
    for (int y = 0; y < bricksCount.y; ++y) {
      if (NumberedBrick* b = BrickAt({x, y})) {
        if (Image* image = b->gameObject()->GetComponentInChildren<Image>()) {
          image->raycastTarget = active;
        }
      }
    }
  }
}

void GameController_Quarrow::OnBoostersComplete() {
  // Busy until the cascade is over: no drop, no step sideways into a closing gap.
  isAnimating = true;
  Ref<GameController_Quarrow> self(this);
  Normalize([self](std::vector<Vector2Int> moved) {
    GameController_Quarrow* s = self.Get();
    if (s == nullptr) {
      return;
    }
    s->Merge(std::move(moved), [self] {
      if (GameController_Quarrow* done = self.Get()) {
        done->SaveGame();
        done->CountCascade();
        done->OnBoosterSettled(true);
      }
    });
  });
}

void GameController_Quarrow::OnClearGame() {
  if (NumberedBrick* b = currentBrick.Get()) {
    DestroyImmediate(b->gameObject());
  }
  currentBrick.Reset();
}

void GameController_Quarrow::LastChance(const ::quarrow::LastChance& lastChance) {
  isAnimating = true;
  isFalling = false;
  // At game over the landed brick normally stands in the grid already.
  if (NumberedBrick* brick = currentBrick.Get(); brick != nullptr && field.Contains(currentBrickCoords)) {
    bool inGrid = false;
    for (int x = 0; x < bricksCount.x && !inGrid; ++x) {
      for (int y = 0; y < bricksCount.y && !inGrid; ++y) {
        inGrid = field[{x, y}].Get() == brick;
      }
    }
    if (!inGrid && IsEmpty(currentBrickCoords)) {
      field[currentBrickCoords] = currentBrick;
    }
  }
  if (ClearForLastChance(lastChance, true)) {
    OnLastChanceCompleted();
  }
}

void GameController_Quarrow::OnLastChanceCompleted() {
  isAnimating = true;
  Ref<GameController_Quarrow> self(this);
  Normalize([self](std::vector<Vector2Int> moved) {
    if (GameController_Quarrow* s = self.Get()) {
      s->Merge(std::move(moved), [self] {
        if (GameController_Quarrow* done = self.Get()) {
          done->ResumeAfterLastChance();
        }
      });
    }
  });
}

void GameController_Quarrow::ResumeAfterLastChance() {
  // A settled column is packed from the floor, so a taken spawn cell means a full centre
  // column: clearing it gives the new brick room to fall.
  if (!IsEmpty(SpawnCell())) {
    ClearVerticalLines::Execute(field, SpawnCell().x, 1);
  }
  currentBrickCoords = SpawnCell();
  if (gameState != nullptr) {
    gameState->SetCurrentBrickCoords(currentBrickCoords);
  }
  currentBrick = SpawnBrick(SpawnCell(), nextBrick->Number(), true);
  const std::int64_t next = GetRandomNumber();
  nextBrick->SetNumber(next);
  nextBrick->SetColorIndex(GetColorIndex(next));
  if (gameState != nullptr) {
    gameState->SetIsGameOver(false);
    gameState->ClearSave();
  }
  isAnimating = false;
  SaveGame();
  CountCascade();
}

void GameController_Quarrow::CountCascade() {
  if (gameState != nullptr) {
    Statistics::Current().EndCascade(GameId(), gameState->Score(), highestBrickNumber, false);
  }
}

bool GameController_Quarrow::IsSettled() const {
  // A finished game takes no booster: the game-over cover lies over the board.
  const bool over = gameState != nullptr && gameState->IsGameOver();
  return BaseGameController::IsSettled() && !isFalling && !over;
}

void GameController_Quarrow::PlaySound(SoundId id) const {
  if (const SoundCollection* sounds = soundCollection.Get()) {
    if (PlaySfx* sfx = sounds->GetSfx(id)) {
      sfx->Play();
    }
  }
}

// ---------------------------------------------------------------- merge cascade

struct GameController_Quarrow::MergePass {
  std::vector<Vector2Int> changed;  // every cell of every merged group, then the moved cells
  int pending = 0;                  // groups whose slide has not ended
  std::function<void()> onComplete;
};

void GameController_Quarrow::Merge(std::vector<Vector2Int> toMerge, std::function<void()> onComplete) {
  isAnimating = true;
  auto pass = std::make_shared<MergePass>();
  pass->onComplete = std::move(onComplete);
  const auto adjacent = [this](Vector2Int c) { return GetAdjacentCoords(c); };

  for (const Vector2Int c : toMerge) {
    NumberedBrick* b = BrickAt(c);
    if (b == nullptr) {
      continue;
    }
    const std::int64_t number = b->Number();
    // A number outside the table (from a damaged record) has no higher value to become.
    if (StepRow(number) < 1) {
      continue;
    }
    const auto sameNumber = [number](const Ref<NumberedBrick>& cell) {
      const NumberedBrick* other = cell.Get();
      return other != nullptr && !other->IsDestroyed() && other->Number() == number;
    };
    const std::vector<Vector2Int> area = WaveAlgorithm::GetArea(field, c, adjacent, sameNumber);
    if (area.size() < 2) {
      continue;
    }
    pass->changed.insert(pass->changed.end(), area.begin(), area.end());

    auto records = std::make_shared<std::vector<BrickPath>>();
    for (std::size_t i = 1; i < area.size(); ++i) {
      std::vector<Vector2Int> path = WaveAlgorithm::GetPath(field, area[i], c, adjacent, sameNumber);
      if (!path.empty()) {
        path.erase(path.begin());
      }
      records->push_back({field[area[i]], std::move(path)});
    }
    for (std::size_t i = 1; i < area.size(); ++i) {
      field[area[i]].Reset();
    }

    ++pass->pending;
    const int size = static_cast<int>(area.size());
    Ref<NumberedBrick> target(b);
    AnimateMerge(records, Bind(this, [this, pass, c, target, size] { OnGroupSlideEnd(pass, c, target, size); }));
  }

  if (pass->changed.empty()) {
    isAnimating = false;
    if (pass->onComplete) {
      pass->onComplete();
    }
  }
}

void GameController_Quarrow::AnimateMerge(std::shared_ptr<std::vector<BrickPath>> brickPaths,
                                          std::function<void()> onComplete) {
  std::vector<BrickPath>& records = *brickPaths;
  std::stable_sort(records.begin(), records.end(),
                   [](const BrickPath& a, const BrickPath& b) { return a.path.size() > b.path.size(); });
  const std::size_t longest = records.empty() ? 0 : records.front().path.size();
  if (longest == 0) {
    for (const BrickPath& r : records) {
      if (NumberedBrick* b = r.brick.Get()) {
        quarrow::Destroy(b->gameObject());
      }
    }
    if (onComplete) {
      onComplete();
    }
    return;
  }

  struct Step {
    Ref<NumberedBrick> brick;
    Vector2 to;
  };
  std::vector<Step> moves;
  for (BrickPath& r : records) {
    if (r.path.size() != longest) {
      break;
    }
    const Vector2Int next = r.path.front();
    r.path.erase(r.path.begin());
    moves.push_back({r.brick, GetBrickPosition({static_cast<float>(next.x), static_cast<float>(next.y)})});
  }
  // Counted before any move starts, so the step waits for all of them even if one ended
  // within its first frame.
  auto remaining = std::make_shared<std::size_t>(moves.size());
  auto stepEnded = [alive = Bind(this, [this, brickPaths, onComplete] { AnimateMerge(brickPaths, onComplete); }),
                    remaining] {
    if (--*remaining == 0) {
      alive();
    }
  };
  for (const Step& m : moves) {
    if (NumberedBrick* b = m.brick.Get()) {
      b->DoLocalMove(m.to, stepEnded);
    } else {
      stepEnded();
    }
  }
}

void GameController_Quarrow::OnGroupSlideEnd(const std::shared_ptr<MergePass>& pass, Vector2Int target,
                                             Ref<NumberedBrick> brick, int size) {
  const bool last = --pass->pending == 0;
  if (last) {
    PlaySound(SoundId::Merging);
  }
  NumberedBrick* b = brick.Get();
  // The target may have left the board while its group slid (cleared by a purge).
  if (b == nullptr || BrickAt(target) != b) {
    if (last) {
      AfterMergingAnimation(pass, nullptr);
    }
    return;
  }
  // Results beyond the table are capped at its highest supported number.
  const int row = std::min(StepRow(b->Number()) + size - 1, kHighestRow);
  const std::int64_t value = StepValue(row);
  b->SetNumber(value);
  b->SetColorIndex(GetColorIndex(value));
  if (last) {
    b->DoMergingAnimation(Bind(this, [this, pass, brick] { AfterMergingAnimation(pass, brick.Get()); }));
  } else {
    b->DoMergingAnimation();
  }
  gameState->SetScore(Mathf::SaturatingAdd<std::int64_t>(gameState->Score(), row));
  Statistics::Current().CountMerge(GameId());
  if (GameObject* layer = fieldTransform ? fieldTransform->parent() : nullptr) {
    PointsPopup::Spawn(layer, b->transform().position(), row, kPointsFontSize);
  }
  UpdateHighestBrick(value);
}

void GameController_Quarrow::UpdateHighestBrick(std::int64_t value) {
  if (value <= highestBrickNumber) {
    return;
  }
  const LevelType level = DifficultyManager::CurrentLevelType();
  if (level == LevelType::Simple) {
    highestBrickNumber = value;
    UIController::PostToLeaderboard(highestBrickNumber, ServiceIds::LeaderboardHighestBrickSimple);
  } else if (level == LevelType::Infinite) {
    highestBrickNumber = value;
    highestIndex = ExponentOf(highestBrickNumber);
    SetStartAndEndIndex();
    if (startIndex >= 2) {
      Purge();
    }
    UIController::PostToLeaderboard(highestBrickNumber, ServiceIds::LeaderboardHighestBrickInfinite);
  }
}

void GameController_Quarrow::Purge() {
  const std::int64_t threshold = StepValue(startIndex);
  for (GameObject* obj : GameObject::FindGameObjectsWithTag(kBrickTag)) {
    auto* brick = obj->GetComponent<NumberedBrick>();
    if (brick == nullptr || brick->IsDestroyed() || obj->IsDestroyScheduled()) {
      continue;
    }
    const std::int64_t number = brick->Number();
    if (number >= threshold) {
      continue;
    }

    if (brick == nextBrick.Get()) {
      Debug::LogWarning("Next! " + std::to_string(number));
      const std::int64_t n = GetRandomNumber();
      brick->SetNumber(n);
      brick->SetColorIndex(GetColorIndex(n));
      // Not saved here: mid-cascade the board holds half-merged groups and the landed brick,
      // and a game resumed from that would start broken. The cascade's completion saves the
      // new preview with the settled board.
      Debug::LogWarning("next became " + std::to_string(n));
      continue;
    }
    // Bricks are told apart by what they are, not by their row: a brick on the board (the
    // just-landed one and a settled one in the top row included) is cleared like any other.
    bool onBoard = false;
    for (int x = 0; x < bricksCount.x && !onBoard; ++x) {
      for (int y = 0; y < bricksCount.y && !onBoard; ++y) {
        if (BrickAt({x, y}) != brick) {
          continue;
        }
        onBoard = true;
        ClearBrick::Execute(field, {x, y});
        Debug::Log(std::to_string(number) + " DELETED");
      }
    }
    if (onBoard) {
      continue;
    }
    // The current brick still waiting off the board (a cascade after a booster) is redrawn
    // in place; bricks sliding into a merge target are neither and are left to vanish.
    if (brick == currentBrick.Get()) {
      Debug::LogWarning("C " + std::to_string(number));
      const std::int64_t n = GetRandomNumber();
      brick->SetNumber(n);
      brick->SetColorIndex(GetColorIndex(n));
      Debug::LogWarning("C " + std::to_string(n));
    }
  }
}

void GameController_Quarrow::AfterMergingAnimation(const std::shared_ptr<MergePass>& pass, NumberedBrick* brick) {
  // Drawn either way, so that a finished landing takes the same numbers as the original.
  if (Random::Value() < coinProbability && !resumedLanding_) {
    UserProgress& progress = UserProgress::Current();
    progress.EarnCoins(GameId(), 1);
    Statistics::Current().CountCoins(GameId(), 1);
    if (brick != nullptr) {
      GameObject* coin = Instantiate(Resources::LoadTemplate("CoinVFX"), fieldTransform->parent());
      coin->transform().SetPosition(brick->transform().position());
      quarrow::Destroy(coin, kCoinEffectSeconds);
    }
  }
  Normalize(Bind(this, [this, pass](std::vector<Vector2Int> moved) {
    pass->changed.insert(pass->changed.end(), moved.begin(), moved.end());
    Merge(std::move(pass->changed), pass->onComplete);
  }));
}

void GameController_Quarrow::Normalize(std::function<void(std::vector<Vector2Int>)> onComplete) {
  auto moved = std::make_shared<std::vector<Vector2Int>>();
  const auto landingSound = Bind(this, [this] { PlaySound(SoundId::Landing); });
  for (int x = 0; x < bricksCount.x; ++x) {
    for (int y = 0; y < bricksCount.y; ++y) {
      NumberedBrick* b = BrickAt({x, y});
      if (b == nullptr) {
        continue;
      }
      int t = y;
      while (t > 0 && IsEmpty({x, t - 1})) {
        --t;
      }
      if (t == y) {
        continue;
      }
      field(x, t) = b;
      field(x, y).Reset();
      moved->push_back({x, t});
      const bool first = moved->size() == 1;
      Ref<NumberedBrick> mover(b);
      b->DoLocalMove(GetBrickPosition({static_cast<float>(x), static_cast<float>(t)}),
                     [landingSound, mover, first, moved, onComplete] {
                       NumberedBrick* m = mover.Get();
                       if (m == nullptr) {
                         return;
                       }
                       if (!first) {
                         m->DoLandingAnimation();
                         return;
                       }
                       m->DoLandingAnimation([moved, onComplete] {
                         if (onComplete) {
                           onComplete(*moved);
                         }
                       });
                       landingSound();
                     });
    }
  }
  if (moved->empty() && onComplete) {
    onComplete({});
  }
}

}  // namespace quarrow
