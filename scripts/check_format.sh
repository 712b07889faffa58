#!/usr/bin/env bash
# Checks that every C++ source is formatted by the checked-in .clang-format
# (`make format` formats them). Run by `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
if clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: ${#files[@]} files as .clang-format has them"
else
  echo "format: run 'make format' to format the sources" >&2
  exit 1
fi
