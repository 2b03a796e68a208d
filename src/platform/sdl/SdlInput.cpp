/*
 * Turns SDL events into the keys, text and pointer actions of a World. Handle deals with mouse,
 * touch and keyboard and passes other events on to HandleController, which keeps one entry per
 * pad. Mouse and touch share a single pointer: whichever presses first owns it until it lets go,
 * and the other is ignored meanwhile. Pad buttons and the left stick become ordinary key presses
 * by way of PadKey, which drops repeats.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/World.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {

// Scales from window to screen size and flips y, as window points count down from the top and
// screen points up from the bottom. In an 800 × 600 window with a 1600 × 1200 screen, (200, 150)
// becomes (400, 900). A window without area gives (0, 0) instead of a division by zero.
Vector2 WindowPointToScreen(Vector2 point, Vector2 windowSize, Vector2 screenSize) {
  if (windowSize.x <= 0 || windowSize.y <= 0) {
    return {};
  }
  return {point.x * screenSize.x / windowSize.x, screenSize.y - point.y * screenSize.y / windowSize.y};
}

std::optional<KeyCode> MapKey(std::int32_t sdlKey) {
  switch (sdlKey) {
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    default:
      return std::nullopt;
  }
}

std::optional<KeyCode> MapControllerButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return KeyCode::RightArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::Return;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      return KeyCode::Escape;
    default:
      return std::nullopt;
  }
}

// Two thresholds keep a stick resting near one of them from flickering. From the centre, 10000
// still gives 0 and 17000 gives 1; falling back to 10000 then keeps 1, and 8000 gives 0. A swing
// straight to -20000 gives -1 at once.
int StickDirection(int axisValue, int previous) {
  constexpr int kEngage = 16384;
  constexpr int kRelease = 8192;
  if (previous > 0 && axisValue >= kRelease) {
    return 1;
  }
  if (previous < 0 && axisValue <= -kRelease) {
    return -1;
  }
  if (axisValue >= kEngage) {
    return 1;
  }
  return axisValue <= -kEngage ? -1 : 0;
}

void SdlInput::PadKey(World& world, std::int32_t pad, KeyCode key, bool pressed) {
  Pad& p = pads_[pad];
  // insert reports whether the key was new and erase how many were removed, so a press of a key
  // already held, or a release of one not held, posts nothing.
  if (pressed ? !p.held.insert(key).second : p.held.erase(key) == 0) {
    return;
  }
  world.PostKey(key, pressed);
}

void SdlInput::CloseControllers() {
  for (auto& [id, pad] : pads_) {
    if (pad.controller != nullptr) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    }
  }
  pads_.clear();
}

bool SdlInput::HandleController(const SDL_Event& e, World& world) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // Here the event carries a device index, while the later events carry the instance id. The
      // pad is therefore stored under the id asked of the opened controller.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (c == nullptr) {
        return false;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id) != 0 && pads_[id].controller != nullptr) {
        SDL_GameControllerClose(c);  // opened already: SDL reports a pad present at start twice
        return false;
      }
      pads_[id].controller = c;
      return false;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) {
        return false;
      }
      // What the pad held is let go, so no key stays down after it is pulled out.
      const std::set<KeyCode> held = it->second.held;
      // Walks a copy, because PadKey erases each key from the pad's own set.
      for (const KeyCode k : held) {
        PadKey(world, it->first, k, false);
      }
      if (it->second.controller != nullptr) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
      }
      pads_.erase(it);
      return !held.empty();
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto key = MapControllerButton(e.cbutton.button)) {
        PadKey(world, e.cbutton.which, *key, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
      }
      return false;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) {
        return false;
      }
      Pad& pad = pads_[e.caxis.which];
      const int was = pad.stick;
      pad.stick = StickDirection(e.caxis.value, was);
      if (pad.stick == was) {
        return false;
      }
      // The old direction is let go before the new one is pressed: a swing from left to right
      // posts LeftArrow up, then RightArrow down.
      if (was != 0) {
        PadKey(world, e.caxis.which, was < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow, false);
      }
      if (pad.stick != 0) {
        PadKey(world, e.caxis.which, pad.stick < 0 ? KeyCode::LeftArrow : KeyCode::RightArrow, true);
      }
      return true;
    }
    default:
      return false;
  }
}

Vector2 SdlInput::MouseToScreen(int x, int y) const {
  return WindowPointToScreen({static_cast<float>(x), static_cast<float>(y)}, windowSize_, outputSize_);
}

// SDL gives touch positions as fractions of the window, hence a window size of 1 × 1: (0.25, 0.25)
// on a 1600 × 1200 output becomes (400, 900).
Vector2 SdlInput::FingerToScreen(float x, float y) const { return WindowPointToScreen({x, y}, {1, 1}, outputSize_); }

void SdlInput::Pointer(World& world, int action, Vector2 position) {
  world.PostPointer(static_cast<PointerAction>(action), position);
  lastPointer_ = position;
}

// Ends a press without an event of its own, so the Up goes to the last posted position. Pressed is
// read before the state it depends on is cleared.
bool SdlInput::Release(World& world) {
  const bool pressed = Pressed();
  if (pressed) {
    Pointer(world, static_cast<int>(PointerAction::Up), lastPointer_);
  }
  mouseDown_ = false;
  finger_.reset();
  return pressed;
}

bool SdlInput::Handle(const SDL_Event& e, World& world) {
  constexpr int kDown = static_cast<int>(PointerAction::Down);
  constexpr int kMove = static_cast<int>(PointerAction::Move);
  constexpr int kUp = static_cast<int>(PointerAction::Up);
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID; taking those too would
      // count one tap twice.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !finger_) {
        mouseDown_ = true;
        Pointer(world, kDown, MouseToScreen(e.button.x, e.button.y));
        return true;
      }
      return false;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
        Pointer(world, kMove, MouseToScreen(e.motion.x, e.motion.y));
        return true;
      }
      return false;
    case SDL_MOUSEBUTTONUP:
      if (mouseDown_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = false;
        Pointer(world, kUp, MouseToScreen(e.button.x, e.button.y));
        return true;
      }
      return false;
    case SDL_FINGERDOWN:
      if (!finger_ && !mouseDown_) {
        finger_ = e.tfinger.fingerId;
        Pointer(world, kDown, FingerToScreen(e.tfinger.x, e.tfinger.y));
        return true;
      }
      return false;
    case SDL_FINGERMOTION:
      // An empty finger_ equals no id, so motion of a finger that does not own the pointer is
      // ignored.
      if (finger_ == e.tfinger.fingerId) {
        Pointer(world, kMove, FingerToScreen(e.tfinger.x, e.tfinger.y));
        return true;
      }
      return false;
    case SDL_FINGERUP:
      if (finger_ == e.tfinger.fingerId) {
        finger_.reset();
        Pointer(world, kUp, FingerToScreen(e.tfinger.x, e.tfinger.y));
        return true;
      }
      return false;
    case SDL_TEXTINPUT:
      world.PostText(e.text.text);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
        world.PostText("\b");  // repeats too, as a held backspace deletes on
        return true;
      }
      // Auto-repeat is dropped, so a held key posts one press. The release of backspace also comes
      // here and maps to nothing.
      if (e.key.repeat == 0) {
        if (const auto key = MapKey(e.key.keysym.sym)) {
          world.PostKey(*key, e.type == SDL_KEYDOWN);
          return true;
        }
      }
      return false;
    default:
      return HandleController(e, world);
  }
}

}  // namespace quarrow
