# Shared start of the bench scripts that measure the game executable; sourced
# by them (it is no bench of its own: tools/bench runs only the *.sh files).
#   bench_game_start SCRIPT FIGURE TOOL [BUILD]
# sets root (the checkout), build (BUILD, else RG_BUILD_DIR, else build/), game
# (the game executable in it) and work (a scratch folder removed on exit). It
# exits 1 when the game is not built ("SCRIPT: ... not built", on stderr) or
# TOOL is missing ("FIGURE: not measured (TOOL is not installed)").
bench_game_start() {
  local script="$1" figure="$2" tool="$3"
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  build="${4:-${RG_BUILD_DIR:-$root/build}}"
  game="$build/ragdoll_game"
  [[ -x "$game" ]] || { echo "$script: $game not built" >&2; exit 1; }
  command -v "$tool" >/dev/null || { echo "$figure: not measured ($tool is not installed)"; exit 1; }
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}
