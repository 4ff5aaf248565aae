#!/usr/bin/python3
"""Mail figures side by side, on the same 10 MB files.

Encoders: our TBase64, TQuotedPrintable and TUUCode (bench_mail) against
Python's base64.encodebytes, quopri.encodestring (binascii's C code) and
binascii.b2a_uu, and `openssl base64`. Transfer: one message with a 10 MB
attachment, and one with a 10 MB body, sent by quillpost-mail to aiosmtpd on
127.0.0.1 (the tests' server), wall time of the whole run.

  bench/mail/compare.py [BUILD_DIR]      (default: build)

Run it with Debian's python3, which has python3-aiosmtpd.
"""
import base64
import binascii
import json
import os
import quopri
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build")
SIZE = 10_000_000
REPS = 5


def make_files(directory):
    rng = random.Random(5)
    binary = rng.randbytes(SIZE)
    words = [b"order", b"caf\xe9", b"total=12", b"Stra\xdfe", b"quantity", b"na\xefve",
             b"the", b"and", b"price", b"r\xe9sum\xe9"]
    out, line = bytearray(), 0
    while len(out) < SIZE:
        w = rng.choice(words)
        out += w
        line += len(w) + 1
        if line > 40 + rng.randrange(160):
            out += b"\r\n"
            line = 0
        else:
            out += b" "
    paths = {"binary": os.path.join(directory, "binary.bin"),
             "text": os.path.join(directory, "text.txt")}
    for name, data in (("binary", binary), ("text", bytes(out))):
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths


def best(fn):
    times = []
    for _ in range(REPS):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def mb_per_s(size, seconds):
    return size / seconds / 1e6


def ours(paths):
    env = dict(os.environ, QP_MAIL_BINARY=paths["binary"], QP_MAIL_TEXT=paths["text"])
    result = subprocess.run(
        [os.path.join(BUILD, "bench", "mail", "bench_mail"), "--benchmark_format=json",
         f"--benchmark_repetitions={REPS}"], env=env, check=True, capture_output=True, text=True)
    rows = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["name"].split("/")[0].replace("BM_", "")
            rows[name] = max(rows.get(name, 0), b["MB_per_second"] / 1e6)
    return rows


def peers(paths):
    with open(paths["binary"], "rb") as f:
        binary = f.read()
    with open(paths["text"], "rb") as f:
        text = f.read()

    def uu():
        for i in range(0, len(binary), 45):
            binascii.b2a_uu(binary[i:i + 45], backtick=True)

    def openssl():
        subprocess.run(["openssl", "base64", "-in", paths["binary"], "-out", os.devnull],
                       check=True)

    return {
        "Python base64.encodebytes": mb_per_s(SIZE, best(lambda: base64.encodebytes(binary))),
        "Python quopri.encodestring": mb_per_s(len(text), best(lambda: quopri.encodestring(text))),
        "Python binascii.b2a_uu": mb_per_s(SIZE, best(uu)),
        "openssl base64 (process)": mb_per_s(SIZE, best(openssl)),
    }


def transfer(paths, directory):
    received = os.path.join(directory, "received")
    os.makedirs(received)
    server = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "tests", "mail", "smtp_server.py"), "--dir", received,
         "--lifetime", "300"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        tool = os.path.join(BUILD, "app", "quillpost-mail")
        common = [tool, "--server", f"127.0.0.1:{port}", "--from", "bench@example.org",
                  "--to", "sink@example.org", "--subject", "bench"]

        def send(extra, body):
            with open(body, "rb") as stdin:
                subprocess.run(common + extra, stdin=stdin, check=True, stdout=subprocess.DEVNULL)

        empty = os.path.join(directory, "empty")
        open(empty, "wb").close()
        return {
            "10 MB attachment (base64)": best(lambda: send(["--attach", paths["binary"]], empty)),
            "10 MB text attachment (QP)": best(lambda: send(["--attach", paths["text"]], empty)),
            "10 MB body": best(lambda: send([], paths["text"])),
        }
    finally:
        server.stdin.close()
        server.wait(timeout=10)


def main():
    with tempfile.TemporaryDirectory() as directory:
        paths = make_files(directory)
        print(f"encoding {SIZE / 1e6:.0f} MB, best of {REPS}, {os.cpu_count()} cores")
        for name, value in ours(paths).items():
            print(f"  ours {name:28} {value:8.0f} MB/s")
        for name, value in peers(paths).items():
            print(f"  {name:33} {value:8.0f} MB/s")
        print("quillpost-mail to aiosmtpd on 127.0.0.1, whole run")
        for name, seconds in transfer(paths, directory).items():
            print(f"  {name:33} {seconds:8.3f} s")


main()
