#pragma once
// The four texts exchanged with the cloud saved games: what was last read from the cloud,
// or what is to be written there next.
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace quarrow {

class CloudVariables : public Component {
 public:
  // NOLINTBEGIN(readability-identifier-naming): the names of the cloud texts.
  inline static std::string game_state;     // JSON of the current game's state record
  inline static std::string user_progress;  // JSON of the player's progress
  inline static std::string level_type;     // "SIMPLE" or "INFINITE"
  inline static std::int32_t sfx = 0;       // 0 = sound on, 1 = sound off
  // NOLINTEND(readability-identifier-naming)

  // Empties the four texts (a new run in the same process).
  static void Reset() {
    game_state.clear();
    user_progress.clear();
    level_type.clear();
    sfx = 0;
  }
};

}  // namespace quarrow
