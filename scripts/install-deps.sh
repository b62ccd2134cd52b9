#!/usr/bin/env bash
# The Debian packages Lexomir needs, one list per purpose, each adding to the one before:
#   scripts/install-deps.sh run      building and running the two programs (make run, make install)
#   scripts/install-deps.sh package  ... and building the .deb (make package)
#   scripts/install-deps.sh test     ... and every test, benchmark and fuzz target (make test, the default)
#   scripts/install-deps.sh windows  the cross compiler, Wine and the sources of the libraries the Windows
#                                    build links (make windows, make test-windows); see fetch_source below
# Installs only what is missing, as root or through sudo. It starts, stops and disables no service: a
# package's own service (tinyproxy's) is left as the package set it up; the tests start a proxy of their own.
set -euo pipefail

purpose=${1:-test}

build_and_run=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libcurl4-openssl-dev libpcre2-dev libicu-dev nlohmann-json3-dev
  # The batch window's spreadsheets: written with libxlsxwriter, read through minizip and expat.
  libxlsxwriter-dev libminizip-dev libexpat1-dev
  # The banner is a JPEG, read by Qt's image plug-in; the window's Chinese captions need a CJK font.
  libqt6gui6 fonts-wqy-microhei
  # Qt's own buttons and file dialogs in Chinese, beside the Chinese window.
  qt6-translations-l10n
)
package_adds=(
  dpkg-dev file
)
test_adds=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tinyproxy
  xvfb xauth xdotool xclip x11-xserver-utils libxcb1-dev
  python3 python3-openpyxl curl
  desktop-file-utils appstream bash-completion
)

# Debian has no cross-built ICU, libcurl, PCRE2 or workbook libraries: the Windows build uses the system's own
# services where it can, builds PCRE2, zlib, minizip, expat and libxlsxwriter from Debian's source packages,
# and generates its tables with the build machine's ICU.
# GoogleTest is built from the sources that libgtest-dev ships. The Linux-side tests it runs beside (the
# loopback servers, tinyproxy) come from the test list.
windows_adds=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64
  nsis
  dpkg-dev
)

case "$purpose" in
  run) packages=("${build_and_run[@]}") ;;
  package) packages=("${build_and_run[@]}" "${package_adds[@]}") ;;
  test) packages=("${build_and_run[@]}" "${package_adds[@]}" "${test_adds[@]}") ;;
  windows) packages=("${build_and_run[@]}" "${package_adds[@]}" "${test_adds[@]}" "${windows_adds[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [run|package|test|windows]" >&2
    exit 2
    ;;
esac

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  cat >&2 <<EOF
install-deps: this system has no apt, so nothing was installed.
Install these with your system's package manager (Debian 12 names; others name them alike):
  ${packages[*]}
Then build by hand, without make's dependency step:
  cmake -S . -B build/manual -DCMAKE_BUILD_TYPE=Release -DLEXOMIR_BUILD_TESTS=OFF -DLEXOMIR_BUILD_BENCH=OFF
  cmake --build build/manual -j
  build/manual/app/lexomir       # the window; build/manual/cli/lexomir-cli for the terminal
  cmake --install build/manual   # optional: into /usr/local (--prefix DIR for elsewhere)
EOF
  exit 1
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install-deps: need root or sudo to run: $*" >&2
    exit 1
  fi
}
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The libraries the Windows build links statically are built from the very sources of the Linux libraries:
# Debian's source package of the installed version (its patches applied), unpacked into
# build/windows-deps/NAME for CMake to build with the cross compiler. Each file is checked against the
# checksums of the .dsc.
#   pcre2          the regex engine (libpcre2-16-0)
#   zlib, minizip  reading and writing the zip a workbook is (zlib1g, libminizip1: Debian packs zlib's
#                  contrib/minizip as a source package of its own)
#   expat          reading a workbook's XML (libexpat1)
#   libxlsxwriter  writing workbooks (libxlsxwriter-dev)
windows_sources=(
  "pcre2 libpcre2-16-0"
  "zlib zlib1g"
  "minizip libminizip1"
  "expat libexpat1"
  "libxlsxwriter libxlsxwriter-dev"
)

