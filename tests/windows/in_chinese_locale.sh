#!/bin/sh
# Runs a command under the zh-CN locale, in which Wine's ANSI code page is 936 as on a Chinese Windows: the
# system's zh_CN.UTF-8 when it has one, else one built with localedef into LOCALE_DIR.
# usage: in_chinese_locale.sh LOCALE_DIR COMMAND [ARG ...]
set -e
folder=$1
shift
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  if [ ! -d "$folder/zh_CN.UTF-8" ]; then
    mkdir -p "$folder"
    # localedef warns about the source's own quirks and says so in its status; the locale is built all the same.
    localedef -i zh_CN -f UTF-8 "$folder/zh_CN.UTF-8" >/dev/null 2>&1 || true
  fi
  [ -d "$folder/zh_CN.UTF-8" ] || { echo "no zh_CN.UTF-8 locale could be built" >&2; exit 1; }
  export LOCPATH="$folder"
fi
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
exec "$@"
