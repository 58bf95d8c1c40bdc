#!/usr/bin/env python3
"""Scripted web server for the application shell's tests (standard library only).

Listens on 127.0.0.1 on an ephemeral port and prints "PORT n" as its first
line. Every request (method, path, query, headers, cookies, body) is appended
to the record file, which is rewritten whole after each request. Each path is
answered from the script, a JSON object:

    {"routes": {"/login/login.php": [reply, reply, ...], ...},
     "default": reply}

A path's replies are used in order; the last one repeats. A reply is
    {"status": 200, "headers": {"Name": "value"}, "set_cookie": ["a=b; Path=/"],
     "body": "text" | "body_hex": "00ff" | "body_file": "/path",
     "delay": seconds,
     "mode": "normal" | "never" | "malformed" | "close" | "truncated" | "stall"}
"never" holds the connection open without answering until the server stops;
"malformed" answers bytes that are not HTTP; "close" closes without a word;
"truncated" promises more body than it sends and closes; "stall" sends
the headers and part of the body, then nothing more until the server stops.

The server stops by itself after --deadline seconds (default 60), and on
SIGTERM.
"""

import argparse
import json
import os
import signal
import socketserver
import sys
import threading
import time
from http.cookies import SimpleCookie
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit


class Fixture:
    def __init__(self, script, record_path):
        self.routes = script.get("routes", {})
        self.default = script.get("default", {"status": 404, "body": ""})
        self.record_path = record_path
        self.records = []
        self.served = {}
        self.lock = threading.Lock()
        self.stopping = threading.Event()

    def next_reply(self, path):
        with self.lock:
            replies = self.routes.get(path)
            if replies is None:
                return self.default
            if isinstance(replies, dict):
                return replies
            count = self.served.get(path, 0)
            self.served[path] = count + 1
            return replies[min(count, len(replies) - 1)]

    def record(self, entry):
        with self.lock:
            self.records.append(entry)
            temporary = self.record_path + ".tmp"
            with open(temporary, "w", encoding="utf-8") as out:
                json.dump(self.records, out, indent=1)
            os.replace(temporary, self.record_path)


def make_handler(fixture):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            parts = urlsplit(self.path)
            cookies = {}
            for header in self.headers.get_all("Cookie") or []:
                jar = SimpleCookie()
                jar.load(header)
                cookies.update({name: morsel.value for name, morsel in jar.items()})
            fixture.record({
                "method": self.command,
                "path": parts.path,
                "query": parts.query,
                "headers": {name: value for name, value in self.headers.items()},
                "cookies": cookies,
                "body": body.decode("latin-1"),
                "time": time.time(),
            })
            self.answer(fixture.next_reply(parts.path))

        def answer(self, reply):
            delay = float(reply.get("delay", 0))
            if delay > 0 and fixture.stopping.wait(delay):
                self.close_connection = True
                return
            mode = reply.get("mode", "normal")
            if mode == "never":
                fixture.stopping.wait()
                self.close_connection = True
                return
            if mode == "close":
                self.close_connection = True
                return
            if mode == "malformed":
                self.wfile.write(b"\x00\x01 this is not HTTP at all\r\n\r\n")
                self.wfile.flush()
                self.close_connection = True
                return
            if "body_hex" in reply:
                payload = bytes.fromhex(reply["body_hex"])
            elif "body_file" in reply:
                with open(reply["body_file"], "rb") as source:
                    payload = source.read()
            else:
                payload = reply.get("body", "").encode("utf-8")
            self.send_response(int(reply.get("status", 200)))
            for name, value in reply.get("headers", {}).items():
                self.send_header(name, value)
            for cookie in reply.get("set_cookie", []):
                self.send_header("Set-Cookie", cookie)
            if mode in ("truncated", "stall"):
                self.send_header("Content-Length", str(len(payload) + 100))
            else:
                self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            if mode == "stall":
                fixture.stopping.wait()
            self.close_connection = True

        do_GET = handle_any
        do_POST = handle_any

    return Handler


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer's own would name the server by a reverse lookup of its
        # address (socket.getfqdn): the fixture is reached by number and
        # looks up nothing.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        # A client that gives up on a reply (its deadline passed) is expected.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--deadline", type=float, default=60.0)
    args = parser.parse_args()

    with open(args.script, encoding="utf-8") as source:
        script = json.load(source)
    fixture = Fixture(script, args.record)
    fixture.record_path = args.record
    with open(args.record, "w", encoding="utf-8") as out:
        json.dump([], out)

    server = Server(("127.0.0.1", 0), make_handler(fixture))

    def stop(*_):
        fixture.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    timer = threading.Timer(args.deadline, stop)
    timer.daemon = True
    timer.start()

    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    finally:
        fixture.stopping.set()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