# apt finds the source packages through a list of its own under build/apt: deb-src entries made from the
# machine's own sources (naming no host of their own), with their own index and cache. The machine's apt
# configuration is read, never changed, and its index of binary packages is left as it is. apt run as root
# would hand the downloads to its _apt user, who cannot write into a build tree: they run as the caller.
private_apt() {
  local command=$1
  shift
  "$command" -o Dir::Etc::SourceList="$apt_root/sources.list" \
    -o Dir::Etc::SourceParts="$apt_root/sources.list.d" \
    -o Dir::State::Lists="$apt_root/lists" -o Dir::Cache="$apt_root/cache" \
    -o Dir::State::extended_states="$apt_root/extended_states" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# deb-src beside every deb entry of the machine's sources (deb822 or one-line).
write_source_list() {
  rm -rf "$apt_root"
  mkdir -p "$apt_root/sources.list.d" "$apt_root/lists/partial" "$apt_root/cache/archives/partial"
  : >"$apt_root/sources.list"
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sources" ]; then
    sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$sources" >"$apt_root/sources.list.d/debian-src.sources"
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$apt_root/sources.list.d/debian-src.list"
  else
    echo "install-deps: no apt sources to derive a deb-src entry from" >&2
    exit 1
  fi
  private_apt apt-get update -qq
}

# fetch_source SOURCE BINARY: the source package SOURCE of the version of the installed package BINARY,
# unpacked into build/windows-deps/SOURCE unless it is there already.
fetch_source() {
  local source=$1 binary=$2 cache=build/windows-deps
  local version
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  local stamp="$cache/$source.version" download="$cache/download/$source"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$cache/$source" ]; then
    return 0
  fi
  if ! private_apt apt-cache showsrc "$source" 2>/dev/null | grep -q '^Version:'; then
    write_source_list
  fi
  rm -rf "$download" "${cache:?}/$source" "$stamp"
  mkdir -p "$download"
  # The installed version when its source can be had; else the newest source of the same upstream version
  # (a mirror may carry the binary of a security update without its source), which builds the same way.
  local upstream=${version%-*} candidate fetched=
  local versions
  versions=$(private_apt apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -r -V)
  for candidate in "$version" $versions; do
    [ "${candidate%-*}" = "$upstream" ] || continue
    rm -f "$download"/*
    if (cd "$download" &&
      private_apt apt-get source --download-only -qq "$source=$candidate" >/dev/null 2>&1); then
      fetched=$candidate
      break
    fi
  done
  if [ -z "$fetched" ]; then
    echo "install-deps: no source package of $source $upstream can be fetched" >&2
    exit 1
  fi
  [ "$fetched" = "$version" ] || echo "install-deps: $source $version has no source here; using $fetched" >&2
  local dsc
  dsc=$(ls "$download"/*.dsc)
  # The Checksums-Sha256 field: one " HASH SIZE NAME" line per file of the source package.
  local checked=0
  while read -r hash _ name; do
    [ -n "$name" ] || continue
    echo "$hash  $download/$name" | sha256sum --check --quiet - ||
      { echo "install-deps: $name does not match $dsc" >&2; exit 1; }
    checked=$((checked + 1))
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  [ "$checked" -ge 2 ] || { echo "install-deps: $dsc lists no checksums" >&2; exit 1; }
  dpkg-source --no-check --no-copy -x "$dsc" "$cache/$source" >/dev/null
  echo "$version" >"$stamp"
}

if [ "$purpose" = windows ]; then
  cd "$(dirname "$0")/.."
  apt_root=$PWD/build/apt
  for entry in "${windows_sources[@]}"; do
    # shellcheck disable=SC2086 # the entry is two words
    fetch_source $entry
  done
fi
