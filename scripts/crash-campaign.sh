#!/usr/bin/env bash
# Kills headless level runs with SIGKILL at random moments, N times, on one
# data folder, and checks after every kill that the progress store is sound
# (SQLite's integrity check, nothing moved aside as corrupt) and that no
# committed reward or unlock went back.
#
#   scripts/crash-campaign.sh N [MAX_SECONDS]
#
# MAX_SECONDS (default 2) is the latest moment of a kill after a run starts.
# A headless level is over in a fraction of a second, so a run that ends
# before its kill sets the window of the later kills to a quarter more than
# the time it took, and each kill widens it a little: kills after the end
# test nothing, and some runs must still get to pay their reward.
# MOTOBRAWL names the game binary (default build/default/app/motobrawl);
# CAMPAIGN_DIR the data folder (default a new one under /tmp, removed when
# the campaign passes). Exits 1 at the first broken check, naming the round.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:?usage: crash-campaign.sh N [MAX_SECONDS]}"
max_seconds="${2:-2}"
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || ! [[ "$max_seconds" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "crash-campaign: N must be a whole number and MAX_SECONDS a number" >&2
    exit 2
fi
game="${MOTOBRAWL:-build/default/app/motobrawl}"
[[ -x "$game" ]] || { echo "crash-campaign: no game binary at $game" >&2; exit 2; }
dir="${CAMPAIGN_DIR:-$(mktemp -d /tmp/crash-campaign.XXXXXX)}"
db="$dir/progress.db"

# The stored integer under $1, 0 when absent.
stored() {
    local value
    if value=$("$game" --data-dir "$dir" store get "$1" 2>/dev/null); then echo "$value"; else echo 0; fi
}

# Milliseconds since the epoch, in $now (no subshell, so polling stays cheap).
now_ms() {
    local t=${EPOCHREALTIME//[.,]/}
    now=$((10#$t / 1000))
}

fail() {
    echo "crash-campaign: round $round: $*; data folder kept in $dir" >&2
    exit 1
}

"$game" --data-dir "$dir" store set LevelsUnlocked int 1 >/dev/null
money=0
unlocked=1
kills=0
window_ms=$(awk -v s="$max_seconds" 'BEGIN { printf "%d", s * 1000 }')
for ((round = 1; round <= rounds; ++round)); do
    # The highest open level, so that finishing it pays and unlocks the next.
    level=$((unlocked > 15 ? 15 : unlocked))
    now_ms
    start=$now
    "$game" --headless --data-dir "$dir" --scene Game --level "$level" --autoplay --seconds 600 \
        --log-level off >/dev/null 2>&1 &
    pid=$!
    # A moment within the window, in milliseconds; the run is watched until
    # then so that the moment it ended by itself is known.
    delay_ms=$(( (RANDOM * 32768 + RANDOM) % (window_ms + 1) ))
    now_ms
    while ((now - start < delay_ms)) && kill -0 "$pid" 2>/dev/null; do
        sleep 0.005
        now_ms
    done
    if kill -KILL "$pid" 2>/dev/null; then
        kills=$((kills + 1))
        outcome="killed after $((now - start)) ms"
        # Longer levels take longer: the window creeps up until a run ends by itself again.
        window_ms=$((window_ms + window_ms / 16 + 1))
    else
        outcome="ended by itself within $((now - start)) ms"
        # A quarter past its length, so that some runs still get to pay.
        window_ms=$(((now - start) * 5 / 4 + 1))
    fi
    wait "$pid" 2>/dev/null || true

    if command -v sqlite3 >/dev/null; then
        verdict=$(sqlite3 "$db" "PRAGMA integrity_check" 2>&1) || fail "sqlite3 could not read $db: $verdict"
        [[ "$verdict" == ok ]] || fail "integrity check: $verdict"
    fi
    # The game's own open check moves a damaged file aside: there must be none.
    if compgen -G "$db.corrupt-*" >/dev/null; then fail "the store was moved aside as corrupt"; fi
    now_money=$(stored TotalMoney)
    now_unlocked=$(stored LevelsUnlocked)
    ((now_money >= money)) || fail "TotalMoney went back from $money to $now_money"
    ((now_unlocked >= unlocked)) || fail "LevelsUnlocked went back from $unlocked to $now_unlocked"
    echo "round $round: level $level, $outcome: TotalMoney $now_money, LevelsUnlocked $now_unlocked"
    money=$now_money
    unlocked=$now_unlocked
done
echo "crash-campaign: $rounds rounds, $kills kills, store sound, nothing went back"
[[ -n "${CAMPAIGN_DIR:-}" ]] || rm -rf "$dir"
