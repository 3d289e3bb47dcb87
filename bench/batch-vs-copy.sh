#!/usr/bin/env bash
# Times a warm-cache run of `quillmark-batch --yes` over the JDK's source tree (about 15,000
# files) against `cp -r` of the same tree to a sibling folder, side by side in one hyperfine
# run. Before each run a fresh copy of the untouched tree is laid down (a run changes the tree).
# A third command, safe_replace_floor, does only the reading, the writing beside and the
# rename of every listed file: the least any rewrite that never tears a file costs here.
#
#   bench/batch-vs-copy.sh [BUILD_DIR]      (default: build/release)
#
# Prints hyperfine's table and the ratio batch / copy; exits non-zero above 1.5.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"
floor="$(cd "$build" && pwd)/bin/safe_replace_floor"

"$batch" --list "$work/pristine" | sed "s|^$work/pristine|$work/tree|" > "$work/list"

hyperfine --warmup 1 --runs "${RUNS:-5}" \
  --prepare "rm -rf '$work/tree' '$work/copy' && cp -r '$work/pristine' '$work/tree'" \
  --export-json "$work/times.json" \
  -n batch "'$batch' --yes --quiet '$work/tree'" \
  -n copy "cp -r '$work/tree' '$work/copy'" \
  -n floor "'$floor' < '$work/list'"

python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ratio = runs["batch"]["median"] / runs["copy"]["median"]
floor = runs["floor"]["median"] / runs["copy"]["median"]
print(f"batch / copy (medians): {ratio:.2f} (target at most 1.5)")
print(f"floor / copy (medians): {floor:.2f}; batch / floor: {ratio / floor:.2f}")
sys.exit(0 if ratio <= 1.5 else 1)
PY
