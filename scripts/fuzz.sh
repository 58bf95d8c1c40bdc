#!/usr/bin/env bash
# Runs every fuzz target for MINUTES minutes each, in a sanitizer build of
# its own (build/fuzz, optimised, so a run gets further than in the test
# build). A crash, leak or time-out a target finds is kept as a regression
# case in the target's folder of kept inputs under tests/, which the suite
# replays from then on; the inputs that reach new code grow a corpus in the
# build. At the end it prints the executions of each target and what it
# kept, and fails if any target found something.
#
#   scripts/fuzz.sh MINUTES [--jobs N]     N targets at once (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 MINUTES [--jobs N]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
minutes=$1
shift
jobs=1
while [ $# -gt 0 ]; do
    case $1 in
        --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
        *) usage ;;
    esac
done
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 && $jobs =~ ^[0-9]+$ && $jobs -gt 0 ]] || usage

scripts/install-deps.sh
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZAN_SANITIZE=ON -DZAN_FUZZ=ON -DZAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

# One script per target, written by the build (zan_add_fuzz).
mapfile -t runs < <(find "$build/fuzz-runs" -name 'fuzz_*.sh' | sort)
[ ${#runs[@]} -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
logs="$build/fuzz-logs"
mkdir -p "$logs"

# The kept cases, to tell after the runs which ones are new.
kept_cases() {
    sed -n 's/^# crashes: //p' "${runs[@]}" | sort -u | while read -r folder; do
        find "$folder" -maxdepth 1 -type f
    done | sort
}
kept_before=$(mktemp)
trap 'rm -f "$kept_before"' EXIT
kept_cases >"$kept_before"

echo "Fuzzing ${#runs[@]} targets for $minutes min each, $jobs at a time; logs in $logs"
running=0
for run in "${runs[@]}"; do
    name=$(basename "$run" .sh)
    rm -f "$logs/$name.status"
    (
        code=0
        sh "$run" $((minutes * 60)) keep >"$logs/$name.log" 2>&1 || code=$?
        echo "$code" >"$logs/$name.status"
    ) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
printf '\n%-24s %14s %10s  %s\n' target executions "per second" result
for run in "${runs[@]}"; do
    name=$(basename "$run" .sh)
    log="$logs/$name.log"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then
        result=clean
    else
        result="FOUND SOMETHING (see $log)"
        status=1
    fi
    printf '%-24s %14s %10s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "$result"
done

new=$(kept_cases | comm -13 "$kept_before" -)
if [ -n "$new" ]; then
    echo
    echo "Kept as regression cases (commit them with their fix):"
    echo "$new"
    status=1
fi
exit $status
