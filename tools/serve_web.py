#!/usr/bin/env python3
"""Serves the browser build's site (build-web/site) as plain static files, the way any static
host would, with the types browsers insist on for .wasm and the manifest. `make serve-web`
runs it on 127.0.0.1; HOST=0.0.0.0 makes it reachable from a phone on the same network (the
game plays there; installing it needs https, which a real host gives)."""
import argparse
import functools
import http.server
import os
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        # The service worker keeps the offline copy; the browser's own cache must not hide a
        # new build behind an old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site", help="folder to serve, e.g. build-web/site")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        print(f"serve-web: no index.html in {a.site}; run `make web` first", file=sys.stderr)
        return 1
    handler = functools.partial(SiteHandler, directory=a.site)
    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    except OSError as e:
        print(f"serve-web: cannot listen on {a.host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.quiet = a.quiet
    shown = "127.0.0.1" if a.host in ("", "0.0.0.0") else a.host
    print(f"serve-web: Getaway at http://{shown}:{server.server_address[1]}/ (Ctrl+C stops)",
          flush=True)
    if a.host in ("", "0.0.0.0"):
        print("serve-web: listening on every network address of this machine; on a phone open "
              "http://<this machine's address>:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
