#!/usr/bin/env bash
# Builds the fuzz preset and runs one fuzz target for a number of seconds:
#   scripts/fuzz.sh scene_data|settings|script|store|picture|promo_config SECONDS [libFuzzer options...]
# The seeds in tests/fuzz/<target>/ are read, never written; what the run
# learns goes to build/fuzz/corpus/<target>/, and a crash leaves its input in
# build/fuzz/findings/<target>/ (exit status 1). One job, one worker, unless
# the options say otherwise: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh scene_data|settings|script|store|picture|promo_config SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target="$1"; seconds="$2"; shift 2
case "$target" in scene_data|settings|script|store|picture|promo_config) ;; *) echo "fuzz.sh: unknown target \"$target\"" >&2; exit 2;; esac
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, got \"$seconds\"" >&2; exit 2;; esac

# Campaigns of several targets may start side by side: one build at a time.
mkdir -p build/fuzz
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}" --target "${target}_fuzz"
) 9>build/fuzz/.build-lock

corpus="build/fuzz/corpus/$target"
findings="build/fuzz/findings/$target"
mkdir -p "$corpus" "$findings"
exec "build/fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -len_control=0 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus" "tests/fuzz/$target"
