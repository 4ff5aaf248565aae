#!/usr/bin/env python3
"""Generates benchmark pages in the HTML 3.2 dialect the viewer reads.

The same seed and arguments always give the same bytes, on every machine and
Python version: the generator uses its own random source, never `random`.

  genpage.py OUT all                      the standard set run.sh measures
  genpage.py OUT ordinary MB [--seed S]   ordinary content of about MB MiB
  genpage.py OUT table [ROWS [COLS]]      one big table of short text
  genpage.py OUT nested [DEPTH]           tables nested DEPTH deep

"all" also writes empty.htm, a page without content: its times are each
engine's start-up, to read the other figures against.

Every page refers to one tiny image, dot.gif, written beside it.
"""

import argparse
import os
import sys

MIB = 1 << 20

# A 1x1 grey GIF: the smallest picture every engine decodes, so decoding never
# dominates a layout figure, yet stretched images still show in a render.
DOT_GIF = bytes(
    b"GIF89a" + b"\x01\x00\x01\x00" + b"\x80\x00\x00"  # 1x1, 2-colour table
    + b"\xa0\xa0\xa0" + b"\xff\xff\xff"                # grey, white
    + b"\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"  # one image, whole screen
    + b"\x02\x02\x44\x01\x00"                        # LZW: clear, 0, end
    + b";")


