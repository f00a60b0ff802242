"""The TCP connection tests' framing peer.

Speaks the frame format: a 2-byte big-endian body length before every body,
0xFFFF marking a 65,535-byte chunk that goes on in the next frame. Listens on
127.0.0.1 at a port the system chose, prints the port, then serves every
connection in the one mode given on the command line:
  echo            for every message it reads, prints
                  "message <length> frames <l1>,<l2>,..." and sends the
                  message back, chunked by the same rule
  slow            echo, but through a small receive buffer, read in small
                  pieces with pauses, so the client's sends go out in parts
  send SPLITS MESSAGE...
                  sends the messages (each: 4-byte little-endian serial from
                  1, then the text; "#N" stands for N bytes of letters), cut
                  at the comma-separated byte offsets SPLITS ("-" for none)
                  with a pause between the pieces, then reads until closed
  nochunk         echo for a peer that does not chunk: every frame is one
                  message, 0xFFFF simply a 65,535-byte body
  sendraw SPLITS MESSAGE...
                  send, but every message as one frame, never chunked;
                  "@N" stands for N bytes of letters with no serial
  close           closes each connection in order right away
  reset           resets each connection (SO_LINGER 0) once it has read a
                  byte from it
Any frame that breaks the format ends the peer with a line "bad frame".
"""

import asyncio
import socket
import struct
import sys

CHUNK = 0xFFFF


def frames(body):
    out = bytearray()
    while len(body) >= CHUNK:
        out += struct.pack(">H", CHUNK) + body[:CHUNK]
        body = body[CHUNK:]
    out += struct.pack(">H", len(body)) + body
    return bytes(out)


def raw_frame(body):
    if len(body) > CHUNK:
        raise ValueError("a frame holds at most 65535 bytes")
    return struct.pack(">H", len(body)) + body


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


async def read_frame(reader):
    (length,) = struct.unpack(">H", await reader.readexactly(2))
    return await reader.readexactly(length)


async def read_message(reader, slow):
    body = bytearray()
    lengths = []
    while True:
        head = await reader.readexactly(2)
        (length,) = struct.unpack(">H", head)
        lengths.append(length)
        while len(body) < sum(lengths[:-1]) + length:
            want = sum(lengths[:-1]) + length - len(body)
            piece = await reader.read(min(want, 2048 if slow else want))
            if not piece:
                raise asyncio.IncompleteReadError(bytes(body), None)
            body += piece
            if slow:
                await asyncio.sleep(0.002)
        if length != CHUNK:
            return bytes(body), lengths


def message_bytes(index, shape):
    if shape.startswith("@"):
        return bytes(ord("a") + i % 26 for i in range(int(shape[1:])))
    text = shape.encode()
    if shape.startswith("#"):
        count = int(shape[1:])
        text = bytes(ord("a") + i % 26 for i in range(count))
    return struct.pack("<I", index + 1) + text


async def serve(mode, args, reader, writer):
    sock = writer.get_extra_info("socket")
    try:
        if mode == "close":
            writer.close()
            return
        if mode == "reset":
            # Only once the client has written: a reset that came before its
            # connect finished would fail the connect instead of the read.
            await reader.read(1)
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            writer.transport.abort()
            return
        if mode == "nochunk":
            while True:
                try:
                    body = await read_frame(reader)
                except asyncio.IncompleteReadError:
                    return
                say("message %d frames %d" % (len(body), len(body)))
                writer.write(raw_frame(body))
                await writer.drain()
        if mode in ("send", "sendraw"):
            layout = frames if mode == "send" else raw_frame
            stream = b"".join(layout(message_bytes(i, m)) for i, m in enumerate(args[1:]))
            cuts = [] if args[0] == "-" else [int(c) for c in args[0].split(",")]
            start = 0
            for cut in cuts + [len(stream)]:
                writer.write(stream[start:cut])
                await writer.drain()
                await asyncio.sleep(0.05)
                start = cut
            while await reader.read(65536):
                pass
            return
        slow = mode == "slow"
        if slow:
            await asyncio.sleep(0.2)
        while True:
            try:
                body, lengths = await read_message(reader, slow)
            except asyncio.IncompleteReadError:
                return
            for i, length in enumerate(lengths):
                if (i < len(lengths) - 1) != (length == CHUNK):
                    say("bad frame")
                    sys.exit(1)
            say("message %d frames %s" % (len(body), ",".join(map(str, lengths))))
            writer.write(frames(body))
            await writer.drain()
    except (ConnectionResetError, BrokenPipeError):
        pass
    finally:
        writer.close()


async def main():
    mode, args = sys.argv[1], sys.argv[2:]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if mode == "slow":
        # Inherited by the accepted sockets.
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    server = await asyncio.start_server(
        lambda r, w: serve(mode, args, r, w), sock=listener, limit=4096 if mode == "slow" else 1 << 20
    )
    say(str(listener.getsockname()[1]))
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
