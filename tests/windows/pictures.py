#!/usr/bin/env python3
"""Pictures for the Windows checks, with nothing but the standard library.

pictures.py fall A.png B.png SECONDS   checks that the falling piece moved
                                        down about one row a second between
                                        two screenshots of a game at SLOW
pictures.py xwd2png IN.xwd OUT.png     an X window dump as a PNG, to look at
"""
import struct
import sys
import zlib

# Where the well's cells are on the page, and a cell's height.
WELL_LEFT, WELL_RIGHT, WELL_TOP, WELL_BOTTOM, CELL = 110, 310, 20, 326, 17


def png_rows(path):
    """The rows of a PNG of 8 bits a sample, or of 1 to 4 bits a palette
    index, as lists of pixel tuples."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
            assert depth == 8 or channels == 1, 'a PNG of 8 bits a sample or a small palette'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    samples = channels * depth // 8 or 1  # bytes that the filters step by
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - samples] if i >= samples else 0
            b = previous[i]
            c = previous[i - samples] if i >= samples else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if depth < 8:
            per_byte = 8 // depth
            rows.append([((line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1),)
                         for x in range(width)])
        else:
            rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = line
    return rows


def piece_bottom(path):
    """The last page row inside the well that differs from the empty cells
    of the bottom row (the well is empty but for the falling piece, whose
    top may still be hidden above the well)."""
    rows = png_rows(path)
    for y in reversed(range(WELL_TOP, WELL_BOTTOM - CELL)):
        reference = WELL_BOTTOM - CELL - ((WELL_BOTTOM - CELL - y) % CELL)
        if rows[y][WELL_LEFT:WELL_RIGHT] != rows[reference][WELL_LEFT:WELL_RIGHT]:
            return y
    raise SystemExit(f'{path}: no piece in the well')


def fall(first, second, seconds):
    moved = (piece_bottom(second) - piece_bottom(first)) / CELL
    expected = float(seconds)
    print(f'the piece fell {moved:.0f} rows in {expected:.1f} s')
    # The shots are taken by keys sent from outside: a second either way.
    if not expected - 1.5 <= moved <= expected + 1.5:
        raise SystemExit(f'fell {moved} rows in {expected} s, not about one a second')


def xwd2png(source, target):
    data = open(source, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    size, width, height = header[0], header[4], header[5]
    bits_per_pixel, line_bytes, ncolours = header[11], header[12], header[19]
    assert bits_per_pixel == 32, f'a dump of 32 bits a pixel, not {header}'
    pixels = data[size + 12 * ncolours:]
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        line = pixels[y * line_bytes:y * line_bytes + width * 4]
        for x in range(width):
            b, g, r = line[4 * x], line[4 * x + 1], line[4 * x + 2]  # little-endian BGRx
            raw += bytes((r, g, b))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    open(target, 'wb').write(png)


if __name__ == '__main__':
    {'fall': fall, 'xwd2png': xwd2png}[sys.argv[1]](*sys.argv[2:])
