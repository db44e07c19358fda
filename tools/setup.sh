#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), then configures
# and builds incrementally into build/. Sourced by tools/play and tools/test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RG_BUILD_DIR:-$root/build}"

packages=(cmake ninja-build g++ pkg-config
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libbullet-dev libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev fonts-dejavu-core
  libcurl4-openssl-dev libcpp-httplib-dev
  clang libclang-rt-14-dev xvfb xauth valgrind sqlite3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)"
