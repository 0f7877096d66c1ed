#!/usr/bin/env python3
"""Writes the fuzz dictionaries: the skin vocabulary (element, member, attribute, state, event
and control names the code reads), XML syntax, the whole-skin framing's directives and file
names, and the image formats' markers. Run from the project's top folder:
python3 fuzz/tools/make_dicts.py
"""
import glob
import os
import re

SOURCES = ["engine", "controls", "defaultskin", "storage"]
XML = ['<?xml version="1.0" encoding="utf-8"?>', "<SKIN>", "</SKIN>", "<CONTROL class=\"", "</CONTROL>",
       "<CTRL_PROPE>", "</CTRL_PROPE>", "<CTRL_CHILD>", "</CTRL_CHILD>", "<MEMBER name=\"", "</MEMBER>",
       "<ATTRIBUTE name=\"", "\" value=\"", "\"/>", "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE", "<?", "?>",
       "&amp;", "&#x", "&lt;", "=\"", "/>", "</", "<SKININFO>", "<FILE ", "<AUTHOR ", "version=\"2.0\""]
FRAMING = ["\n#>", "@link ", "@dir ", "@png ", "@gif ", "@big ", "@opts ", "@mode ", "../outside/fifo.png",
           "skinConfig2.0.xml", "skinConfig-status-ver2.0.xml", "skinConfig-unite-ver2.0.xml",
           "skinConfig-divide-ver2.0.xml", "skininfo-ver2.0.xml", "CurrentSkin.skn", "images/", "\\", "..\\",
           " 8000 8000", " 1000000 1", " 65535 65535 5000", " 3000000000", "-2147483648", "2147483647",
           "FFFFFFFF", "ff000000"]
IMAGES = ["\x89PNG\r\n\x1a\n", "IHDR", "IDAT", "IEND", "PLTE", "tRNS", "acTL", "GIF89a", "GIF87a", "NETSCAPE2.0",
          "\x21\xf9\x04", "\x2c", "\x3b", "\xff\xd8\xff", "\xff\xc0", "\xff\xc2", "\xff\xc4", "\xff\xda", "\xff\xd9",
          "\xff\xdd", "BM", "\x00\x00\x01\x00", "\x28\x00\x00\x00"]


def vocabulary():
    words = set()
    for folder in SOURCES:
        for path in glob.glob(os.path.join(folder, "*.cpp")):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for literal in re.findall(r'u"((?:[^"\\]|\\.)*)"', text):
                if 2 <= len(literal) <= 48 and "\\" not in literal and (
                        re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.\-]*", literal) or re.search(r"[^\x00-\x7f]", literal)):
                    words.add(literal)
    return sorted(words)


def escape(token, binary):
    out = []
    for byte in token.encode("latin-1" if binary else "utf-8"):
        ch = chr(byte)
        out.append(ch if 0x20 <= byte < 0x7f and ch not in '"\\' else "\\x%02X" % byte)
    return '"' + "".join(out) + '"'


def write(name, tokens, binary=()):
    os.makedirs("fuzz/dict", exist_ok=True)
    with open(os.path.join("fuzz/dict", name + ".dict"), "w") as f:
        f.write("# Made by fuzz/tools/make_dicts.py\n")
        for token in dict.fromkeys(tokens):
            f.write(escape(token, token in binary) + "\n")


def main():
    words = vocabulary()
    skin = XML + words + FRAMING
    for target in ["skin_preview", "skin_fonts", "skin_package"]:
        write(target, skin + IMAGES[:8], IMAGES)
    write("control_xml", XML + words)
    write("skin_info", XML + words)
    write("package_open", words + FRAMING[9:18])
    write("image_decode", IMAGES, IMAGES)


if __name__ == "__main__":
    main()
