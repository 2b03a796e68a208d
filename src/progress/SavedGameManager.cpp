#include "progress/SavedGameManager.h"

namespace quarrow {

SavedGameManager& SavedGameManager::Instance() {
  static SavedGameManager instance;
  return instance;
}

}  // namespace quarrow
