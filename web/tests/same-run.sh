#!/usr/bin/env bash
# The headless runner built for node plays the same run as the desktop one: for a seed, with
# the bot playing through the input path, every traced step and the summary are identical.
#   web/tests/same-run.sh NATIVE_RUNNER NODE_RUNNER_JS
set -euo pipefail
native="$1"
wasm="$2"
if [ ! -x "$native" ]; then
  echo "same-run: no desktop runner at $native (build the desktop tree first)"
  exit 1
fi
fields=Player.ControllerScript.iLanePosition,Player.ControllerScript.bInJump
fields+=,Player.ControllerScript.bInDuck,Player.ControllerScript.fCurrentDistanceOnPath
fields+=,Player.ControllerScript.fCurrentHeight,Player.InGameScript.iLevelScore
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for seed in 7 21; do
  args=(--headless --start-run --seed "$seed" --seconds 40 --autoplay --trace "$fields" --summary
    --data-dir "$out/data-$seed")
  mkdir -p "$out/data-$seed"
  "$native" "${args[@]}" >"$out/native-$seed.txt" 2>/dev/null
  rm -rf "$out/data-$seed" && mkdir -p "$out/data-$seed"
  node "$wasm" "${args[@]}" >"$out/node-$seed.txt" 2>/dev/null
  if ! cmp -s "$out/native-$seed.txt" "$out/node-$seed.txt"; then
    echo "same-run: seed $seed: the node runner's trace differs from the desktop one:"
    diff "$out/native-$seed.txt" "$out/node-$seed.txt" | head -5
    exit 1
  fi
  steps=$(wc -l <"$out/node-$seed.txt")
  echo "same-run: seed $seed: $steps identical lines; $(tail -1 "$out/node-$seed.txt")"
done
