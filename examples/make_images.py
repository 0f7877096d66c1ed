#!/usr/bin/env python3
# Draws the example skin's pictures: backgrounds drawn here, button strips recoloured from the
# library's built-in strips (blue accents become teal).
import struct, zlib, colorsys, os, sys
RES = "/work/main/resources/PNG"
OUT = "/work/main/examples/example-skin"

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    i = 8; idat = b""; w = h = 0
    while i < len(data):
        n, = struct.unpack(">I", data[i:i+4]); t = data[i+4:i+8]; body = data[i+8:i+8+n]; i += 12 + n
        if t == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype == 6 and interlace == 0, (path, depth, ctype)
        elif t == b"IDAT":
            idat += body
    raw = zlib.decompress(idat); stride = w * 4; rows = []; prev = bytearray(stride); p = 0
    for y in range(h):
        f = raw[p]; line = bytearray(raw[p+1:p+1+stride]); p += 1 + stride
        for x in range(stride):
            a = line[x-4] if x >= 4 else 0; b = prev[x]; c = prev[x-4] if x >= 4 else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pr) & 255
        rows.append(line); prev = line
    return w, h, [[tuple(r[x*4:x*4+4]) for x in range(w)] for r in rows]

def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)
    def chunk(t, b): return struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xffffffff)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                          + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def teal(p):
    r, g, b, a = p
    hh, ll, ss = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    if ss > 0.25 and 0.50 < hh < 0.75:          # blue accents
        hh = 0.505
        r, g, b = (round(v * 255) for v in colorsys.hls_to_rgb(hh, ll * 0.9 if ll < 0.6 else ll, ss if ll < 0.6 else ss * 0.45))
    return (r, g, b, a)

def recolour(src, dst):
    w, h, px = read_png(os.path.join(RES, src))
    write_png(os.path.join(OUT, dst), w, h, [[teal(p) for p in row] for row in px])

def rounded(w, h, radius, fill, border, grip=0):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            # distance outside the rounded rectangle's inner corner
            cx = min(max(x + 0.5, radius), w - radius); cy = min(max(y + 0.5, radius), h - radius)
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            cover = max(0.0, min(1.0, radius - d + 0.5))
            if cover <= 0:
                row.append((0, 0, 0, 0)); continue
            edge = d > radius - 1.5 or x == 0 or y == 0 or x == w - 1 or y == h - 1
            c = border if edge else fill
            if grip and not edge and x < grip:
                c = (0xe6, 0xf2, 0xf2)
                if x in (10, 14, 18) and 9 <= y < h - 9 and (y - 9) % 3 == 0:
                    c = (0x2e, 0x8a, 0x8f)
            row.append((c[0], c[1], c[2], round(255 * cover)))
        px.append(row)
    return px

os.makedirs(OUT, exist_ok=True)
write_png(os.path.join(OUT, "status_bg.png"), 48, 28, rounded(48, 28, 5, (0xfa, 0xfa, 0xf8), (0x2e, 0x8a, 0x8f), grip=26))
write_png(os.path.join(OUT, "window_bg.png"), 32, 32, rounded(32, 32, 5, (0xff, 0xff, 0xff), (0x2e, 0x8a, 0x8f)))
write_png(os.path.join(OUT, "divider.png"), 4, 1, [[(0xc8, 0xdf, 0xe0, 255)] * 4])
for src, dst in [(8804, "status_cn"), (8805, "status_en"), (8806, "status_caps"), (8807, "status_simp"),
                 (8808, "status_trad"), (8811, "status_full"), (8812, "status_half"), (8809, "status_cnpunct"),
                 (8810, "status_enpunct"), (8813, "status_softkbd"), (8816, "status_settings"),
                 (8818, "status_min"), (8819, "status_menu"), (8800, "page_up"), (8801, "page_down")]:
    recolour(f"{src}.png", dst + ".png")
print("ok")
