# Timing helpers the benchmark scripts share (sourced, not run).

now() { date +%s%N; }

# Runs two shell functions in turn, runs times each, so that both meet the same moments of a shared machine;
# the nanoseconds of each run go one a line to the files given.
time_in_turn() {
  local runs=$1 first=$2 second=$3 first_file=$4 second_file=$5 start
  : >"$first_file"
  : >"$second_file"
  for _ in $(seq "$runs"); do
    start=$(now)
    "$first" >/dev/null
    echo $(($(now) - start)) >>"$first_file"
    start=$(now)
    "$second" >/dev/null
    echo $(($(now) - start)) >>"$second_file"
  done
}

# Of a file of numbers, one a line.
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# "median ms (lowest-highest)"
summary_of() {
  sort -n "$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f ms (%.0f-%.0f)", m / 1e6, v[1] / 1e6, v[NR] / 1e6
  }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# Of two files that time_in_turn wrote: the ratio of each run to the baseline's run beside it, one a line.
# Runs taken side by side meet the same moment of the machine, so their spread shows how steady the
# program is apart from what the machine does between runs.
turn_ratios() { paste "$1" "$2" | awk '{ printf "%.3f\n", $1 / $2 }'; }
# "median <m>, worst <w>" of a file of ratios, one a line.
ratio_spread() { sort -n "$1" | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "median %.2f, worst %.2f", m, v[NR]
}'; }
# The machine's load over the last minute, as the system counts it.
load_now() { cut -d' ' -f1 /proc/loadavg; }

# Peak resident memory of one run of a command, in kilobytes; its standard output and status are dropped.
peak_rss_kb() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
# "<MB> MB (<times> x the page; <times> x above a run without a page)" for a peak and a run's fixed
# part in kilobytes and a page in bytes.
rss_summary() {
  awk -v kb="$1" -v base="$2" -v page="$3" 'BEGIN {
    printf "%.1f MB (%.1f x the page; %.1f x above a run without a page)", kb / 1024, kb * 1024 / page, (kb - base) * 1024 / page
  }'
}

# Processor time (user and system, seconds) of one run of a command and everything it starts; standard
# output dropped. On a shared machine this shows the work apart from the waiting.
cpu_seconds() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.2f" % (usage.ru_utime + usage.ru_stime))' "$@"
}

# A work folder for the script, and the background services it starts (their pids in $pids), all gone when
# the script ends.
make_work_folder() {
  work=$(mktemp -d)
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
        rm -rf "$work"' EXIT
}

# Starts bench/segment_service.py with the given arguments and waits until it listens -> sets $port.
start_service() {  # name (for its port file and messages), service arguments...
  local name=$1 file
  shift
  file="$work/port-$name"
  python3 "$root/bench/segment_service.py" "$file" "$@" &
  pids+=($!)
  for _ in $(seq 600); do [ -s "$file" ] && break; sleep 0.05; done
  [ -s "$file" ] || { echo "the $name service did not start" >&2; exit 1; }
  port=$(cat "$file")
}

# Sets $cli to the built lexomir-cli and checks that it and the given tools are there; name is the
# benchmark's, for messages.
require_cli_and_tools() {  # name, build folder, tools...
  local name=$1 tool
  cli="$2/cli/lexomir-cli"
  shift 2
  [ -x "$cli" ] || { echo "$name: $cli is missing; build the lexomir-cli target first" >&2; exit 1; }
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
}
