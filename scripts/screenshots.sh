#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program under Xvfb: the main
# window, every dialog, the about box and a job in progress, into docs/.
# Needs a build in ./build (or BUILD=...) with the desktop program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
cmake --build "$build" --target ardoven-screenshots
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
mkdir -p "$root/docs"
XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/src/ui/ardoven-screenshots" "$root/docs"
