#!/usr/bin/env bash
# The real-code check of careful mode, run by hand (it is not a test): takes java.base/java/util
# from the JDK 17 sources, checks that the untouched copy compiles, then rewrites one copy with
# `quillmark-batch --careful` and one with the default pass, and compiles each again. A second
# careful run over the careful output must add no doc comment next to another: the script counts
# the doc comments directly followed by a doc comment in each tree.
#
#   bench/careful-javac-check.sh [BUILD_DIR]      (default: build/release)
#
# Prints the figures; exits non-zero if the careful output fails to compile or the second careful
# run adds a doubled doc comment. Takes a few minutes (four javac runs over about 350 files).
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
batch="$(cd "$build" && pwd)/bin/quillmark-batch"
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
if [ ! -f "$src_zip" ] || ! javac -version 2>&1 | grep -q '^javac 17'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y openjdk-17-source openjdk-17-jdk-headless unzip
fi
javac -version 2>&1 | grep -q '^javac 17' || { echo "javac 17 is not the first javac on PATH" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$src_zip" 'java.base/java/util/*' -d "$work/zip"
# These two belong to other modules (they are not under java.base in the archive anyway).
rm -rf "$work/zip/java.base/java/util/logging" "$work/zip/java.base/java/util/prefs"
pristine="$work/zip/java.base"

# A fresh copy of the untouched tree: the folder that holds java/util.
copy() { rm -rf "$work/$1"; cp -r "$pristine" "$work/$1"; }

# Compiles a tree in its folder, as part of java.base; prints the outcome on one line.
compile() {
  local tree="$work/$1" log="$work/$1.javac.log" status=0
  (cd "$tree" && find java -name '*.java' | sort >"$work/$1.files" &&
   javac --patch-module java.base=. -d "$work/$1.out" -proc:none -nowarn -Xmaxerrs 100000 \
     @"$work/$1.files" >"$log" 2>&1) || status=$?
  local errors files
  errors=$(grep -c ': error: ' "$log" || true)
  files=$(grep ': error: ' "$log" | cut -d: -f1 | sort -u | wc -l)
  printf '%-30s %s files: %s\n' "$1" "$(wc -l <"$work/$1.files")" \
    "$([ "$status" -eq 0 ] && echo "compiles" || echo "javac fails: $errors errors in $files files")"
  return "$status"
}

# Runs quillmark-batch over a tree and prints its summary line.
rewrite() {
  local tree=$1; shift
  printf '%-30s %s\n' "$tree: quillmark-batch $*" \
    "$("$batch" --yes "$@" "$work/$tree" 2>&1 >/dev/null | tail -n 1)"
}

echo "== java.base/java/util of $(basename "$(readlink -f "$src_zip")") ($(javac -version 2>&1))"
copy untouched
compile untouched || { echo "the untouched copy does not compile" >&2; exit 2; }

copy careful
rewrite careful --careful
careful_ok=0; compile careful || careful_ok=$?
cp -r "$work/careful" "$work/careful-once"
rewrite careful --careful
echo "second careful run changed $(diff -rq "$work/careful-once" "$work/careful" | wc -l) files"
compile careful || careful_ok=$?

copy default
rewrite default
compile default || true
cp -r "$work/default" "$work/default-once"
rewrite default

echo "== doc comments directly followed by a doc comment"
counts=$(cd "$work" && python3 "$here/doubled-doc-comments.py" \
  untouched careful-once careful default-once default)
echo "$counts" | sed -e 's#careful-once#after one careful run#' \
  -e 's#\tcareful$#\tafter a second careful run#' -e 's#default-once#after one default run#' \
  -e 's#\tdefault$#\tafter a second default run#'
once=$(echo "$counts" | awk '$2 == "careful-once" {print $1}')
twice=$(echo "$counts" | awk '$2 == "careful" {print $1}')
[ "$careful_ok" -eq 0 ] && [ "$once" -eq "$twice" ]
