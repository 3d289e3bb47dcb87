#!/usr/bin/env bash
# Lets javac judge what precise mode writes into a tree of Java sources without doc comments:
#
#   precise.sh JAVAC BATCH TREE
#
# A copy of TREE is rewritten by BATCH (quillmark-batch) with --precise and kept line ends. It
# must still compile, and javac's doc checks must find no declaration without a comment and no
# parameter, result or thrown type without its tag (tags without a description are expected).
# A second run must change nothing, and the added lines must leave no whitespace that git
# frowns on. Exits 77 (skipped) when JAVAC cannot be run.
set -euo pipefail
javac=$1 batch=$2 tree=$3
"$javac" -version >/dev/null 2>&1 || { echo "no javac at $javac: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missing='no comment|no @param|no @return|no @throws'

doc_check() {
  "$javac" -Xdoclint:all/protected -Xmaxwarns 10000 -d "$work/classes-$(basename "$1")" \
    "$1"/*.java >"$work/javac-$(basename "$1").txt" 2>&1
}

cp -R "$tree" "$work/before"
# The tree compiles as it is, and javac finds what is missing in it: the check below means
# something.
doc_check "$work/before" || { cat "$work/javac-before.txt"; exit 1; }
grep -Eq "$missing" "$work/javac-before.txt" || { echo "javac finds nothing missing"; exit 1; }

cp -R "$work/before" "$work/after"
"$batch" --yes --quiet --precise --keep-line-ends "$work/after"
if ! doc_check "$work/after"; then
  echo "the rewritten tree does not compile:"
  cat "$work/javac-after.txt"
  exit 1
fi
if grep -E "$missing" "$work/javac-after.txt"; then
  echo "javac finds comments or tags missing after the run"
  exit 1
fi

cp -R "$work/after" "$work/again"
"$batch" --yes --quiet --precise --keep-line-ends "$work/again"
diff -r "$work/after" "$work/again" || { echo "a second run changed the tree"; exit 1; }

check=$(cd "$work" && git diff --no-index --check before after || true)
[ -z "$check" ] || { echo "whitespace errors in the added lines:"; echo "$check"; exit 1; }
echo "$(grep -c ": warning: " "$work/javac-after.txt" || true) warnings, none for a missing comment or tag"
