#!/usr/bin/env bash
# Times what asking git about ignored files costs: `quillmark-batch --list` and `--check` over
# the JDK's source tree in a git work tree (every file committed, and a .gitignore that leaves
# out one folder), each against the same command with --no-ignore, side by side in one
# hyperfine run per command. The commands are timed in the order ignore, no-ignore, no-ignore,
# ignore, and each command's two series are taken together, so that a spell of load on the
# machine falls on both alike.
#
#   bench/ignore-vs-no-ignore.sh [BUILD_DIR]      (default: build/release)
#
# Prints hyperfine's tables and the ratio ignore / no-ignore of the medians for each command;
# exits with 1 when one is above 1.3.
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/jdk-tree.sh"

tree="$work/pristine"
printf 'java.base/java/util/concurrent/\n' > "$tree/.gitignore"
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=bench -c user.email=bench@localhost commit -q -m tree

# git must leave out what it ignores, and only that.
if [ "$("$batch" --list "$tree" | wc -l)" -ge "$("$batch" --list --no-ignore "$tree" | wc -l)" ]; then
  echo "nothing was left out of $tree" >&2
  exit 2
fi

for mode in list check; do
  sync
  hyperfine -N -i --warmup 2 --runs "${RUNS:-5}" --prepare sync \
    --export-json "$work/$mode.json" \
    -n "$mode ignore" "'$batch' --$mode --author A '$tree'" \
    -n "$mode no-ignore" "'$batch' --$mode --author A --no-ignore '$tree'" \
    -n "$mode no-ignore again" "'$batch' --$mode --author A --no-ignore '$tree'" \
    -n "$mode ignore again" "'$batch' --$mode --author A '$tree'"
done

python3 - "$work/list.json" "$work/check.json" <<'PY'
import json, statistics, sys
worst = 0.0
for path in sys.argv[1:]:
    times = {"ignore": [], "no-ignore": []}
    mode = None
    for result in json.load(open(path))["results"]:
        mode, kind = result["command"].split()[:2]
        times[kind] += result["times"]
    medians = {name: statistics.median(runs) for name, runs in times.items()}
    ratio = medians["ignore"] / medians["no-ignore"]
    worst = max(worst, ratio)
    print(f"--{mode}: ignore {medians['ignore'] * 1000:.1f} ms, no-ignore"
          f" {medians['no-ignore'] * 1000:.1f} ms, ignore / no-ignore (medians) {ratio:.2f}"
          " (target at most 1.3)")
sys.exit(0 if worst <= 1.3 else 1)
PY
