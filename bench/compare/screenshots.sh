#!/bin/bash
# Pictures of real pages, as a reader sees them, from Quillpost and from
# headless Chromium at the same window width, to be looked at side by side.
#
#   screenshots.sh [--width W] [--height H] OUTDIR PAGE.htm...
#
# Writes OUTDIR/NAME.quillpost.png (the whole page, quillpost-render --png)
# and OUTDIR/NAME.chromium.png (the first H rows, default 2000) for each
# page. Pages are file:// only; nothing goes to the network.
set -u

width=800
height=2000
usage() { echo "usage: $0 [--width W] [--height H] OUTDIR PAGE.htm..." >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --width) [ $# -ge 2 ] || usage; width=$2; shift 2 ;;
    --height) [ $# -ge 2 ] || usage; height=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || usage
[[ "$width" =~ ^[1-9][0-9]*$ && "$height" =~ ^[1-9][0-9]*$ ]] || usage
out=$1
shift
mkdir -p "$out"

root=$(cd "$(dirname "$0")/../.." && pwd)
render="${BUILD_DIR:-$root/build}/app/quillpost-render"
[ -x "$render" ] || { echo "build quillpost-render first ($render)" >&2; exit 1; }
browser=$(command -v chromium || command -v chromium-browser) || {
  echo "chromium is not installed (bench/compare/install-peers.sh)" >&2; exit 1; }
flags=(--headless --disable-gpu --disable-quic --no-first-run
       --disable-background-networking --disable-component-update --disable-sync
       "--window-size=$width,$height" --hide-scrollbars)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

status=0
for page in "$@"; do
  name=$(basename "${page%.*}")
  path=$(realpath "$page")
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$render" "$path" --width "$width" --png "$out/$name.quillpost.png" 2>/dev/null ||
    { echo "$page: quillpost-render failed" >&2; status=1; }
  timeout 60 "$browser" "${flags[@]}" "--screenshot=$(realpath "$out")/$name.chromium.png" \
    "file://$path" >/dev/null 2>&1 ||
    { echo "$page: chromium failed" >&2; status=1; }
done
exit $status
