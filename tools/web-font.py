#!/usr/bin/python3
"""The page's font: the fallback font cut down to the characters the game can draw.

web-font.py OUT FULL_FONT ASSET_TREE SOURCE_DIR...

Every character of the content's text files (tables, layouts, levels, animations) and of the C++
sources (their literals, with \\u, \\U and \\x escapes read as the characters they stand for) is
kept, with all printable ASCII besides, so numbers and any name typed in the editor still draw.
Outlines, advances and kerning of the kept glyphs stay as they are, so text looks the same.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

TEXT_EXTENSIONS = {'.json', '.csv', '.exportjson', '.plist', '.txt', '.fnt', '.xml', '.md'}
SOURCE_EXTENSIONS = {'.cpp', '.h'}


def escaped(text):
    """The characters that escapes in C++ literals stand for."""
    chars = set()
    for m in re.finditer(r'\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})', text):
        chars.add(chr(int(m.group(1) or m.group(2), 16)))
    for m in re.finditer(r'(?:\\x[0-9a-fA-F]{2})+', text):
        raw = bytes(int(h, 16) for h in re.findall(r'\\x([0-9a-fA-F]{2})', m.group(0)))
        chars.update(raw.decode('utf-8', errors='ignore'))
    return chars


def files(root, extensions):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if os.path.splitext(name)[1].lower() in extensions:
                yield os.path.join(folder, name)


def characters(asset_tree, source_dirs):
    chars = {chr(c) for c in range(0x20, 0x7f)}
    for path in files(asset_tree, TEXT_EXTENSIONS):
        with open(path, encoding='utf-8', errors='ignore') as f:
            chars.update(f.read())
    for root in source_dirs:
        for path in files(root, SOURCE_EXTENSIONS):
            with open(path, encoding='utf-8', errors='ignore') as f:
                text = f.read()
            chars.update(text)
            chars.update(escaped(text))
    return {c for c in chars if c.isprintable() or c == ' '}


def main():
    if len(sys.argv) < 4:
        sys.exit('usage: web-font.py OUT FULL_FONT ASSET_TREE SOURCE_DIR...')
    out, full, asset_tree, source_dirs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    for d in [asset_tree] + source_dirs:
        if not os.path.isdir(d):
            sys.exit('web-font.py: %s is not a folder' % d)
    chars = characters(asset_tree, source_dirs)
    font = TTFont(full)
    options = subset.Options()
    options.layout_features = ['*']  # kerning among them
    options.legacy_kern = True
    options.notdef_outline = True
    options.hinting = False  # the page's rasteriser does not hint
    options.drop_tables += ['FFTM', 'MATH']
    options.name_IDs = ['*']  # the licence travels with the font
    options.name_languages = ['*']
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    font.save(out)
    print('web-font.py: %d characters, %d bytes (from %d)' % (len(chars), os.path.getsize(out), os.path.getsize(full)))


if __name__ == '__main__':
    main()
