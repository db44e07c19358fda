#!/usr/bin/env bash
# Counts the disk syncs (fsync, fdatasync) on the stored settings' files
# (settings.db and its log and journal) while the game plays missions headless:
# a run of 37 missions less a run of 1 mission, so opening and closing the
# store (which sync once each) cancel out and what is left is what 36 missions
# of play and their wins cost. Prints
#   settings-write-syncs: N (goal ≤ 0)
# Usage: bench/scripts/settings_write_syncs.sh [build dir]   (default: build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bench_game_start settings_write_syncs settings-write-syncs strace "${1:-}"
syncs() {
  local dir="$work/data-$1"
  mkdir -p "$dir"
  (cd "$root" && strace -f -y -e trace=fsync,fdatasync -o "$work/trace-$1" "$game" --headless --autoplay "$1" --data-dir "$dir" >/dev/null 2>&1) ||
    { echo "settings_write_syncs: the $1-mission autoplay failed" >&2; exit 1; }
  grep -cE "sync\([0-9]+<$dir/settings\.db[^>]*>" "$work/trace-$1" || true
}
one="$(syncs 1)"
all="$(syncs 37)"
echo "stored settings syncs: $one for 1 mission (opening and closing the store), $all for 37 missions"
extra=$((all - one))
echo "settings-write-syncs: $extra (goal ≤ 0)"
[[ $extra -le 0 ]]
