#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; with
# --asan (or CI=true) then builds and runs it again under the address and
# undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
ctest --preset default
if [[ "${1:-}" == --asan || "${CI:-}" == true ]]; then
  scripts/build.sh asan
  ctest --preset asan
fi
