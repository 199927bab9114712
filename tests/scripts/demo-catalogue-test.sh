#!/usr/bin/env bash
# The sample catalogue server on a port another program holds: one clear line naming the port
# and how to pick another, exit 1, and no configuration written.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null' EXIT
# A listener on a free port, kept open while the server tries the same port.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(30)' >"$work/port" &
holder=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"
out="$(python3 "$src/tools/demo_catalogue.py" --port "$port" --data-dir "$work/data" 2>&1)"
code=$?
failures=0
[ $code -eq 1 ] || { echo "FAIL exit $code, expected 1: $out"; failures=1; }
grep -q "cannot listen on 127.0.0.1:$port" <<<"$out" || { echo "FAIL no port in: $out"; failures=1; }
grep -q "DEMO_PORT" <<<"$out" || { echo "FAIL no way out named: $out"; failures=1; }
! grep -q "Traceback" <<<"$out" || { echo "FAIL a traceback: $out"; failures=1; }
[ ! -e "$work/data/config.json" ] || { echo "FAIL config.json written"; failures=1; }
[ $failures -eq 0 ] && echo "ok   busy port"
exit $failures
