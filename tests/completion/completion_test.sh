#!/bin/bash
# The bash completion script, sourced into a plain bash: it registers
# itself for usredit and answers each kind of word as a table of cases.
# Usage: completion_test.sh SCRIPT
set -u
source "$1" || exit 1
[[ $(complete -p usredit) == "complete -F _usredit usredit" ]] || {
    echo "not registered: $(complete -p usredit 2>&1)"
    exit 1
}
cd "$(mktemp -d)" || exit 1
touch players.csv players.json QUIZMAR.USR

failures=0
# expect "WORDS..." "EXPECTED REPLIES, sorted, space-separated"
expect() {
    read -r -a COMP_WORDS <<<"$1"
    # A trailing space in the line means the cursor is on a new, empty word.
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _usredit
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$2" ]]; then
        echo "'$1': got '$got', expected '$2'"
        failures=$((failures + 1))
    fi
}

expect "usredit --so" "--sort="
expect "usredit --ex" "--export="
expect "usredit --b" "--backup --bom"
expect "usredit --sort = " "Cumulative HighScore LastPlayed Name NextQuestion TimesPlayed"
expect "usredit --sort = H" "HighScore"
expect "usredit --sort=T" "--sort=TimesPlayed"
expect "usredit --export = " "csv json"
expect "usredit -l --export = j" "json"
expect "usredit --import=p --format = c" "csv"
expect "usredit --import = play" "players.csv players.json"
expect "usredit --import = " "- QUIZMAR.USR players.csv players.json"
expect "usredit --top = " ""
expect "usredit -r " ""
# The value as the next word, as getopt_long also takes it.
expect "usredit --sort " "Cumulative HighScore LastPlayed Name NextQuestion TimesPlayed"
expect "usredit --sort T" "TimesPlayed"
expect "usredit --export " "csv json"
expect "usredit -l --export j" "json"
expect "usredit --import=p --format " "csv json"
expect "usredit --import " "- QUIZMAR.USR players.csv players.json"
expect "usredit --import play" "players.csv players.json"
expect "usredit --record " ""
expect "usredit --find " ""
expect "usredit --find Q" ""
expect "usredit -f " ""
expect "usredit -l --top " ""
# The field name in any letter case, answered as --help writes it.
expect "usredit --sort=h" "--sort=HighScore"
expect "usredit --sort = n" "Name NextQuestion"
expect "usredit --sort lASTp" "LastPlayed"
# After an option's value comes the user file.
expect "usredit --sort Name Q" "QUIZMAR.USR"
expect "usredit --sort=Name Q" "QUIZMAR.USR"
expect "usredit -l Q" "QUIZMAR.USR"
exit $((failures > 0))
