#!/usr/bin/python3
"""Checks the encoders' output against Python's base64, binascii and quopri.

For every case N in DIR: N.bin is the source; N.b64, N.uu and N.qp are our
lines, one per line. The quoted-printable sources hold no CR or LF but CR LF
between lines, so their decoded text is the source with LF for CR LF.
Prints each mismatch and exits 1 when there is one.
"""
import base64
import binascii
import os
import quopri
import sys


def lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.split(b"\n")[:-1] if data else []


directory = sys.argv[1]
failures = 0
cases = sorted({name.split(".")[0] for name in os.listdir(directory)}, key=int)
for case in cases:
    base = os.path.join(directory, case)
    with open(base + ".bin", "rb") as f:
        data = f.read()

    ours = lines(base + ".b64")
    theirs = base64.encodebytes(data).split(b"\n")[:-1]
    if len(data) % 57 == 0:
        theirs.append(b"")  # ours closes a whole last group with an empty line
    if ours != theirs or base64.b64decode(b"".join(ours)) != data:
        print("base64 differs for case", case, "of", len(data), "bytes")
        failures += 1

    try:
        decoded = b"".join(binascii.a2b_uu(line) for line in lines(base + ".uu"))
    except binascii.Error as e:
        print("uuencode line rejected in case", case, ":", e)
        decoded = None
    if decoded != data:
        print("uuencode differs for case", case, "of", len(data), "bytes")
        failures += 1

    if os.path.exists(base + ".qp"):
        qp = lines(base + ".qp")
        decoded = quopri.decodestring(b"\n".join(qp))
        # Line ends become the decoder's; the source's last one ends the
        # last line.
        text = data[:-2] if data.endswith(b"\r\n") else data
        expected = text.replace(b"\r\n", b"\n")
        if decoded != expected:
            print("quoted-printable differs for case", case, "of", len(data), "bytes")
            failures += 1
        if any(len(line) > 65 * 3 + 1 for line in qp):
            print("quoted-printable line too long in case", case)
            failures += 1

print(len(cases), "cases,", failures, "failures")
sys.exit(1 if failures else 0)
