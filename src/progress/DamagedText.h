#pragma once
// Keeping texts that could not be read, so that replacing them loses nothing.
#include <string>

namespace quarrow {

// Copies text to "<key>.damaged" (to "<key>.damaged.2", ".3", ... when that backup holds a
// different text; nothing is written when a backup already holds this text), logs one
// warning naming key, problem, the backup key and outcome, and returns the backup key.
std::string KeepDamagedText(const std::string& key, const std::string& text, const std::string& problem,
                            const std::string& outcome);

}  // namespace quarrow
