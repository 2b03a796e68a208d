#include "progress/StorageKeys.h"

#include "progress/UserProgress.h"

namespace quarrow {

namespace {
std::string& Latched() {
  static std::string key;
  return key;
}
}  // namespace

const std::string& StorageKeys::PPK_GAME_STATE() {
  std::string& key = Latched();
  // An id is taken only once one is known: latching "" would key the run's game state
  // under the empty name.
  if (key.empty()) {
    key = UserProgress::Current().CurrentGameId();
  }
  return key;
}

void StorageKeys::ResetForTests() { Latched().clear(); }

}  // namespace quarrow
