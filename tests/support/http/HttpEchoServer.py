"""The tests' loopback HTTP peer.

Prints the port it listens on (127.0.0.1, chosen by the system), then serves
until it is stopped:
  /status/N            answers N with the body "status N"
  /slow?ms=N           echoes after N ms; a client that leaves first is counted
  /redirect?n=N        N redirects (code=302 by default) down to the echo;
                       with to=URL, one redirect there
  /bytes?n=N           N bytes; chunked=1 sends them without a length
  /files/MODE/NAME     the file NAME of the folder given by --root, with
                       byte ranges ("Range: bytes=N-"); MODE is ok, drop
                       (a request without a range gets half the body and
                       a closed connection), ignore-range (always the whole
                       body with 200), flaky (the first request of each
                       name answers 503), range-from-zero (a ranged request
                       gets the whole body as 206 "bytes 0-") or
                       range-shifted (a ranged request gets 206 from half
                       the asked offset)
  /stats               the counters, itself not counted
  /echoed              the echoes of every request so far, as a JSON list,
                       itself neither counted nor kept
  anything else        echoes the request as JSON: method, path, query,
                       headers (names in lower case), body (hex)
"""

import argparse
import json
import os
import select
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

stats = {"requests": 0, "slow_started": 0, "dropped": 0, "ranged": 0, "in_flight": 0, "in_flight_max": 0}
files_root = None
flaky_seen = set()
stats_lock = threading.Lock()
echoed = []


def count(key):
    with stats_lock:
        stats[key] += 1


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def serve(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path == "/stats":
            with stats_lock:
                text = json.dumps(stats)
            return self.reply(200, text.encode(), "application/json")
        if url.path == "/echoed":
            with stats_lock:
                text = json.dumps(echoed)
            return self.reply(200, text.encode(), "application/json")
        count("requests")
        if url.path.startswith("/status/"):
            code = int(url.path[len("/status/"):])
            return self.reply(code, f"status {code}".encode(), "text/plain")
        if url.path == "/redirect":
            code = int(query.get("code", "302"))
            if "to" in query:
                return self.reply(code, b"", "text/plain", {"Location": query["to"]})
            n = int(query.get("n", "0"))
            if n > 0:
                return self.reply(code, b"", "text/plain", {"Location": f"/redirect?n={n - 1}&code={code}"})
        if url.path == "/slow":
            count("slow_started")
            if not self.wait(int(query.get("ms", "0")) / 1000):
                count("dropped")
                self.close_connection = True
                return None
        if url.path.startswith("/files/"):
            with stats_lock:
                stats["in_flight"] += 1
                stats["in_flight_max"] = max(stats["in_flight_max"], stats["in_flight"])
            try:
                return self.send_file(*url.path[len("/files/"):].split("/", 1))
            finally:
                with stats_lock:
                    stats["in_flight"] -= 1
        if url.path == "/bytes":
            return self.send_bytes(int(query["n"]), query.get("chunked") == "1")
        echo = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.hex(),
        }
        with stats_lock:
            echoed.append(echo)
        return self.reply(200, json.dumps(echo).encode(), "application/json")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = serve

    def wait(self, seconds):
        """False when the client closed its connection before the time was up."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            step = min(left, 0.02)
            readable, _, _ = select.select([self.connection], [], [], step)
            if not readable:
                continue
            try:
                if not self.connection.recv(1, socket.MSG_PEEK):
                    return False
            except OSError:
                return False
            time.sleep(step)
        return True

    def reply(self, code, body, content_type, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_file(self, mode, name):
        path = os.path.join(files_root or "", os.path.basename(name))
        if not files_root or not os.path.isfile(path):
            return self.reply(404, b"missing", "text/plain")
        with stats_lock:
            first = (mode, name) not in flaky_seen
            flaky_seen.add((mode, name))
        if mode == "flaky" and first:
            return self.reply(503, b"busy", "text/plain")
        with open(path, "rb") as f:
            body = f.read()
        # Requests overlap long enough for the in-flight count to mean something.
        time.sleep(0.05)
        start = 0
        ranged = self.headers.get("Range", "")
        if ranged.startswith("bytes=") and ranged.endswith("-") and mode != "ignore-range":
            count("ranged")
            start = int(ranged[len("bytes="):-1])
            if start >= len(body):
                return self.reply(416, b"", "text/plain")
        if start == 0 and mode == "drop":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return None
        if start > 0 and mode == "range-from-zero":
            start = 0
        elif start > 0 and mode == "range-shifted":
            start //= 2
        elif start == 0:
            return self.reply(200, body, "application/octet-stream")
        extra = {"Content-Range": f"bytes {start}-{len(body) - 1}/{len(body)}"}
        self.send_response(206)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) - start))
        for k, v in extra.items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body[start:])
        return None

    def send_bytes(self, n, chunked):
        body = b"x" * n
        if not chunked:
            return self.reply(200, body, "application/octet-stream")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for start in range(0, n, 4096):
            part = body[start:start + 4096]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
        self.wfile.write(b"0\r\n\r\n")
        return None


def main():
    global files_root
    parser = argparse.ArgumentParser()
    parser.add_argument("--root")
    files_root = parser.parse_args().root
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
