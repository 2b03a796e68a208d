#pragma once
// SDL's mouse, finger and key events as the World's input. The engine follows one pointer:
// the left mouse button, or the first finger down until it lifts.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "platform/Input.h"
#include "platform/Math.h"

union SDL_Event;

namespace quarrow {

class World;

// A point of a window (origin top-left, y down, in window units) in screen pixels (origin
// bottom-left, y up) of a screen of screenSize pixels showing that window.
[[nodiscard]] Vector2 WindowPointToScreen(Vector2 point, Vector2 windowSize, Vector2 screenSize);

// The game's key for an SDL key code (SDL_Keycode), if it has one.
[[nodiscard]] std::optional<KeyCode> MapKey(std::int32_t sdlKey);

// The key a game controller button (SDL_GameControllerButton) stands for: the d-pad
// steers (down and up drop), A drops and confirms the default button, B goes back, Start
// opens the menu.
[[nodiscard]] std::optional<KeyCode> MapControllerButton(int button);

// Where the stick points along one axis (−1, 0, +1) for an axis value of −32768 … 32767,
// given where it pointed before: it engages past half way and lets go below a quarter, so
// a stick resting near the threshold does not chatter.
[[nodiscard]] int StickDirection(int axisValue, int previous);

class SdlInput {
 public:
  // The window's size in window units and its drawable size in pixels, for the events
  // that follow.
  void SetSizes(Vector2 windowSize, Vector2 outputSize) {
    windowSize_ = windowSize;
    outputSize_ = outputSize;
  }
  // Posts e to world when it is input the game takes; true then.
  bool Handle(const SDL_Event& e, World& world);
  // Ends a press in progress where the pointer was last (the window lost the focus); true
  // when there was one.
  bool Release(World& world);
  [[nodiscard]] bool Pressed() const { return mouseDown_ || finger_.has_value(); }
  // Closes the open game controllers; before SDL shuts down.
  void CloseControllers();

 private:
  // A game controller plugged in (also one present at start) or pulled out.
  bool HandleController(const SDL_Event& e, World& world);
  void PadKey(World& world, std::int32_t pad, KeyCode key, bool pressed);

  void Pointer(World& world, int action, Vector2 position);
  [[nodiscard]] Vector2 MouseToScreen(int x, int y) const;
  [[nodiscard]] Vector2 FingerToScreen(float x, float y) const;

  Vector2 windowSize_;
  Vector2 outputSize_;
  bool mouseDown_ = false;
  std::optional<std::int64_t> finger_;
  Vector2 lastPointer_;
  struct Pad {
    void* controller = nullptr;  // SDL_GameController
    int stick = 0;               // where the left stick points along x
    std::set<KeyCode> held;
  };
  std::map<std::int32_t, Pad> pads_;  // by joystick instance id
};

}  // namespace quarrow
