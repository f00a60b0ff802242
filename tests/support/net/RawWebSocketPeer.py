"""A WebSocket peer that misbehaves on purpose.

Listens on 127.0.0.1 at a port the system chose and prints the port. Every
connection completes the opening handshake, then follows its path:
  /hold/HEX     sends the bytes HEX, then holds the socket open and never
                answers a close frame
  /answer/HEX   sends the bytes HEX, then answers a close frame with the same
                payload and closes the TCP connection
  /flood/HEX    sends the bytes HEX again and again (at most 20000 times)
                while the client reads, then holds the socket
  /deflate      answers the handshake naming permessage-deflate, then holds
HEX may be "-" for no bytes. For every close frame the client sends it
prints "close PATH CODE" (CODE "none" for an empty payload); when the client
ends the TCP connection it prints "eof PATH".
"""

import asyncio
import base64
import hashlib
import struct

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def say(line):
    print(line, flush=True)


async def read_frame(reader):
    head = await reader.readexactly(2)
    opcode = head[0] & 0x0F
    length = head[1] & 0x7F
    if length == 126:
        (length,) = struct.unpack("!H", await reader.readexactly(2))
    elif length == 127:
        (length,) = struct.unpack("!Q", await reader.readexactly(8))
    mask = await reader.readexactly(4) if head[1] & 0x80 else b"\0\0\0\0"
    payload = bytearray(await reader.readexactly(length))
    for i in range(length):
        payload[i] ^= mask[i % 4]
    return opcode, bytes(payload)


async def serve(reader, writer):
    path = "?"
    try:
        request = await reader.readuntil(b"\r\n\r\n")
        lines = request.decode("latin-1").split("\r\n")
        path = lines[0].split(" ")[1]
        key = ""
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "sec-websocket-key":
                key = value.strip()
        accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
        answer = ("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: " + accept + "\r\n")
        parts = path.split("/")
        mode = parts[1] if len(parts) > 1 else ""
        data = b""
        if len(parts) > 2 and parts[2] != "-":
            data = bytes.fromhex(parts[2])
        if mode == "deflate":
            answer += "Sec-WebSocket-Extensions: permessage-deflate\r\n"
        writer.write((answer + "\r\n").encode())
        await writer.drain()
        if mode == "flood":
            for _ in range(20000):
                writer.write(data)
                await writer.drain()
        elif data:
            writer.write(data)
            await writer.drain()
        while True:
            opcode, payload = await read_frame(reader)
            if opcode != 8:
                continue
            code = str(struct.unpack("!H", payload[:2])[0]) if len(payload) >= 2 else "none"
            say("close %s %s" % (path, code))
            if mode == "answer":
                writer.write(bytes([0x88, len(payload)]) + payload)
                await writer.drain()
                writer.close()
                return
    except (asyncio.IncompleteReadError, ConnectionError):
        say("eof %s" % path)
    writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    say(str(server.sockets[0].getsockname()[1]))
    # Runs until the test's guard stops it.
    await server.serve_forever()


asyncio.run(main())
