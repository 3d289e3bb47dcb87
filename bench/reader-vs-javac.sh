#!/usr/bin/env bash
# Compares the Java declaration reader with javac over the whole JDK 17 source tree (run by hand;
# the registered test java_reader_vs_javac covers java.base alone):
#
#   bench/reader-vs-javac.sh [BUILD_DIR]      (default: build/release)
#
# Needs reader_dump built in BUILD_DIR; compiles tests/javac/DeclarationDump.java itself.
# Prints the figures and the first differences; exits non-zero on any difference.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
if [ ! -f "$src_zip" ] || ! command -v javac >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y openjdk-17-source openjdk-17-jdk-headless unzip
fi
classes=$(mktemp -d)
trap 'rm -rf "$classes"' EXIT
javac --add-exports jdk.compiler/com.sun.tools.javac.tree=ALL-UNNAMED \
      --add-exports jdk.compiler/com.sun.tools.javac.code=ALL-UNNAMED \
      -d "$classes" "$here/tests/javac/DeclarationDump.java"
echo "== $(basename "$(readlink -f "$src_zip")"), whole tree ($(javac -version 2>&1))"
bash "$here/tests/javac/compare.sh" java "$classes" "$build/bin/reader_dump" "$src_zip"
