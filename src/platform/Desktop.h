#pragma once
// What the desktop says about the player's preferences, where it says anything.
namespace quarrow::Desktop {

// True when the desktop asks programs to keep animation down: GTK's
// "gtk-enable-animations = false" (or 0) in $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else in
// ~/.config/gtk-3.0/settings.ini. False when nothing says so.
[[nodiscard]] bool PrefersReducedMotion();

}  // namespace quarrow::Desktop
