#!/usr/bin/env bash
# Runs a Windows program under Wine with its output passing through files, never through the caller's own pipes.
#   wine-run.sh WINE PROGRAM [ARGUMENT...]
# Wine starts its desktop process and its services lazily, from whichever program first needs them, and they keep
# that program's standard error (Wine's debugging channel) open for as long as they live, which can be the rest of
# the Wine server's life. A test runner that waits for the end of a test's output would wait for them too. Here they
# inherit a file; the caller sees the program's output as it comes, its standard input, and its exit status.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
program=
# Stopped (by a test's time limit, say), the program stops too; the files go however this ends.
trap '[[ -n $program ]] && kill "$program" 2>/dev/null; rm -rf "$folder"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The files exist before the copies start, which would otherwise find nothing to follow when they are quicker than
# the program's own start. A program in the background would read /dev/null; this one reads what the caller gave.
: >"$folder/out"
: >"$folder/err"
"$@" <&0 >"$folder/out" 2>"$folder/err" &
program=$!
# Each copy ends once it has read everything the program wrote before it ended.
tail -s 0.1 --pid="$program" -f -n +1 "$folder/out" &
tail -s 0.1 --pid="$program" -f -n +1 "$folder/err" >&2 &
status=0
wait "$program" || status=$?
program=
wait
exit "$status"
