#!/usr/bin/env bash
# scripts/install-deps on a machine without apt-get and dpkg-query: PATH is
# a folder of links to every other command here, with a stand-in for
# another system's package manager where a case names one (only its name is
# ever looked at). A library is taken away by a pkg-config that is the real
# one over an empty folder, as on a machine that lacks its development files.
# usage: install_deps_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/bin" "$work/no-pc" "$work/bin-no-pc"
cat >"$work/bin-no-pc/pkg-config" <<STUB
#!/bin/sh
PKG_CONFIG_LIBDIR="$work/no-pc" PKG_CONFIG_PATH= exec "$(command -v pkg-config)" "\$@"
STUB
chmod +x "$work/bin-no-pc/pkg-config"
declare -A seen=([apt-get]=1 [dpkg-query]=1)
tools=()
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for tool in "$dir"/*; do
    name=${tool##*/}
    # The first on PATH is the one a shell would run.
    if [ -x "$tool" ] && [ -z "${seen[$name]:-}" ]; then
      seen[$name]=1
      tools+=("$tool")
    fi
  done
done
ln -s "${tools[@]}" "$work/bin"
# run MANAGER [no-pc] -- ARGS...: install-deps with MANAGER (or "none") the
# only package manager on PATH, and with "no-pc" the empty pkg-config; its
# output in $out, its status in $status.
run() {
  local manager=$1 stub="$work/manager-$1" path
  shift
  mkdir -p "$stub"
  [ "$manager" = none ] || ln -sf /bin/false "$stub/$manager"
  path="$stub:$work/bin"
  if [ "$1" = no-pc ]; then
    path="$stub:$work/bin-no-pc:$work/bin"
    shift
  fi
  shift
  # As make started on a terminal runs it, telling so to what it starts.
  out=$(env -u GZORB_STAGE_LOG PATH="$path" MAKE_TERMOUT=/dev/tty MAKE_TERMERR=/dev/tty \
        "$src/scripts/install-deps" "$@" 2>&1)
  status=$?
}

# Everything present: it says so, and the build goes on from it.
run none -- --test
[ "$status" -eq 0 ] || fail "with everything present it stopped: $out"
grep -q "no apt-get here" <<<"$out" || fail "it does not say it found no apt-get: $out"
grep -q "everything the build needs is present" <<<"$out" || fail "it does not say all is there: $out"
if ! make_out=$(env -u GZORB_STAGE_LOG PATH="$work/bin" make -s -C "$src" --no-print-directory configure \
    BUILD="$work/build" 2>&1); then
  fail "make configure did not go on without apt-get: $make_out"
fi
[ -f "$work/build/CMakeCache.txt" ] || fail "make configure left no configured build"

# SDL2 missing: each system's own package is named, and nothing found is.
# manager  system's SDL2 package  its libpng package (found: never named)
while read -r manager sdl png; do
  run "$manager" no-pc --
  [ "$status" -ne 0 ] || fail "$manager: went on without SDL2"
  grep -q "not found: SDL2 (pkg-config sdl2)$" <<<"$out" || fail "$manager: SDL2 not named as missing: $out"
  if [ "$sdl" = - ]; then
    grep -q "docs/building.md names the packages" <<<"$out" || fail "no known system: not pointed to the table: $out"
  else
    grep -qE "^  (sudo )?[a-z]+ .*\b$sdl( |$)" <<<"$out" || fail "$manager: its SDL2 package $sdl is not named: $out"
  fi
  grep -q "\b$png\b" <<<"$out" && fail "$manager: libpng, which is there, is named ($png): $out"
done <<'CASES'
dnf     SDL2-devel     libpng-devel
pacman  sdl2-compat    libpng
zypper  libSDL2-devel  libpng16-devel
brew    sdl2           libpng
none    -              libpng
CASES

# What only Debian can do stops with why.
run dnf -- --package
[ "$status" -ne 0 ] && grep -q "work only on Debian" <<<"$out" || fail "--package went on without Debian: $out"

# A user who is not root, with apt-get there but no sudo, is not asked to
# install; the build goes on when all is present.
if [ "$(id -u)" -eq 0 ] && ! command -v sudo >/dev/null 2>&1; then
  chmod 755 "$work"
  if ! out=$(setpriv --reuid=65534 --regid=65534 --clear-groups env -u GZORB_STAGE_LOG HOME="$work" \
      "$src/scripts/install-deps" 2>&1); then
    fail "as a user without sudo it stopped: $out"
  fi
  grep -q "neither root nor sudo" <<<"$out" || fail "as a user without sudo it did not say why it installs nothing: $out"
fi

# The docs' table is the script's own.
"$src/scripts/install-deps" --table >"$work/table.md"
[ -f "$src/docs/building.md" ] || fail "no docs/building.md"
missing_rows=$(grep -vxFf "$src/docs/building.md" "$work/table.md")
[ -z "$missing_rows" ] || fail "docs/building.md lacks these rows of install-deps --table: $missing_rows"

[ "$failures" -eq 0 ]
