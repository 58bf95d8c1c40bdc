#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF -DZAN_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target bench_packet bench_show bench_canvas
build/bench/bench/bench_packet "$@"
build/bench/bench/bench_show
build/bench/bench/bench_canvas
