#!/usr/bin/env bash
# Builds everything and runs every test. KELVANE_WERROR=ON in the environment turns compiler
# warnings into errors (CI does; a user's build is not stopped by a newer compiler's new warning).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR="${KELVANE_WERROR:-OFF}" > /dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
