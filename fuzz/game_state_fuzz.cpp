// Stored game-state texts: parsing never crashes, a refused text leaves the record as it
// was and says why, and what is accepted writes back to a text that reads back the same.
// Snapshot undo on whatever was accepted must stay within the lists it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "progress/GameState.h"

namespace {

using quarrow::fuzz::Fail;
constexpr const char* kTarget = "game_state_fuzz";

// A record with every field set, so that a partial or refused text shows up in the output.
constexpr const char* kPopulated =
    R"({"score":12,"topScoreSimple":40,"topScoreInfinite":7,"field":[2,0,4,0,8,0,0,0],"nextBricks":[],)"
    R"("fieldSaves":[{"score":3,"field":[2,0,0,0,0,0,0,0],"nextBricks":[]}],"isGameOver":false,)"
    R"("themeId":"Dusk","saves":[{"currentBrick":4,"highestBrick":8,"startIndex":1,"endIndex":3,)"
    R"("nextBrick":2}],"currentBrickCoordsCoords":{"x":1,"y":3},"currentBrick":2,"highestBrick":8,)"
    R"("startIndex":1,"endIndex":3,"nextBrick":4})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarrow::GameStateQuarrow;
  const std::string text(reinterpret_cast<const char*>(data), size);

  GameStateQuarrow reread;
  std::string written;
  if (!quarrow::fuzz::AcceptedAndReadBack(kTarget, kPopulated, text, reread, written)) {
    return 0;
  }

  // Undo consumes at most the snapshots the text held, then refuses.
  const std::size_t snapshots = reread.SnapshotCount();
  std::size_t undone = 0;
  while (reread.UndoGameState()) {
    if (++undone > snapshots) {
      Fail(kTarget, "undo went past the stored snapshots", written);
    }
  }
  if (undone != snapshots) {
    Fail(kTarget, "undo stopped before the stored snapshots ran out", written);
  }
  reread.SaveGameState();
  if (reread.SnapshotCount() != 1) {
    Fail(kTarget, "a snapshot after undoing everything is not the only one", written);
  }
  return 0;
}
