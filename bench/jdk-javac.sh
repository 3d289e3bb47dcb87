# Sourced by the checks that compile part of the JDK's java.base sources with javac: installs
# what they need when it is missing, makes a scratch folder $work (removed on exit) and unpacks
# the packages named in $packages (folders under java.base, such as "java/util", with their
# subpackages) into $pristine, the folder that holds java/. Expects $build to name the build
# folder; sets $batch to its quillmark-batch. Gives copy, compile and rewrite to the check.
batch="$(cd "$build" && pwd)/bin/quillmark-batch"
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
if [ ! -f "$src_zip" ] || ! javac -version 2>&1 | grep -q '^javac 17'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y openjdk-17-source openjdk-17-jdk-headless unzip
fi
javac -version 2>&1 | grep -q '^javac 17' || { echo "javac 17 is not the first javac on PATH" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$src_zip" $(for p in $packages; do echo "java.base/$p/*"; done) -d "$work/zip"
# These two belong to other modules (they are not under java.base in the archive anyway).
rm -rf "$work/zip/java.base/java/util/logging" "$work/zip/java.base/java/util/prefs"
pristine="$work/zip/java.base"

# A fresh copy of a tree (by default the untouched one) as $work/NAME.
copy() { rm -rf "$work/$1"; cp -r "${2:-$pristine}" "$work/$1"; }

# Compiles a tree in its folder, as part of java.base, with the further javac options given;
# prints the outcome on one line and leaves javac's output in $work/NAME.javac.log.
compile() {
  local name=$1; shift
  local tree="$work/$name" log="$work/$name.javac.log" status=0
  (cd "$tree" && find java -name '*.java' | sort >"$work/$name.files" &&
   javac --patch-module java.base=. -d "$work/$name.out" -proc:none -Xmaxerrs 1000000 "$@" \
     @"$work/$name.files" >"$log" 2>&1) || status=$?
  local errors files
  errors=$(grep -c ': error: ' "$log" || true)
  files=$(grep ': error: ' "$log" | cut -d: -f1 | sort -u | wc -l)
  printf '%-30s %s files: %s\n' "$name" "$(wc -l <"$work/$name.files")" \
    "$([ "$status" -eq 0 ] && echo "compiles" || echo "javac fails: $errors errors in $files files")"
  return "$status"
}

# Runs quillmark-batch --yes over a tree with the options given and prints its last line, the
# summary; every line it printed is kept in $work/NAME.batch.log.
rewrite() {
  local tree=$1; shift
  "$batch" --yes "$@" "$work/$tree" 2>"$work/$tree.batch.log" >/dev/null || true
  printf '%-30s %s\n' "$tree: quillmark-batch $*" "$(tail -n 1 "$work/$tree.batch.log")"
}
