#!/usr/bin/python3
"""Loopback SMTP server for the mail tests, on aiosmtpd.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it does.
Every message is saved in DIR as <n>.eml (the data as received, dot-stuffing
undone, CR LF kept) and <n>.json (HELO name, MAIL FROM, RCPT TO). Stops when
its standard input closes or after --lifetime seconds, whichever is first.
"""
import argparse
import asyncio
import json
import os

from aiosmtpd.smtp import SMTP

import loopback


class Keeper:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"helo": session.host_name, "from": envelope.mail_from,
                       "to": envelope.rcpt_tos}, f)
        return "250 Message accepted"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()

    loop = asyncio.get_running_loop()
    keeper = Keeper(args.dir)
    server = await loop.create_server(
        lambda: SMTP(keeper, hostname="loopback", data_size_limit=64 << 20),
        host="127.0.0.1", port=0)
    await loopback.serve(server, args.lifetime)


asyncio.run(main())
