#!/usr/bin/env bash
# The whole headless 37-mission cycle against the physics steps inside it:
#   cycle-vs-physics: instructions of the cycle (callgrind) over those of
#                     Bullet's own steps (stepSimulation, inclusive). Goal ≤ 1.15.
#   headless-realtime: game time over CPU time of the cycle pinned to one core,
#                     against the Bullet-only figure of the same run: game time
#                     over the CPU time of Bullet's own steps, measured inside
#                     the run. The line is their ratio. Goal ≥ 0.85.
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

# CPU time of the cycle pinned to one core, three runs: the game measures the
# CPU time of Bullet's steps inside the run (RG_CPU_REPORT) beside the CPU time
# of the whole process; the median run by their ratio is reported.
pin=(); command -v taskset >/dev/null && pin=(taskset -c 0)
runs=()
for k in 1 2 3; do
  rm -rf "$work/b" && mkdir -p "$work/b"
  (cd "$root" && RG_CPU_REPORT=1 "${pin[@]}" "$game" --headless --autoplay 37 --data-dir "$work/b" >"$work/run.txt" 2>"$work/run-err.txt") ||
    { echo "headless-realtime: not measured (the autoplay failed)"; exit 1; }
  line="$(grep -m1 -E '^cpu: game time' "$work/run-err.txt" || true)"
  [[ -n "$line" ]] || { echo "headless-realtime: not measured (the run printed no CPU report)"; exit 1; }
  runs+=("$(echo "$line" | awk '{gsub(",", ""); print $4, $7, $11}')")
done
median="$(printf '%s\n' "${runs[@]}" | awk '$2 > 0 && $3 > 0 { print $3 / $2, $0 }' | sort -g | awk 'NR == 2 { print $2, $3, $4 }')"
[[ -n "$median" ]] || { echo "headless-realtime: not measured (no CPU time in the report)"; exit 1; }
awk -v t="$total" -v b="$bullet" -v m="$median" 'BEGIN {
  split(m, r, " "); g = r[1]; cpu = r[2]; phys = r[3]
  printf "instructions: cycle %.0f, Bullet steps %.0f (%.1f %%)\n", t, b, 100 * b / t
  printf "cycle on one core (median of 3 runs): %.2f s of game time in %.3f s of CPU, %.0f times real time; Bullet'"'"'s steps alone took %.3f s of CPU, %.0f times real time\n", g, cpu, g / cpu, phys, g / phys
  printf "cycle-vs-physics: %.3f (goal \342\211\244 1.15)\n", t / b
  printf "headless-realtime: %.3f (goal \342\211\245 0.85; the cycle %.0fx real time, Bullet-only %.0fx)\n", phys / cpu, g / cpu, g / phys
  exit (t / b <= 1.15 && phys / cpu >= 0.85 ? 0 : 1)
}'
