#!/bin/bash
# Runs the generated benchmark pages through headless Chromium, litehtml and
# quillpost-render, plus the Google Benchmarks of the build, and prints one
# table side by side. Peers that are not installed are left out.
#
#   bench/compare/run.sh [--build DIR] [--out DIR] [--reps N] [--timeout S]
#                        [--quick] [--skip LIST] [--bench-filter REGEX]
#
#   --build DIR     Quillpost build folder (default build/)
#   --out DIR       pages, peer build and results (default build-compare/)
#   --reps N        runs per page and engine, the median is shown (default 3)
#   --timeout S     limit per run in seconds, then "did not finish" (default 120)
#   --quick         only the 1 MB, table and nested pages
#   --skip LIST     comma-separated of chromium,litehtml,quillpost,bench
#   --bench-filter  passed to the benchmarks as --benchmark_filter
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build"
out="$repo/build-compare"
reps=3
limit=120
quick=0
skip=""
filter=""

usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage; build=$(realpath -m "$2"); shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift 2 ;;
    --reps) [ $# -ge 2 ] || usage; reps=$2; shift 2 ;;
    --timeout) [ $# -ge 2 ] || usage; limit=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --skip) [ $# -ge 2 ] || usage; skip=",$2,"; shift 2 ;;
    --bench-filter) [ $# -ge 2 ] || usage; filter=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ "$reps" =~ ^[1-9][0-9]?$ ]] || usage
[[ "$limit" =~ ^[1-9][0-9]*$ ]] || usage
skipped() { [[ "$skip" == *",$1,"* ]]; }

pages="$out/pages"
results="$out/results.txt"
mkdir -p "$pages"
: >"$results"
log() { echo "== $*" >&2; }

# Pages are regenerated only when the generator changed.
stamp=$(sha256sum "$here/genpage.py" | cut -d' ' -f1)
if [ "$(cat "$pages/.stamp" 2>/dev/null)" != "$stamp" ]; then
  log "generating pages in $pages"
  python3 "$here/genpage.py" "$pages" all >/dev/null || exit 1
  echo "$stamp" >"$pages/.stamp"
fi

if [ "$quick" -eq 1 ]; then
  ordinary=(ordinary-1mb.htm)
else
  ordinary=(ordinary-1mb.htm ordinary-4mb.htm ordinary-16mb.htm)
fi
# litehtml's table layout is exponential in the nesting depth: 12 levels
# already take seconds, 50 would never end, so it gets the shallow page.
chromium_pages=(empty.htm "${ordinary[@]}" table-2000x8.htm nested-50.htm nested-12.htm)
litehtml_pages=(empty.htm "${ordinary[@]}" table-2000x8.htm nested-12.htm)
ours_pages=(empty.htm "${ordinary[@]}" table-2000x8.htm nested-50.htm nested-12.htm)

with_bytes() {  # appends the page size to each result line
  while read -r line; do
    local page=${line#*page=}; page=${page%% *}
    echo "$line bytes=$(stat -c %s "$pages/$page" 2>/dev/null || echo 0)"
  done
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# Runs CMD on PAGE reps times under the time-out; prints engine=... wall_ms
# (median) and peak_rss_kb (median), or status=dnf / status=failed.
time_runs() {
  local engine=$1 page=$2; shift 2
  local i start end rc
  : >"$out/wall"; : >"$out/rss"
  for ((i = 1; i <= reps; i++)); do
    start=$(date +%s%N)
    timeout --kill-after=5 "$limit" /usr/bin/time -f '%M' -o "$out/time" "$@" \
      >/dev/null 2>"$out/stderr"
    rc=$?
    end=$(date +%s%N)
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      echo "engine=$engine page=$page status=dnf timeout_s=$limit"; return
    elif [ $rc -ne 0 ]; then
      echo "engine=$engine page=$page status=failed rc=$rc"
      sed 's/^/   /' "$out/stderr" | head -n 5 >&2
      return
    fi
    echo $(( (end - start) / 1000000 )) >>"$out/wall"
    tail -n 1 "$out/time" >>"$out/rss"
  done
  echo "engine=$engine page=$page status=ok runs=$reps wall_ms=$(median <"$out/wall")" \
       "peak_rss_kb=$(median <"$out/rss")"
}

if ! skipped chromium; then
  if command -v chromium >/dev/null; then
    log "chromium"
    paths=(); for p in "${chromium_pages[@]}"; do paths+=("$pages/$p"); done
    "$here/chromium_layout.sh" --reps "$reps" --timeout "$limit" "${paths[@]}" \
      | with_bytes | tee -a "$results" >&2
  else
    log "chromium not installed (bench/compare/install-peers.sh): skipped"
  fi
fi

if ! skipped litehtml; then
  peers="$out/peers"
  if cmake -S "$here" -B "$peers" -DCMAKE_BUILD_TYPE=Release >"$out/peers-cmake.log" 2>&1 &&
     cmake --build "$peers" >>"$out/peers-cmake.log" 2>&1 && [ -x "$peers/litehtml_layout" ]; then
    log "litehtml"
    for p in "${litehtml_pages[@]}"; do
      # One run each: the slow pages take minutes. Memory is capped so a
      # runaway layout cannot starve the machine.
      line=$( (ulimit -v $((12 * 1024 * 1024))
                exec timeout --kill-after=5 "$limit" "$peers/litehtml_layout" "$pages/$p") \
              2>/dev/null)
      rc=$?
      case $rc in
        0) echo "engine=litehtml page=$p status=ok $line" ;;
        124|137) echo "engine=litehtml page=$p status=dnf timeout_s=$limit" ;;
        *) echo "engine=litehtml page=$p status=failed rc=$rc" ;;
      esac | with_bytes | tee -a "$results" >&2
    done
  else
    log "litehtml peer not built (needs liblitehtml-dev; see $out/peers-cmake.log): skipped"
  fi
