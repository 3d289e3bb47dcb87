#!/usr/bin/env bash
# The real-code check of the completion of doc comments, run by hand (it is not a test): takes
# java.base from the JDK 17 sources as they are (PACKAGES="java/util java/io" for a part of it)
# and judges two runs of `quillmark-batch --yes --precise --level protected --keep-line-ends`:
#
# A. over the documented tree itself: javac's doclint (-Xdoclint:all/protected; with the newest
#    javac from 23 on under /usr/lib/jvm, when there is one, also -Xlint:dangling-doc-comments)
#    must report no "no @param", "no @return", "no @throws", "has already been specified" (and
#    no dangling doc comment) in the completed tree that it did not report in the untouched one
#    (compared by file, message and source line, since lines move);
# B. over a damaged copy, from which a fifth of the single-line @param, @return and
#    @throws/@exception lines of the doc comments were removed (bench/drop-tags.py, seeded):
#   1. the "no @param", "no @return" and "no @throws" warnings of the untouched, the damaged and
#      the completed tree; the completed tree must have at most as many of each kind as the
#      untouched one, and no error the untouched one does not have;
#   2. diff of the damaged and the completed tree: lines added only (a one-line doc comment
#      written out on lines of its own is the one change allowed), and
#      `git diff --no-index --check` quiet about them;
#   3. each removed tag that came back (same tag, same argument) sits where it was, for at least
#      95 in 100 of them;
#   4. a second run over the completed tree changes nothing.
#
#   bench/completion-javac-check.sh [BUILD_DIR]      (default: build/release; SEED=17 by default)
#
# Prints the figures; exits 1 if a target is missed, 2 on a setup error. Takes ten minutes or so
# for the whole of java.base.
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

# The trees: each a folder that holds the packages, compiled as part of java.base.
packages=${PACKAGES:-}
if [ -z "$packages" ]; then
  mv "$work/pristine/java.base" "$work/untouched"
else
  for package in $packages; do
    mkdir -p "$work/untouched/$(dirname "$package")"
    mv "$work/pristine/java.base/$package" "$work/untouched/$package"
  done
fi
rm -rf "$work/pristine"
jdk17=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
# The newest javac under /usr/lib/jvm, if it is 23 or later: it knows Markdown comments and
# dangling doc comments; it compiles against the JDK 17 system modules.
javac_new=""
for candidate in /usr/lib/jvm/*/bin/javac; do
  version=$("$candidate" -version 2>&1 | sed -n 's/^javac \([0-9]*\).*/\1/p')
  if [ -n "$version" ] && [ "$version" -ge 23 ] &&
     { [ -z "$javac_new" ] || [ "$version" -gt "$javac_new_version" ]; }; then
    javac_new=$candidate; javac_new_version=$version
  fi
done

# Compiles a tree with doclint at the protected level into $work/NAME.log (NAME.LABEL.log with
# another javac and its options after the tree), and lists its errors in $work/NAME.errors as
# file, message and source line (no line number: lines move).
doclint() {
  local tree="$work/$1" log="$work/$1" compiler=javac
  if [ $# -gt 1 ]; then log="$work/$1.$2"; compiler=$3; shift 3; else shift; fi
  (cd "$tree" && find . -name '*.java' ! -name module-info.java | sort >"$log.files" &&
   "$compiler" -J-Xmx3g --patch-module java.base=. -d "$log.out" -proc:none \
     -Xdoclint:all/protected "$@" -Xmaxwarns 10000000 -Xmaxerrs 10000000 @"$log.files" \
     >"$log.log" 2>&1) || true
  rm -rf "$log.out"
  awk '/: error: / { sub(/:[0-9]+: error: /, ": error: "); e = $0; getline; print e " |" $0 }' \
    "$log.log" | sort >"$log.errors"
}
warnings() { grep -c ": warning: $2" "$work/$1.log" || true; }
# The warnings of log NAME that say that a tag is missing or doubled (or, with javac 23 on, that
# a doc comment is dangling), as file, message and source line.
judged() {
  awk '/: warning: (no @(param|return|throws)|.*has already been specified|\[dangling-doc-comments\])/ {
         sub(/:[0-9]+: warning: /, ": "); w = $0; getline; print w " |" $0 }' "$work/$1.log" | sort
}
# Prints the judged warnings of AFTER that BEFORE does not have, by kind; fails if there is one.
new_findings() {
  comm -13 <(judged "$1") <(judged "$2") >"$work/$2.new"
  printf '%-34s %8s %8s %8s\n' "$3" before after new
  for kind in 'no @param' 'no @return' 'no @throws' 'has already been specified' \
              'dangling-doc-comments'; do
    printf '%-34s %8s %8s %8s\n' "$kind" "$(judged "$1" | grep -c -- "$kind" || true)" \
      "$(judged "$2" | grep -c -- "$kind" || true)" "$(grep -c -- "$kind" "$work/$2.new" || true)"
  done
  if [ -s "$work/$2.new" ]; then
    status=1; head -n 10 "$work/$2.new"
  fi
}

# Runs quillmark-batch over a tree and prints its summary line.
run_batch() {
  printf '%-8s quillmark-batch: %s\n' "$1" "$("$batch" --yes --precise --level protected \
    --keep-line-ends "$work/$1" 2>&1 | tail -n 1)"
}

status=0
echo "== java.base${packages:+ ($packages)} of $(basename "$(readlink -f "$src_zip")") ($(javac -version 2>&1)${javac_new:+, $("$javac_new" -version 2>&1)})"
echo "== A. the documented tree"
cp -r "$work/untouched" "$work/documented"
run_batch documented
doclint untouched & doclint documented & wait
new_findings untouched documented "$(javac -version 2>&1)"
if [ -n "$javac_new" ]; then
  lint=(--system "$jdk17" -Xlint:dangling-doc-comments)
  doclint untouched new "$javac_new" "${lint[@]}" & doclint documented new "$javac_new" "${lint[@]}" &
  wait
  new_findings untouched.new documented.new "$("$javac_new" -version 2>&1)"
fi
rm -rf "$work/documented"

echo "== B. a damaged tree, seed $seed"
cp -r "$work/untouched" "$work/damaged"
python3 "$here/drop-tags.py" drop "$work/damaged" "$seed" "$work/removed.tsv"
cp -r "$work/damaged" "$work/after"
run_batch after
cp -r "$work/after" "$work/second"
run_batch second

doclint damaged & doclint after & wait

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
