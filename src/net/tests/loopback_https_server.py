#!/usr/bin/env python3
"""A loopback HTTPS server for the HTTP client's tests.

It makes a CA and a certificate for 127.0.0.1 in a fresh directory, and a
second, unrelated CA. Its first line on stdout is JSON with the port and both
CA files; after that it writes one JSON line per request it received, before
answering it. What it
answers is chosen by the request path:

  /ok/...                 200 with an upload reply
  /status/<code>          <code> with the body "body of <code>"
  /seq/<id>/<a>,<b>,...   the n-th request of <id> is answered by step n
                          (a status code, "ok", "stall" or "close")
  /json/<name>            200 with one of the bodies in JSON_BODIES
  /stall                  waits 30 s before answering
  /close                  closes the connection without a reply
  /short                  announces 100 bytes and sends 10
  /big/<n>                200 with n bytes
  /latin1, /badutf8       400 with ISO-8859-1 text / invalid UTF-8
  /loop                   redirects to itself
  /to-http                redirects to plain http
  /redirect-ok            redirects to /ok
  /files/<name>           200 with the file <name> of $QV_LOOPBACK_FILES
  /trickle/<n>            announces n bytes, sends 1000 and stalls for 30 s
  /to-localhost/<path>    307 to the same port under the name localhost
  /translate_a/single     a translate endpoint steered by its q parameter:
                          "html", "status-<code>", "stall", "big", "array",
                          else {"sentences": [{"trans": "<tl>:<q>"}], "src": "en"}

Steps of /seq also take "chat": 200 with a chat-completions answer "Hola".
The same routes are served over plain http on "plain_port".
"""
import base64
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

JSON_BODIES = {
    "extra": b'{"success": true, "data": {"url": "u", "delete_url": "d"}, "status": 200}',
    "false": b'{"success": false, "data": {"url": "u", "delete_url": "d"}}',
    "false-nodata": b'{"success": false}',
    "string-true": b'{"success": "true", "data": {"url": "u", "delete_url": "d"}}',
    "no-delete": b'{"success": true, "data": {"url": "u"}}',
    "html": b"<html><body>hello</body></html>",
    "trailing": b'{"success": true, "data": {"url": "u", "delete_url": "d"}} x',
    "chat-null": b'{"choices": [{"message": {"role": "assistant", "content": null}}]}',
}
CHAT_BODY = b'{"id": "c1", "choices": [{"index": 0, "message": {"role": "assistant", "content": "Hola"}}]}'
OK_BODY = b'{"data": {"url": "https://i.example/a.png", "delete_url": "https://example/del/a"}, "success": true}'

lock = threading.Lock()
sequences = {}
out_lock = threading.Lock()


def log(entry):
    with out_lock:
        sys.stdout.write(json.dumps(entry) + "\n")
        sys.stdout.flush()


def make_ca(directory, name):
    key = os.path.join(directory, name + ".key")
    crt = os.path.join(directory, name + ".crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", crt,
                    "-days", "2", "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
                   check=True, capture_output=True)
    return key, crt


