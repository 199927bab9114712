#!/usr/bin/env python3
"""A sample more-apps catalogue server on 127.0.0.1, for seeing the popup in the desktop game.

Serves POST /moreapps/appList/list (form field app_id) with a catalogue of four apps, and
their icons as PNG pictures drawn here, by GET /icons/<n>.png. It also writes a user
configuration naming itself as the catalogue server, so that

    make demo-catalogue                       # in one terminal
    ./build/getaway --data-dir build/demo-data   # in another

shows the "More Apps" button once the icons are in. Standard library only; stops on Ctrl+C.
"""

import argparse
import json
import os
import struct
import sys
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

APPS = [
    ("Road Rush", "Race the traffic home", (230, 80, 60)),
    ("Sky Hopper", "One tap, endless clouds", (70, 150, 230)),
    ("Block Garden", "Grow a puzzle", (90, 190, 90)),
    ("Night Runner", "The chase goes on after dark", (150, 90, 200)),
]


def png(width, height, pixel):
    """A PNG of width x height RGBA pixels; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(
        b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))
        for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(colour, number):
    """A rounded square of the app's colour with a lighter band, 128 x 128."""
    size = 128
    r, g, b = colour

    def pixel(x, y):
        # Rounded corners: transparent outside a radius-24 corner circle.
        cx = min(max(x, 24), size - 25)
        cy = min(max(y, 24), size - 25)
        if (x - cx) ** 2 + (y - cy) ** 2 > 24 * 24:
            return (0, 0, 0, 0)
        band = 40 + number * 12 <= y < 64 + number * 12
        k = 1.35 if band else 1.0
        return (min(255, int(r * k)), min(255, int(g * k)), min(255, int(b * k)), 255)

    return png(size, size, pixel)


class Handler(BaseHTTPRequestHandler):
    server_version = "demo-catalogue"

    def send(self, status, kind, body):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        if self.path.split("?")[0] != "/moreapps/appList/list":
            return self.send(404, "text/plain", b"not found")
        length = int(self.headers.get("Content-Length", "0") or "0")
        form = urllib.parse.parse_qs(self.rfile.read(min(length, 65536)).decode("utf-8", "replace"))
        app_id = form.get("app_id", [""])[0]
        base = "http://%s:%d" % self.server.server_address[:2]
        output = [{
            "id": str(n + 1),
            "appName": name,
            "appInfo": info,
            "appUrl": " https://example.com/apps/%d " % (n + 1),
            "appIcon": " %s/icons/%d.png " % (base, n + 1),
            "appBanner": "",
            "createdDate": "2024-0%d-01" % (n + 1),
        } for n, (name, info, _) in enumerate(APPS) if str(n + 1) != app_id]
        self.send(200, "application/json", json.dumps({"output": output}).encode())

    def do_GET(self):
        name = self.path.split("?")[0]
        if name.startswith("/icons/") and name.endswith(".png"):
            try:
                n = int(name[len("/icons/"):-len(".png")])
            except ValueError:
                n = 0
            if 1 <= n <= len(APPS):
                return self.send(200, "image/png", self.server.icons[n - 1])
        self.send(404, "text/plain", b"not found")

    def log_message(self, fmt, *args):
        sys.stderr.write("demo-catalogue: " + (fmt % args) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8765)
    parser.add_argument("--data-dir", default="build/demo-data",
                        help="folder for the game's --data-dir; config.json is written there")
    args = parser.parse_args()

    try:
        server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    except OSError as e:
        sys.stderr.write(
            "demo-catalogue: cannot listen on 127.0.0.1:%d (%s); another program may be using "
            "that port: pick another with  make demo-catalogue DEMO_PORT=8766  or  --port 8766\n"
            % (args.port, e.strerror or e))
        return 1
    server.icons = [icon(c, n) for n, (_, _, c) in enumerate(APPS)]
    url = "http://127.0.0.1:%d" % server.server_address[1]

    os.makedirs(args.data_dir, exist_ok=True)
    config_file = os.path.join(args.data_dir, "config.json")
    config = {}
    if os.path.exists(config_file):
        try:
            with open(config_file) as f:
                config = json.load(f)
        except (OSError, ValueError):
            config = {}
    config["catalogueUrl"] = url
    with open(config_file, "w") as f:
        json.dump(config, f, indent=2)

    print("demo-catalogue: serving %d apps at %s" % (len(APPS), url))
    print("demo-catalogue: wrote %s; play with: ./build/getaway --data-dir %s" %
          (config_file, args.data_dir))
    print("demo-catalogue: (or: ./build/getaway --catalogue-url %s)  Ctrl+C stops." % url)
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    sys.exit(main())
