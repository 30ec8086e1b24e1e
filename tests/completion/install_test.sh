#!/bin/sh
# Installs the build into a scratch prefix and checks that the bash
# completion lands where bash-completion loads it from, and registers.
# Usage: install_test.sh BUILD_DIR
set -e
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
script=$prefix/share/bash-completion/completions/usredit
test -f "$script" || { echo "no $script"; exit 1; }
bash -c ". '$script' && complete -p usredit"