def make_server_cert(directory, ca_key, ca_crt):
    key = os.path.join(directory, "server.key")
    csr = os.path.join(directory, "server.csr")
    crt = os.path.join(directory, "server.crt")
    ext = os.path.join(directory, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", crt, "-days", "2", "-extfile", ext], check=True, capture_output=True)
    return key, crt


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        received = time.monotonic()
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        entry = {
            "method": self.command,
            "path": self.path,
            "time": received,
            "headers": [[k, v] for k, v in self.headers.items()],
            "length": len(body),
        }
        if len(body) <= 65536:
            entry["body"] = base64.b64encode(body).decode()
        log(entry)
        self.answer(self.path.split("?")[0])

    def send(self, code, body, content_type="application/json", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def step(self, token):
        if token == "ok":
            self.send(200, OK_BODY)
        elif token == "chat":
            self.send(200, CHAT_BODY)
        elif token == "stall":
            time.sleep(30)
            self.send(200, OK_BODY)
        elif token == "close":
            self.close_connection = True
            self.connection.shutdown(2)
        else:
            code = int(token)
            self.send(code, OK_BODY if 200 <= code < 300 else ("body of %d" % code).encode(), "text/plain")

    def answer(self, path):
        parts = path.strip("/").split("/")
        head = parts[0]
        if head == "ok":
            self.send(200, OK_BODY)
        elif head == "status":
            self.step(parts[1])
        elif head == "seq":
            steps = parts[2].split(",")
            with lock:
                n = sequences.get(parts[1], 0)
                sequences[parts[1]] = n + 1
            self.step(steps[min(n, len(steps) - 1)])
        elif head == "json":
            self.send(200, JSON_BODIES[parts[1]], "text/html" if parts[1] == "html" else "application/json")
        elif head == "stall":
            self.step("stall")
        elif head == "close":
            self.step("close")
        elif head == "short":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"success"')
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
        elif head == "big":
            self.send(200, b" " * int(parts[1]))
        elif head == "files":
            root = os.environ.get("QV_LOOPBACK_FILES", "")
            name = os.path.basename(parts[1]) if len(parts) > 1 else ""
            path = os.path.join(root, name)
            if not root or not name or not os.path.isfile(path):
                self.send(404, b"no such file", "text/plain")
            else:
                with open(path, "rb") as f:
                    self.send(200, f.read(), "application/octet-stream")
        elif head == "trickle":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", parts[1])
            self.end_headers()
            self.wfile.write(b"t" * 1000)
            self.wfile.flush()
            time.sleep(30)
            self.close_connection = True
        elif head == "bigerror":
            self.send(500, ("\u00e9" * int(parts[1])).encode(), "text/plain")
        elif head == "latin1":
            self.send(400, b"caf\xe9", "text/plain; charset=ISO-8859-1")
        elif head == "badutf8":
            self.send(400, b"a\xffb", "text/plain")
        elif head == "to-localhost":
            scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
            rest = "/".join(parts[1:])
            self.send(307, b"", extra={"Location": "%s://localhost:%d/%s" % (scheme, self.server.server_port, rest)})
        elif head == "translate_a":
            self.translate_endpoint()
        elif head == "loop":
            self.send(302, b"", extra={"Location": "/loop"})
        elif head == "to-http":
            self.send(302, b"", extra={"Location": "http://127.0.0.1:%d/ok" % self.server.server_port})
        elif head == "redirect-ok":
            self.send(302, b"", extra={"Location": "/ok/after-redirect"})
        else:
            self.send(404, b"no such test route", "text/plain")


    def translate_endpoint(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
        q = query.get("q", [""])[0]
        tl = query.get("tl", [""])[0]
        if q == "html":
            self.send(200, b"<html><body>busy</body></html>", "text/html")
        elif q == "status-204":
            self.send(204, b"")
        elif q.startswith("status-"):
            self.step(q[len("status-"):])
        elif q == "stall":
            self.step("stall")
        elif q == "big":
            self.send(200, b" " * (9 * 1024 * 1024))
        elif q == "array":
            self.send(200, json.dumps([[["Bon", "Good"], ["jour", "day"]], ["en"]]).encode())
        else:
            self.send(200, json.dumps({"sentences": [{"trans": tl + ":" + q}], "src": "en"}).encode())


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    directory = tempfile.mkdtemp(prefix="qv-https-")
    ca_key, ca_crt = make_ca(directory, "test-ca")
    _, other_crt = make_ca(directory, "other-ca")
    key, crt = make_server_cert(directory, ca_key, ca_crt)
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(crt, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    plain = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    log({"port": server.server_port, "plain_port": plain.server_port, "ca": ca_crt, "other_ca": other_crt,
         "dir": directory})
    # A "sync" line on stdin is answered by a {"sync": true} line on stdout,
    # after every request logged before it. Ends with its parent: stdin
    # closes when the test process goes.
    def wait_for_parent():
        for line in sys.stdin:
            if line.strip() == "sync":
                log({"sync": True})
        shutil.rmtree(directory, ignore_errors=True)
        os._exit(0)
    threading.Thread(target=wait_for_parent, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
