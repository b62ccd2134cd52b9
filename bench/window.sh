#!/usr/bin/env bash
# The window's responsiveness: the longest gap between two ticks of a 1 ms timer on the window's thread
# (target: under 16 ms, one frame at 60 Hz).
# - While a method thread fills the result box through append if new: 20,000 Chinese words, the words of a
#   1 MB page of distinct same-prefix fragments, and the batch window running 500 titles against a loopback
#   search service; beside the idle window.
# - While the batch window imports a workbook of 10,000 and of 1,000,000 rows (an ID and a title each): the
#   import's time and peak memory, then the export of those rows to a workbook and the kept batch's write;
#   beside openpyxl (Debian's) reading the same column and writing as many rows, and beside unzip -p | wc
#   (inflating the same parts, the least any reader does). And the gap and peak memory of importing a
#   workbook of 700,000 rows and one whose cell holds 20 million characters. Each import runs in a process
#   of its own, so that its peak is its own; the gap is given beside the idle window's in the same process.
# The machine's load is given beside the times: on a shared machine the gaps and times grow with it, the
# peaks do not.
set -euo pipefail
build=${1:-build/dev}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/timing.bash
source "$root/bench/lib/timing.bash"
bench="$build/bench/window_bench"
maker="$build/bench/import_bench"
if [ ! -x "$bench" ] || [ ! -x "$maker" ]; then
  echo "window: skipped, $bench or $maker not built" >&2
  exit 0
fi
export QT_QPA_PLATFORM=offscreen
"$bench" 2>/dev/null | tail -n5 | tee "${TMPDIR:-/tmp}/window-bench-$$"
earlier=$(tail -n1 "${TMPDIR:-/tmp}/window-bench-$$")
rm -f "${TMPDIR:-/tmp}/window-bench-$$"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for rows in 10000 1000000 700000; do "$maker" rows "$rows" "$folder/rows-$rows.xlsx"; done
"$maker" cell 20000000 "$folder/cell-20M.xlsx"
python=/usr/bin/python3
have_openpyxl=no
"$python" -c 'import openpyxl' 2>/dev/null && have_openpyxl=yes

summary=""
declare -A export_s kept_s
for rows in 10000 1000000; do
  book="$folder/rows-$rows.xlsx"
  read -r import_s peak gap idle titles export_s[$rows] kept_s[$rows] end_peak < <("$bench" import "$book" 2>/dev/null)
  start=$(now)
  unzip -p "$book" xl/sharedStrings.xml xl/worksheets/sheet1.xml | wc -c >/dev/null
  unzip_s=$(awk -v ns=$(($(now) - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
  py_read="" py_write=""
  if [ "$have_openpyxl" = yes ]; then
    read -r py_s py_mb _ < <("$python" "$root/bench/openpyxl_baseline.py" read "$book")
    read -r pyw_s pyw_mb _ < <("$python" "$root/bench/openpyxl_baseline.py" write "$folder/openpyxl-$rows.xlsx" "$rows")
    py_read="; openpyxl read-only ${py_s} s, ${py_mb} MB"
    py_write=" (openpyxl write-only ${pyw_s} s, ${pyw_mb} MB)"
  fi
  echo "window import of $rows rows: $titles titles in ${import_s} s, peak ${peak} MB, longest event gap ${gap} ms (idle ${idle} ms)${py_read}; unzip -p | wc ${unzip_s} s; export ${export_s[$rows]} s${py_write}, kept batch ${kept_s[$rows]} s, peak at the end ${end_peak} MB; load $(load_now)"
  summary+="$rows rows ${import_s} s ${peak} MB gap ${gap} ms (idle ${idle})${py_read/; /, vs }; "
done
for book in rows-700000 cell-20M; do
  read -r import_s peak gap idle titles _ < <("$bench" import-only "$folder/$book.xlsx" 2>/dev/null)
  echo "window import of $book: $titles titles in ${import_s} s, peak ${peak} MB, longest event gap ${gap} ms (idle ${idle} ms); load $(load_now)"
  summary+="$book gap ${gap} ms (idle ${idle}) ${peak} MB; "
done
# Per title, the export and the kept batch at a million rows against ten thousand: 1.0 is linear.
scaling() { awk -v big="$1" -v small="$2" 'BEGIN { printf "%.2f", (small > 0 ? big / (100 * small) : 0) }'; }
summary+="export ${export_s[10000]}/${export_s[1000000]} s (x$(scaling "${export_s[1000000]}" "${export_s[10000]}") per title), "
summary+="kept batch ${kept_s[10000]}/${kept_s[1000000]} s (x$(scaling "${kept_s[1000000]}" "${kept_s[10000]}") per title)"
echo "$earlier; import ${summary}; load $(load_now)"
