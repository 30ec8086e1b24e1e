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
expect "usredit --sort = " "Average Cumulative HighScore LastPlayed Name NextQuestion Record TimesPlayed"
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
expect "usredit --sort " "Average Cumulative HighScore LastPlayed Name NextQuestion Record TimesPlayed"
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
# The options of the jobs beyond the record screen, and their values. With
# bash's default COMP_WORDBREAKS "--set=all:Hi" comes as the words
# "--set", "=", "all", ":" and "Hi", and each answer is for the last.
# Right after the "=" or ":", as bash gives the words there.
expect "usredit --sort =" "Average Cumulative HighScore LastPlayed Name NextQuestion Record TimesPlayed"
expect "usredit --export =" "csv json"
expect "usredit --set = 3 :" "Cumulative= HighScore= LastPlayed= Name= NextQuestion= TimesPlayed="
expect "usredit --set =" "all:"
expect "usredit --vi" "--view"
expect "usredit --d" "--delete= --diff= --dry-run"
expect "usredit --ve" "--verbose --version"
expect "usredit --pl" "--played-before="
expect "usredit --sort = a" "Average"
expect "usredit --sort=rec" "--sort=Record"
expect "usredit --set = " "all:"
expect "usredit --set " "all:"
expect "usredit --set=A" "--set=all:"
expect "usredit --set = all : " "Cumulative= HighScore= LastPlayed= Name= NextQuestion= TimesPlayed="
expect "usredit --set = all : hi" "HighScore="
expect "usredit --set = 3 : N" "Name= NextQuestion="
expect "usredit --set=3:t" "--set=3:TimesPlayed="
expect "usredit --set 3:l" "3:LastPlayed="
expect "usredit --set = 3 : Name = " ""
expect "usredit --set=3:Name=B" ""
expect "usredit --delete = " "all"
expect "usredit --delete=A" "--delete=all"
expect "usredit --delete " "all"
expect "usredit --diff = " "- QUIZMAR.USR players.csv players.json"
expect "usredit --diff play" "players.csv players.json"
expect "usredit --diff=Q" "--diff=QUIZMAR.USR"
expect "usredit --played-before = " ""
expect "usredit --played-before " ""
expect "usredit -n --set=all:HighScore=0 Q" "QUIZMAR.USR"
expect "usredit --set = all : HighScore = 0 Q" "QUIZMAR.USR"
exit $((failures > 0))
