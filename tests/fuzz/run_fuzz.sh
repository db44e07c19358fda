#!/usr/bin/env bash
# Builds and runs the fuzz targets (clang, libFuzzer, ASan + UBSan) in their own
# build folder, apart from the project's build.
#   run_fuzz.sh build <source dir> <build dir>
#       configures (once) and builds every target
#   run_fuzz.sh run <source dir> <build dir> <target> <seconds> [work dir]
#       runs one built target for <seconds> from its seeds; new inputs go to the
#       work dir (a scratch folder, removed afterwards, when none is given) and a
#       crashing input to <build dir>/crashes/
set -euo pipefail
mode="$1"; src="$2"; build="$3"

# Seed folders of each target: its own corpus and the shipped files it reads.
seeds() {
  local c="$src/tests/fuzz/corpus"
  case "$1" in
    remote_settings_fuzz) echo "$c/remote_settings" ;;
    settings_file_fuzz) echo "$c/settings_file" ;;
    touch_script_fuzz) echo "$c/touch_script $src/assets/tracks" ;;
    replay_fuzz) echo "$c/replay" ;;
    skeleton_fuzz) echo "$src/assets/skeletons" ;;
    scene_data_fuzz) echo "$c/scene_data $src/assets/scenes $src/assets/prefabs" ;;
    json_reader_fuzz) echo "$c/json_reader $src/assets/scenes $src/assets/prefabs" ;;
    *) echo "unknown fuzz target $1" >&2; return 1 ;;
  esac
}

case "$mode" in
  build)
    # The project file lives apart from the test folders so the main build never adds it.
    mkdir -p "$build/project"
    cp "$src/tests/fuzz/FuzzProject.cmake" "$build/project/CMakeLists.txt"
    if [ ! -f "$build/out/build.ninja" ]; then
      cmake -S "$build/project" -B "$build/out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRG_SOURCE_DIR="$src" >/dev/null
    fi
    jobs="$(nproc)"; [ "$jobs" -gt 8 ] && jobs=8
    cmake --build "$build/out" -j "$jobs" >/dev/null
    ;;
  run)
    target="$4"; seconds="$5"; work="${6:-}"
    seedDirs="$(seeds "$target")"
    if [ -z "$work" ]; then
      work="$(mktemp -d)"
      trap 'rm -rf "$work"' EXIT
    fi
    mkdir -p "$work" "$build/crashes"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    dict=()
    short="${target%_fuzz}"
    [ -f "$src/tests/fuzz/$short.dict" ] && dict=(-dict="$src/tests/fuzz/$short.dict")
    # shellcheck disable=SC2086
    "$build/out/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
      -print_funcs=0 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" "${dict[@]}" \
      "$work" $seedDirs
    ;;
  *)
    echo "usage: run_fuzz.sh build|run ..." >&2
    exit 2
    ;;
esac
