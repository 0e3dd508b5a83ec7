#!/usr/bin/env bash
# Installs what is missing, builds Ardoven and generates a default map
# (a 20 x 20 flat map named "New map") into ./out. The desktop program is
# built too when Qt 6 is present: ./build/src/ui/ardoven.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DARDOVEN_TESTS=OFF -DARDOVEN_BENCH=OFF
cmake --build "$root/build" -j"$(nproc)"
mkdir -p "$root/out"
"$root/build/ardoven-cli" generate --overwrite "$root/out"
