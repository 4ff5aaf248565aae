#!/bin/bash
# The program as a reader meets it: whole starts of `quillpost PAGE` and of a
# compiled web to the first paint in the real window (bench_window_paint),
# beside headless Chromium's time to its first layout of the same pages, in
# one run, and the memory each page holds at that paint.
#
#   bench/compare/window.sh [--build DIR] [--out DIR] [--reps N] [--quick]
#                           [--skip-chromium] [--docs]
#
#   --build DIR      Quillpost build folder (default build/)
#   --out DIR        pages, webs and results (default build-compare/window/)
#   --reps N         starts per case, the median is shown (default 7)
#   --quick          only the 1 MB, table and nested pages
#   --skip-chromium  leave the browser out
#   --docs           also every page of at least 1 MB under /usr/share/doc
#                    (install -doc packages such as rust-doc for it), one
#                    start each, for the memory it holds
#
# Besides the generated pages (genpage.py) it measures the 4 MB page without
# its picture (2,930 missing pictures) in a folder of its own and in a folder
# of 10,000 other files, and each ordinary and nested page compiled into a web
# of its own (quillpost-compile --stub), started as the reader starts it.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build"
out="$repo/build-compare/window"
reps=7
quick=0
chromium=1
docs=0

usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage; build=$(realpath -m "$2"); shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift 2 ;;
    --reps) [ $# -ge 2 ] || usage; reps=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --skip-chromium) chromium=0; shift ;;
    --docs) docs=1; shift ;;
    *) usage ;;
  esac
done
[[ "$reps" =~ ^[1-9][0-9]?$ ]] || usage
program="$build/app/quillpost"
compile="$build/app/quillpost-compile"
paint="$build/bench/shell/bench_window_paint"
for tool in "$program" "$compile" "$paint"; do
  [ -x "$tool" ] || { echo "$tool is not built" >&2; exit 1; }
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
log() { echo "== $*" >&2; }

pages="$out/pages"
results="$out/results.txt"
mkdir -p "$pages"
: >"$results"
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
list=(empty.htm "${ordinary[@]}" table-2000x8.htm nested-50.htm nested-12.htm)

# The 4 MB page's pictures missing, alone and among 10,000 files.
if [ ! -f "$out/crowded/f10000.txt" ]; then
  log "folders for the missing pictures"
  rm -rf "$out/alone" "$out/crowded"
  mkdir -p "$out/alone" "$out/crowded"
  (cd "$out/crowded" && for i in $(seq 1 10000); do : >"f$i.txt"; done)
fi
cp "$pages/ordinary-4mb.htm" "$out/alone/p4.htm"
cp "$pages/ordinary-4mb.htm" "$out/crowded/p4.htm"

# Each page as the start page of a web of its own, beside its picture.
log "compiling webs"
mkdir -p "$out/webs"
webs=()
for p in "${list[@]}"; do
  [ "$p" = empty.htm ] && continue
  name=${p%.htm}
  mkdir -p "$out/webs/$name"
  cp "$pages/$p" "$out/webs/$name/index.htm"
  cp "$pages/dot.gif" "$out/webs/$name/"
  if "$compile" "$out/webs/$name/index.htm" -o "$out/webs/$name.web" --stub "$program" \
       >/dev/null 2>&1; then
    webs+=("$name")
  else
    log "compiling $name failed"
  fi
done

if [ "$chromium" -eq 1 ] && command -v chromium >/dev/null; then
  log "chromium"
  paths=(); for p in "${list[@]}"; do paths+=("$pages/$p"); done
  "$here/chromium_layout.sh" --reps 3 "${paths[@]}" | tee -a "$results" >&2
fi

log "quillpost, whole starts"
{
  for p in "${list[@]}"; do
    "$paint" --reps "$reps" --page "$p" "$program" "$pages/$p"
  done
  for name in "${webs[@]}"; do
    "$paint" --reps "$reps" --engine quillpost-web --page "$name.htm" "$out/webs/$name.web"
  done
  "$paint" --reps "$reps" --engine quillpost-missing --page alone "$program" "$out/alone/p4.htm"
  "$paint" --reps "$reps" --engine quillpost-missing --page crowded "$program" \
    "$out/crowded/p4.htm"
  if [ "$docs" -eq 1 ]; then
    find /usr/share/doc -name '*.htm*' -size +1000k 2>/dev/null | sort | while read -r doc; do
      "$paint" --reps 1 --engine quillpost-doc --page "$doc" "$program" "$doc" |
        sed "s|\$| bytes=$(stat -c %s "$doc")|"
    done
  fi
} | tee -a "$results" >&2

echo
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); results in $results"
python3 "$here/window_report.py" "$results"
