#!/bin/bash
# Times headless Chromium laying out pages: from navigation start to a forced
# layout at the end of the page (chromium_probe.js), and from the first byte
# parsed to that layout. One fresh browser and profile per run.
#
#   chromium_layout.sh [--reps N] [--timeout SECONDS] PAGE.htm...
#
# Prints per page one line of key=value pairs: the median of N runs, or
# status=dnf when a run did not finish within the time-out (status=failed when
# the browser ended without a result). peak_rss_kb is the peak of the largest
# process: the renderer on big pages.
set -u

reps=3
limit=120
usage() { echo "usage: $0 [--reps N] [--timeout SECONDS] PAGE.htm..." >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) [ $# -ge 2 ] || usage; reps=$2; shift 2 ;;
    --timeout) [ $# -ge 2 ] || usage; limit=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
[[ "$reps" =~ ^[1-9][0-9]?$ ]] || usage
[[ "$limit" =~ ^[1-9][0-9]*$ ]] || usage

browser=$(command -v chromium || command -v chromium-browser) || {
  echo "chromium is not installed (bench/compare/install-peers.sh)" >&2; exit 1; }
probe="$(dirname "$0")/chromium_probe.js"

flags=(--headless --disable-gpu --disable-quic --no-first-run
       --disable-background-networking --disable-component-update --disable-sync
       "--window-size=800,600" --dump-dom)  # the width the other engines get
# The sandbox cannot start as root; everyone else keeps it.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# The renderer lays the page out and is reaped by the zygote, not by us, so
# getrusage never sees it: sample the peak RSS (VmHWM) of every process in
# the run's process group until it ends. Bounded by the run's own time-out.
peak_of_group() {
  local pgid=$1 peak=0 now n=0 state
  while [ $n -lt $((limit * 5 + 50)) ]; do
    state=$(awk '{ print $3 }' "/proc/$pgid/stat" 2>/dev/null)
    if [ -z "$state" ] || [ "$state" = Z ]; then break; fi
    now=$(for p in $(pgrep -g "$pgid"); do cat "/proc/$p/status" 2>/dev/null; done |
          awk '/^VmHWM:/ { if ($2 > m) m = $2 } END { print m + 0 }')
    [ "$now" -gt "$peak" ] && peak=$now
    n=$((n + 1))
    sleep 0.2
  done
  echo "$peak"
}

run_page() {
  local page=$1 name copy dir i out result rc
  name=$(basename "$page")
  dir="$work/page"
  rm -rf "$dir" && mkdir -p "$dir"
  # The page's pictures sit beside it; the copy gets the probe around it.
  find "$(dirname "$page")" -maxdepth 1 -type f ! -name '*.htm' ! -name '*.html' \
    -exec cp {} "$dir/" \;
  copy="$dir/$name"
  {
    printf '<script>window.qpParseStart = performance.now();</script>\n'
    cat "$page"
    printf '<script>\n'; cat "$probe"; printf '</script>\n'
  } >"$copy"

  : >"$work/nav" ; : >"$work/parse" ; : >"$work/rss"
  local height=0
  for ((i = 1; i <= reps; i++)); do
    rm -rf "$work/profile" && mkdir "$work/profile"
    # timeout leads a process group of its own that holds every child.
    timeout --kill-after=5 "$limit" "$browser" "${flags[@]}" \
      --user-data-dir="$work/profile" "file://$copy" >"$work/out" 2>/dev/null &
    local runner=$!
    peak_of_group "$runner" >>"$work/rss"
    wait "$runner"
    rc=$?
    out=$(cat "$work/out")
    result=$(grep -o 'QPBENCH[^<]*' <<<"$out")
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      echo "engine=chromium page=$name status=dnf timeout_s=$limit"
      return
    elif [ -z "$result" ]; then
      echo "engine=chromium page=$name status=failed rc=$rc"
      return
    fi
    sed -n 's/.*nav_ms=\([0-9.]*\).*/\1/p' <<<"$result" >>"$work/nav"
    sed -n 's/.*parse_ms=\([0-9.]*\).*/\1/p' <<<"$result" >>"$work/parse"
    height=$(sed -n 's/.*height=\([0-9]*\).*/\1/p' <<<"$result")
  done
  echo "engine=chromium page=$name status=ok runs=$reps nav_ms=$(median <"$work/nav")" \
       "parse_ms=$(median <"$work/parse") height=$height" \
       "peak_rss_kb=$(median <"$work/rss")"
}

for page in "$@"; do
  if [ -f "$page" ]; then
    run_page "$(realpath "$page")"
  else
    echo "engine=chromium page=$(basename "$page") status=missing"
  fi
done
