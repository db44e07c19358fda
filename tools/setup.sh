#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), then configures
# and builds incrementally into build/. Run by tools/play, tools/test and tools/bench.
#   tools/setup.sh [TARGET...]   builds only these targets (default: everything)
# RG_BUILD_DIR picks the build folder, RG_JOBS the number of parallel compile jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RG_BUILD_DIR:-$root/build}"
jobs="${RG_JOBS:-$(nproc)}"
lock_wait=600  # seconds to wait for the package manager's lock held by another program

packages=(cmake ninja-build g++ pkg-config
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libbullet-dev libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev fonts-dejavu-core fonts-quicksand
  libcurl4-openssl-dev libcpp-httplib-dev
  clang libclang-rt-14-dev clang-format clang-tidy xvfb xauth valgrind sqlite3)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

# Runs apt-get quietly. While another program holds the package manager's lock it
# says so once and waits: installs through apt's own lock time-out, the package
# list update (whose lock that option does not cover) by retrying. On a failure
# the end of apt's output is shown.
apt_get() {
  local log notice deadline=$((SECONDS + lock_wait)) code
  log="$(mktemp)"
  notice="$(mktemp)"
  while :; do
    set +e
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout="$lock_wait" "$@" </dev/null 2>&1 |
      tee "$log" | awk -v notice="$notice" '
        /Could not get lock|Waiting for cache lock|Unable to lock/ {
          said = (getline seen < notice) > 0; close(notice)
          if (!said) {
            print "Waiting up to '"$lock_wait"' s for the package manager'\''s lock, which another program holds (" $0 ")"
            print "yes" > notice; close(notice); fflush()
          }
        }'
    code="${PIPESTATUS[0]}"
    set -e
    if [ "$code" -ne 0 ] && grep -q "Could not get lock" "$log" && [ "$SECONDS" -lt "$deadline" ]; then
      sleep 5
      continue
    fi
    break
  done
  if [ "$code" -ne 0 ]; then
    echo "apt-get $1 failed (exit $code); its last lines:" >&2
    tail -n 15 "$log" >&2
  fi
  rm -f "$log" "$notice"
  return "$code"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build/build.ninja" ]; then
  echo "Configuring $build (the first build compiles the engine and the game: a few minutes)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# CI builds with warnings as errors (RG_WERROR); a local build keeps them warnings.
# CI also builds for compile time (a fresh build on few cores): no debug
# information, tests and benchmarks at -O1.
if [ "${CI:-}" = true ]; then
  cmake -S "$root" -B "$build" -DRG_WERROR=ON -DRG_DEBUG_INFO=OFF -DRG_TEST_OPTIMIZATION=-O1 >/dev/null
fi
if (($#)); then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
