#!/usr/bin/env python3
"""Writes a generated web for the search and compile benchmarks.

    make-web.py OUT PAGES [PAGE_BYTES] [--per-folder N] [--jobs N]

PAGES pages of about PAGE_BYTES bytes each (default 5000) go into folders of
N pages (default 100) under OUT, with index.htm as the start page. The words
are invented, drawn from a vocabulary of 40,000 with the uneven frequencies
of real text (Zipf), some with accented letters of Windows-1252; pages carry
headings, bold runs, links between them and "caf&eacute;". The web depends
on the arguments alone (the random source is seeded by page number), and a
marker file lets a second run with the same arguments return at once.

    make-web.py /tmp/web-450 90000             # about 450 MB
    make-web.py /tmp/web-1m 1000000 400        # a million small pages
"""

import argparse
import bisect
import os
import random
import struct
import sys
import zlib
from multiprocessing import Pool

SYLLABLES = ["ka", "lo", "mi", "ne", "ra", "tu", "vi", "so", "pe", "da", "fi", "gu",
             "ho", "je", "bu", "zo", "an", "er", "in", "th", "st", "qu", "\xe9", "\xe8"]


def vocabulary():
    rnd = random.Random(7)
    seen, words = set(), []
    while len(words) < 40000:
        w = "".join(rnd.choice(SYLLABLES) for _ in range(1 + rnd.randrange(4)))
        if w not in seen:
            seen.add(w)
            words.append(w)
    cumulative, total = [], 0.0
    for i in range(len(words)):
        total += 1.0 / (i + 1)
        cumulative.append(total)
    return words, cumulative


WORDS, CUMULATIVE = vocabulary()


def page(index, pages, size):
    rnd = random.Random(index * 7919 + 13)
    pick = lambda k: [WORDS[bisect.bisect_left(CUMULATIVE, rnd.random() * CUMULATIVE[-1])]
                      for _ in range(k)]
    title = " ".join(pick(4))
    parts = ["<HTML><HEAD><TITLE>", title, "</TITLE></HEAD><BODY>\r\n<H1>", title, "</H1>\r\n"]
    length = sum(map(len, parts))
    folders = pages // 100 + 1
    while length < size:
        words = pick(30 + rnd.randrange(60))
        out = ["<P>"]
        for w in words:
            r = rnd.randrange(100)
            if r < 3:
                out.append("<B>%s</B> " % w)
            elif r < 5:
                out.append('<A HREF="../s%d/p%d.htm">%s</A> '
                           % (rnd.randrange(folders), rnd.randrange(pages), w))
            elif r < 6:
                out.append("caf&eacute; ")
            else:
                out.append(w + (" " if r % 9 else ", "))
        out.append("\r\n")
        text = "".join(out)
        parts.append(text)
        length += len(text)
    parts.append("<!-- page %d --></BODY></HTML>\r\n" % index)
    return "".join(parts).encode("cp1252")


def write_folder(job):
    out, folder, first, last, pages, size = job
    d = os.path.join(out, "s%d" % folder)
    os.makedirs(d, exist_ok=True)
    total = 0
    for i in range(first, last):
        data = page(i, pages, size)
        with open(os.path.join(d, "p%d.htm" % i), "wb") as f:
            f.write(data)
        total += len(data)
    return total


def png48():
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + bytes([200, 120, 40]) * 48 for _ in range(48))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 48, 48, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out")
    ap.add_argument("pages", type=int)
    ap.add_argument("page_bytes", type=int, nargs="?", default=5000)
    ap.add_argument("--per-folder", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    a = ap.parse_args()
    marker = os.path.join(a.out, ".generated")
    wanted = "%d pages of %d bytes, %d per folder\n" % (a.pages, a.page_bytes, a.per_folder)
    try:
        with open(marker) as f:
            if f.read() == wanted:
                return 0
    except OSError:
        pass
    os.makedirs(a.out, exist_ok=True)
    if os.path.exists(marker):
        os.remove(marker)
    jobs = [(a.out, f, f * a.per_folder, min(a.pages, (f + 1) * a.per_folder), a.pages, a.page_bytes)
            for f in range((a.pages + a.per_folder - 1) // a.per_folder)]
    with Pool(a.jobs) as pool:
        total = sum(pool.imap_unordered(write_folder, jobs, chunksize=4))
    # zimwriterfs wants a 48x48 picture of the web in it.
    with open(os.path.join(a.out, "illustration.png"), "wb") as f:
        f.write(png48())
    with open(os.path.join(a.out, "index.htm"), "w") as f:
        f.write("<HTML><HEAD><TITLE>Start</TITLE></HEAD><BODY>Start</BODY></HTML>\r\n")
    with open(marker, "w") as f:
        f.write(wanted)
    print("%s: %d pages, %.1f MB" % (a.out, a.pages, total / 1e6), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
