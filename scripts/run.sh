#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to
# the game; without any it rides level 1 headless for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
if [ $# -eq 0 ]; then set -- --headless --scene Game --level 1 --seconds 20; fi
exec build/default/app/motobrawl "$@"
