#!/usr/bin/env bash
# A windowed soak: the busiest level ridden by the bot again and again for
# SECONDS (default 600) on a virtual display, RETRY pressed every 5 s so each
# results page starts the level over. The game's resident memory is read
# every 10 s; the report gives the peak and how much the memory grew from
# the first reading after the first level to the last one.
#
#   bench/soak.sh GAME [SECONDS] [OUT_DIR]
#
# GAME is the game's binary (build/release/app/motobrawl); OUT_DIR (default a
# new temporary directory) keeps the data dir, the script, the game's output
# and the readings (rss.tsv: seconds, KiB, scene).
set -euo pipefail
game=${1:?usage: bench/soak.sh GAME [SECONDS] [OUT_DIR]}
seconds=${2:-600}
out=${3:-$(mktemp -d /tmp/soak.XXXXXX)}
mkdir -p "$out"
rm -rf "$out/data"
script="$out/soak.script"
{
    echo "# RETRY on every results page, as a player starting the level over"
    for ((t = 5; t < seconds; t += 5)); do echo "at $t press RetryButton"; done
} >"$script"

xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$out/data" --autoplay --scene Game --level 12 \
    --seconds "$seconds" --stats --script "$script" >"$out/stdout.txt" 2>"$out/stderr.txt" &
runner=$!
# The game is xvfb-run's child; wait for it to appear.
pid=""
for _ in $(seq 100); do
    pid=$(pgrep -P "$runner" -f -- "--data-dir $out/data" || true)
    [ -z "$pid" ] && pid=$(pgrep -f -- "^$game --data-dir $out/data" || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "soak: the game did not start" >&2; exit 1; }

: >"$out/rss.tsv"
start=$(date +%s)
peak=0
while kill -0 "$pid" 2>/dev/null; do
    sleep 10
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -z "$rss" ] && break
    [ "$hwm" -gt "$peak" ] && peak=$hwm
    scene=$(grep '^scene ' "$out/stdout.txt" | tail -1 | cut -d' ' -f2)
    echo -e "$(($(date +%s) - start))\t$rss\t$scene" >>"$out/rss.tsv"
done
wait "$runner" || true

# The first reading after the first results page is the level's settled memory.
awk -v peak="$peak" -v out="$out" '
    BEGIN { FS = "\t" }
    { rows++; t[rows] = $1; kib[rows] = $2; sc[rows] = $3 }
    sc[rows] == "Result" && !seenResult { seenResult = 1 }
    seenResult && !base && sc[rows] == "Game" { base = kib[rows]; baseT = t[rows] }
    END {
        if (!base) { print "soak: no level after the first one in " out > "/dev/stderr"; exit 1 }
        last = kib[rows]
        printf "soak: %d readings, peak %.1f MiB, after the first level %.1f MiB at %d s, last %.1f MiB at %d s, growth %.2f %%\n",
            rows, peak / 1024, base / 1024, baseT, last / 1024, t[rows], 100 * (last - base) / base
    }' "$out/rss.tsv"
grep '^stats:' "$out/stdout.txt" || true
