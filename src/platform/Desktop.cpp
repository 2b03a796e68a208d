/*
 * Answers one yes-or-no question from GTK's per-user settings file. The environment picks a single
 * path, and a file that is absent, unreadable or silent on the key gives false.
 */
#include "platform/Desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quarrow::Desktop {

namespace {

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string GtkSettingsPath() {
  // A relative or empty value is passed over in favour of HOME, but an absolute one settles the
  // path even if no file is there.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    return std::string(config) + "/gtk-3.0/settings.ini";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::string(home) + "/.config/gtk-3.0/settings.ini";
  }
  return {};
}

}  // namespace

bool PrefersReducedMotion() {
  const std::string path = GtkSettingsPath();
  if (path.empty()) {
    return false;
  }
  std::ifstream in(path);
  std::string line;
  // A settings file is a few lines; anything longer is not one.
  for (int n = 0; n < 1000 && std::getline(in, line); ++n) {
    const auto eq = line.find('=');
    // Section headers hold no '=' and drop out here; a commented-out key keeps its '#' and so
    // fails to match.
    if (eq == std::string::npos || Trimmed(line.substr(0, eq)) != "gtk-enable-animations") {
      continue;
    }
    std::string value = Trimmed(line.substr(eq + 1));
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "false" || value == "0";
  }
  return false;
}

}  // namespace quarrow::Desktop
