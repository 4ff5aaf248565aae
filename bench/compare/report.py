#!/usr/bin/env python3
"""Prints the side-by-side table of a comparison run.

  report.py RESULTS.txt [BENCH.json...]

RESULTS.txt holds one run per line as key=value pairs with at least engine,
page and status (run.sh writes it). Each BENCH.json is Google Benchmark's
JSON output; its rows are listed after the table.
"""

import json
import os
import sys

ENGINES = (
    # engine key, column title, the field that is its time
    ("chromium", "Chromium", "nav_ms"),
    ("litehtml", "litehtml", "total_ms"),
    ("quillpost-qt", "Quillpost Qt", "wall_ms"),
    ("quillpost-test", "Quillpost test", "wall_ms"),
    ("quillpost-view", "Quillpost viewer", "first_paint_ms"),
)


def parse_results(path):
    runs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
            if "engine" in fields and "page" in fields:
                runs[(fields["engine"], fields["page"])] = fields
    return runs


def cell(run, time_key):
    if run is None:
        return "-"
    status = run.get("status", "?")
    if status == "dnf":
        return "did not finish in %s s" % run.get("timeout_s", "?")
    if status != "ok":
        return status
    ms = float(run[time_key])
    text = "%.0f ms" % ms if ms >= 10 else "%.1f ms" % ms
    if "peak_rss_kb" in run:
        text += " / %.0f MB" % (int(run["peak_rss_kb"]) / 1024)
    return text


def seconds(run, time_key):
    if run and run.get("status") == "ok":
        return float(run[time_key])
    return None


def page_order(runs):
    pages = {}
    for (_, page), run in runs.items():
        pages.setdefault(page, int(run.get("bytes", 0)))
    kinds = ("empty.htm", "ordinary", "table", "nested")
    kind = lambda p: kinds.index(p.split("-")[0]) if p.split("-")[0] in kinds else len(kinds)
    return sorted(pages, key=lambda p: (kind(p), pages[p], p))


def table(runs):
    pages = page_order(runs)
    head = ["page", "size"] + [title for _, title, _ in ENGINES] + ["Chromium / Qt",
                                                                     "Chromium / viewer"]
    rows = []
    for page in pages:
        size = max(int(r.get("bytes", 0)) for (_, p), r in runs.items() if p == page)
        row = [page, "%.2f MB" % (size / (1 << 20)) if size >= 1 << 20 else "%d KB" % (size >> 10)]
        for key, _, tkey in ENGINES:
            row.append(cell(runs.get((key, page)), tkey))
        ours = seconds(runs.get(("quillpost-qt", page)), "wall_ms")
        theirs = seconds(runs.get(("chromium", page)), "nav_ms")
        row.append("%.1fx" % (theirs / ours) if ours and theirs else "-")
        view = seconds(runs.get(("quillpost-view", page)), "first_paint_ms")
        row.append("%.1fx" % (theirs / view) if view and theirs else "-")
        rows.append(row)
    widths = [max(len(r[i]) for r in [head] + rows) for i in range(len(head))]
    line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
    out = [line(head), line(["-" * w for w in widths])]
    out += [line(r) for r in rows]
    return "\n".join(out)


def growth(runs):
    """How each engine's time grows from the 1 MB to the 16 MB page."""
    notes = []
    for key, title, tkey in ENGINES:
        small = seconds(runs.get((key, "ordinary-1mb.htm")), tkey)
        big = seconds(runs.get((key, "ordinary-16mb.htm")), tkey)
        if small and big:
            notes.append("%s: 16 MB takes %.1f times the 1 MB time" % (title, big / small))
    return notes


def viewer_notes(runs):
    """Where the viewer's time goes, and what one scroll step costs."""
    notes = []
    for page in page_order(runs):
        run = runs.get(("quillpost-view", page))
        if not run or run.get("status") != "ok":
            continue
        grown = (int(run["peak_rss_kb"]) - int(run["rss_before_kb"])) / 1024
        size = int(run.get("bytes", 0)) / (1 << 20)
        notes.append("viewer %s: parse %s ms, layout %s ms, first paint %s ms; scroll step %s ms"
                     " (%s rows painted); memory +%.0f MB%s" % (
                         page, run["parse_ms"], run["layout_ms"], run["paint_ms"],
                         run["scroll_ms"], run["scroll_rows"], grown,
                         " (%.1f times the page)" % (grown / size) if size >= 0.1 else ""))
    return notes


def bench_rows(paths):
    out = []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            out.append("%s: unreadable (%s)" % (os.path.basename(path), e))
            continue
        out.append("[%s]" % os.path.basename(path).removeprefix("bench-").removesuffix(".json"))
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            out.append("  %-58s %12.3f %s" % (b.get("name", "?"), b.get("real_time", 0),
                                              b.get("time_unit", "")))
    return out


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    runs = parse_results(argv[0])
    print(table(runs))
    print("\nTimes: Chromium from navigation start to a forced layout (median);"
          " litehtml parse + render(800);\nQuillpost wall time of"
          " quillpost-render --dump-layout (process start and JSON output"
          " included).\nQuillpost viewer: LoadFile to the end of the first paint of"
          " the real control offscreen (800 x 600, median).\nMemory: peak RSS"
          " (Chromium: its largest process).")
    for note in viewer_notes(runs):
        print(note)
    for note in growth(runs):
        print(note)
    rows = bench_rows(argv[1:])
    if rows:
        print("\nGoogle Benchmarks (real time):")
        print("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
