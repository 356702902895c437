#!/usr/bin/env bash
# The project's C++ (src, tests, tools, bench, plugins) in the style of .clang-format, with Debian's
# clang-format 14.
#   scripts/format.sh [--check] [BASE]   the lines changed since BASE (default HEAD~1): fails on a diff
#   scripts/format.sh --fix [BASE]       reformats the lines changed since BASE, committed or not
#   scripts/format.sh --check --all      every file; --fix --all reformats every file
# Only changed lines by default: the older code keeps its hand-aligned tables and comments, and
# branches that touch the same files still merge.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
mode=check all=0 base=
for a in "$@"; do
  case "$a" in
    --check) mode=check ;;
    --fix) mode=fix ;;
    --all) all=1 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) base=$a ;;
  esac
done
cf=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format 14 is not installed (scripts/deps.sh)"; exit 1; }
gcf=$(command -v git-clang-format-14 || command -v git-clang-format) || { echo "git-clang-format is not installed"; exit 1; }
dirs=(src tests tools bench plugins)
exts=cpp,h,c

if [ $all = 1 ]; then
  mapfile -t files < <(git ls-files -- "${dirs[@]}" | grep -E '\.(cpp|h|c)$')
  if [ $mode = fix ]; then
    "$cf" -i --style=file "${files[@]}"
    exit 0
  fi
  "$cf" --dry-run -Werror --style=file "${files[@]}"
  exit
fi

base=${base:-HEAD~1}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "format: no commit $base to compare with; nothing checked"
  exit 0
fi
if [ $mode = fix ]; then
  "$gcf" --force --binary "$cf" --extensions "$exts" --style file "$base" -- "${dirs[@]}"
  exit 0
fi
out=$("$gcf" --binary "$cf" --extensions "$exts" --style file --diff "$base" -- "${dirs[@]}" 2>&1)
rc=$?
# A git failure (a stale lock, a bad base) prints no diff: it must not read as "keeps the style".
if [ $rc != 0 ] && [[ "$out" != diff* ]]; then
  printf '%s\n' "$out"
  echo "format: git-clang-format failed; nothing was checked"
  exit 2
fi
case "$out" in
  ""|"no modified files to format"|"clang-format did not modify any files") echo "format: the lines changed since $base keep the style"; exit 0 ;;
esac
printf '%s\n' "$out"
echo "format: the lines above differ from .clang-format; scripts/format.sh --fix $base mends them"
exit 1
