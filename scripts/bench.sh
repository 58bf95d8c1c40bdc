#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them, headless;
# arguments go to each benchmark (for example --benchmark_filter=...). Fails
# at the end if any benchmark failed, after running the others.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF -DZAN_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"
# No window is shown: no display is needed.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The programs only: the build keeps folders of its own beside them.
mapfile -t benches < <(find build/bench/bench -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmark programs in build/bench/bench" >&2; exit 1; }
failed=()
for b in "${benches[@]}"; do
    echo "== $(basename "$b")"
    "$b" "$@" </dev/null || failed+=("$(basename "$b")")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
