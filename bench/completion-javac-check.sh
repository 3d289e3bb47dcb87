#!/usr/bin/env bash
# The real-code check of the completion of doc comments, run by hand (it is not a test): takes
# java.base/java/util from the JDK 17 sources as they are, removes a fifth of the single-line
# @param, @return and @throws/@exception lines of their doc comments (bench/drop-tags.py, seeded),
# runs `quillmark-batch --yes --precise --level protected --keep-line-ends` over the damaged copy
# and judges the result:
#   1. javac's doclint (-Xdoclint:all/protected): the "no @param", "no @return" and "no @throws"
#      warnings of the untouched, the damaged and the completed tree; the completed tree must
#      have at most as many of each kind as the untouched one, and no error the untouched one
#      does not have;
#   2. diff of the damaged and the completed tree: lines added only (a one-line doc comment
#      written out on lines of its own is the one change allowed), and
#      `git diff --no-index --check` quiet about them;
#   3. each removed tag that came back (same tag, same argument) sits where it was, for at least
#      95 in 100 of them;
#   4. a second run over the completed tree changes nothing.
#
#   bench/completion-javac-check.sh [BUILD_DIR]      (default: build/release; SEED=17 by default)
#
# Prints the figures; exits 1 if a target is missed, 2 on a setup error. Takes a few minutes.
set -euo pipefail
build=${1:-build/release}
seed=${SEED:-17}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/jdk-tree.sh"
if ! javac -version 2>&1 | grep -q '^javac 17'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y openjdk-17-jdk-headless
fi
javac -version 2>&1 | grep -q '^javac 17' || { echo "javac 17 is not the first javac on PATH" >&2; exit 2; }

# The trees: each a folder that holds java/util, compiled as part of java.base.
mkdir -p "$work/untouched/java"
mv "$work/pristine/java.base/java/util" "$work/untouched/java/"
rm -rf "$work/pristine"

# Compiles a tree with doclint at the protected level into $work/NAME.log, and lists its errors
# in $work/NAME.errors as file, message and source line (no line number: lines move).
doclint() {
  local tree="$work/$1"
  (cd "$tree" && find java -name '*.java' | sort >"$work/$1.files" &&
   javac --patch-module java.base=. -d "$work/$1.out" -proc:none -Xdoclint:all/protected \
     -Xmaxwarns 10000000 -Xmaxerrs 10000000 @"$work/$1.files" >"$work/$1.log" 2>&1) || true
  awk '/: error: / { sub(/:[0-9]+: error: /, ": error: "); e = $0; getline; print e " |" $0 }' \
    "$work/$1.log" | sort >"$work/$1.errors"
}
warnings() { grep -c ": warning: $2" "$work/$1.log" || true; }

# Runs quillmark-batch over a tree and prints its summary line.
run_batch() {
  printf '%-8s quillmark-batch: %s\n' "$1" "$("$batch" --yes --precise --level protected \
    --keep-line-ends "$work/$1" 2>&1 | tail -n 1)"
}

echo "== java.base/java/util of $(basename "$(readlink -f "$src_zip")") ($(javac -version 2>&1)), seed $seed"
cp -r "$work/untouched" "$work/damaged"
python3 "$here/drop-tags.py" drop "$work/damaged" "$seed" "$work/removed.tsv"
cp -r "$work/damaged" "$work/after"
run_batch after
cp -r "$work/after" "$work/second"
run_batch second

doclint untouched & doclint damaged & doclint after & wait

status=0
echo "== 1. doclint messages"
printf '%-12s %10s %10s %10s\n' kind untouched damaged after
for kind in '@param' '@return' '@throws'; do
  row=()
  for tree in untouched damaged after; do row+=("$(warnings "$tree" "no $kind\\b")"); done
  printf '%-12s %10s %10s %10s\n' "no $kind" "${row[@]}"
  [ "${row[2]}" -le "${row[0]}" ] || status=1
done
printf '%-12s %10s %10s %10s\n' errors \
  "$(wc -l <"$work/untouched.errors")" "$(wc -l <"$work/damaged.errors")" "$(wc -l <"$work/after.errors")"
new_errors=$(comm -13 "$work/untouched.errors" "$work/after.errors")
if [ -n "$new_errors" ]; then
  status=1
  echo "errors the untouched tree does not have:"; echo "$new_errors" | head -n 10
fi

echo "== 2. and 3. damaged against after"
python3 "$here/drop-tags.py" check "$work/damaged" "$work/after" "$work/removed.tsv" || status=1
whitespace=$(cd "$work" && git diff --no-index --check damaged after || true)
echo "git diff --no-index --check: $(echo -n "$whitespace" | grep -c . || true) lines"
[ -z "$whitespace" ] || { status=1; echo "$whitespace" | head -n 10; }

echo "== 4. a second run"
changed=$(diff -rq "$work/after" "$work/second" | wc -l)
echo "files the second run changed: $changed"
[ "$changed" -eq 0 ] || status=1

exit "$status"
