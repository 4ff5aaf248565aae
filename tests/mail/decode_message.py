#!/usr/bin/python3
"""Takes a received message apart with Python's email module.

decode_message.py MESSAGE OUTDIR writes the decoded text body to OUTDIR/body
and every attachment under its file name: MIME parts through
get_payload(decode=True), uuencoded blocks ("begin 600 NAME" to "end")
through binascii.a2b_uu. OUTDIR/headers gets "Name: value" lines (UTF-8) of
the headers From, To, CC and Subject with their encoded words decoded, and
Date as parsed (ISO 8601). Exits 1 when the message does not parse.
"""
import binascii
import email
import email.header
import email.utils
import email.policy
import os
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
out = sys.argv[2]
message = email.message_from_bytes(raw, policy=email.policy.compat32)
if message.defects:
    print("defects:", message.defects)
    sys.exit(1)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


headers = []
for name in ("From", "To", "CC", "Subject"):
    if message[name] is not None:
        value = email.header.make_header(email.header.decode_header(message[name]))
        headers.append(f"{name}: {value}")
if message["Date"] is not None:
    headers.append("Date: " + email.utils.parsedate_to_datetime(message["Date"]).isoformat())
write("headers", "".join(h + "\n" for h in headers).encode("utf-8"))

if message.is_multipart():
    parts = message.get_payload()
    write("body", parts[0].get_payload(decode=True))
    for part in parts[1:]:
        write(part.get_filename() or part.get_param("name"), part.get_payload(decode=True))
else:
    body = message.get_payload(decode=True)
    text, name, block = [], None, []
    for line in body.split(b"\r\n"):
        if name is None and line.startswith(b"begin 600 "):
            name, block = line[10:].decode(), []
        elif name is not None and line == b"end":
            write(name, b"".join(binascii.a2b_uu(l) for l in block))
            name = None
        elif name is not None:
            block.append(line)
        else:
            text.append(line)
    write("body", b"\r\n".join(text))
