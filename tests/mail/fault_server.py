#!/usr/bin/python3
"""Loopback SMTP server that misbehaves as told, for the mail tests.

Listens on 127.0.0.1 on a free port and prints "PORT <n>". Each connection
plays the script: the first step is the greeting, each further step answers
the next command line; after "354" the data up to the lone "." counts as one
command. A step is a reply (its lines joined by "|"), or
  SILENT          answer nothing from now on, keep the connection open
  CLOSE           close the connection (during data: at its first line)
  STALL           during data: stop reading at its first line, answer nothing
  SLOW <s> <reply> answer after s seconds
After the script every command gets "250 OK" ("221 Bye" and a close for
QUIT). Everything received is appended to --log. Stops when its standard
input closes or after --lifetime seconds.
"""
import argparse
import asyncio

import loopback


def reply_bytes(text):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in text.split("|"))


async def session(reader, writer, steps, log):
    try:
        await play_script(reader, writer, list(steps), log)
    except ConnectionError:
        pass  # the client gave up, as the tests make it do


async def play_script(reader, writer, steps, log):

    def record(data):
        with open(log, "ab") as f:
            f.write(data)

    async def play(step):
        """Plays one step; False when the connection is over."""
        if step == "SILENT":
            await asyncio.sleep(3600)
            return False
        if step == "CLOSE":
            writer.close()
            return False
        if step.startswith("SLOW "):
            _, delay, step = step.split(" ", 2)
            await asyncio.sleep(float(delay))
        writer.write(reply_bytes(step))
        await writer.drain()
        return True

    if not await play(steps.pop(0) if steps else "220 fault server"):
        return
    in_data = False
    while True:
        line = await reader.readline()
        if not line:
            return
        record(line)
        if in_data:
            if steps and steps[0] == "CLOSE":
                writer.close()
                return
            if steps and steps[0] == "STALL":
                await asyncio.sleep(3600)
                return
            if line != b".\r\n":
                continue
            in_data = False
        step = steps.pop(0) if steps else None
        if step is None:
            quit = line.upper().startswith(b"QUIT")
            step = "221 Bye" if quit else "250 OK"
            if quit:
                await play(step)
                writer.close()
                return
        if line.upper().startswith(b"DATA") and step.startswith("354"):
            in_data = True
        if not await play(step):
            return


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("steps", nargs="*")
    args = parser.parse_args()

    server = await asyncio.start_server(
        lambda r, w: session(r, w, args.steps, args.log), host="127.0.0.1", port=0)
    await loopback.serve(server, args.lifetime)


asyncio.run(main())
