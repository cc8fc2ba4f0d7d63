#!/usr/bin/env bash
# Builds the Debian package into a temporary directory and checks its files
# and its computed dependencies.
set -euo pipefail
build=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > /dev/null)
deb="$out/wordsets_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$out"; exit 1; }
files=$(dpkg-deb -c "$deb")
for f in ./usr/bin/wordsets ./usr/share/man/man1/wordsets.1 ./usr/share/wordsets/demo/SPELL.idx; do
  grep -q " $f\$" <<< "$files" || { echo "package lacks $f"; exit 1; }
done
# A statically linked program needs nothing; a dynamic one its libraries.
if ldd "$build/wordsets" > /dev/null 2>&1; then
  dpkg-deb -f "$deb" Depends | grep -q "libtinfo6" || { echo "dependencies not computed: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
else
  [ -z "$(dpkg-deb -f "$deb" Depends)" ] || { echo "a static program with dependencies: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
fi
echo "1 passed, 0 failed"
