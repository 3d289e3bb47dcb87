#!/usr/bin/env bash
# Lets javac judge careful and precise mode on sources whose unicode escapes open and close
# comments, end line comments and close strings:
#
#   escapes.sh JAVAC BATCH TREE
#
# A copy of TREE is rewritten by BATCH (quillmark-batch) in careful mode (both line-end forms)
# and in precise mode, with an author that holds an escape; each copy must still compile. An
# author and a version with backslashes that javac would take for the start of an escape that
# is none go into a small source in every mode, which must still compile and keep the
# backslashes' meaning. An author or version whose escapes spell the end of a comment is
# refused in both modes, and the tree is left as it was. Exits 77 (skipped) when JAVAC cannot
# be run.
set -euo pipefail
javac=$1 batch=$2 tree=$3
"$javac" -version >/dev/null 2>&1 || { echo "no javac at $javac: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compiles() {
  "$javac" -d "$work/classes" "$1"/*.java >"$work/javac.txt" 2>&1 || {
    echo "$2: does not compile:"; cat "$work/javac.txt"; exit 1; }
}

compiles "$tree" "the tree as it is"
run=0
for options in "--careful" "--careful --keep-line-ends" "--precise --level private --keep-line-ends"; do
  run=$((run + 1))
  cp -R "$tree" "$work/$run"
  # shellcheck disable=SC2086
  "$batch" --yes --quiet $options --author 'Ann \u00e9' "$work/$run"
  cmp -s "$tree/Escapes.java" "$work/$run/Escapes.java" && { echo "$options: nothing added"; exit 1; }
  compiles "$work/$run" "after $options"
done

# Backslashes before a "u" that starts no escape: javac rejects them wherever they stand, also in
# a comment. Those must come out as a backslash that javac reads (\u005c), the others as
# they are: an escape, and a backslash that an odd number of backslashes before it keeps from
# starting one.
mkdir "$work/backslash"
printf 'public class Plain {\n    public int size;\n}\n' >"$work/backslash/Plain.java"
author='CORP\ulrich \\ulrich \\\uu12 \u00e9 \u'
version='1.0\u12'
for mode in classic careful precise; do
  cp -R "$work/backslash" "$work/backslash-$mode"
  "$batch" --yes --quiet --mode "$mode" --author "$author" --doc-version "$version" \
    "$work/backslash-$mode"
  compiles "$work/backslash-$mode" "--mode $mode with the author $author"
  grep -qF '@author CORP\u005culrich \\ulrich \\\u005cuu12 \u00e9 \u005cu' \
    "$work/backslash-$mode/Plain.java" || {
    echo "--mode $mode: the author is not as expected:"; cat "$work/backslash-$mode/Plain.java"
    exit 1; }
  grep -qF '@version 1.0\u005cu12' "$work/backslash-$mode/Plain.java" || {
    echo "--mode $mode: the version is not as expected"; exit 1; }
done

cp -R "$tree" "$work/refused"
set -f # the texts below hold "*"
for mode in --careful --precise; do
  for texts in "--author A\u002a/" "--doc-version *\uu002f" "--author \u002a\u002f"; do
    # shellcheck disable=SC2086
    if "$batch" --yes --quiet "$mode" $texts "$work/refused" 2>"$work/err.txt"; then
      echo "$mode $texts: not refused"; exit 1
    fi
    grep -q 'takes no author or version that holds "\*/"' "$work/err.txt" || {
      echo "$mode $texts: refused for another reason:"; cat "$work/err.txt"; exit 1; }
  done
done
set +f
diff -r "$tree" "$work/refused" || { echo "a refused run changed the tree"; exit 1; }
echo "careful and precise mode keep the escaped sources compilable"
