#!/usr/bin/env python3
"""Prints the tables of a window.sh run.

  window_report.py RESULTS.txt

Times are medians of whole starts to the first paint; "over empty" takes
away the start of the empty page, which every page pays. Memory is the
resident set at the first paint beyond the empty page's.
"""

import sys


def parse(path):
    runs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
            if fields.get("status") == "ok":
                runs[(fields["engine"], fields["page"])] = fields
    return runs


def ms(run, key="paint_ms"):
    return float(run[key]) if run else None


def text(value, unit="ms"):
    return "-" if value is None else ("%.0f %s" % (value, unit) if value >= 10 else
                                      "%.1f %s" % (value, unit))


def held_mb(run, base):
    return (int(run["held_rss_kb"]) - int(base["held_rss_kb"])) / 1024


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    runs = parse(argv[0])
    empty = runs.get(("quillpost-window", "empty.htm"))
    if not empty:
        print("no run of the empty page", file=sys.stderr)
        return 1
    pages = [p for (e, p) in runs if e == "quillpost-window"]
    rows = [("page", "Chromium layout", "quillpost", "over empty", "Chromium / ours",
             "compiled web", "web - disk", "held beyond empty")]
    for page in pages:
        ours = ms(runs[("quillpost-window", page)])
        over = ours - ms(empty) if page != "empty.htm" else None
        chromium = ms(runs.get(("chromium", page)), "nav_ms")
        web = ms(runs.get(("quillpost-web", page)))
        held = held_mb(runs[("quillpost-window", page)], empty)
        rows.append((page, text(chromium), text(ours), text(over),
                     "%.1fx" % (chromium / max(over, 0.1)) if chromium and over else "-",
                     text(web), text(web - ours if web else None),
                     "-" if page == "empty.htm" else "%.1f MB" % held))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for i, r in enumerate(rows):
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))

    alone = runs.get(("quillpost-missing", "alone"))
    crowded = runs.get(("quillpost-missing", "crowded"))
    if alone and crowded:
        print("\n4 MB page, its 2,930 pictures missing: %s in a folder of its own, %s among"
              " 10,000 files (%+.0f%%)" % (text(ms(alone)), text(ms(crowded)),
                                          100 * (ms(crowded) / ms(alone) - 1)))

    docs = [(p, r) for (e, p), r in runs.items() if e == "quillpost-doc"]
    if docs:
        print("\nInstalled pages of 1 MB and more, memory held at the first paint beyond"
              " the empty page:")
        docs.sort(key=lambda pr: -held_mb(pr[1], empty) * (1 << 20) / int(pr[1]["bytes"]))
        for page, run in docs:
            size = int(run["bytes"]) / (1 << 20)
            held = held_mb(run, empty)
            print("  %5.1fx  %6.1f MB of %5.2f MB  %s  %s" % (held / size, held, size,
                                                           text(ms(run)), page))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
