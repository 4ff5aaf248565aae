#!/bin/bash
# Compiles and searches big generated webs as whole processes, beside the
# peers a user would pick: tar | zstd -3 -T0 and zimwriterfs for packing,
# grep -ril and Xapian's omindex and quest for searching (each only when
# installed: apt-get install zstd zim-tools xapian-tools xapian-omega).
#
#   bench/search/big-webs.sh [BUILD_DIR] [--reps N] [--skip-million]
#
# The webs are written by make-web.py into $WORK (default
# /tmp/quillpost-bench-big), once: about 45 MB (9,000 pages), 450 MB
# (90,000 pages) and a million small pages (670 MB). Times are the best of
# --reps runs (default 3), memory the peak resident set from /usr/bin/time;
# a search counts beyond `quillpost-search --help`, the program's own start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[[ $# -gt 0 ]] && shift
reps=3 million=1
while [[ $# -gt 0 ]]; do
    case $1 in
        --reps) reps=$2; shift 2 ;;
        --skip-million) million=0; shift ;;
        *) echo "unknown option $1" >&2; exit 1 ;;
    esac
done
app=$build/app
work=${WORK:-/tmp/quillpost-bench-big}
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config
cores=$(nproc)
echo "cores: $cores, load: $(cut -d' ' -f1-3 /proc/loadavg), commit: $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo ?)"

python3 "$here/make-web.py" "$work/web-45" 9000
python3 "$here/make-web.py" "$work/web-450" 90000
((million)) && python3 "$here/make-web.py" "$work/web-1m" 1000000 400

# best WALL MAXRSS_KB of a command over $reps runs
measure() {
    local best_t=999999 best_m=0 out t m
    for ((i = 0; i < reps; i++)); do
        /usr/bin/time -f "%e %M" -o "$work/time.out" "$@" >/dev/null 2>&1 || true
        read -r t m < <(tail -1 "$work/time.out")
        if (($(echo "$t < $best_t" | bc))); then best_t=$t; best_m=$m; fi
    done
    echo "$best_t $best_m"
}

# milliseconds of a fast command, best of 9, by the shell's clock
millis() {
    local best=999999 s e d
    for ((i = 0; i < 9; i++)); do
        s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N)
        d=$(((e - s) / 1000)); ((d < best)) && best=$d
    done
    echo "scale=1; $best / 1000" | bc
}

# compile WEB OUT JOBS [--no-index], as a command /usr/bin/time can run
compile=$work/compile.sh
printf '#!/bin/sh\nw=$1 o=$2 j=$3; shift 3\nexec "%s" "$w/index.htm" -o "$o" --stub "%s" --jobs "$j" "$@"\n' \
    "$app/quillpost-compile" "$app/quillpost" > "$compile"
chmod +x "$compile"

echo
echo "## compile, 45 MB web: seconds and peak MB, with the index and without"
declare -A with
for j in 1 2 4 8 "$cores"; do
    read -r t m < <(measure "$compile" "$work/web-45" "$work/c45" "$j")
    read -r tn mn < <(measure "$compile" "$work/web-45" "$work/c45n" "$j" --no-index)
    with[$j]=$t
    printf "jobs %2d: %6.2f s %6.1f MB | without %6.2f s %6.1f MB | index %.2fx | speed-up %.2fx\n" \
        "$j" "$t" "$(echo "$m/1024" | bc -l)" "$tn" "$(echo "$mn/1024" | bc -l)" \
        "$(echo "$t/$tn" | bc -l)" "$(echo "${with[1]}/$t" | bc -l)"
done

echo
echo "## compile, 450 MB web, every core"
read -r t m < <(measure "$compile" "$work/web-450" "$work/c450" "$cores")
read -r tn mn < <(measure "$compile" "$work/web-450" "$work/c450n" "$cores" --no-index)
printf "with the index %.2f s %.1f MB, without %.2f s %.1f MB; %d MB written\n" "$t" \
    "$(echo "$m/1024" | bc -l)" "$tn" "$(echo "$mn/1024" | bc -l)" $(($(stat -c %s "$work/c450") / 1000000))
read -r t m < <(measure "$compile" "$work/web-450" "$work/c450" 8)
printf "with the index on 8 jobs %.2f s %.1f MB\n" "$t" "$(echo "$m/1024" | bc -l)"
if command -v zstd >/dev/null; then
    read -r t m < <(measure bash -c "tar -cf - -C '$work/web-450' . | zstd -3 -T0 -q -f -o '$work/web-450.tar.zst'")
    printf "tar | zstd -3 -T0: %.2f s\n" "$t"
