#pragma once
// The games this build has, by game id (the names of its game presets). A game id read from
// the store or the cloud is checked here before any resource path is built from it.
#include <string>

namespace quarrow::GameIds {

// Adds a game preset's id (start-up registers every preset it has).
void Register(const std::string& id);
// Forgets every registered id (tests).
void ClearForTests();
// True for a registered id. Before any is registered (a test of one subsystem), true for a
// plain name: 1 to 64 ASCII letters, digits and underscores.
[[nodiscard]] bool IsKnown(const std::string& id);

}  // namespace quarrow::GameIds
