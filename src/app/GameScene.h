#pragma once
// The game screen as authored: a scene builder registered under kGameSceneName.

namespace quarrow {

inline constexpr const char* kGameSceneName = "Game";

// Registers the game scene's builder with the current World's SceneManager.
void RegisterGameScene();

}  // namespace quarrow
