#!/usr/bin/env bash
# Static analysis: clang-tidy with the checks of .clang-tidy over the C++
# sources of the repository, using the compile commands of a build folder
# (default build/, configured by scripts/setup.sh). Any finding fails.
#   bash scripts/tidy.sh [BUILD_FOLDER] [--since REF]
# --since REF looks only at the sources changed since REF (a tag, say).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
SINCE=""
while (($#)); do
  case "$1" in
    --since) SINCE="$2"; shift 2 ;;
    *) BUILD="$(cd "$1" && pwd)"; shift ;;
  esac
done
cd "$ROOT"
[ -f "$BUILD/compile_commands.json" ] || {
  echo "tidy: $BUILD/compile_commands.json is missing; configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
  exit 2
}
# tests/killshim is a C library preloaded into the program by the kill tests:
# it reads its settings with getenv in a constructor, before any thread, and
# must define _GNU_SOURCE itself, which the checks would call unsafe.
sources=(-- '*.cpp' '*.c' ':!tests/killshim/*')
if [ -n "$SINCE" ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$SINCE" "${sources[@]}")
else
  mapfile -t files < <(git ls-files "${sources[@]}")
fi
((${#files[@]})) || { echo "tidy: no source to look at"; exit 0; }
# Sources of the build's own generated files (moc) are not ours to judge.
pattern="$(printf '%s\n' "${files[@]}" | sed 's/[.[\*^$]/\\&/g; s|^|^'"$ROOT"'/|; s/$/$/' | paste -sd'|')"
status=0
run-clang-tidy-14 -quiet -j "$(nproc)" -p "$BUILD" "$pattern" > "$BUILD/tidy.log" 2>&1 || status=$?
# The findings, one line each, without the terminal's colours.
sed 's/\x1b\[[0-9;]*m//g' "$BUILD/tidy.log" | grep -E "(warning|error): " | sort -u || true
exit $status
