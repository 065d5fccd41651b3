#!/usr/bin/env bash
# Builds the command and maps the example mesh; prints where the result is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target kelvane kelvane_plugin
mkdir -p out
build/bin/kelvane map examples/box_tower.obj -o out/box_tower.obj "$@"
echo "result: $(pwd)/out/box_tower.obj"
