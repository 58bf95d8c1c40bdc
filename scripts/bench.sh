#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them; arguments go
# to each benchmark (for example --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF -DZAN_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done
