#!/usr/bin/env python3
"""Checks that the includes of src/ follow the layers: app -> game -> platform -> SDL.

- platform/ (the engine layer) includes platform/ and outside libraries, never SDL, the
  SDL back end, a game folder or app/;
- platform/paint/ (the game's own painter) includes platform/ and outside libraries, never
  SDL or the SDL back end;
- platform/sdl/ (the SDL back end) may include the painter and SDL as well;
- the game folders include platform/ and each other, never SDL, platform/sdl/,
  platform/internal/ or app/;
- app/ may include everything but platform/internal/.

Every target shares src/ as its include root, so the compiler alone would accept a wrong
include; this check is what fails the test run.

Usage: tools/check_layers.py [SRC_DIR]   (default: the src/ beside this script's folder)
       tools/check_layers.py --self-test   (the check itself, on a small tree of its own)
Prints one line per wrong include ("file:line: layer includes target") and exits 1 when
there is any, 0 otherwise.
"""
import os
import re
import sys

GAME = {"board", "progress", "services", "boosters", "economy", "shell", "themes"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# What each layer may include.
ALLOWED = {
    "platform": {"platform", "platform/internal", "outside"},
    "platform/internal": {"platform", "platform/internal", "outside"},
    "platform/paint": {"platform", "platform/paint", "outside"},
    "platform/sdl": {"platform", "platform/internal", "platform/paint", "platform/sdl", "SDL", "outside"},
    "game": {"platform", "game", "outside"},
    "app": {"platform", "platform/paint", "platform/sdl", "SDL", "game", "app", "outside"},
}


def layer_of_path(relative):
    """The layer of a path below src/, or None outside every layer."""
    parts = relative.split("/")
    if parts[0] == "platform":
        if len(parts) > 2 and parts[1] in ("sdl", "internal", "paint"):
            return "platform/" + parts[1]
        return "platform"
    if parts[0] in GAME:
        return "game"
    if parts[0] == "app":
        return "app"
    return None


def layer_of_include(target):
    if target.startswith("SDL"):  # <SDL.h>, <SDL2/SDL.h>, <SDL_ttf.h>, ...
        return "SDL"
    if "/" not in target:
        return "outside"
    return layer_of_path(target) or "outside"


def check(src):
    faults = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            layer = layer_of_path(relative)
            if layer is None:
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(2)
                    if m.group(1) == '"' and included.startswith("."):
                        # A relative include names the file it reaches from here.
                        included = os.path.normpath(os.path.join(os.path.dirname(relative), included))
                    target = layer_of_include(included.replace(os.sep, "/"))
                    if target not in ALLOWED[layer]:
                        faults.append(f"{relative}:{number}: {layer} includes {target} ({m.group(2)})")
    return faults


def self_test():
    """The check on a small tree with one wrong include of each kind and some right ones."""
    import tempfile

    files = {
        "platform/World.h": '#include <vector>\n#include "platform/Object.h"\n',
        "platform/Bad.cpp": '#include <SDL.h>\n#include "board/Grid.h"\n#include "platform/sdl/SdlWindow.h"\n',
        "platform/sdl/SdlWindow.cpp": '#include <SDL2/SDL.h>\n#include "platform/World.h"\n'
        '#include "platform/paint/Painter.h"\n',
        "platform/paint/Painter.cpp": '#include "platform/paint/Image.h"\n#include <SDL.h>\n'
        '#include "platform/sdl/Sdl.h"\n',
        "board/Grid.h": '#include "platform/Math.h"\n#include "themes/ThemeController.h"\n',
        "board/Bad.cpp": '#include "app/Options.h"\n#include "../platform/sdl/SdlWindow.h"\n'
        '#include "platform/internal/EngineAccess.h"\n#include <SDL_ttf.h>\n',
        "app/Frontends.cpp": '#include "platform/sdl/SdlWindow.h"\n#include "board/Grid.h"\n',
    }
    expected = [
        "board/Bad.cpp:1: game includes app",
        "board/Bad.cpp:2: game includes platform/sdl",
        "board/Bad.cpp:3: game includes platform/internal",
        "board/Bad.cpp:4: game includes SDL",
        "platform/Bad.cpp:1: platform includes SDL",
        "platform/Bad.cpp:2: platform includes game",
        "platform/Bad.cpp:3: platform includes platform/sdl",
        "platform/paint/Painter.cpp:2: platform/paint includes SDL",
        "platform/paint/Painter.cpp:3: platform/paint includes platform/sdl",
    ]
    with tempfile.TemporaryDirectory() as root:
        for relative, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
            with open(os.path.join(root, relative), "w", encoding="utf-8") as f:
                f.write(text)
        found = sorted(fault.split(" (")[0] for fault in check(root))
    if found != expected:
        print("check_layers self-test: expected", expected, "found", found)
        return 1
    print("check_layers self-test: every wrong include is found, and only those")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print(f"check_layers: no source folder at {src}", file=sys.stderr)
        return 1
    faults = check(src)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the layers app -> game -> platform -> SDL")
        return 1
    print("check_layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
