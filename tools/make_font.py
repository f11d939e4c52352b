#!/usr/bin/env python3
"""Builds the character font table (font_table.cpp) of the 8x8 and 8x16 cells
from the PSF console fonts of the console-setup fonts package: each code-page
437 byte takes the glyph that a font's Unicode table gives its character
(the mapping is read from the code page table in src/console/cp437.cpp).

usage: make_font.py CP437_CPP OUTPUT FONT8[,FALLBACK...] FONT16[,FALLBACK...]
"""
import gzip
import re
import sys


def fail(message):
    sys.stderr.write("make_font: " + message + "\n")
    sys.exit(1)


def code_page(path):
    """The Unicode character of each byte 0-255 from the C++ glyph table."""
    text = open(path, encoding="ascii").read()
    body = text[text.index("kGlyphs"):]
    body = body[body.index("{") + 1:body.index("};")]
    literals = re.findall(r'"((?:[^"\\]|\\.)*)"', body)
    if len(literals) != 256:
        fail("expected 256 glyphs in %s, found %d" % (path, len(literals)))
    chars = []
    for lit in literals:
        raw = lit.encode("latin-1").decode("unicode_escape").encode("latin-1").decode("utf-8")
        chars.append(raw)
    return chars


def read_psf(path):
    """(height, glyph list, {unicode character: glyph index})."""
    try:
        with gzip.open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        fail("cannot read the console font %s (%s); install the Debian package "
             "console-setup-linux (tools/install-deps)" % (path, e.strerror or e))
    table = {}
    if data[:2] == b"\x36\x04":  # version 1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        pos = 4 + count * height
        if mode & 2:
            index = 0
            while pos + 1 < len(data) and index < count:
                value = data[pos] | (data[pos + 1] << 8)
                pos += 2
                if value == 0xFFFF:
                    index += 1
                elif value != 0xFFFE:
                    table.setdefault(chr(value), index)
        return height, 8, glyphs, table
    if data[:4] == b"\x72\xb5\x4a\x86":  # version 2
        words = [int.from_bytes(data[4 * i:4 * i + 4], "little") for i in range(8)]
        header, flags, count, size, height, width = words[2:8]
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        pos = header + count * size
        if flags & 1:
            index = 0
            while pos < len(data) and index < count:
                if data[pos] == 0xFF:
                    index += 1
                    pos += 1
                    continue
                if data[pos] == 0xFE:  # sequences: not used for single characters
                    pos += 1
                    continue
                length = 1
                lead = data[pos]
                if lead >= 0xF0:
                    length = 4
                elif lead >= 0xE0:
                    length = 3
                elif lead >= 0xC0:
                    length = 2
                table.setdefault(data[pos:pos + length].decode("utf-8", "replace"), index)
                pos += length
        return height, width, glyphs, table
    fail("%s is not a PSF font" % path)


# Characters the fonts draw under a neighbouring code point.
ALIASES = {"\u25ba": "\u25b6", "\u25c4": "\u25c0"}


def find_glyph(fonts, ch):
    for candidate in (ch, ALIASES.get(ch)):
        for glyphs, table in fonts:
            if candidate is not None and candidate in table:
                return glyphs[table[candidate]]
    return None


def load_fonts(paths, height):
    fonts = []
    for path in paths.split(","):
        h, w, glyphs, table = read_psf(path)
        if h != height or w != 8:
            fail("%s has %dx%d cells, not 8x%d" % (path, w, h, height))
        fonts.append((glyphs, table))
    return fonts


def halve(tall):
    """An 8x16 glyph in 8 rows, each pair of rows merged."""
    return bytes(tall[2 * i] | tall[2 * i + 1] for i in range(8))


def unreliable_in_8x8(ch):
    """The console package's 8x8 fonts draw the Greek letters of the code
    page with other characters' glyphs (a box corner for Gamma, the
    identity sign for pi): those come from the 8x16 fonts."""
    return 0x370 <= ord(ch) <= 0x3FF


def glyph_table(chars, paths, height, taller=None):
    """Each byte's glyph from the first font that has it; for the 8x8 cells
    (`taller`: the 8x16 fonts) the glyphs the 8x8 fonts lack or draw wrongly
    are the 8x16 ones halved."""
    fonts = load_fonts(paths, height)
    rows = []
    for code, ch in enumerate(chars):
        if code == 0 or code == 0xFF:
            rows.append(bytes(height))  # blank cells, as the adapter has them
            continue
        glyph = None
        if taller is None or not unreliable_in_8x8(ch):
            glyph = find_glyph(fonts, ch)
        if glyph is None and taller is not None:
            tall = find_glyph(taller, ch)
            if tall is not None:
                glyph = halve(tall)
        if glyph is None:
            fail("no glyph for U+%04X (byte %02Xh) in %s" % (ord(ch), code, paths))
        rows.append(glyph[:height])
    return rows


def emit(out, name, rows, height):
    out.write("extern const uint8_t %s[256][%d];\n" % (name, height))
    out.write("const uint8_t %s[256][%d] = {\n" % (name, height))
    for code, row in enumerate(rows):
        out.write("    {%s},  // %02Xh\n" % (", ".join("0x%02X" % b for b in row), code))
    out.write("};\n")


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    chars = code_page(sys.argv[1])
    rows16 = glyph_table(chars, sys.argv[4], 16)
    rows8 = glyph_table(chars, sys.argv[3], 8, load_fonts(sys.argv[4], 16))
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write("// Generated by tools/make_font.py from the console fonts; do not edit.\n")
        out.write("#include <cstdint>\n\nnamespace zz::platform::font_data {\n\n")
        emit(out, "kGlyphs8x8", rows8, 8)
        out.write("\n")
        emit(out, "kGlyphs8x16", rows16, 16)
        out.write("\n}  // namespace zz::platform::font_data\n")


main()
