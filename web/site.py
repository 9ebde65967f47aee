#!/usr/bin/env python3
"""Seals the page's files in SITE_DIR as one version of the game.

- build.js: the version's name (a hash of every file of the page) and each file's size, which
  the page's loading bar counts against;
- sw.js: the service worker (from web/sw.js) with the version's name and each file's SHA-256,
  so that a cached version is taken whole or not at all, and never mixed with another;
- FILE.gz and FILE.br beside each file that compresses, for a server that sends the encoding
  the browser asks for (make serve-web, or any static host set up as the README says).

    web/site.py SITE_DIR
"""
import base64
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys

# Every file of the page, in the order the service worker fetches them.
FILES = [
    'index.html', 'page.js', 'page.css', 'manifest.webmanifest',
    'hoofbeat.js', 'hoofbeat.wasm', 'hoofbeat.data', 'later.js', 'later.data',
    'icons/256x256.png', 'icons/512x512.png', 'icons/maskable-512x512.png',
]
# What gains from compression (the pictures inside the data files are PNG and JPEG already, but
# their headers, the sounds' and the font compress).
COMPRESSED = ('.html', '.js', '.css', '.webmanifest', '.wasm', '.data')


def digest(data):
    return base64.b64encode(hashlib.sha256(data).digest()).decode()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: web/site.py SITE_DIR')
    site = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    contents = {}
    for name in FILES:
        try:
            with open(os.path.join(site, name), 'rb') as f:
                contents[name] = f.read()
        except OSError as e:
            sys.exit(f'web/site.py: {e}')
    # emscripten's packager names each data package with a random id, which only a cache the
    # page does not use reads: a fixed one keeps the same build the same bytes (and version).
    for name in ('hoofbeat.js', 'later.js'):
        fixed = re.sub(rb'"package_uuid": ?"[0-9a-f-]*"', b'"package_uuid":"hoofbeat"', contents[name])
        if fixed != contents[name]:
            contents[name] = fixed
            write(os.path.join(site, name), fixed)

    version = hashlib.sha256()
    for name in FILES:
        version.update(name.encode() + b'\0' + hashlib.sha256(contents[name]).digest())
    build = 'hoofbeat-' + version.hexdigest()[:16]
    sizes = {name: len(data) for name, data in contents.items()}
    contents['build.js'] = (
        '// This version of the page: its name and the size of each of its files.\n'
        'self.hoofbeatBuild = ' + json.dumps({'name': build, 'sizes': sizes}, sort_keys=True) + ';\n'
    ).encode()
    write(os.path.join(site, 'build.js'), contents['build.js'])

    listed = FILES + ['build.js']
    integrity = {name: 'sha256-' + digest(contents[name]) for name in listed}
    with open(os.path.join(here, 'sw.js'), encoding='utf-8') as f:
        template = f.read()
    marker = 'const version = null;'
    if marker not in template:
        sys.exit('web/site.py: web/sw.js lost its version line')
    line = 'const version = ' + json.dumps({'name': build, 'files': integrity}, sort_keys=True) + ';'
    contents['sw.js'] = template.replace(marker, line).encode()
    write(os.path.join(site, 'sw.js'), contents['sw.js'])

    for name in listed + ['sw.js']:
        path = os.path.join(site, name)
        for old in (path + '.gz', path + '.br'):
            if os.path.exists(old):
                os.remove(old)
        if not name.endswith(COMPRESSED):
            continue
        data = contents[name]
        # No name and no time in the header: the same file gives the same bytes.
        write(path + '.gz', gzip.compress(data, compresslevel=9, mtime=0))
        subprocess.run(['brotli', '--quality=11', '--force', '--output=' + path + '.br', path], check=True)
    print(f'{build}: {sum(sizes.values())} bytes in {len(listed)} files')


if __name__ == '__main__':
    main()
