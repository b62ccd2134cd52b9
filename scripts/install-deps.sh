#!/usr/bin/env bash
# The Debian packages Lexomir needs, one list per purpose, each adding to the one before:
#   scripts/install-deps.sh run      building and running the two programs (make run, make install)
#   scripts/install-deps.sh package  ... and building the .deb (make package)
#   scripts/install-deps.sh test     ... and every test, benchmark and fuzz target (make test, the default)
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

case "$purpose" in
  run) packages=("${build_and_run[@]}") ;;
  package) packages=("${build_and_run[@]}" "${package_adds[@]}") ;;
  test) packages=("${build_and_run[@]}" "${package_adds[@]}" "${test_adds[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [run|package|test]" >&2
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

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
