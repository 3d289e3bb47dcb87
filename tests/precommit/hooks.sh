#!/usr/bin/env bash
# The repository's pre-commit hooks, run by pre-commit itself over a throwaway repository whose
# .pre-commit-config.yaml points at a local clone of this one, so that no network is needed.
# The check hook fails while a Java file lacks comments and the fix hook inserts them; a file
# that the tree's settings file excludes is left alone.
#   hooks.sh BIN_DIR SOURCE_DIR   (BIN_DIR holds quillmark-batch; exit 77: no pre-commit)
set -euo pipefail
bin=$(realpath "$1")
source_dir=$(realpath "$2")
command -v pre-commit >/dev/null || { echo "pre-commit is not installed" >&2; exit 77; }
command -v git >/dev/null || { echo "git is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bin:$PATH" PRE_COMMIT_HOME="$work/cache" HOME="$work"
export GIT_AUTHOR_NAME=Ann GIT_AUTHOR_EMAIL=ann@example.org
export GIT_COMMITTER_NAME=Ann GIT_COMMITTER_EMAIL=ann@example.org
fail() {
  echo "hooks.sh: $*" >&2
  exit 1
}

# The hooks as this tree has them, committed in a clone (what is not committed yet too).
git clone -q "$source_dir" "$work/hooks"
cp "$source_dir/.pre-commit-hooks.yaml" "$work/hooks/.pre-commit-hooks.yaml"
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -q -m "The hooks under test" --allow-empty
rev=$(git -C "$work/hooks" rev-parse HEAD)

repo="$work/repo"
mkdir -p "$repo/src/gen"
git -C "$repo" init -q
class='public class A {
    public int size() {
        return 0;
    }
}
'
printf '%s' "$class" >"$repo/src/A.java"
printf '%s' "$class" >"$repo/src/gen/G.java"
printf 'exclude = ["gen/**", "**/gen/**"]\n' >"$repo/.quillmark.toml"
cat >"$repo/.pre-commit-config.yaml" <<YAML
repos:
  - repo: $work/hooks
    rev: $rev
    hooks:
      - id: quillmark-check
      - id: quillmark-fix
YAML
git -C "$repo" add .
git -C "$repo" commit -q -m "A tree without comments"

cd "$repo"
run_hook() {
  pre-commit run "$1" --all-files >"$work/out" 2>&1
}
run_hook quillmark-check && fail "the check passed over a file without comments: $(cat "$work/out")"
grep -q '^src/A.java$' "$work/out" || fail "the check did not name src/A.java: $(cat "$work/out")"
grep -q 'G.java' "$work/out" && fail "the check named a file left out: $(cat "$work/out")"
cmp -s src/A.java <(printf '%s' "$class") || fail "the check changed src/A.java"

# A fix that changes files fails, as pre-commit's fixers do; the next run passes.
run_hook quillmark-fix && fail "the fix changed nothing: $(cat "$work/out")"
grep -q '@return' src/A.java || fail "the fix did not document src/A.java"
cmp -s src/gen/G.java <(printf '%s' "$class") || fail "the fix changed src/gen/G.java"
run_hook quillmark-fix || fail "the fix failed on a documented tree: $(cat "$work/out")"
run_hook quillmark-check || fail "the check failed on a documented tree: $(cat "$work/out")"
echo "hooks.sh: both hooks work under pre-commit"
