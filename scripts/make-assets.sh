#!/usr/bin/env bash
# Makes the desktop program's pictures in src/ui/assets: the logo and icon,
# one 250 x 200 preview per world type and one per border kind, drawn from
# maps the program generates, seen from above (mapcheck's renderer). A world
# type this build cannot generate yet gets a labelled placeholder; run this
# again once it can. Needs a build in ./build (ardoven-cli, ardoven-assets).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
cli=$build/ardoven-cli
tool=$build/src/ui/ardoven-assets
mapcheck=$root/../shared/tools/mapcheck/mapcheck.js
[ -f "$mapcheck" ] || mapcheck=/work/shared/tools/mapcheck/mapcheck.js
assets=$root/src/ui/assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
mkdir -p "$assets/previews" "$assets/borders" "$assets/logo"

"$tool" logo /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf "$assets/logo/logo.png" \
  "$assets/logo/icon.png"

# picture NAME OUT W H LABEL generate options...
# A map drawn from above; with CAVE_Y set, a slice through it at that height
# instead (the tunnel world is all stone and bedrock from above).
picture() {
  local name=$1 out=$2 w=$3 h=$4 label=$5
  shift 5
  if "$cli" generate --quiet --overwrite --seed 20261215 --name "$name" "$@" "$work" >/dev/null 2>&1; then
    if [ -n "${CAVE_Y:-}" ]; then
      "$cli" render -q --view cave --y "$CAVE_Y" --png "$work/$name.png" "$work/$name" >/dev/null
    else
      node "$mapcheck" "$work/$name" --render "$work/$name.png" >/dev/null
    fi
    "$tool" preview "$work/$name.png" "$out" "$w" "$h"
  else
    "$tool" placeholder "$label" "$out" "$w" "$h"
  fi
  echo "wrote $out"
}

picture flat "$assets/previews/flat.png" 250 200 "Flat map" --type flat --width 20 --length 16 \
  --border castle --towers 1
picture original "$assets/previews/original.png" 250 200 "Original Map" --type original --width 20 --length 16
picture forest "$assets/previews/forest.png" 250 200 "Forest map" --type forest --width 20 --length 16 \
  --set clearings=2
picture desert "$assets/previews/desert.png" 250 200 "Desert map" --type desert --width 40 --length 32 \
  --set oases=1 --set villages=1
picture islands "$assets/previews/islands.png" 250 200 "Floating islands" --type islands --width 20 --length 16
picture planetoids "$assets/previews/planetoids.png" 250 200 "Planetoids" --type planetoids --width 20 --length 16
picture biospheres "$assets/previews/biospheres.png" 250 200 "BioSpheres" --type biospheres --size 50
CAVE_Y=40 picture tunnels "$assets/previews/tunnels.png" 250 200 "Golden tunnels" --type tunnels --width 20 \
  --length 16

picture normal "$assets/borders/normal.png" 180 150 "Normal transition" --type original --size 12
picture wall "$assets/borders/wall.png" 180 150 "Wall" --type original --size 12 --border wall --wall-thickness 4
picture void "$assets/borders/void.png" 180 150 "Void" --type original --size 10 --border void --void-width 2
picture castle "$assets/borders/castle.png" 180 150 "Castle Wall" --type original --size 12 --border castle
