"""The chat tests' loopback HTTPS translation peer.

Usage: TranslationPeer.py CERT KEY. Prints the port it listens on
(127.0.0.1, chosen by the system), then serves until it is stopped:
  POST /_script     sets how later requests are answered, from a JSON
                    object: {"status": 200, "body": "...",
                    "content_type": "application/json"}, or
                    {"mode": "never"} to hold every request unanswered
  GET  /_requests   the requests recorded so far, as a JSON array of
                    {"method", "path", "query", "content_type", "body"}
  anything else     recorded, then answered as scripted (200 "{}" at first)
"""

import json
import select
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

lock = threading.Lock()
script = {"status": 200, "body": "{}", "content_type": "application/json"}
requests = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        global script
        url = urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path == "/_script":
            with lock:
                script = json.loads(body)
            return self.reply(200, "{}", "application/json")
        if url.path == "/_requests":
            with lock:
                text = json.dumps(requests)
            return self.reply(200, text, "application/json")
        with lock:
            requests.append({
                "method": self.command,
                "path": url.path,
                "query": url.query,
                "content_type": self.headers.get("Content-Type", ""),
                "body": body.decode("utf-8", "replace"),
            })
            current = dict(script)
        if current.get("mode") == "never":
            # Hold the request until the client gives up (bounded).
            select.select([self.connection], [], [], 30)
            self.close_connection = True
            return
        self.reply(current.get("status", 200), current.get("body", ""),
                   current.get("content_type", "application/json"))

    do_GET = handle_any
    do_POST = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
