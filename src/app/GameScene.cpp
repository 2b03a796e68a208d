// The game screen: the camera, the root canvas with its background and the title, and the
// "Corvane" board.
#include "app/GameScene.h"

#include "app/BoostersScreen.h"
#include "app/CorvaneBoard.h"
#include "app/GameScreen.h"
#include "platform/Effect.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "boosters/BoosterPreset.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {
constexpr Color kBackground = Color::Hex(0x1B1E2B);
constexpr const char* kBoardGameId = "Corvane";
}  // namespace

void RegisterGameScene() {
  // Read once at start-up, where a missing or malformed asset stops the game before it runs.
  Effects::Register("DestroyVFX");
  Effects::Register("CoinVFX");
  const GamePresetValues preset = LoadGamePreset(kBoardGameId);
  const std::string aboutUrl = LoadAboutUrl();
  (void)LoadGameBoosters(kBoardGameId);
  SceneManager::Register(kGameSceneName, [preset, aboutUrl](Scene&) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Camera>()->backgroundColor = kBackground;

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();

    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
    UserProgress::Current().SetCurrentGameId(kBoardGameId);

    // The screen around the board (counters, menu, sound and level buttons); the board
    // goes into its play frame.
    const GameScreen screen = BuildGameScreen(cameraObject, canvas, preset, aboutUrl);
    // The selector builds the board into the play frame, with its boosters bar.
    BuildGameSelector(canvas, screen.playFrame, preset, kBoardGameId, MakeCorvaneBoardTemplate(preset));
  });
}

}  // namespace quarrow
