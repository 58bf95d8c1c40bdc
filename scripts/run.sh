#!/usr/bin/env bash
# Builds the program in Release and starts it.
#
#   scripts/run.sh                       against the local scripted site (below)
#   scripts/run.sh --member NAME         another client as another member of the
#                                        local site, beside one already running
#   scripts/run.sh --site HOST --salt SALT
#                                        built for a real site, in build/release
#
# The local site (tests/peer/zansite_main.py, accounts and rooms from
# tests/peer/site/world.json) runs on 127.0.0.1: web server on port 18427,
# friends server on 1999, lobby rooms on ports it picks. This script starts
# it unless it runs already, and stops it when the program it started ends.
# Each member of the local site keeps its settings and data in a folder of
# its own under build/localsite/members/, never in the user's.
set -euo pipefail
cd "$(dirname "$0")/.."

site_host=""
salt=""
member="alice"
while [ $# -gt 0 ]; do
    case "$1" in
        --site) site_host="${2:?--site needs a host}"; shift 2 ;;
        --salt) salt="${2:?--salt needs the site salt}"; shift 2 ;;
        --member) member="${2:?--member needs a name}"; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) echo "run.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [ -n "$site_host" ] && [ -z "$salt" ]; then
    echo "run.sh: a real site needs its salt: --site HOST --salt SALT" >&2
    exit 2
fi

scripts/install-deps.sh
jobs=$(nproc)

if [ -n "$site_host" ]; then
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF \
        -DSITE_HOST="$site_host" -DSITE_WEB_URL="http://$site_host/" -DPACKET_SALT="$salt" >/dev/null
    cmake --build build/release -j"$jobs" --target orvanegames
    exec build/release/program/orvanegames
fi

# ---- the local site ------------------------------------------------------
web_port=18427
local_salt=TSALT1
dir=build/localsite
world=tests/peer/site/world.json

cmake -S . -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF \
    -DSITE_HOST=127.0.0.1 -DSITE_WEB_URL="http://127.0.0.1:$web_port/" -DPACKET_SALT="$local_salt" >/dev/null
cmake --build "$dir/build" -j"$jobs" --target orvanegames

password=$(python3 -c '
import json, sys
for account in json.load(open(sys.argv[1]))["accounts"]:
    if account["nick"].lower() == sys.argv[2].lower():
        print(account["password"])
' "$world" "$member")
if [ -z "$password" ]; then
    echo "run.sh: $world has no member called $member" >&2
    exit 2
fi

# The member's own settings folder: the settings store is
# $XDG_CONFIG_HOME/OrvaneGames, LP/Orvane Games.conf, filled in the first time
# so that the login dialog shows the member's name and password.
home="$PWD/$dir/members/$member"
store="$home/config/OrvaneGames, LP/Orvane Games.conf"
if [ ! -f "$store" ]; then
    mkdir -p "$(dirname "$store")" "$home/data"
    printf '[General]\nLoginNick=%s\nLoginPassword=%s\n' "$member" "$password" > "$store"
    chmod 600 "$store"
fi

# Every client run leaves its mark in clients/; the run that started the site
# stops it once the last client has ended.
mkdir -p "$dir/clients"
touch "$dir/clients/$$"
site_pid=""
others_running() {
    for mark in "$dir"/clients/*; do
        [ -e "$mark" ] || continue
        pid=$(basename "$mark")
        if kill -0 "$pid" 2>/dev/null; then return 0; fi
        rm -f "$mark"
    done
    return 1
}
stop_site() {
    rm -f "$dir/clients/$$"
    if [ -n "$site_pid" ]; then
        if others_running; then
            echo "Other clients of the local site are still running; it stops when they end."
            while others_running; do sleep 1; done
        fi
        kill "$site_pid" 2>/dev/null || true
        wait "$site_pid" 2>/dev/null || true
        rm -f "$dir/site.pid"
    fi
}
if [ -f "$dir/site.pid" ] && kill -0 "$(cat "$dir/site.pid")" 2>/dev/null; then
    trap 'rm -f "$dir/clients/$$"' EXIT
    echo "The local site runs already (log: $dir/site.log); log in as $member."
else
    rm -f "$dir/site.ready"
    python3 tests/peer/zansite_main.py --world "$world" --salt "$local_salt" --web-port "$web_port" \
        --log "$dir/site.log" --matches "$dir/matches.jsonl" --ready-file "$dir/site.ready" \
        --deadline 86400 >/dev/null 2>"$dir/site.err" &
    site_pid=$!
    echo "$site_pid" > "$dir/site.pid"
    trap stop_site EXIT
    for _ in $(seq 100); do
        [ -f "$dir/site.ready" ] && break
        kill -0 "$site_pid" 2>/dev/null || { cat "$dir/site.err" >&2; echo "run.sh: the local site did not start (is port 1999 or $web_port taken?)" >&2; site_pid=""; exit 1; }
        sleep 0.1
    done
    [ -f "$dir/site.ready" ] || { echo "run.sh: the local site did not start within 10 s" >&2; exit 1; }
    echo "The local site runs on 127.0.0.1 (log: $dir/site.log); log in as $member."
fi

status=0
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$dir/build/program/orvanegames" || status=$?
exit "$status"
