#!/usr/bin/env python3
"""Writes the seed corpora of the whole-skin fuzz targets from the example skin.

Each seed is one input in the framing of fuzz/harness/SkinInput.h: the example skin as one
dialog document, the same skin split into the three per-window documents, and small variants
that reach generated pictures of hostile size, animated pictures, links, folders and huge files.
Run from the project's top folder: python3 fuzz/tools/make_seeds.py
"""
import os
import re

SKIN = "examples/example-skin"
TARGETS = ["skin_preview", "skin_fonts", "skin_package"]


def part(header, content=b""):
    return b"\n#>" + header.encode() + b"\n" + content


def skin_files():
    files = {}
    for name in sorted(os.listdir(SKIN)):
        with open(os.path.join(SKIN, name), "rb") as f:
            files[name] = f.read()
    return files


def split_windows(config):
    """The three top-level windows of the single document, each wrapped as a document."""
    text = config.decode("utf-8")
    starts, depth = [], 0
    for m in re.finditer(r"<(/?)CONTROL\b[^>]*>", text):
        if m.group(1):
            depth -= 1
            if depth == 0:
                starts[-1] = (starts[-1][0], m.end())
        else:
            if depth == 0:
                starts.append((m.start(), None))
            depth += 1
    head = '<?xml version="1.0" encoding="utf-8"?>\n<SKIN>\n'
    return [(head + text[a:b] + "\n</SKIN>\n").encode("utf-8") for a, b in starts]


def seeds():
    files = skin_files()
    config = files.pop("skinConfig2.0.xml")
    pictures = b"".join(part(name, data) for name, data in files.items())
    yield "whole", config + pictures
    names = ["skinConfig-status-ver2.0.xml", "skinConfig-unite-ver2.0.xml", "skinConfig-divide-ver2.0.xml"]
    split = b"".join(part(n, d) for n, d in zip(names, split_windows(config)))
    yield "split", split + pictures + part("@opts 1 1 5")
    # Pictures in a folder named in another case, reached through "images\..\images".
    moved = config.replace(b'value="status_bg.png"', b'value="\\IMAGES\\..\\images\\Status_BG.png"')
    yield "folders", moved + pictures + part("images/status_bg.png", files["status_bg.png"]) + part("@dir empty")
    yield "huge-background", config + pictures + part("@png status_bg.png 4000 30 255")
    yield "animated", config + pictures + part("@gif window_bg.png 512 512 200")
    yield "links", config + pictures + part("@link page_up.png ../outside/fifo.png") + part(
        "@link divider.png page_down.png") + part("@big status_min.png 3000000000")
    yield "divided-right", config + pictures + part("@opts 1 1 9") + part("@mode 2")


def main():
    for target in TARGETS:
        folder = os.path.join("fuzz", "seeds", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds():
            with open(os.path.join(folder, name + ".skin"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
