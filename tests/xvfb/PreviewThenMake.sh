#!/usr/bin/env bash
# The window on a real X server, driven by keys alone as a user drives it. Started with its
# defaults: Ctrl+P opens the preview of a small tree, Alt+M in it is Make, Enter answers the
# question with Yes, the status bar then tells how many files were rewritten, and the files hold
# precise mode's comments with their own line ends, byte for byte what the companion writes by
# default. Started again with --mode classic --line-ends crlf on a folder: F9 and Enter write
# the old pass's bytes, every line ending in CR LF, as the companion writes them with the same
# options. The window's texts are read from what it prints with QUILLMARK_PRINT_TEXTS set.
# Skipped (exit 77) where Xvfb or xdotool is missing.
#
#   tests/xvfb/PreviewThenMake.sh PROGRAM COMPANION
set -euo pipefail
program=$1
companion=$2
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- the window printed:" >&2
  cat "$work/out" >&2 || true
  echo "--- and on standard error:" >&2
  cat "$work/err" >&2 || true
  exit 1
}

# Runs a command until it succeeds, for at most 30 seconds.
wait_for() {
  local end=$((SECONDS + 30))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "still not true after 30 s: $*"
    sleep 0.05
  done
}

# The visible windows of that title, one id a line.
windows_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

window_shown() {
  [ -n "$(windows_named "$1")" ]
}

# The question box: a visible window titled as the main window, other than the main window.
question_box() {
  windows_named '^Quillmark$' | grep -vx "$main" | head -n 1
}

question_shown() {
  [ -n "$(question_box)" ]
}

# Two small LF files below folder.
make_tree() {
  mkdir -p "$1/sub"
  printf 'public class A {\npublic int x;\n}\n' >"$1/A.java"
  printf 'public class B {\npublic int y;\n}\n' >"$1/sub/B.java"
}

# Whether the two trees hold the same bytes.
same_tree() {
  diff -r "$1" "$2" >/dev/null
}

home=$work/home
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
# A tree in the documents folder of a home of its own, where the root field starts; copies of
# the trees for the companion.
make_tree "$home/Documents"
make_tree "$work/expected-default"
make_tree "$work/classic"
make_tree "$work/expected-classic"
"$companion" --yes --quiet --author Vorlenko "$work/expected-default" || fail "the companion"
"$companion" --yes --quiet --author Vorlenko --mode classic --line-ends crlf \
  "$work/expected-classic" || fail "the companion with the classic pass"

: >"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
wait_for grep -q '^[0-9]' "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"

# Under LeakSanitizer the window is judged on its own memory: the D-Bus library that the toolkit
# loads on a real X server keeps a buffer to the end, which is none of the program's.
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp"

# Starts the window with the arguments given and waits for it; main is then its window.
start_window() {
  : >"$work/out"
  : >"$work/err"
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" QUILLMARK_PRINT_TEXTS=1 "$program" "$@" \
    >"$work/out" 2>"$work/err" &
  window=$!
  pids+=($window)
  wait_for window_shown '^Quillmark$'
  main=$(windows_named '^Quillmark$' | head -n 1)
  xdotool windowfocus --sync "$main"
}

# Ends the window as the desktop's quit request does, and waits for it to go.
end_window() {
  kill -TERM "$window"
  wait "$window" || fail "the window ended with status $?"
}

start_window
xdotool key ctrl+p

wait_for grep -q '^preview: ' "$work/out"
grep -qx 'preview: 2 files, 16 changed lines' "$work/out" || fail "the preview's count"
wait_for window_shown '^Preview'
xdotool windowfocus --sync "$(windows_named '^Preview' | head -n 1)"
xdotool key alt+m

wait_for question_shown
xdotool windowfocus --sync "$(question_box)"
xdotool key Return

wait_for grep -q '^status: ' "$work/out"
grep -qx 'status: 2 files rewritten; 4 comments added' "$work/out" || fail "the status bar"
same_tree "$home/Documents" "$work/expected-default" ||
  fail "the default start did not write precise mode's bytes with the files' own line ends"
end_window

start_window --mode classic --line-ends crlf "$work/classic"
xdotool key F9
wait_for question_shown
xdotool windowfocus --sync "$(question_box)"
xdotool key Return

wait_for grep -q '^status: ' "$work/out"
grep -qx 'status: 2 files rewritten' "$work/out" || fail "the status bar after the classic pass"
same_tree "$work/classic" "$work/expected-classic" ||
  fail "--mode classic --line-ends crlf did not write the old pass's bytes"
grep -q $'@author Vorlenko\r$' "$work/classic/sub/B.java" || fail "no CR LF line ends"
end_window
echo "PASS"
