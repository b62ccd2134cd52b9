#!/usr/bin/env bash
# Checks what `cmake --install` put into a staging folder, and the .deb when one is named: exactly the
# expected files, a desktop entry and an AppStream file that their validators pass, programs that answer
# --version, and a completion that completes.
#   scripts/check-install.sh STAGE_DIR [PACKAGE.deb]     (installed with the prefix /usr)
set -euo pipefail
stage=${1:?staging folder}
deb=${2:-}
fail() { echo "check-install: $*" >&2; exit 1; }

expected=(
  usr/bin/lexomir
  usr/bin/lexomir-cli
  usr/share/applications/lexomir.desktop
  usr/share/bash-completion/completions/lexomir-cli
  usr/share/doc/lexomir/copyright
  usr/share/man/man1/lexomir-cli.1.gz
  usr/share/man/man1/lexomir.1.gz
  usr/share/metainfo/io.github.lexomir.Lexomir.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/lexomir.png")
done
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
have=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$have" = "$want" ] || fail "installed files differ from the expected list:
$(diff <(echo "$want") <(echo "$have") || true)"

desktop-file-validate "$stage/usr/share/applications/lexomir.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$stage/usr/share/metainfo/io.github.lexomir.Lexomir.metainfo.xml" ||
  fail "AppStream file"
for size in 16 22 24 32 48 64 128 256; do
  file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/lexomir.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon ${size}x${size} is not a PNG of that size"
done

# The Debian copyright file names Lexomir's licence for every file of its own.
grep -q '^License: Expat$' "$stage/usr/share/doc/lexomir/copyright" || fail "copyright names no licence"

version=$(sed -n 's/^project(Lexomir VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
# The first line is the name and version; the licence follows.
[ "$("$stage/usr/bin/lexomir-cli" --version | head -1)" = "lexomir-cli $version" ] || fail "lexomir-cli --version"
"$stage/usr/bin/lexomir-cli" --version | grep -q '^Licence MIT: ' || fail "lexomir-cli --version names no licence"
# No display: a program that opened a window here would fail.
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$stage/usr/bin/lexomir" --version)
[ "$(echo "$shown" | head -1)" = "lexomir $version" ] || fail "lexomir --version"
echo "$shown" | grep -q '^Licence MIT: ' || fail "lexomir --version names no licence"

# The completion, as bash-completion loads it.
completions=$(
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" &&
    COMP_WORDS=(lexomir-cli --me); COMP_CWORD=1; COMP_LINE="lexomir-cli --me"; COMP_POINT=${#COMP_LINE};
    _lexomir_cli lexomir-cli --me lexomir-cli; echo "${COMPREPLY[*]}";
    COMP_WORDS=(lexomir-cli -m h); COMP_CWORD=2; COMP_LINE="lexomir-cli -m h"; COMP_POINT=${#COMP_LINE};
    _lexomir_cli lexomir-cli h -m; echo "${COMPREPLY[*]}"' _ \
    "$stage/usr/share/bash-completion/completions/lexomir-cli"
)
[ "$completions" = $'--method\nhighlight' ] || fail "completion gave: $completions"

if [ -n "$deb" ]; then
  listed=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
  [ "$listed" = "$want" ] || fail "the package holds other files:
$(diff <(echo "$want") <(echo "$listed") || true)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libcurl4 libicu72 libpcre2-16-0; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
  done
  echo "check-install: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
fi
echo "check-install: ok, ${#expected[@]} files"
