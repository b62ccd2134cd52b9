#!/bin/sh
# Runs a Windows program under Wine at another system DPI, in a Wine prefix of its own: the DPI is the
# prefix's, and the tests that share the main prefix run at 96.
# usage: at_dpi.sh PREFIX DPI WINE PROGRAM [ARG ...]
set -e
prefix=$1
dpi=$2
wine=$3
shift 3
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[ -d "$prefix" ] || "$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
exec "$wine" "$@"
