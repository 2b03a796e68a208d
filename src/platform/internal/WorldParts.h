#pragma once
// What the World's own source files share: the records behind its private members and
// the tolerance of its waits. World.cpp holds scenes, the lifecycle and the frame;
// WorldDestroy.cpp the deferred destroy; WorldRoutines.cpp timed routines;
// WorldPointer.cpp input, pointer dispatch, drawing order and hit tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

// Remaining waits at or below this count as done, so sums of frame times that should
// reach a delay exactly do not miss it by a rounding error.
inline constexpr double kWaitEpsilon = 1e-6;

struct World::Routine {
  RoutineId id = 0;
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;
  std::function<bool()> step;
  double wait = -1;  // < 0: a per-frame routine
  bool scaled = true;
  std::string name;
  bool dead = false;
  long askedInFrame = -1;  // the frame that started it, or -1 between frames
};

struct World::PointerState {
  bool down = false;
  bool dragging = false;
  Vector2 pressPosition;
  Vector2 lastPosition;
  Ref<GameObject> press;  // receives up
  Ref<GameObject> click;  // may receive the click
  Ref<GameObject> drag;   // receives drags
};

struct World::DrawCache {
  // A graphic under a canvas, with the canvases that may set its drawing order: the
  // [chainBegin, chainEnd) entries of chains, outermost first; the first always sets it,
  // each further one only while it overrides sorting.
  struct Entry {
    Graphic* graphic;
    std::uint32_t chainBegin;
    std::uint32_t chainEnd;
  };
  std::vector<Entry> entries;  // in hierarchy order
  std::vector<Canvas*> chains;
  // The versions the entries were gathered at.
  std::uint64_t hierarchy = 0;
  std::uint64_t activation = 0;
  std::uint64_t state = 0;
};

// Forgets which keys are held and which changed (a new World starts with none).
void ResetKeyStates();

}  // namespace quarrow
