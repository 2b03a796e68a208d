// Stored game-state texts: parsing never crashes, a refused text leaves the record as it
// was and says why, and what is accepted writes back to a text that reads back the same.
// Snapshot undo on whatever was accepted must stay within the lists it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "progress/GameState.h"

namespace {

// A record with every field set, so that a partial or refused text shows up in the output.
constexpr const char* kPopulated =
    R"({"score":12,"topScoreSimple":40,"topScoreInfinite":7,"field":[2,0,4,0,8,0,0,0],"nextBricks":[],)"
    R"("fieldSaves":[{"score":3,"field":[2,0,0,0,0,0,0,0],"nextBricks":[]}],"isGameOver":false,)"
    R"("themeId":"Dusk","saves":[{"currentBrick":4,"highestBrick":8,"startIndex":1,"endIndex":3,)"
    R"("nextBrick":2}],"currentBrickCoordsCoords":{"x":1,"y":3},"currentBrick":2,"highestBrick":8,)"
    R"("startIndex":1,"endIndex":3,"nextBrick":4})";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "game_state_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarrow::GameStateQuarrow;
  const std::string text(reinterpret_cast<const char*>(data), size);

  GameStateQuarrow record;
  std::string error;
  if (!record.FromJson(kPopulated, error)) Fail("the populated record does not parse", error);
  const std::string before = record.ToJson();

  error.clear();
  if (!record.FromJson(text, error)) {
    if (error.empty()) Fail("a refused text gives no reason", text);
    if (record.ToJson() != before) Fail("a refused text changed the record", text);
    return 0;
  }

  const std::string written = record.ToJson();
  GameStateQuarrow reread;
  error.clear();
  if (!reread.FromJson(written, error)) Fail("a written text does not read back", written + "\n" + error);
  if (reread.ToJson() != written) Fail("a written text reads back different", written + "\n" + reread.ToJson());

  // Undo consumes at most the snapshots the text held, then refuses.
  const std::size_t snapshots = reread.SnapshotCount();
  std::size_t undone = 0;
  while (reread.UndoGameState()) {
    if (++undone > snapshots) Fail("undo went past the stored snapshots", written);
  }
  if (undone != snapshots) Fail("undo stopped before the stored snapshots ran out", written);
  reread.SaveGameState();
  if (reread.SnapshotCount() != 1) Fail("a snapshot after undoing everything is not the only one", written);
  return 0;
}
