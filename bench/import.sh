#!/usr/bin/env bash
# The batch window's import, without the window: time and peak memory of a 700,000-row workbook and of one
# whose cell holds 20 million characters, each beside a tenth-size baseline imported in the same run (the
# ratio shows whether the cost grows with the file or faster). Memory must stay bounded: a few hundred MB
# at most for the rows, and the huge cell never held whole (its peak near the baseline's).
set -euo pipefail
build=${1:-build/dev}
bench="$build/bench/import_bench"
if [ ! -x "$bench" ]; then
  echo "import: skipped, $bench not built" >&2
  exit 0
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$bench" make "$folder"
summary=""
for pair in "rows-70000 rows-700000" "cell-2M cell-20M"; do
  set -- $pair
  read -r base_s base_mb base_n _ < <("$bench" import "$folder/$1.xlsx")
  read -r big_s big_mb big_n _ < <("$bench" import "$folder/$2.xlsx")
  ratio=$(awk -v a="$big_s" -v b="$base_s" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
  echo "import $1: ${base_s} s, ${base_mb} MB peak, $base_n titles; $2: ${big_s} s, ${big_mb} MB peak, $big_n titles (time x$ratio)"
  summary+="$2 ${big_s}s ${big_mb}MB (x$ratio of $1); "
done
echo "import: ${summary%; }"
