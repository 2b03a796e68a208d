/*
 * Finds a backup key for an unreadable text, stores the text there unless an equal copy exists,
 * and logs how that went.
 */
#include "progress/DamagedText.h"

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {

std::string KeepDamagedText(const std::string& key, const std::string& text, const std::string& problem,
                            const std::string& outcome) {
  std::string backup;
  // Stays true when an equal copy is found, as nothing needs writing then. It turns false when a
  // new copy was not persisted, and the key is returned even so.
  bool kept = true;
  for (int n = 1;; ++n) {
    backup = key + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
    if (!PlayerPrefs::HasKey(backup)) {
      kept = PlayerPrefs::Persisted(PlayerPrefs::SetString(backup, text));
      break;
    }
    if (PlayerPrefs::GetString(backup) == text) {
      break;
    }
  }
  Debug::LogWarning("\"" + key + "\" holds a damaged text (" + problem + "); " +
                    (kept ? "kept a copy under \"" + backup + "\"" : std::string("no store to keep a copy in")) + "; " +
                    outcome);
  return backup;
}

}  // namespace quarrow
