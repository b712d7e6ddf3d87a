#!/bin/sh
# Makes the Wine prefixes the Windows host tests run in, one per architecture,
# under the build tree (never the home folder), before any of them starts:
# tests starting at once on a fresh prefix would each try to create it.
set -eu
mkdir -p "$1/wine"
for architecture in win32 win64; do
  prefix="$1/wine/$architecture"
  WINEDEBUG=-all WINEPREFIX="$prefix" WINEARCH=$architecture wineboot --init >/dev/null 2>&1
  WINEDEBUG=-all WINEPREFIX="$prefix" wineserver --wait
done
