"""What the loopback test servers share: print the port, then serve until
standard input closes (the test is done) or the lifetime runs out."""
import asyncio
import os
import sys


async def serve(server, lifetime):
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    done = loop.create_future()

    def stdin_readable():
        if not os.read(sys.stdin.fileno(), 4096) and not done.done():
            done.set_result(None)

    try:
        loop.add_reader(sys.stdin.fileno(), stdin_readable)
    except (PermissionError, OSError):
        pass  # standard input is a file or /dev/null: only the lifetime ends it
    try:
        await asyncio.wait_for(done, lifetime)
    except asyncio.TimeoutError:
        pass
    server.close()
