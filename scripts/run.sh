#!/usr/bin/env bash
# Builds the program and runs the main job on the bundled demonstration web.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/app/quillpost" ]; then
  exec "$build/app/quillpost" resources/demoweb/quillpost.htm "$@"
fi
# Until the viewer exists: pack the demo web into a store and list it, and
# paint its start page as the viewer will show it.
out="$build/demoweb.qpw"
"$build/app/quillpost-store" pack resources/demoweb "$out" --start QUILLPOST.HTM --caption "Quillpost demonstration"
"$build/app/quillpost-store" list "$out"
QT_QPA_PLATFORM=offscreen "$build/app/quillpost-render" resources/demoweb/quillpost.htm --png "$build/demoweb.png"
echo "The start page as the viewer lays it out: $build/demoweb.png"
