// A game controller as the game's keys: its buttons, and its stick with some hysteresis.
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include "platform/sdl/Sdl.h"

namespace quarrow {
namespace {

TEST(ControllerMapTest, ButtonsStandForTheKeysOfTheSameMeaning) {
  struct Case {
    int button;
    std::optional<KeyCode> key;
  };
  // Two buttons may share a key, as B and Start do. A button with no counterpart must give
  // nullopt, not some default key.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::LeftArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::RightArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::DownArrow},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::UpArrow},
      {SDL_CONTROLLER_BUTTON_A, KeyCode::Return},
      {SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
      {SDL_CONTROLLER_BUTTON_START, KeyCode::Escape},
      {SDL_CONTROLLER_BUTTON_X, std::nullopt},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(MapControllerButton(c.button), c.key);
  }
}

TEST(ControllerMapTest, TheStickEngagesPastHalfWayAndLetsGoBelowAQuarter) {
  struct Case {
    int value;
    int previous;
    int expected;
  };
  // From rest, 16383 is not enough and 16384 engages. Once engaged, the direction holds down to
  // 8192 and lets go at 8191, so a stick trembling around one threshold does not repeat the key.
  // The previous direction helps only its own side: 10000 holds after 1 but gives 0 after -1,
  // while -20000 after 1 flips straight to -1 without passing through 0.
  const Case cases[] = {
      {0, 0, 0},       {16383, 0, 0},   {16384, 0, 1},  {-16384, 0, -1}, {32767, 0, 1},
      {-32768, 0, -1}, {10000, 1, 1},   {8192, 1, 1},   {8191, 1, 0},    {-10000, -1, -1},
      {-8191, -1, 0},  {-20000, 1, -1}, {20000, -1, 1}, {10000, -1, 0},  {-10000, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " after " + std::to_string(c.previous));
    EXPECT_EQ(StickDirection(c.value, c.previous), c.expected);
  }
}

}  // namespace
}  // namespace quarrow
