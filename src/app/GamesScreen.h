#pragma once
// The games of the game screen as authored: the preset list, the steps between games and
// their page indicators, the current game's name, the locked game's cover and price, and
// the game-over dialog with its last-chance offer.
#include <string>
#include <vector>

#include "app/CorvaneBoard.h"
#include "platform/Resources.h"

namespace quarrow {

class Button;
class GameObject;
class GameOverAds;
class MonetizeButton;
class PriceLabel;
class Text;

// Names of the controls, stable so that scripts and tests can find and click them.
namespace GamesNames {
inline constexpr const char* Next = "NextGameButton";
inline constexpr const char* Previous = "PreviousGameButton";
inline constexpr const char* Navigation = "GameNavigation";
inline constexpr const char* Indicators = "GameIndicators";  // GameIndicator0, GameIndicator1, ...
inline constexpr const char* GameName = "GameName";
inline constexpr const char* Cover = "GameCover";       // over a locked or finished board
inline constexpr const char* Locked = "GameBuyButton";  // the locked game's price and monetize controls
inline constexpr const char* Dialog = "GameOverDialog";
inline constexpr const char* ReviveWithCoins = "ReviveWithCoinsButton";
inline constexpr const char* ReviveWithVideo = "ReviveWithVideoButton";
inline constexpr const char* TimeBar = "ReviveTimeBar";
inline constexpr const char* FinalScore = "FinalScore";
inline constexpr const char* NewBest = "NewBestLabel";
inline constexpr const char* GameDetails = "GameDetails";
inline constexpr const char* Restart = "RestartButton";  // in the dialog; the menu has its own
}  // namespace GamesNames

// The list of games, in the order next and previous step through them.
inline constexpr const char* kGamePresetsListAsset = "Games/GamePresetsList.json";

struct GameEntry {
  std::string id;
  GamePresetValues values;
};

// Reads kGamePresetsListAsset ({"presets": ["Corvane", ...]}) and every game it names.
// Throws AssetError naming the file and field when one is missing or malformed, or when
// the list is empty or names a game twice.
[[nodiscard]] std::vector<GameEntry> LoadGamePresets();

// What the game selector works with, built into the screen.
struct GamesParts {
  GameObject* navigation = nullptr;
  Button* next = nullptr;
  Button* previous = nullptr;
  GameObject* indicators = nullptr;
  Template indicatorTemplate;
  Text* gameName = nullptr;
  GameObject* cover = nullptr;
  GameObject* locked = nullptr;
  PriceLabel* price = nullptr;
  MonetizeButton* pay = nullptr;
  GameOverAds* dialog = nullptr;
};

// frame is the board's 540 × 960 play frame; board places the parts around the board.
// The dialog hides bar while its offer runs.
[[nodiscard]] GamesParts BuildGamesParts(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                                         GameObject* bar);

}  // namespace quarrow
