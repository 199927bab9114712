#!/usr/bin/env bash
# The format check on small throw-away trees: it must fail loudly when it cannot list any
# source (no checkout, or a checkout without C++ files), pass on a tidy checkout, and when
# given file names check or rewrite those files alone, named from any folder.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
tidy='int answer() {\n  return 42;\n}\n'
messy='int  answer( ) { return 42 ; }\n'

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
      printf "$tidy" >"$dir/src/a.cpp"
      ;;
    # Two sources the format would rewrite and one it would not.
    messy-git)
      git -C "$dir" init -q
      mkdir -p "$dir/src/sub"
      printf "$messy" >"$dir/src/a.cpp"
      printf "$messy" >"$dir/src/sub/b.cpp"
      printf "$tidy" >"$dir/src/c.cpp"
      ;;
  esac
  echo "$dir"
}

# What make_tree wrote into a source of the messy tree.
original() {
  if [ "$1" = src/c.cpp ]; then printf "$tidy"; else printf "$messy"; fi
}

# name, tree kind, folder of the tree to run from, expected exit (0 or "fail"), text the output
# must hold (or with a leading "!" must not hold), sources left untouched ("-" for none), then the script's arguments.
check() {
  local name="$1" kind="$2" from="$3" want="$4" text="$5" untouched="$6"
  shift 6
  local dir out code problem="" f
  dir="$(make_tree "$name" "$kind")"
  out="$(cd "$dir/$from" && "$dir/scripts/check-format" "$@" 2>&1)"
  code=$?
  if [ "$want" = fail ] && [ $code -eq 0 ]; then
    problem="exit 0, expected a failure"
  elif [ "$want" = 0 ] && [ $code -ne 0 ]; then
    problem="exit $code, expected 0"
  elif [ "${text:0:1}" = "!" ] && grep -q -- "${text:1}" <<<"$out"; then
    problem="output holds \"${text:1}\""
  elif [ "${text:0:1}" != "!" ] && ! grep -q -- "$text" <<<"$out"; then
    problem="output lacks \"$text\""
  elif [ "$untouched" != - ]; then
    for f in $untouched; do
      [ "$(cat "$dir/$f")" = "$(original "$f")" ] || problem="$f was rewritten"
    done
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem; output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# The file named must come out tidy; $1 is the tree, $2 the file.
check_tidy() {
  if [ "$(cat "$work/$1/$2")" != "$(printf "$tidy")" ]; then
    echo "FAIL $1: $2 was not formatted: $(cat "$work/$1/$2")"
    failures=$((failures + 1))
  fi
}

check not-a-checkout plain . fail "not a git checkout" -
check checkout-without-sources empty-git . fail "lists no C++ sources" -
check tidy-checkout tidy-git . 0 "1 files formatted" -
check untidy-checkout messy-git . fail "a.cpp" "src/a.cpp src/sub/b.cpp"
check names-a-tidy-file messy-git . 0 "1 files formatted" "src/a.cpp src/sub/b.cpp" src/c.cpp
check names-an-untidy-file messy-git . fail "b.cpp" "src/a.cpp src/sub/b.cpp" src/sub/b.cpp
check fixes-named-file-only messy-git . 0 "formatted 1 files" "src/sub/b.cpp" --fix src/a.cpp
check_tidy fixes-named-file-only src/a.cpp
check fixes-from-a-subfolder messy-git src/sub 0 "rewrote 1: src/sub/b.cpp" "src/a.cpp" --fix b.cpp
check_tidy fixes-from-a-subfolder src/sub/b.cpp
check fix-reports-no-rewrite messy-git . 0 "!rewrote" "src/a.cpp src/sub/b.cpp src/c.cpp" --fix src/c.cpp
check fixes-every-file messy-git . 0 "rewrote 2: src/a.cpp src/sub/b.cpp" - --fix
check_tidy fixes-every-file src/a.cpp
check_tidy fixes-every-file src/sub/b.cpp
check names-a-missing-file messy-git . fail "src/none.cpp is not a file" "src/a.cpp src/sub/b.cpp" --fix src/none.cpp
check names-a-file-outside messy-git . fail "lies outside" "src/a.cpp src/sub/b.cpp" --fix "$src/tests/scripts/check-format-test.sh"
exit $((failures > 0))
