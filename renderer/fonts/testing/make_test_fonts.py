#!/usr/bin/python3
"""Builds the tiny TrueType fonts that the font tests need where no
installed font will do, byte for byte the fonts kept beside this script in
fonts/. Usage: make_test_fonts.py OUTPUT_DIRECTORY

  symbol.ttf    only a Microsoft symbol charmap (3,0): "A" at 0xF041, "B" at
                0xF142, "C" at 0x0043, "kelvu.D" (a name the Adobe Glyph List
                does not know) at 0xF244
  macroman.ttf  only an Apple Roman charmap (1,0): "A" at 0x41, glyphs at 0x80
                and 0x81; no glyph names (a post table of format 3), so that
                FreeType makes no Unicode charmap from them
  zeroem.bdf    a bitmap font, for which FreeType reports 0 units per em (it
                refuses a TrueType font that says so)
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def build(path, glyphs, subtables, post_format=2):
    """glyphs: [(name, advance)]; subtables: [(platform, encoding, format, {code: name})]."""
    builder = FontBuilder(1000, isTTF=True)
    names = [".notdef"] + [name for name, _ in glyphs]
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({})
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = []
    for platform, encoding, form, mapping in subtables:
        table = CmapSubtable.newSubtable(form)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = mapping
        cmap.tables.append(table)
    builder.font["cmap"] = cmap
    outlines = {".notdef": box(500)}
    metrics = {".notdef": (500, 50)}
    for name, advance in glyphs:
        outlines[name] = box(advance)
        metrics[name] = (advance, 50)
    builder.setupGlyf(outlines)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": os.path.splitext(os.path.basename(path))[0], "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost(keepGlyphNames=post_format == 2)
    # A fixed date, so that the fonts come out byte for byte the same each time.
    head = builder.font["head"]
    head.created = head.modified = timestampFromString("Mon Jan  1 00:00:00 2024")
    builder.font.recalcTimestamp = False
    builder.save(path)


BDF = """STARTFONT 2.1
FONT -kelvu-zeroem-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 -1
STARTPROPERTIES 4
FONT_ASCENT 7
FONT_DESCENT 1
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
SWIDTH 600 0
DWIDTH 5 0
BBX 4 6 0 0
BITMAP
60
90
90
F0
90
90
ENDCHAR
STARTCHAR B
ENCODING 66
SWIDTH 1500 0
DWIDTH 12 0
BBX 4 6 1 0
BITMAP
E0
90
E0
90
90
E0
ENDCHAR
ENDFONT
"""


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    build(os.path.join(out, "symbol.ttf"), [("A", 600), ("B", 700), ("C", 800), ("kelvu.D", 900)],
          [(3, 0, 4, {0xF041: "A", 0xF142: "B", 0x0043: "C", 0xF244: "kelvu.D"})])
    build(os.path.join(out, "macroman.ttf"), [("A", 600), ("glyph2", 700), ("glyph3", 800)],
          [(1, 0, 6, {0x41: "A", 0x80: "glyph2", 0x81: "glyph3"})], post_format=3)
    with open(os.path.join(out, "zeroem.bdf"), "w", encoding="ascii") as bdf:
        bdf.write(BDF)


if __name__ == "__main__":
    main()
