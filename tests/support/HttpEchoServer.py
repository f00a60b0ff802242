"""The tests' loopback HTTP peer.

Prints the port it listens on (127.0.0.1, chosen by the system), then serves
until it is stopped:
  /status/N            answers N with the body "status N"
  /slow?ms=N           echoes after N ms; a client that leaves first is counted
  /redirect?n=N        N redirects (code=302 by default) down to the echo;
                       with to=URL, one redirect there
  /bytes?n=N           N bytes; chunked=1 sends them without a length
  /stats               the counters, itself not counted
  /echoed              the echoes of every request so far, as a JSON list,
                       itself neither counted nor kept
  anything else        echoes the request as JSON: method, path, query,
                       headers (names in lower case), body (hex)
"""

import json
import select
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

stats = {"requests": 0, "slow_started": 0, "dropped": 0}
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
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
