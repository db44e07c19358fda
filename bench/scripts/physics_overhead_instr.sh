#!/usr/bin/env bash
# Counts the instructions of the engine's physics step and of raw Bullet's step on
# the same scene (bench_physics_overhead --instr, under callgrind) and prints
#   physics-overhead-instr: R (goal ≤ 1.10)
# with R = engine instructions / raw Bullet instructions. Repeatable to the instruction.
# Usage: bench/scripts/physics_overhead_instr.sh [build dir]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-${RG_BUILD_DIR:-$root/build}}"
bin="$build/bench/bench_physics_overhead"
[[ -x "$bin" ]] || { echo "physics_overhead_instr: $bin not built" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "physics_overhead_instr: valgrind is not installed" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$bin" --instr >/dev/null 2>"$out/valgrind.log" ||
  { cat "$out/valgrind.log" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$out/cg.out" >"$out/annotated.txt"
count() { grep -m1 -E "$1" "$out/annotated.txt" | awk '{gsub(",", "", $1); print $1}'; }
engine="$(count 'EngineStep\(')"
raw="$(count 'RawStep\(')"
[[ -n "$engine" && -n "$raw" ]] || { echo "physics_overhead_instr: step functions not found in the profile" >&2; exit 1; }
steps=500
awk -v e="$engine" -v r="$raw" -v s="$steps" 'BEGIN {
  printf "instructions per step: engine %.0f, raw Bullet %.0f\n", e / s, r / s
  printf "physics-overhead-instr: %.3f (goal \342\211\244 1.10)\n", e / r
  exit (e / r <= 1.10 ? 0 : 1)
}'
