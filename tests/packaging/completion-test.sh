#!/usr/bin/env bash
# The installed completion script, sourced into bash with bash-completion's helpers, completes
# commands, options, the values an option takes, the parameters' NAME= and file names for the
# tshost it is given.
#   completion-test.sh TSHOST COMPLETION_SCRIPT
set -uo pipefail
tshost=$(realpath "$1")
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch model.net cases.csv notes.txt plugin.so report.xml
mkdir folder

failures=0
# expect WORDS... : EXPECTED... : completing the last word gives exactly EXPECTED, in any order.
expect() {
    local words=() expected=()
    while [[ $1 != ":" ]]; do words+=("$1"); shift; done
    shift
    expected=("$@")
    COMP_WORDS=("$tshost" "${words[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tshost tshost "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    local want
    want=$(printf '%s\n' "${expected[@]}" | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: tshost ${words[*]}: got '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

expect "" : run batch check explain info lsp validate --help --version
expect lsp - : --pause --stdio --help
expect ba : batch
expect v : validate
expect run --p : --plugin
expect batch - : --plugin -o --expect --junit --max-warnings --quiet --help
expect batch -- : --plugin --expect --junit --max-warnings --quiet --help
expect check --w : --werror --write-baseline
all="model.net cases.csv notes.txt plugin.so report.xml folder"
# shellcheck disable=SC2086 # $all is a list of words
{
expect run "" : $all
expect batch model.net "" : cases.csv folder
expect batch model.net --plugin "" : plugin.so folder
expect batch model.net cases.csv -o "" : cases.csv folder
expect explain --plugin plugin.so "" : $all
expect validate "" : plugin.so folder

# The values an option takes, as its help names them, and the files after one that names a file.
expect check --format "" : text json sarif
expect check model.net --format j : json
expect check --format=s : sarif
expect check --json --format : --format
expect check --baseline "" : $all
expect check model.net --sarif-base "" : folder
expect validate --model "" : $all
expect validate --model model.net "" : plugin.so folder
expect validate --time-limit "" :
expect batch model.net cases.csv --junit "" : report.xml folder
expect batch model.net cases.csv --max-warnings "" :
# An option's value is no argument: the model file comes after it.
expect check --format json "" : $all
expect batch --max-warnings 5 model.net "" : cases.csv folder

# After the model, run and explain take NAME=VALUE with the names the plug-in takes; a value is
# anything, and batch's parameters are its CSV's columns.
expect run model.net "" : ModelNetFile= ModelBaseName= ProductClass= SourceId= EventId= EventData=
expect run model.net Prod : ProductClass=
expect run model.net --json Sour : SourceId=
expect explain model.net ProductClass=MF-500 Ev : EventId= EventData=
expect run model.net ProductClass= :
expect batch model.net cases.csv "" :
}

if ((failures > 0)); then
    exit 1
fi
echo "all completions as expected"
