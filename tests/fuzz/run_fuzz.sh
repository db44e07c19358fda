#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang in their own build folder,
# then runs one target for a bounded time on a scratch copy of its seed corpus.
#   run_fuzz.sh <source dir> <build dir> <target> <seconds>
set -euo pipefail
src="$1"; build="$2"; target="$3"; seconds="$4"
# The project file lives apart from the test folders so the main build never adds it.
mkdir -p "$build/project"
cp "$src/tests/fuzz/FuzzProject.cmake" "$build/project/CMakeLists.txt"
if [ ! -f "$build/out/build.ninja" ]; then
  cmake -S "$build/project" -B "$build/out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRG_SOURCE_DIR="$src" >/dev/null
fi
cmake --build "$build/out" --target "$target" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/out/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$work" "$src/tests/fuzz/corpus"
