#!/usr/bin/env bash
# Times a run of `quillmark-batch --yes --precise` over the JDK's source tree (about 15,000
# files) against a default run over the same tree, side by side in one hyperfine run, a fresh
# synced copy of the untouched tree before each run (mode-vs-default.sh).
#
#   bench/precise-batch-vs-default.sh [BUILD_DIR]      (default: build/release; RUNS=5 by default)
#
# Prints hyperfine's table and the ratio precise / default of the medians; exits non-zero above
# 1.1.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"
source "$(dirname "$0")/mode-vs-default.sh"
mode_vs_default precise 1.1 --precise
