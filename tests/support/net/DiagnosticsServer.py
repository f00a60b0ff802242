"""The diagnostics tests' loopback peer: the log service and the IP-location
service in one server on 127.0.0.1 and a port the system chose (printed
first), scripted per test and recording what it receives.

  POST /track          the log service: answers the next status of the
                       upload script (200 once it is used up)
  GET  /api/iploc7/location/v1/search
                       the IP-location service: answers the scripted
                       status and body
  POST /script         {"uploads": [500, 200], "iploc": {"status": 200,
                       "body": "..."}}: replaces the script, clears records
  GET  /records        what was received: method, path, query,
                       content_type, body (text), in order
"""

import json
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

lock = threading.Lock()
script = {"uploads": [], "iploc": {"status": 200, "body": '{"code":1}'}}
records = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json"):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def serve(self):
        global script, records
        url = urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        if url.path == "/script":
            with lock:
                script = json.loads(body)
                script.setdefault("uploads", [])
                script.setdefault("iploc", {"status": 200, "body": '{"code":1}'})
                records = []
            return self.reply(200, "{}")
        if url.path == "/records":
            with lock:
                text = json.dumps(records)
            return self.reply(200, text)
        with lock:
            records.append({
                "method": self.command,
                "path": url.path,
                "query": {k: v[0] for k, v in parse_qs(url.query).items()},
                "content_type": self.headers.get("Content-Type", ""),
                "body": body,
            })
            if url.path == "/track":
                status = script["uploads"].pop(0) if script["uploads"] else 200
                answer = (status, "upload status %d" % status)
            elif url.path == "/api/iploc7/location/v1/search":
                answer = (script["iploc"]["status"], script["iploc"]["body"])
            else:
                answer = (404, "no such path")
        self.reply(*answer)

    do_GET = serve
    do_POST = serve


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
