#!/usr/bin/env bash
# Times the precise pass against the default pass over the JDK's source tree held in memory:
# TFileRewriter::Rewrite of every file (the split, the pass's plan and the rendering, CR LF line
# ends) in each mode, side by side in alternating rounds of one process on one core
# (rewrite_bench --tree --precise). No file is written.
#
#   bench/precise-vs-default.sh [BUILD_DIR]      (default: build/release; RUNS=5 rounds)
#
# Exits non-zero when the precise pass takes more than 1.5 times the default pass.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"
taskset -c 0 "$build/bin/rewrite_bench" --tree "$work/pristine" --repeats "${RUNS:-5}" --precise
