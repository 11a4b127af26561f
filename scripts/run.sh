#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra
# arguments go to the game, e.g. --headless --scene Game --level 3 --seconds 20.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
exec build/default/app/motobrawl "$@"