fi
if command -v zimwriterfs >/dev/null; then
    read -r t m < <(measure bash -c "rm -f '$work/web-450.zim'; zimwriterfs -w index.htm \
        -I illustration.png -l eng -t Bench -d 'generated web' -c bench -p bench \
        '$work/web-450' '$work/web-450.zim'")
    printf "zimwriterfs (its own full-text index on): %.2f s %.1f MB\n" "$t" "$(echo "$m/1024" | bc -l)"
fi

echo
echo "## search, 450 MB compiled web: ms and MB beyond quillpost-search --help"
base=$(millis "$app/quillpost-search" --help)
read -r _ basem < <(measure "$app/quillpost-search" --help)
echo "quillpost-search --help: $base ms, $((basem / 1024)) MB"
# Words of the generated vocabulary by rank (the first without accents from
# there, so grep and quest read them as the pages spell them): common,
# middling, rare, very rare.
read -r w0 w50 w2000 w20000 < <(python3 -c "
import importlib.util
spec = importlib.util.spec_from_file_location('mw', '$here/make-web.py')
m = importlib.util.module_from_spec(spec); spec.loader.exec_module(m)
print(*(next(w for w in m.WORDS[r:] if w.isascii()) for r in (0, 50, 2000, 20000)))")
queries=("$w0" "$w50" "$w2000" "$w20000" "\"$w0 $w50\"" "${w50:0:3}*")
for q in "${queries[@]}"; do
    ms=$(millis "$app/quillpost-search" "$work/c450" "$q")
    read -r _ m < <(measure "$app/quillpost-search" "$work/c450" "$q")
    printf "query %-10s %7.1f ms %6.1f MB\n" "$q" "$(echo "$ms - $base" | bc)" "$(echo "($m - $basem)/1024" | bc -l)"
done
read -r t m < <(measure "$app/quillpost-search" "$work/web-450" "$w2000")
printf "first search of the web on disk (indexing it): %.2f s %.1f MB\n" "$t" "$(echo "$m/1024" | bc -l)"
printf "grep -ril %s: %s ms\n" "$w2000" "$(millis grep -ril "$w2000" "$work/web-450")"
if command -v omindex >/dev/null && command -v quest >/dev/null; then
    if [[ ! -d $work/xapian-450 ]]; then
        read -r t m < <(reps=1 measure omindex --db "$work/xapian-450" --url / "$work/web-450")
        printf "omindex (Xapian's indexer, once): %.1f s\n" "$t"
    fi
    for q in "$w0" "$w2000" "$w20000"; do
        printf "quest %-8s %s ms\n" "$q" "$(millis quest -d "$work/xapian-450" "$q")"
    done
    printf "quest --help: %s ms\n" "$(millis quest --help)"
fi

((million)) || exit 0
echo
echo "## a million small pages"
read -r t m < <(reps=1 measure "$compile" "$work/web-1m" "$work/c1m" "$cores")
printf "compile, every core: %.1f s %.1f MB; %d MB written\n" "$t" "$(echo "$m/1024" | bc -l)" \
    $(($(stat -c %s "$work/c1m") / 1000000))
read -r t m < <(reps=1 measure "$compile" "$work/web-1m" "$work/c1mn" "$cores" --no-index)
printf "compile without the index: %.1f s %.1f MB\n" "$t" "$(echo "$m/1024" | bc -l)"
printf "open to first paint (offscreen): %s ms; the 45 MB web's: %s ms\n" \
    "$(QT_QPA_PLATFORM=offscreen millis "$work/c1m" --exit-after-paint)" \
    "$(QT_QPA_PLATFORM=offscreen millis "$work/c45" --exit-after-paint)"
for q in "$w0" "$w2000" "$w20000"; do
    ms=$(millis "$app/quillpost-search" "$work/c1m" "$q")
    read -r _ m < <(measure "$app/quillpost-search" "$work/c1m" "$q")
    printf "query %-10s %7.1f ms %6.1f MB (whole process)\n" "$q" "$ms" "$(echo "$m/1024" | bc -l)"
done
if [[ -x $build/bench/shell/bench_shell_start ]]; then
    QT_QPA_PLATFORM=offscreen "$build/bench/shell/bench_shell_start" "$app/quillpost" \
        "$app/quillpost-store" "$build/bench/shell/bench_hello_window" \
        "$here/../../resources/demoweb" 5 "$work/c1m" | grep -E "page to page|web|first paint"
fi
