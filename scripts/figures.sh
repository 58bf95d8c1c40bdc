#!/usr/bin/env bash
# Builds the fault runs with their full runs (-DZAN_FAULT_FIGURES=ON) in
# build/figures, runs every fault run one after the other (a run's timing
# figures say nothing when others share the machine) and writes the figures
# of all of them as one table, build/figures/figures.md, printed too. The
# README's "Fault runs and their figures" says how to read it. Exits 1 when
# a run failed (its problems are listed under the table).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/figures
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAN_FAULT_FIGURES=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target faultmember
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L faults) || status=1
python3 tests/faults/figures_table.py "$build/tests/faults" > "$build/figures.md"
cat "$build/figures.md"
exit $status
