#!/usr/bin/env bash
# Lets the newest javac on the machine judge the reader and precise mode on current Java:
#
#   current.sh READER_DUMP BATCH SOURCE_DIR FIXTURES
#
# The newest javac is the one of the highest release under /usr/lib/jvm (or JAVAC_DIRS, folders
# searched for bin/javac).
#  - Each file under FIXTURES/current/N (N: the release that first has what it holds) is
#    compiled alone by that javac when it is of release N or later, and read by READER_DUMP
#    without failing; older javacs skip the folder, saying so.
#  - DeclarationDump (SOURCE_DIR/DeclarationDump.java), compiled by that javac, and the reader
#    see the same declarations and doc comments in FIXTURES/attached.
#  - A copy of FIXTURES/attached rewritten by BATCH in precise mode still compiles, javac's doc
#    checks find no declaration without a comment, and (javac 23 and later) no doc comment is
#    left dangling that was not before. With --release 17 the same holds for the newest javac
#    older than 23 (which reads "///" runs as plain comments; javac 23 and later read them as
#    doc comments whatever their --release), when there is one.
#  - A copy of FIXTURES/escaped-names rewritten so compiles as UTF-8: the tags spell names as
#    the source does. (javac's doc checks cannot judge it: they refuse a "@param" of a name
#    beyond 0xFFFF without a description, however it is written.)
# Exits 77 (skipped) when no javac is found.
set -euo pipefail
dump=$1 batch=$2 sources=$3 fixtures=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

javac="" release=0 older="" older_release=0
for candidate in ${JAVAC_DIRS:-/usr/lib/jvm/*}; do
  [ -x "$candidate/bin/javac" ] || continue
  version=$("$candidate/bin/javac" -version 2>&1 | sed -n 's/^javac \([0-9]*\).*/\1/p')
  [ -n "$version" ] || continue
  if [ "$version" -gt "$release" ]; then
    javac=$candidate/bin/javac release=$version
  fi
  if [ "$version" -lt 23 ] && [ "$version" -gt "$older_release" ]; then
    older=$candidate/bin/javac older_release=$version
  fi
done
[ -n "$javac" ] || { echo "no javac under /usr/lib/jvm: skipped"; exit 77; }
echo "judged by $javac (release $release)"

for folder in "$fixtures"/current/*/; do
  needs=$(basename "$folder")
  if [ "$release" -lt "$needs" ]; then
    echo "release $needs cases: skipped (javac $release)"
    continue
  fi
  for file in "$folder"*.java; do
    "$javac" -d "$work/classes" "$file" >"$work/javac.txt" 2>&1 || {
      echo "javac refuses $file:"; cat "$work/javac.txt"; exit 1; }
    echo "$file" >"$work/list"
    if "$dump" "$work/list" | grep $'\t!fail'; then
      echo "the reader cannot read $file, which javac $release compiles"; exit 1
    fi
  done
  echo "release $needs cases: javac compiles them and the reader reads them"
done

exports=(--add-exports jdk.compiler/com.sun.tools.javac.tree=ALL-UNNAMED
         --add-exports jdk.compiler/com.sun.tools.javac.code=ALL-UNNAMED)
"$javac" "${exports[@]}" -d "$work/dump" "$sources/DeclarationDump.java"
SHOW_DIFFERENCES=40 bash "$sources/compare.sh" "$(dirname "$javac")/java" "$work/dump" "$dump" \
  "$fixtures/attached"

judge() { # NAME FOLDER JAVAC: compiles FOLDER's files one by one into NAME.txt
  local name=$1 folder=$2 compiler=$3 file
  local lint=(-Xdoclint:all/private -Xmaxwarns 10000)
  [ "$compiler" != "$javac" ] || [ "$release" -lt 23 ] || lint+=(-Xlint:dangling-doc-comments)
  : >"$work/$name.txt"
  for file in "$folder"/*.java; do
    "$compiler" "${lint[@]}" -d "$work/classes-$name" "$file" >>"$work/$name.txt" 2>&1 || {
      echo "$name: $file does not compile:"; cat "$work/$name.txt"; exit 1; }
  done
}
dangling() { grep -c 'dangling-doc-comments' "$work/$1.txt" || true; }

cp -R "$fixtures/escaped-names" "$work/names"
"$batch" --yes --quiet --precise --level private --keep-line-ends "$work/names"
"$javac" -encoding UTF-8 -d "$work/classes-names" "$work/names"/*.java || {
  echo "the names spelled with escapes do not compile in their tags"; exit 1; }
grep -qF '@param \ud835\udc00' "$work/names/Names.java" || {
  echo "the tag does not spell the name as the source does:"; cat "$work/names/Names.java"; exit 1; }
echo "names spelled with escapes: spelled so in their tags, which compile"

cp -R "$fixtures/attached" "$work/before"
for options in "" "--release 17"; do
  name=after${options// /}
  compiler=$javac
  if [ -n "$options" ]; then
    [ -n "$older" ] || { echo "precise mode $options: skipped (no javac older than 23)"; continue; }
    compiler=$older
  fi
  cp -R "$work/before" "$work/$name"
  # shellcheck disable=SC2086
  "$batch" --yes --quiet --precise --level private --keep-line-ends $options "$work/$name"
  judge "before$name" "$work/before" "$compiler"
  judge "$name" "$work/$name" "$compiler"
  if grep -E -B1 -A2 'warning: no comment' "$work/$name.txt"; then
    echo "precise mode ${options:-by default}: javac finds declarations without a comment"
    exit 1
  fi
  if [ "$(dangling "$name")" -ne "$(dangling "before$name")" ]; then
    grep -A2 'dangling-doc-comments' "$work/$name.txt"
    echo "precise mode ${options:-by default} leaves doc comments dangling"
    exit 1
  fi
  echo "precise mode ${options:-by default}, judged by $compiler: compiles, every" \
       "declaration commented, $(dangling "$name") dangling comments as before"
done
