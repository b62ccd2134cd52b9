#!/bin/bash
# The installer under Wine: a silent install (/S) into Program Files, the installed program starts and its
# window appears, and the silent uninstall leaves nothing of what was installed: files, folder, Start-menu
# entry, uninstall key. Needs an X display (run under xvfb-run) and a Wine prefix of its own.
#   tests/windows/installer_check.sh SETUP.exe
set -euo pipefail
setup=$(realpath "$1")
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d /tmp/lexomir-installer-XXXXXX)}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1

program_files=$(winepath -u 'C:\Program Files\Lexomir')
start_menu=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Lexomir')
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexomir'
fail() { echo "installer_check: $*" >&2; exit 1; }

started=$(date +%s%N)
timeout 120 wine "$setup" /S
echo "install: $(( ($(date +%s%N) - started) / 1000000 )) ms"
for file in lexomir.exe lexomir-cli.exe jedata.dll README.txt LICENSE.txt licences/PCRE2.txt \
  licences/libxlsxwriter.txt uninstall.exe; do
  [ -f "$program_files/$file" ] || fail "no $file in $program_files"
done
[ -f "$start_menu/Lexomir.lnk" ] || fail "no Start-menu entry"
wine reg query "$key" /v DisplayVersion >/dev/null 2>&1 || fail "no uninstall key"
timeout 60 wine "$program_files/lexomir-cli.exe" --version | tr -d '\r'

# The installed window program starts, finds its engine beside it, and shows its window.
timeout 60 wine "$program_files/lexomir.exe" &
program=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^Lexomir$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.3
done
[ -n "$window" ] || fail "the installed program showed no window"
echo "window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
# Esc closes it.
xdotool windowactivate --sync "$window" key Escape 2>/dev/null || xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
! kill -0 "$program" 2>/dev/null || fail "Esc did not close the window"

started=$(date +%s%N)
timeout 120 wine "$program_files/uninstall.exe" /S
# The uninstaller copies itself to the temporary folder and runs from there: wait for it to finish.
for _ in $(seq 1 100); do [ -e "$program_files" ] || break; sleep 0.3; done
echo "uninstall: $(( ($(date +%s%N) - started) / 1000000 )) ms"
[ ! -e "$program_files" ] || fail "left behind: $(ls -A "$program_files")"
[ ! -e "$start_menu" ] || fail "Start-menu folder left behind"
! wine reg query "$key" >/dev/null 2>&1 || fail "uninstall key left behind"
echo "installer_check: ok"
