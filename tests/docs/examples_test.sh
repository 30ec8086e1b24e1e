#!/bin/bash
# Runs, literally, every example of the README, the pages in doc/, the
# manual page and --help that needs no terminal, in order, in a scratch
# folder holding the sample user file: each must succeed (a --find or
# --played-before that the sample has no record for may end with 201, and
# a --diff of files that differ with 1, as documented). The editor's own
# examples, --view's among them, need a terminal; the pseudo-terminal tests
# start the editor that way. Then every line of the cookbook's recipes, in
# order, in one folder: all but LibreOffice's, which the spreadsheet test
# runs. Last, every relative link of the README and the pages leads to a
# file that exists and, with a #part, to a heading of that page.
# Usage: examples_test.sh USREDIT SAMPLE README MANUAL COOKBOOK [PAGE]...
set -u
usredit=$1 sample=$2 readme=$3 manual=$4 cookbook=$5
shift 5
pages=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && ln -s "$usredit" "$work/bin/usredit"
export PATH="$work/bin:$PATH" LC_ALL=C.UTF-8
failures=0 count=0

# run SOURCE LINE: runs one example in the scratch folder.
run() {
    case $2 in
    *--view*) return ;;  # the record screen
    jq* | *" -l"* | *--list* | *--export* | *--import* | *--set* | *--delete* | *--diff* | \
        *--help* | *--version*) ;;
    *) return ;;  # the editor itself
    esac
    count=$((count + 1))
    local err status
    err=$(cd "$work/files" && sh -c "$2" 2>&1 >/dev/null)
    status=$?
    if [[ $status -eq 201 && ($2 == *--find* || $2 == *--played-before*) &&
        ($err == *"contains"* || $err == *"played before"*) ]]; then return; fi
    if [[ $status -eq 1 && $2 == *--diff* && -z $err ]]; then return; fi
    if [[ $status -ne 0 ]]; then
        echo "$1: '$2' ended with $status: $err"
        failures=$((failures + 1))
    fi
}

# Each source starts from the sample again.
fresh() {
    rm -rf "$work/files" && mkdir "$work/files" && cp "$sample" "$work/files/QUIZMAR.USR"
}

# A Markdown page: the lines of its sh blocks that start a command-line
# tool, without their comments, from the sample again.
# runPage NAME FILE
runPage() {
    fresh
    local inBlock=0 line
    while IFS= read -r line; do
        if [[ $line == '```sh' ]]; then inBlock=1; continue; fi
        if [[ $line == '```' ]]; then inBlock=0; continue; fi
        [[ $inBlock -eq 1 && ( $line == usredit* || $line == jq* ) ]] || continue
        run "$1" "${line%%  #*}"
    done <"$2"
}

runPage README "$readme"
for page in "${pages[@]}"; do runPage "${page##*/}" "$page"; done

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

# The cookbook: every line of its sh blocks, in order, in one folder.
fresh
recipes=0
inBlock=0
while IFS= read -r line; do
    if [[ $line == '```sh' ]]; then inBlock=1; continue; fi
    if [[ $line == '```' ]]; then inBlock=0; continue; fi
    [[ $inBlock -eq 1 && -n $line && $line != "#"* && $line != soffice* ]] || continue
    recipes=$((recipes + 1))
    count=$((count + 1))
    # Every command of a pipeline must succeed, but for a --diff that
    # answers 1 into the next command, which then says the last word.
    pipefail=-o
    [[ $line == *--diff*"|"* ]] && pipefail=+o
    err=$(cd "$work/files" && bash $pipefail pipefail -c "$line" 2>&1 >/dev/null)
    status=$?
    if [[ $status -eq 1 && $line == *--diff* && $line != *"|"* && -z $err ]]; then continue; fi
    if [[ $status -ne 0 ]]; then
        echo "cookbook: '$line' ended with $status: $err"
        failures=$((failures + 1))
    fi
done <"$cookbook"
if [[ $recipes -lt 10 ]]; then
    echo "cookbook: only $recipes recipe lines found"
    failures=$((failures + 1))
fi

# The links: [text](target) outside code, where target is not a URL.
# anchors FILE: the GitHub anchors of its headings, one a line.
anchors() {
    grep -E '^#{1,6} ' "$1" | sed -E 's/^#+ +//' | tr 'A-Z' 'a-z' |
        sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}
links=0
for page in "$readme" "$cookbook" "${pages[@]}"; do
    folder=$(dirname "$page")
    # Code blocks and code spans hold no links.
    targets=$(sed '/^```/,/^```/d' "$page" | sed -E 's/`[^`]*`//g' |
        grep -oE '\]\([^)]+\)' | sed -E 's/^\]\(//; s/\)$//')
    for target in $targets; do
        [[ $target == *://* || $target == mailto:* ]] && continue
        links=$((links + 1))
        file=${target%%#*} part=
        [[ $target == *#* ]] && part=${target#*#}
        [[ -z $file ]] && file=$page || file=$folder/$file
        if [[ ! -e $file ]]; then
            echo "${page##*/}: the link $target leads to no file"
            failures=$((failures + 1))
        elif [[ -n $part ]] && ! anchors "$file" | grep -qxF "$part"; then
            echo "${page##*/}: the link $target leads to no heading of ${file##*/}"
            failures=$((failures + 1))
        fi
    done
done

echo "$count examples run, $links links followed, $failures failed"
[[ $count -ge 10 && $links -ge 10 && $failures -eq 0 ]]
