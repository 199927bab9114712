#!/usr/bin/env bash
# The format check on small throw-away trees: it must fail loudly when it cannot list any
# source (no checkout, or a checkout without C++ files) and pass on a tidy checkout.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A tree with the script and the format file; $2 says what else it holds.
make_tree() {
  local dir="$work/$1"
  mkdir -p "$dir/scripts"
  cp "$src/scripts/check-format" "$dir/scripts/"
  cp "$src/.clang-format" "$dir/"
  case "$2" in
    plain) ;;
    empty-git) git -C "$dir" init -q ;;
    tidy-git)
      git -C "$dir" init -q
      mkdir -p "$dir/src"
      printf 'int answer() {\n  return 42;\n}\n' >"$dir/src/a.cpp"
      ;;
  esac
  echo "$dir"
}

# name, tree kind, expected exit (0 or "fail"), text the output must hold
check() {
  local dir out code
  dir="$(make_tree "$1" "$2")"
  out="$("$dir/scripts/check-format" 2>&1)"
  code=$?
  if [ "$3" = fail ] && [ $code -eq 0 ]; then
    echo "FAIL $1: exit 0, expected a failure; output: $out"
    failures=$((failures + 1))
  elif [ "$3" = 0 ] && [ $code -ne 0 ]; then
    echo "FAIL $1: exit $code, expected 0; output: $out"
    failures=$((failures + 1))
  elif ! grep -q -- "$4" <<<"$out"; then
    echo "FAIL $1: output lacks \"$4\": $out"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

check not-a-checkout plain fail "not a git checkout"
check checkout-without-sources empty-git fail "lists no C++ sources"
check tidy-checkout tidy-git 0 "1 files formatted"
exit $((failures > 0))
