#!/usr/bin/env bash
# Installs into a temporary prefix and runs the installed binary; checks the
# manual page renders without warnings and names the project's version.
set -euo pipefail
build=$1 source=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
[ "$("$prefix/bin/wordsets" --version)" = "wordsets $version" ] || { echo "installed --version is wrong"; exit 1; }
help=$("$prefix/bin/wordsets" --help)  # whole: grep -q would stop reading and cut the program off
grep -q "Editor: blocks" <<< "$help" || { echo "--help lacks the key reference"; exit 1; }
[ -f "$prefix/share/man/man1/wordsets.1" ] || { echo "no manual page installed"; exit 1; }
[ -f "$prefix/share/wordsets/demo/SPELL.idx" ] && [ -f "$prefix/share/wordsets/demo/TYPE.idx" ] || { echo "no demo sets"; exit 1; }
warnings=$(groff -man -ww -z "$source/doc/wordsets.1" 2>&1)
[ -z "$warnings" ] || { echo "groff: $warnings"; exit 1; }
grep -q "^\.TH WORDSETS 1 .*\"wordsets $version\"" "$source/doc/wordsets.1" || { echo "manual page version is not $version"; exit 1; }
echo "1 passed, 0 failed"
