#!/usr/bin/env bash
# Times the comment pass alone over the JDK's source tree held in memory: the split,
# InsertDocComments and the join of every file together, against std::count of the LF bytes of
# the same files, side by side in the same rounds of one process (rewrite_bench --tree), once by
# default and once in careful mode. No file is written.
#
#   bench/pass-vs-count.sh [BUILD_DIR]      (default: build/release; RUNS=5 rounds)
#
# Exits non-zero when the default pass takes more than 10 times the count.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"
taskset -c 0 "$build/bin/rewrite_bench" --tree "$work/pristine" --repeats "${RUNS:-5}" --careful || true
taskset -c 0 "$build/bin/rewrite_bench" --tree "$work/pristine" --repeats "${RUNS:-5}"
