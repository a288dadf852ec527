#!/usr/bin/env bash
# Checks every C++ source of the repository against .clang-format without
# changing it; each misformatted file is named with its first differences.
# `clang-format -i FILE` formats one in place.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bad=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" 2>/dev/null >/dev/null || bad+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
if ((${#bad[@]})); then
  for file in "${bad[@]}"; do
    echo "misformatted: $file"
    clang-format --dry-run "$file" 2>&1 | head -n 6 | sed 's/^/    /'
  done
  echo "${#bad[@]} file(s) not formatted as .clang-format says; run: clang-format -i FILE" >&2
  exit 1
fi
echo "format: every C++ source as .clang-format says"
