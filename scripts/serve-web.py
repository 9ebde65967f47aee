#!/usr/bin/env python3
"""Serves the browser build (make serve-web) as a static host should: each file sent brotli- or
gzip-compressed from the FILE.br or FILE.gz made beside it when the browser accepts that
encoding (with Content-Encoding and Vary set), WebAssembly as application/wasm (which browsers
compile while it streams in), the manifest as application/manifest+json, and every response
revalidated by its ETag (Cache-Control: no-cache), so a new build is seen at once and an
unchanged file costs a "not modified". Only GET and HEAD of regular files inside the folder.

    scripts/serve-web.py DIR [PORT [HOST]]   (PORT 0: any free port; the first line names it)
"""
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.jpg': 'image/jpeg',
}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = 'hoofbeat-serve-web'
    protocol_version = 'HTTP/1.1'

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    def refuse(self, code):
        self.send_response(code)
        self.send_header('Content-Length', '0')
        self.end_headers()

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def file_for(self):
        if len(self.path) > 1024:
            return None
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if '\0' in path:
            return None
        if path.endswith('/'):
            path += 'index.html'
        root = self.server.root
        file = os.path.realpath(os.path.join(root, path.lstrip('/')))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            return None
        return file

    def serve(self, body):
        file = self.file_for()
        if file is None:
            self.refuse(404)
            return
        accepted = {part.split(';')[0].strip() for part in self.headers.get('Accept-Encoding', '').split(',')}
        encoding, sent = None, file
        # The compressed copies are made from the file and must not be older than it.
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(file + suffix) and \
                    os.path.getmtime(file + suffix) >= os.path.getmtime(file):
                encoding, sent = name, file + suffix
                break
        st = os.stat(sent)
        etag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, '-' + encoding if encoding else '')
        kind = TYPES.get(os.path.splitext(file)[1], 'application/octet-stream')
        if self.headers.get('If-None-Match') == etag:
            self.send_response(304)
            self.send_header('ETag', etag)
            self.send_header('Cache-Control', 'no-cache')
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(st.st_size))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        if body:
            with open(sent, 'rb') as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit('usage: scripts/serve-web.py DIR [PORT [HOST]]')
    root = os.path.realpath(sys.argv[1])
    if not os.path.isfile(os.path.join(root, 'index.html')):
        sys.exit(f'serve-web: {root} holds no index.html (make web builds it)')
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    host = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    server = http.server.ThreadingHTTPServer((host, port), Handler)
    server.daemon_threads = True
    server.root = root
    server.verbose = os.environ.get('SERVE_WEB_QUIET') is None
    print(f'Hoofbeat is at http://{host}:{server.server_address[1]}/ (Ctrl-C stops it)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
