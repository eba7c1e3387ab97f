#!/usr/bin/env bash
# Checks that every C++ source and header the project tracks follows
# .clang-format, with the clang-format that scripts/install-deps.sh installs.
# Prints what differs and fails; `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
