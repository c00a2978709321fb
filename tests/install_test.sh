#!/usr/bin/env bash
# Installs the build into a temporary root (a prefix under DESTDIR, as a
# packager does) and checks every installed file: nothing missing, nothing
# unexpected, and each file valid for the tool that reads it.
# usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/gzorb
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
p="$root$prefix"
[ -d "$p" ] || { echo "FAIL: nothing installed under DESTDIR" >&2; exit 1; }

sizes=(16 32 48 64 128 256)
expected=(games/gzorb games/gzorbd bin/gzbtool
          share/applications/gzorb.desktop share/applications/gzorbd.desktop
          share/metainfo/org.gzorb.gzorb.metainfo.xml
          share/man/man6/gzorb.6.gz share/man/man6/gzorbd.6.gz share/man/man1/gzbtool.1.gz
          share/doc/gzorb/README.md share/doc/gzorb/copyright share/doc/gzorb/changelog.gz)
for page in "$source"/docs/*.md; do
  expected+=("share/doc/gzorb/docs/$(basename "$page")")
done
for s in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${s}x${s}/apps/gzorb.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$p" && find . -type f -printf '%P\n' | sort) >&2 ||
  fail "installed files differ from the expected list (< missing, > unexpected)"

for program in games/gzorb games/gzorbd bin/gzbtool; do
  [ -x "$p/$program" ] || fail "$program is not executable"
done
# The installed README's pages are beside it, as in the source tree.
for page in $(grep -o 'docs/[a-z-]*\.md' "$p/share/doc/gzorb/README.md" | sort -u); do
  [ -f "$p/share/doc/gzorb/$page" ] || fail "the installed README names $page, which is not installed"
done
[ "$("$p/bin/gzbtool" --version)" = "gzbtool $version" ] || fail "gzbtool --version is not $version"

check_entry() {  # desktop file, program, categories
  local file="$p/share/applications/$1"
  desktop-file-validate "$file" >&2 || fail "$1 does not validate"
  grep -qx "Exec=$2 --user-data" "$file" || fail "$1 does not start $2 in the data folder"
  grep -qx "Categories=$3" "$file" || fail "$1 categories are not $3"
  grep -qx "Icon=gzorb" "$file" || fail "$1 has not the gzorb icon"
  for key in Name Comment Keywords; do
    grep -q "^$key=." "$file" || fail "$1 has no $key"
  done
}
check_entry gzorb.desktop gzorb 'Game;BlocksGame;'
check_entry gzorbd.desktop gzorbd 'Graphics;2DGraphics;'

appstreamcli validate --no-net "$p/share/metainfo/org.gzorb.gzorb.metainfo.xml" >&2 || fail "metainfo does not validate"
grep -q "<release version=\"$version\"" "$p/share/metainfo/org.gzorb.gzorb.metainfo.xml" || fail "metainfo release is not $version"

for page in man6/gzorb.6 man6/gzorbd.6 man1/gzbtool.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$p/share/man/$page.gz" 2>&1 >"$root/page.txt") || fail "$page does not render"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  grep -q "gzorb $version" "$root/page.txt" || fail "$page does not name version $version"
  name=$(basename "$page" | cut -d. -f1)
  grep -q "^NAME" "$root/page.txt" && grep -q "$name -" "$root/page.txt" || fail "$page has no NAME line for $name"
done
for option in --data-dir --user-data --filter --version XDG_DATA_HOME GZORB.DAT; do
  MANWIDTH=200 man -l "$p/share/man/man6/gzorb.6.gz" 2>/dev/null | grep -q -- "$option" || fail "gzorb.6 does not document $option"
done

for s in "${sizes[@]}"; do
  icon="$p/share/icons/hicolor/${s}x${s}/apps/gzorb.png"
  file -b "$icon" | grep -q "^PNG image data, $s x $s, 8-bit/color RGBA" || fail "icon $s: $(file -b "$icon")"
done

gzip -t "$p/share/doc/gzorb/changelog.gz" || fail "changelog.gz is damaged"
zcat "$p/share/doc/gzorb/changelog.gz" | head -1 | grep -q "^gzorb ($version)" || fail "changelog is not for $version"

[ "$failures" -eq 0 ] || exit 1
echo "install: ${#expected[@]} files checked"
