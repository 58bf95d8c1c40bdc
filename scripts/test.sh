#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test (unit, scripted-peer, fuzz) headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZAN_SANITIZE=ON -DZAN_FUZZ=ON -DZAN_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j"$jobs"
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
