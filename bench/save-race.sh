#!/usr/bin/env bash
# Appends to a file in a loop while quillmark-batch rewrites it, round after round, and counts
# the appends that the rewrite lost: an append that returned and whose line is not in the file
# afterwards. It is a stress run by hand, not a test.
#
#   bench/save-race.sh [BATCH] [ROUNDS] [PATH_KIND]
#
# BATCH defaults to build/release/bin/quillmark-batch, ROUNDS to 2000. PATH_KIND is `rename`
# (the default: the file is replaced through a temporary file) or `in-place` (the file has a
# second hard link, so it is written in place). Each round lays down a fresh undocumented class,
# starts a bash loop that appends numbered comment lines to it (each append opens the name,
# writes one line and closes it, as `>>` does), runs `quillmark-batch --yes --quiet` on it,
# stops the loop and looks for every line the loop appended. Prints the appends made, the appends
# lost, and how the runs ended (0: saved, 1: the file changed during the run and was left with
# what was written to it last). Exits 1 when an append was lost.
set -euo pipefail
batch=${1:-build/release/bin/quillmark-batch}
rounds=${2:-2000}
kind=${3:-rename}
work=$(mktemp -d "${TMPDIR:-/tmp}/save-race.XXXXXX")
trap 'rm -rf "$work"' EXIT

appended=0 lost=0 saved=0 changed=0 other=0
for ((round = 0; round < rounds; ++round)); do
    file="$work/A.java"
    rm -f "$work"/*.java "$work/stop" "$work/count"
    printf 'public class A {\n    int x;\n    int f(int a) { return a; }\n}\n' > "$file"
    if [[ $kind == in-place ]]; then
        ln "$file" "$work/B.java"
    fi
    (
        i=0
        while [[ ! -e $work/stop ]]; do
            echo "// r$round a$i" >> "$file"
            i=$((i + 1))
        done
        echo "$i" > "$work/count"
    ) &
    status=0
    "$batch" --yes --quiet "$file" 2>/dev/null || status=$?
    touch "$work/stop"
    wait
    made=$(<"$work/count")
    found=$(grep -c "^// r$round a" "$file" || true)
    appended=$((appended + made))
    lost=$((lost + made - found))
    case $status in
    0) saved=$((saved + 1)) ;;
    1) changed=$((changed + 1)) ;;
    *) other=$((other + 1)) ;;
    esac
done
echo "$kind: $rounds rounds, $appended appends, $lost lost; runs: $saved saved, $changed changed, $other other"
((lost == 0))
