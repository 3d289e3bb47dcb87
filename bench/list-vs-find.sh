#!/usr/bin/env bash
# Times `quillmark-batch --list ROOT` against `find ROOT -name '*.java'` on two warm-cache trees,
# side by side in one hyperfine run per tree: the JDK's source tree (about 16,000 entries) and
# 1,600 folders of 100 empty .java files each (about 160,000 entries). Both commands write to
# /dev/null. The commands are timed in the order list, find, find, list, and each command's two
# series are taken together, so that a spell of load on the machine falls on both alike.
#
#   bench/list-vs-find.sh [BUILD_DIR]      (default: build/release)
#
# Prints hyperfine's tables and the ratio list / find of the medians for each tree; exits with 1
# when one is above 2.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"

flat="$work/flat"
mkdir "$flat"
for i in $(seq 1 1600); do
  mkdir "$flat/d$i"
  (cd "$flat/d$i" && touch $(seq -f 'F%g.java' 1 100))
done

# The list must be the tree's files, as find gives them (find's order is not the list's).
for tree in "$work/pristine" "$flat"; do
  if ! cmp -s <("$batch" --list "$tree" | sort) <(find "$tree" -name '*.java' -type f | sort); then
    echo "the list of $tree is not the set of its .java files" >&2
    exit 2
  fi
done

for tree in pristine flat; do
  root="$work/$tree"
  sync
  hyperfine -N --warmup 2 --runs "${RUNS:-5}" --prepare sync \
    --export-json "$work/$tree.json" \
    -n "list $tree" "'$batch' --list '$root'" \
    -n "find $tree" "find '$root' -name '*.java'" \
    -n "find $tree again" "find '$root' -name '*.java'" \
    -n "list $tree again" "'$batch' --list '$root'"
done

python3 - "$work/pristine.json" "$work/flat.json" <<'PY'
import json, statistics, sys
worst = 0.0
for path, tree in zip(sys.argv[1:], ["JDK tree", "1,600 folders of 100 files"]):
    times = {"list": [], "find": []}
    for result in json.load(open(path))["results"]:
        times[result["command"].split()[0]] += result["times"]
    medians = {name: statistics.median(runs) for name, runs in times.items()}
    ratio = medians["list"] / medians["find"]
    worst = max(worst, ratio)
    print(f"{tree}: list {medians['list'] * 1000:.1f} ms, find {medians['find'] * 1000:.1f} ms,"
          f" list / find (medians) {ratio:.2f} (target at most 2)")
sys.exit(0 if worst <= 2 else 1)
PY
