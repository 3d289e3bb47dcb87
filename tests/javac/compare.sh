#!/usr/bin/env bash
# Compares the reader's declarations with javac's over a tree of Java sources:
#
#   compare.sh JAVA CLASSES_DIR READER_DUMP SOURCE [SUBTREE]
#
# JAVA runs DeclarationDump from CLASSES_DIR; READER_DUMP is the reader_dump program. SOURCE is
# a folder, or a zip archive of sources (the JDK's src.zip) of which SUBTREE, when given, is
# unpacked alone. module-info.java files and the files javac cannot parse are left out.
# Prints the figures and the first differences (< javac, > reader); fails on any difference.
# Exits 77 (skipped) when SOURCE does not exist.
set -euo pipefail
java=$1 classes=$2 dump=$3 source=$4 subtree=${5:-}
show=${SHOW_DIFFERENCES:-20}
[ -e "$source" ] || { echo "no $source: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$source" ]; then
  root=$source
else
  root=$work/src
  unzip -q "$source" ${subtree:+"$subtree/*"} -d "$root"
fi
find "$root" -name '*.java' ! -name module-info.java | LC_ALL=C sort >"$work/all"
exports=(--add-exports jdk.compiler/com.sun.tools.javac.tree=ALL-UNNAMED
         --add-exports jdk.compiler/com.sun.tools.javac.code=ALL-UNNAMED)
"$java" "${exports[@]}" -Xss16m -cp "$classes" DeclarationDump "$work/all" "$work/javac.txt" \
  "$work/skipped"
grep -vxFf "$work/skipped" "$work/all" >"$work/files" || true
markdown=$("$java" -cp "$classes" DeclarationDump --markdown-doc)
"$dump" --markdown-doc="$markdown" "$work/files" >"$work/reader.txt"
diff "$work/javac.txt" "$work/reader.txt" | grep '^[<>]' >"$work/diff" || true
strip() { sed "s|$root/||"; }
echo "files: $(wc -l <"$work/files") read, $(wc -l <"$work/skipped") skipped (javac cannot parse them)"
echo "declarations: $(wc -l <"$work/javac.txt") by javac, $(wc -l <"$work/reader.txt") by the reader"
echo "reader failures: $(grep -c $'\t!fail' "$work/reader.txt" || true)"
differences=$(wc -l <"$work/diff")
echo "differing lines: $differences in $(cut -f1 "$work/diff" | cut -c3- | sort -u | wc -l) files"
head -n "$show" "$work/diff" | strip
[ "$differences" -eq 0 ]
