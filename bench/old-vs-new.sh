#!/usr/bin/env bash
# Differential check of two builds of quillmark-batch: runs both over the same trees in every
# mode (default and careful, CR LF and kept line ends), as a rewrite and as --diff, and fails on
# the first byte that differs. The trees: seeded random Java-like files (every line end, literals,
# comments, braces out of step) and the JDK's source tree.
#
#   bench/old-vs-new.sh OLD_BUILD_DIR NEW_BUILD_DIR      (SEEDS=300 random files by default)
#
# Run it by hand before a change to the rewrite lands: build the old commit in a folder of its
# own and name both.
set -euo pipefail
old="$(cd "$1" && pwd)/bin/quillmark-batch"
new="$(cd "$2" && pwd)/bin/quillmark-batch"
build=$2
source "$(dirname "$0")/jdk-tree.sh"

python3 - "$work/random" "${SEEDS:-300}" <<'PY'
import os, random, sys
root, seeds = sys.argv[1], int(sys.argv[2])
words = [b"class", b"A", b"{", b"}", b";", b"(", b")", b",", b"/", b"*", b"/*", b"*/", b"/**",
         b"//", b"int", b"void", b"public", b"static", b"throws", b"E", b"x", b"\"s;\"", b"'{'",
         b'"""', b"package", b"import", b"@Note", b"@A(x = \"}\")", b"\xc3\xa9", b"\t"]
ends = [b"\n", b"\r\n", b"\r", b" ", b" ", b" "]
for seed in range(1, seeds + 1):
    rnd = random.Random(seed)
    folder = os.path.join(root, "d%d" % (seed % 7))
    os.makedirs(folder, exist_ok=True)
    text = b"".join(rnd.choice(words) + rnd.choice(ends) for _ in range(rnd.randint(0, 400)))
    with open(os.path.join(folder, "F%d.java" % seed), "wb") as f:
        f.write(text)
PY

compare() { # NAME TREE OPTIONS...
  local name=$1 tree=$2
  shift 2
  rm -rf "$work/a" "$work/b"
  cp -r "$tree" "$work/a"
  cp -r "$tree" "$work/b"
  "$old" --diff "$@" "$work/a" > "$work/a.diff"
  "$new" --diff "$@" "$work/b" > "$work/b.diff"
  cmp "$work/a.diff" "$work/b.diff" || { echo "$name $*: the diffs differ"; exit 1; }
  "$old" --yes "$@" "$work/a" 2> "$work/a.out"
  "$new" --yes "$@" "$work/b" 2> "$work/b.out"
  diff -r "$work/a" "$work/b" > /dev/null || { echo "$name $*: the trees differ"; exit 1; }
  cmp "$work/a.out" "$work/b.out" || { echo "$name $*: the summaries differ"; exit 1; }
  echo "$name $*: same diff ($(wc -l < "$work/a.diff") lines), same tree, same summary"
}

for tree in random pristine; do
  for options in "" "--careful" "--keep-line-ends" "--careful --keep-line-ends"; do
    # shellcheck disable=SC2086
    compare "$tree" "$work/$tree" $options
  done
done
