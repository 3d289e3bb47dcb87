# Sourced by the benchmarks that run over the JDK's source tree: installs what they need when it
# is missing, makes a scratch folder $work (removed on exit) and unpacks the untouched tree into
# $work/pristine. Expects $build to name the build folder; sets $batch to its quillmark-batch.
batch="$(cd "$build" && pwd)/bin/quillmark-batch"
src_zip=/usr/lib/jvm/openjdk-17/lib/src.zip
if [ ! -f "$src_zip" ] || ! command -v hyperfine >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y openjdk-17-source unzip hyperfine
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$src_zip" -d "$work/pristine"
echo "tree: $(find "$work/pristine" -type f -name '*.java' | wc -l) Java files," \
     "$(du -sh "$work/pristine" | cut -f1)"
