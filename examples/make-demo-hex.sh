#!/usr/bin/env bash
# Writes demo.hex beside this script with srec_cat: runs of bytes at several places of the main flash of
# an RH850/D1X chip with 256 KiB main flash (R7F701401xxxx) and one run in its data flash at 0xFF200000.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/demo.hex"
tmp="$(mktemp "$out.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
srec_cat \
  -generate 0x00000000 0x00000100 -repeat-data 0x00 0x02 0x00 0x00 0x40 0x00 0x00 0x00 \
  -generate 0x00001000 0x00001400 -repeat-string "TamselGP demo: programmed by Auto (F5) on every unit found. " \
  -generate 0x00020000 0x00020020 -constant 0x00 \
  -generate 0x0003FF00 0x00040000 -repeat-data 0xA5 0x5A 0x0F 0xF0 \
  -generate 0xFF200000 0xFF200100 -repeat-string "data flash " \
  -o "$tmp" -intel -line-length=76
mv "$tmp" "$out"
trap - EXIT
echo "$out"