fi

render="$build/app/quillpost-render"
if ! skipped quillpost; then
  if [ -x "$render" ]; then
    log "quillpost-render"
    export QT_QPA_PLATFORM=offscreen
    for p in "${ours_pages[@]}"; do
      time_runs quillpost-qt "$p" "$render" "$pages/$p" --dump-layout | with_bytes
      time_runs quillpost-test "$p" "$render" "$pages/$p" --dump-layout --test-metrics | with_bytes
    done | tee -a "$results" >&2
  else
    log "$render not built: skipped"
  fi
fi

viewer_bench="$build/bench/viewer/bench_viewer"
if ! skipped quillpost; then
  if [ -x "$viewer_bench" ]; then
    log "quillpost viewer control (bench_viewer)"
    export QT_QPA_PLATFORM=offscreen
    # One process per page, so its peak memory is that page's.
    for p in "${ours_pages[@]}"; do
      line=$(timeout --kill-after=5 "$limit" "$viewer_bench" --reps "$reps" "$pages/$p" \
             2>/dev/null | grep '^engine=')
      rc=$?
      if [ -n "$line" ]; then echo "$line"
      else echo "engine=quillpost-view page=$p status=failed rc=$rc"; fi
    done | with_bytes | tee -a "$results" >&2
  else
    log "$viewer_bench not built: skipped"
  fi
fi

benches=()
if ! skipped bench && [ -d "$build/bench" ]; then
  while IFS= read -r exe; do
    name=$(basename "$exe")
    log "benchmark $name"
    args=(--benchmark_out="$out/bench-$name.json" --benchmark_out_format=json)
    [ -n "$filter" ] && args+=(--benchmark_filter="$filter")
    # Benchmarks read their data relative to the build folder.
    if (cd "$build" && timeout --kill-after=5 600 "$exe" "${args[@]}" >&2); then
      benches+=("$out/bench-$name.json")
    else
      log "benchmark $name failed or timed out"
    fi
  done < <(find "$build/bench" -type f -executable ! -path '*/CMakeFiles/*' \
             ! -name '*.so*' ! -name '*.sh' ! -name bench_viewer | sort | head -n 50)
fi

echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo);" \
     "$(uname -sr); results in $results"
python3 "$here/report.py" "$results" "${benches[@]}"
