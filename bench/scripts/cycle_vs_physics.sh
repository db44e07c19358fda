#!/usr/bin/env bash
# The whole headless 37-mission cycle against the physics steps inside it:
#   cycle-vs-physics: instructions of the cycle (callgrind) over those of
#                     Bullet's own steps (stepSimulation, inclusive). Goal ≤ 1.15.
#   headless-realtime: game time over CPU time of the cycle pinned to one core,
#                     beside the Bullet-only figure (the same CPU time scaled by
#                     Bullet's share of the instructions); the line is their
#                     ratio. Goal ≥ 0.85.
# Usage: bench/scripts/cycle_vs_physics.sh [build dir]   (default: build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bench_game_start cycle_vs_physics cycle-vs-physics valgrind "${1:-}"

mkdir -p "$work/a" "$work/b"
(cd "$root" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$game" --headless --autoplay 37 \
   --data-dir "$work/a" >"$work/cg-run.txt" 2>"$work/valgrind.log") || { cat "$work/valgrind.log" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$work/cg.out" >"$work/annotated.txt"
total="$(grep -m1 -E 'PROGRAM TOTALS' "$work/annotated.txt" | awk '{gsub(",", "", $1); print $1}')"
bullet="$(grep -m1 -E 'btDiscreteDynamicsWorld::stepSimulation\(' "$work/annotated.txt" | awk '{gsub(",", "", $1); print $1}')"
[[ -n "$total" && -n "$bullet" ]] || { echo "cycle-vs-physics: not measured (no totals or no physics step in the profile)"; exit 1; }

# CPU time of the cycle on one core, and its game time from the autoplay's last line.
pin=(); command -v taskset >/dev/null && pin=(taskset -c 0)
cpu="$(cd "$root" && { TIMEFORMAT='%U %S'; time "${pin[@]}" "$game" --headless --autoplay 37 --data-dir "$work/b" >"$work/run.txt" 2>&1; } 2>&1)"
game_s="$(grep -oE 'won in [0-9.]+ s of game time' "$work/run.txt" | tail -1 | grep -oE '[0-9.]+')"
[[ -n "$game_s" ]] || { echo "headless-realtime: not measured (the autoplay did not finish)"; exit 1; }
awk -v t="$total" -v b="$bullet" -v cpu="$cpu" -v g="$game_s" 'BEGIN {
  split(cpu, c, " "); s = c[1] + c[2]
  share = b / t
  printf "instructions: cycle %.0f, Bullet steps %.0f (%.1f %%)\n", t, b, 100 * share
  printf "cycle on one core: %.2f s of game time in %.3f s of CPU: %.0f times real time; Bullet alone would allow %.0f\n", g, s, g / s, g / (s * share)
  printf "cycle-vs-physics: %.3f (goal \342\211\244 1.15)\n", t / b
  printf "headless-realtime: %.3f (goal \342\211\245 0.85 of the Bullet-only figure)\n", share
  exit (t / b <= 1.15 && share >= 0.85 ? 0 : 1)
}'
