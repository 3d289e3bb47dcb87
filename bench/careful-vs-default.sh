#!/usr/bin/env bash
# Times a warm-cache run of `quillmark-batch --yes --careful` over the JDK's source tree (about
# 15,000 files) against a default run over the same tree, side by side in one hyperfine run.
# Before each run a fresh copy of the untouched tree is laid down (a run changes the tree). Each
# run leaves much written back to disk later, so a command timed after another pays for some of
# its writes: the commands are timed in the order default, careful, careful, default, and each
# mode's two series are taken together.
#
#   bench/careful-vs-default.sh [BUILD_DIR]      (default: build/release)
#
# Prints hyperfine's table and the ratio careful / default of the medians; exits non-zero above
# 1.2.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"

hyperfine --warmup 1 --runs "${RUNS:-5}" \
  --prepare "rm -rf '$work/tree' && cp -r '$work/pristine' '$work/tree'" \
  --export-json "$work/times.json" \
  -n default "'$batch' --yes --quiet '$work/tree'" \
  -n careful "'$batch' --yes --quiet --careful '$work/tree'" \
  -n "careful again" "'$batch' --yes --quiet --careful '$work/tree'" \
  -n "default again" "'$batch' --yes --quiet '$work/tree'"

python3 - "$work/times.json" <<'PY'
import json, statistics, sys
times = {"default": [], "careful": []}
for result in json.load(open(sys.argv[1]))["results"]:
    times[result["command"].split()[0]] += result["times"]
medians = {mode: statistics.median(runs) for mode, runs in times.items()}
ratio = medians["careful"] / medians["default"]
print(f"medians of {len(times['default'])} runs each: default {medians['default']:.3f} s, "
      f"careful {medians['careful']:.3f} s")
print(f"careful / default (medians): {ratio:.3f} (target at most 1.2)")
sys.exit(0 if ratio <= 1.2 else 1)
PY
