#!/usr/bin/env bash
# The glyph table kept in the tree must be what fontgen makes from the
# console font, wherever that font is installed, or a build without the
# font would draw other glyphs than one with it. The comment lines on top
# (where the table comes from, its licence) are the only difference allowed.
# usage: font_table_test.sh FONTGEN FONT COMMITTED_TABLE
set -euo pipefail
fontgen=$1
font=$2
committed=$3
if [ ! -f "$font" ]; then
  echo "no console font on this machine; nothing to compare the table with"
  exit 77
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
"$fontgen" "$font" "$made" >/dev/null
if ! diff <(grep -v '^//' "$committed") <(grep -v '^//' "$made"); then
  echo "FAIL: $committed is not what fontgen makes from $font (< kept, > made);" \
       "renew it as its first lines say" >&2
  exit 1
fi
# `make format` runs clang-format over every source: it must leave the
# table as fontgen wrote it.
if command -v clang-format >/dev/null &&
   ! clang-format "$committed" | diff -q - "$committed" >/dev/null; then
  echo "FAIL: clang-format (make format) would change $committed" >&2
  exit 1
fi
