/*
 * Reads the store on every call and keeps no copy, so a choice saved by SetIsOn counts from the
 * next IsOn, with the desktop's preference as the fallback.
 */
#include "shell/ReduceMotion.h"

#include <string>

#include "platform/Desktop.h"
#include "platform/KeyValueStore.h"
#include "progress/DamagedText.h"

namespace quarrow::ReduceMotion {

bool IsOn() {
  if (!PlayerPrefs::HasKey(kSaveKey)) {
    return Desktop::PrefersReducedMotion();
  }
  const std::string text = PlayerPrefs::GetString(kSaveKey);
  // Only the exact texts SetIsOn writes are accepted; "true" or an empty text counts as damaged.
  if (text == "1" || text == "0") {
    return text == "1";
  }
  const std::string backup =
      KeepDamagedText(kSaveKey, text, "neither \"0\" nor \"1\"", "following the desktop's setting");
  // Off its key once the copy is safe, so the warning comes once.
  if (PlayerPrefs::HasKey(backup)) {
    (void)PlayerPrefs::DeleteKey(kSaveKey);
  }
  return Desktop::PrefersReducedMotion();
}

bool SetIsOn(bool value) { return PlayerPrefs::SetString(kSaveKey, value ? "1" : "0") == SaveResult::Saved; }

}  // namespace quarrow::ReduceMotion
