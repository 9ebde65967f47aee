#!/usr/bin/env python3
# Writes the font fuzz target's seed: the smallest TrueType file that passes the game's font
# check and exercises what the glyph reader reads: a format-4 character map, a simple glyph with
# straight and curved contours, a composite glyph, metrics, and a kerning pair.
# usage: stress/corpus/tiny_font.py stress/corpus/font/tiny.ttf
import struct, sys

def simple_glyph(points, ends):
    xs = [p[0] for p in points]; ys = [p[1] for p in points]
    head = struct.pack('>hhhhh', len(ends), min(xs), min(ys), max(xs), max(ys))
    body = b''.join(struct.pack('>H', e) for e in ends) + struct.pack('>H', 0)
    flags = b''.join(bytes([1 if p[2] else 0]) for p in points)
    dx = b''; dy = b''; px = py = 0
    for x, y, _ in points:
        dx += struct.pack('>h', x - px); dy += struct.pack('>h', y - py); px, py = x, y
    return head + body + flags + dx + dy

square = simple_glyph([(100, 0, 1), (100, 700, 1), (600, 700, 1), (600, 0, 1)], [3])
curve = simple_glyph([(50, 0, 1), (300, 800, 0), (550, 0, 1), (300, 200, 1)], [3])
# Two components placed by offsets: the square, and the curve moved right.
composite = struct.pack('>hhhhh', -1, 50, 0, 900, 800)
composite += struct.pack('>HHhh', 0x0001 | 0x0002 | 0x0020, 1, 0, 0)
composite += struct.pack('>HHhh', 0x0001 | 0x0002, 2, 350, 0)
glyphs = [b'', square, curve, composite]
glyf = b''; offsets = [0]
for g in glyphs:
    glyf += g + (b'\0' if len(g) % 2 else b'')
    offsets.append(len(glyf))
loca = b''.join(struct.pack('>H', o // 2) for o in offsets)
n = len(glyphs)

head = struct.pack('>IIIIHHqqhhhhHHhhh', 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                   0, 0, 900, 800, 0, 8, 2, 0, 0)
hhea = struct.pack('>IhhhHhhhhhhhhhhhH', 0x00010000, 800, -200, 0, 1000, 0, 0, 900, 1, 0, 0, 0, 0, 0, 0, 0, n)
maxp = struct.pack('>IH', 0x00005000, n)
hmtx = b''.join(struct.pack('>Hh', 700, 50) for _ in range(n))

# Format 4: 'A' to 'C' are glyphs 1 to 3, '?' the curve, and the closing segment.
segs = [(63, 63, 2 - 63), (65, 67, 1 - 65), (0xFFFF, 0xFFFF, 1)]
sc = len(segs); rng = 2
sel = 0
while rng * 2 <= 2 * sc: rng *= 2; sel += 1
sub = struct.pack('>HHH', 4, 0, 0) + struct.pack('>HHHH', 2 * sc, rng, sel, 2 * sc - rng)
sub += b''.join(struct.pack('>H', s[1]) for s in segs) + b'\0\0'
sub += b''.join(struct.pack('>H', s[0]) for s in segs)
sub += b''.join(struct.pack('>H', s[2] & 0xFFFF) for s in segs)
sub += b''.join(struct.pack('>H', 0) for s in segs)
sub = sub[:2] + struct.pack('>H', len(sub)) + sub[4:]
cmap = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub

kern = struct.pack('>HH', 0, 1) + struct.pack('>HHHHHHH', 0, 6 + 8 + 6, 1, 1, 0, 0, 0)
kern += struct.pack('>HHh', 1, 2, -80)

tables = {b'cmap': cmap, b'glyf': glyf, b'head': head, b'hhea': hhea, b'hmtx': hmtx,
          b'kern': kern, b'loca': loca, b'maxp': maxp}
count = len(tables)
out = struct.pack('>IHHHH', 0x00010000, count, 128, 3, count * 16 - 128)
at = 12 + 16 * count
data = b''
for tag in sorted(tables):
    t = tables[tag]
    out += tag + struct.pack('>III', 0, at + len(data), len(t))
    data += t + b'\0' * (-len(t) % 4)
open(sys.argv[1], 'wb').write(out + data)
