#!/bin/bash
# Runs, literally, every example of the README, the manual page and --help
# that needs no terminal, in order, in a scratch folder holding the sample
# user file: each must succeed (a --find that the sample has no name for
# may end with 201, as documented). The editor's own examples need a
# terminal; the pseudo-terminal tests start the editor that way.
# Usage: examples_test.sh USREDIT SAMPLE README MANUAL
set -u
usredit=$1 sample=$2 readme=$3 manual=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && ln -s "$usredit" "$work/bin/usredit"
export PATH="$work/bin:$PATH" LC_ALL=C.UTF-8
failures=0 count=0

# run SOURCE LINE: runs one example in the scratch folder.
run() {
    case $2 in
    jq* | *-l* | *--list* | *--export* | *--import* | *--help* | *--version*) ;;
    *) return ;;  # the editor itself
    esac
    count=$((count + 1))
    local err status
    err=$(cd "$work/files" && sh -c "$2" 2>&1 >/dev/null)
    status=$?
    if [[ $status -eq 201 && $2 == *--find* && $err == *"contains"* ]]; then return; fi
    if [[ $status -ne 0 ]]; then
        echo "$1: '$2' ended with $status: $err"
        failures=$((failures + 1))
    fi
}

# Each source starts from the sample again.
fresh() {
    rm -rf "$work/files" && mkdir "$work/files" && cp "$sample" "$work/files/QUIZMAR.USR"
}

# The README: the lines of its sh blocks that start a command-line tool,
# without their comments.
fresh
inBlock=0
while IFS= read -r line; do
    if [[ $line == '```sh' ]]; then inBlock=1; continue; fi
    if [[ $line == '```' ]]; then inBlock=0; continue; fi
    [[ $inBlock -eq 1 && ( $line == usredit* || $line == jq* ) ]] || continue
    run README "${line%%  #*}"
done <"$readme"

# The manual: its bold example lines, with roff's escapes undone.
fresh
while IFS= read -r line; do
    [[ $line == ".B usredit "* || $line == ".B jq "* ]] || continue
    line=${line#.B }
    line=${line//\\-/-}
    line=${line//\\(aq/\'}
    run manual "$line"
done <"$manual"

# --help: its example, whose lines continue after "Example: ".
fresh
example=$("$usredit" --help | sed -n '/^Example: /,/^$/p' | sed 's/^Example: //; s/^ *//' | tr '\n' ' ')
run --help "$example"

echo "$count examples run, $failures failed"
[[ $count -ge 10 && $failures -eq 0 ]]
