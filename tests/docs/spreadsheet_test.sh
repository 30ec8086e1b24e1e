#!/bin/bash
# The cookbook's spreadsheet recipe, its lines run as written, on an export
# whose names hold every glyph of the code page and the texts that a
# spreadsheet changes when left to itself (=1+1, 00123, 1E5, leading and
# trailing spaces, dates): through LibreOffice and back, the records must
# be the same. And as a check of the check, the same round trip without the
# recipe's settings must change them.
# Usage: spreadsheet_test.sh USREDIT COOKBOOK
# Exits 77 (skipped) where LibreOffice is not installed.
set -u
usredit=$1 cookbook=$2
if ! command -v soffice >/dev/null; then
    echo "soffice is not installed: ./tools/install-deps spreadsheet"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files" && ln -s "$usredit" "$work/bin/usredit"
# LibreOffice keeps its profile in the home folder: one of its own.
export PATH="$work/bin:$PATH" LC_ALL=C.UTF-8 HOME=$work
cd "$work/files" || exit 1

# Eleven records whose 25-byte names hold every byte from 0 to 255 once.
for ((record = 0; record < 11; record++)); do
    printf '\x19'
    for ((i = 0; i < 25; i++)); do
        b=$(((record * 25 + i) % 256))
        printf "\\x$(printf %02x $b)"
    done
    printf '\x01\x00\x02\x00\x03\x00\x06%s\x04\x00\x00\x00' "1/2/93  "
done >glyphs.usr
usredit --export=csv glyphs.usr >players.csv || exit 1
cat >>players.csv <<'CSV'
"=1+1","1/2/93",40,120,3,12
"+5","01/01/01",-5,-7,-1,0
"-3 ","12/24/93",32767,2147483647,0,1
"@SUM(A1)","2/29/92",-32768,-2147483648,-32768,-32768
"  LEADING AND TRAILING  ","",1,2,3,4
"00123","1E5",1,2,3,4
"TRUE","TRUE",1,2,3,4
"SMITH, ""JR""","1-2-93",1,2,3,4
"50%","$1",1,2,3,4
CSV
usredit --import=players.csv 2>/dev/null || exit 1
rm players.csv

# The recipe's lines, in order.
lines=()
inRecipe=0 inBlock=0
while IFS= read -r line; do
    [[ $line == "## In a spreadsheet"* ]] && inRecipe=1 && continue
    [[ $line == "## "* ]] && inRecipe=0
    [[ $inRecipe -eq 1 && $line == '```sh' ]] && inBlock=1 && continue
    [[ $line == '```' ]] && inBlock=0 && continue
    [[ $inBlock -eq 1 && -n $line ]] && lines+=("$line")
done <"$cookbook"
if [[ ${#lines[@]} -lt 4 || ${lines[-1]} != "usredit --import=players.csv --dry-run" ]]; then
    echo "the recipe was not found whole: ${lines[*]}"
    exit 1
fi
failures=0
for ((i = 0; i < ${#lines[@]} - 1; i++)); do
    if ! out=$(bash -c "${lines[i]}" 2>&1); then
        echo "'${lines[i]}' failed: $out"
        failures=$((failures + 1))
    fi
done
# Its last line, the import's dry run, lists no change at all.
changes=$(bash -c "${lines[-1]}" 2>/dev/null)
status=$?
if [[ $status -ne 0 || -n $changes ]]; then
    echo "through LibreOffice with the recipe's settings the records changed ($status):"
    echo "$changes" | head -20
    failures=$((failures + 1))
fi

# Without them, LibreOffice's own reading changes the records: with no
# options at all it reads the bytes in an 8-bit code page, and in UTF-8
# alone it still takes names and dates for numbers and formulas.
# roundtrip INFILTER: the user file through LibreOffice, into changes.txt;
# the status of the --diff.
roundtrip() {
    rm -rf plain && mkdir plain && cd plain || exit 1
    usredit --export=csv ../QUIZMAR.USR >players.csv
    soffice --headless ${1:+"--infilter=$1"} --convert-to ods players.csv >/dev/null 2>&1
    rm players.csv
    soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true" \
        players.ods >/dev/null 2>&1
    usredit --diff=players.csv ../QUIZMAR.USR >../changes.txt 2>&1
    local status=$?
    cd ..
    return $status
}
roundtrip ""
status=$?
if [[ $status -eq 0 ]] || ! grep -q "which code page 437 does not have" changes.txt; then
    echo "without options, expected glyphs that are not the export's ($status):"
    head -5 changes.txt
    failures=$((failures + 1))
fi
roundtrip "CSV:44,34,76,1"
status=$?
# The listing runs from what LibreOffice wrote to the user file.
for expected in 'Name "2" -> "=1+1"' 'Name "123" -> "00123"' 'LastPlayed "1.00E+05" -> "1E5"' \
    'LastPlayed "01/02/93" -> "1/2/93"' 'Name "-3" -> "-3 "'; do
    if [[ $status -ne 1 ]] || ! grep -qF "$expected" changes.txt; then
        echo "in UTF-8 alone, expected the change $expected ($status):"
        head -20 changes.txt
        failures=$((failures + 1))
    fi
done

echo "$((${#lines[@]} + 1)) passed, $failures failed"
[[ $failures -eq 0 ]]