class Rng:
    """xorshift64*: tiny, fast and fixed forever, unlike random.Random."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 1) & 0xFFFFFFFFFFFFFFFF

    def next(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 27
        self.state = x
        return ((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) >> 32

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def pick(self, seq):
        return seq[self.below(len(seq))]


SYLLABLES = ("ka", "lo", "mi", "ne", "ru", "sa", "ti", "po", "qu", "ve",
             "da", "fe", "gi", "ho", "ju", "ber", "con", "dis", "ent", "for",
             "gra", "lin", "mor", "pen", "str", "tion", "ward", "ly", "er")
COLOURS = ("RED", "NAVY", "GREEN", "#804000", "#336699", "PURPLE", "TEAL",
           "#990000", "MAROON", "#006633")


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.anchor = 0

    def word(self):
        return "".join(self.rng.pick(SYLLABLES)
                       for _ in range(self.rng.between(1, 4)))

    def words(self, lo, hi):
        return " ".join(self.word() for _ in range(self.rng.between(lo, hi)))

    def sentence(self):
        s = self.words(4, 16)
        return s[0].upper() + s[1:] + "."

    def inline_run(self):
        """One piece of running text, sometimes marked up."""
        r = self.rng.below(20)
        if r == 0:
            return "<B>%s</B>" % self.words(1, 4)
        if r == 1:
            return "<I>%s</I>" % self.words(1, 4)
        if r == 2:
            target = 1 + self.rng.below(max(self.anchor, 1))  # a heading's anchor
            return '<A HREF="#a%d">%s</A>' % (target, self.words(1, 3))
        if r == 3:
            return '<FONT SIZE=%s COLOR="%s">%s</FONT>' % (
                self.rng.pick(("+1", "-1", "2", "4", "+2")),
                self.rng.pick(COLOURS), self.words(1, 5))
        if r == 4:
            return '<IMG SRC="dot.gif" WIDTH=%d HEIGHT=%d ALT="dot">' % (
                self.rng.between(8, 24), self.rng.between(8, 24))
        if r == 5:
            return "<TT>%s</TT> &amp; <EM>%s</EM>" % (self.word(), self.word())
        return self.sentence()

    def paragraph(self):
        runs = " ".join(self.inline_run() for _ in range(self.rng.between(4, 14)))
        return "<P>%s\n" % runs

    def floating_paragraph(self):
        align = self.rng.pick(("LEFT", "RIGHT"))
        img = '<IMG SRC="dot.gif" ALIGN=%s WIDTH=%d HEIGHT=%d ALT="figure">' % (
            align, self.rng.between(40, 160), self.rng.between(30, 120))
        return "<P>%s%s\n" % (img, " ".join(self.sentence()
                                            for _ in range(self.rng.between(6, 20))))

    def heading(self):
        self.anchor += 1
        level = self.rng.between(1, 4)
        return '<H%d><A NAME="a%d">%s</A></H%d>\n' % (
            level, self.anchor, self.words(2, 6).title(), level)

    def list_block(self):
        kind = self.rng.pick(("UL", "OL", "DL"))
        items = self.rng.between(3, 8)
        if kind == "DL":
            body = "".join("<DT>%s<DD>%s\n" % (self.words(1, 3), self.sentence())
                           for _ in range(items))
        else:
            body = "".join("<LI>%s\n" % " ".join(self.inline_run()
                                                  for _ in range(self.rng.between(1, 3)))
                           for _ in range(items))
        return "<%s>\n%s</%s>\n" % (kind, body, kind)

    def pre_block(self):
        lines = ("  %-12s %6d  %s" % (self.word()[:12], self.rng.below(100000),
                                      self.words(1, 5))
                 for _ in range(self.rng.between(3, 10)))
        return "<PRE>\n%s\n</PRE>\n" % "\n".join(lines)

    def small_table(self):
        rows = self.rng.between(2, 4)
        cols = self.rng.between(2, 4)
        body = "".join("<TR>%s</TR>\n" % "".join("<TD>%s</TD>" % self.words(1, 4)
                                                 for _ in range(cols))
                       for _ in range(rows))
        return "<TABLE BORDER=1 CELLPADDING=2>\n%s</TABLE>\n" % body

    def block(self):
        r = self.rng.below(24)
        if r < 3:
            return self.heading()
        if r < 6:
            return self.list_block()
        if r < 8:
            return self.floating_paragraph()
        if r == 8:
            return self.pre_block()
        if r == 9:
            return self.small_table()
        if r == 10:
            return "<HR>\n"
        if r == 11:
            return '<BR CLEAR=ALL>%s<BR>\n' % self.sentence()
        return self.paragraph()


def document(title, body_parts):
    yield "<HTML><HEAD><TITLE>%s</TITLE></HEAD>\n" % title
    yield '<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#0000C0">\n'
    yield from body_parts
    yield "</BODY></HTML>\n"


def ordinary(megabytes, seed):
    target = int(megabytes * MIB)
    w = Writer(Rng(seed))

    def body():
        size = 0
        # Bounded by the byte target; every block adds at least a few bytes.
        while size < target:
            part = w.block()
            size += len(part)
            yield part

    return document("Ordinary content, %g MB" % megabytes, body())


def big_table(rows, cols, seed):
    w = Writer(Rng(seed))

    def body():
        yield "<TABLE BORDER=1 CELLPADDING=1 CELLSPACING=0>\n"
        for r in range(rows):
            cells = "".join("<TD>%s</TD>" % (w.word() if c else "r%d" % (r + 1))
                            for c in range(cols))
            yield "<TR>%s</TR>\n" % cells
        yield "</TABLE>\n"

    return document("Table of %d rows and %d columns" % (rows, cols), body())


def nested_tables(depth, seed):
    w = Writer(Rng(seed))

    def body():
        # Each level: a label cell, and a cell holding the next level between
        # two runs of text, so every level has content of its own to measure.
        for level in range(depth):
            yield ('<TABLE BORDER=1 CELLPADDING=2><TR><TD>level %d %s</TD><TD>%s\n'
                   % (level + 1, w.words(1, 3), w.words(2, 5)))
        yield "<B>innermost</B> %s\n" % w.words(3, 8)
        for level in range(depth):
            yield "%s</TD></TR></TABLE>\n" % w.words(1, 3)

    return document("%d nested tables" % depth, body())


def write(out, name, parts):
    path = os.path.join(out, name)
    # Latin-1 without translation: the dialect is 8-bit and lines end in \n.
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        for part in parts:
            f.write(part)
    return path


def write_image(out):
    with open(os.path.join(out, "dot.gif"), "wb") as f:
        f.write(DOT_GIF)


STANDARD = (
    # Start-up and fixed costs of each engine, to read the other rows against.
    ("empty.htm", lambda s: document("Empty page", [])),
    ("ordinary-1mb.htm", lambda s: ordinary(1, s)),
    ("ordinary-4mb.htm", lambda s: ordinary(4, s)),
    ("ordinary-16mb.htm", lambda s: ordinary(16, s)),
    ("table-2000x8.htm", lambda s: big_table(2000, 8, s)),
    ("nested-50.htm", lambda s: nested_tables(50, s)),
    ("nested-12.htm", lambda s: nested_tables(12, s)),
)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("out", help="output folder (created if missing)")
    p.add_argument("kind", choices=("all", "ordinary", "table", "nested"))
    p.add_argument("numbers", nargs="*", type=float,
                   help="MB for ordinary; ROWS COLS for table; DEPTH for nested")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--name", help="file name (default from kind and numbers)")
    a = p.parse_args(argv)

    def number(i, default, lo, hi):
        v = a.numbers[i] if len(a.numbers) > i else default
        if not lo <= v <= hi:
            p.error("%g is outside %g..%g" % (v, lo, hi))
        return v

    os.makedirs(a.out, exist_ok=True)
    write_image(a.out)
    if a.kind == "all":
        for name, make in STANDARD:
            print(write(a.out, name, make(a.seed)))
        return 0
    if a.kind == "ordinary":
        mb = number(0, 1, 0.001, 1024)
        name, parts = "ordinary-%gmb.htm" % mb, ordinary(mb, a.seed)
    elif a.kind == "table":
        rows, cols = int(number(0, 2000, 1, 10**6)), int(number(1, 8, 1, 30))
        name, parts = "table-%dx%d.htm" % (rows, cols), big_table(rows, cols, a.seed)
    else:
        depth = int(number(0, 50, 1, 10000))
        name, parts = "nested-%d.htm" % depth, nested_tables(depth, a.seed)
    print(write(a.out, a.name or name, parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
