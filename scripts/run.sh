#!/usr/bin/env bash
# Builds the program and opens the bundled demonstration web in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/app/quillpost" resources/demoweb/quillpost.htm "$@"
