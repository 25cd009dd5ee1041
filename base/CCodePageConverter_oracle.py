#!/usr/bin/env python3
"""Compares every table that CCodePageConverter builds with tables no one here
wrote: Python's codecs, glibc's iconv for EBCDIC 1141 (which Python lacks),
and PDFDocEncoding as the PDF reference prints it (no codec has it).

Usage: CCodePageConverter_oracle.py <codepage_dump>

The dump prints the 512-byte block of every pair of identifiers from -1 to 23.
Every entry must equal the oracle's, except the entries listed below, where
this system's tables differ on purpose; each of those must hold its listed
value. Run with --list to print the list.
"""
import subprocess
import sys

(ANSI, MAC, PC, PCA, PDF, SJIS, HANGUL, GB2312, BIG5, HEBREW, ARABIC, GREEK, TURKISH,
 VIETNAMESE, THAI, EAST_EUROPE, CYRILLIC, BALTIC, UNICODE, UTF8, EBCDIC, EBCDIC_GERMAN,
 IDENTITY) = range(23)
NO_BYTE = 0x5F  # '_': a character the target lacks

# Sources with a Unicode form, and the codec that is their oracle.
UNICODE_CODECS = {
    ANSI: 'cp1252', MAC: 'mac_roman', PC: 'cp437', PCA: 'cp850', SJIS: 'cp932',
    HANGUL: 'cp949', GB2312: 'cp936', BIG5: 'cp950', HEBREW: 'cp1255', ARABIC: 'cp1256',
    GREEK: 'cp1253', TURKISH: 'cp1254', VIETNAMESE: 'cp1258', THAI: 'cp874',
    EAST_EUROPE: 'cp1250', CYRILLIC: 'cp1251', BALTIC: 'cp1257',
}

# The display glyphs that DOS shows for the control bytes.
DOS_GLYPHS = {
    0x01: 0x263A, 0x02: 0x263B, 0x03: 0x2665, 0x04: 0x2666, 0x05: 0x2663, 0x06: 0x2660,
    0x07: 0x2022, 0x08: 0x25D8, 0x09: 0x25CB, 0x0A: 0x25D9, 0x0B: 0x2642, 0x0C: 0x2640,
    0x0D: 0x266A, 0x0E: 0x266B, 0x0F: 0x263C, 0x10: 0x25BA, 0x11: 0x25C4, 0x12: 0x2195,
    0x13: 0x203C, 0x14: 0x00B6, 0x15: 0x00A7, 0x16: 0x25AC, 0x17: 0x21A8, 0x18: 0x2191,
    0x19: 0x2193, 0x1A: 0x2192, 0x1B: 0x2190, 0x1C: 0x221F, 0x1D: 0x2194, 0x1E: 0x25B2,
    0x1F: 0x25BC, 0x7F: 0x2302,
}

# Unicode forms: byte -> (value, why), where the table differs from the codec.
UNICODE_DIFFERENCES = {
    ANSI: {b: (b, 'undefined in Windows 1252, gives its own value') for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D)},
    PC: {b: (u, 'DOS display glyph') for b, u in DOS_GLYPHS.items()},
    PCA: {b: (u, 'DOS display glyph') for b, u in DOS_GLYPHS.items()},
    SJIS: {0x80: (0, 'single bytes are ASCII and half-width katakana only'),
           0xA0: (0, 'single bytes are ASCII and half-width katakana only'),
           0xFD: (0, 'single bytes are ASCII and half-width katakana only'),
           0xFE: (0, 'single bytes are ASCII and half-width katakana only'),
           0xFF: (0, 'single bytes are ASCII and half-width katakana only')},
}

# PDFDocEncoding where it differs from Latin-1: code -> character. 0x7F, 0x9F
# and 0xAD are undefined.
PDF_DOC = {
    0x18: 0x02D8, 0x19: 0x02C7, 0x1A: 0x02C6, 0x1B: 0x02D9, 0x1C: 0x02DD, 0x1D: 0x02DB,
    0x1E: 0x02DA, 0x1F: 0x02DC, 0x80: 0x2022, 0x81: 0x2020, 0x82: 0x2021, 0x83: 0x2026,
    0x84: 0x2014, 0x85: 0x2013, 0x86: 0x0192, 0x87: 0x2044, 0x88: 0x2039, 0x89: 0x203A,
    0x8A: 0x2212, 0x8B: 0x2030, 0x8C: 0x201E, 0x8D: 0x201C, 0x8E: 0x201D, 0x8F: 0x2018,
    0x90: 0x2019, 0x91: 0x201A, 0x92: 0x2122, 0x93: 0xFB01, 0x94: 0xFB02, 0x95: 0x0141,
    0x96: 0x0152, 0x97: 0x0160, 0x98: 0x0178, 0x99: 0x017D, 0x9A: 0x0131, 0x9B: 0x0142,
    0x9C: 0x0153, 0x9D: 0x0161, 0x9E: 0x017E, 0xA0: 0x20AC,
}
PDF_UNDEFINED = (0x7F, 0x9F, 0xAD)

# Byte pairs whose characters go to their positions in the target: the
# source's and the target's oracle, and byte -> (value, why) where the table
# differs on purpose. DOS 850 is code page 858 here (the euro sign at 0xD5).
ANSI_UNDEFINED = 'undefined in Windows 1252'
CHARACTER_PAIRS = {
    (ANSI, PCA): ('cp1252', 'cp858', {
        0x81: (0x87, ANSI_UNDEFINED), 0x84: (0x22, 'low double quote as a quote'),
        0x8D: (0xC8, ANSI_UNDEFINED), 0x8E: (0xC9, 'Z with caron to a box corner'),
        0x8F: (0xCA, ANSI_UNDEFINED), 0x90: (0xCB, ANSI_UNDEFINED),
        0x91: (0x27, 'single quote as apostrophe'), 0x92: (0x27, 'single quote as apostrophe'),
        0x93: (0x22, 'double quote as a quote'), 0x95: (0xFA, 'bullet as middle dot'),
        0x96: (0x2D, 'dash as hyphen'), 0x97: (0x2D, 'dash as hyphen'),
        0x9D: (0xCD, ANSI_UNDEFINED), 0x9E: (0xCD, 'z with caron to a box line'),
        0xA0: (NO_BYTE, 'no-break space is not mapped')}),
    (PC, ANSI): ('cp437', 'cp1252', {
        0xD5: (0x80, 'box corner to the euro sign'), 0xDD: (0xA6, 'half block as broken bar'),
        0xE2: (0xC3, 'Gamma'), 0xE3: (0xF0, 'pi'), 0xE4: (0xD3, 'Sigma'), 0xE5: (0xF3, 'sigma'),
        0xE7: (0xF4, 'tau'), 0xE8: (0xD6, 'Phi'), 0xE9: (0xC8, 'Theta'), 0xEA: (0xD9, 'Omega'),
        0xEB: (0xE4, 'delta'), 0xEC: (0xF9, 'infinity'), 0xED: (0xF6, 'phi'),
        0xEE: (0xE5, 'epsilon'), 0xF5: (0xA7, 'integral half as section sign'),
        0xF9: (0x95, 'bullet operator as bullet'),
        0xFF: (NO_BYTE, 'no-break space is not mapped')}),
    (PC, PCA): ('cp437', 'cp858', {
        0xE6: (NO_BYTE, 'micro sign is not mapped'), 0xFA: (NO_BYTE, 'middle dot is not mapped')}),
    (PCA, PC): ('cp858', 'cp437', {
        0xD3: (0x7C, 'E with diaeresis as a bar'),
        0xE6: (NO_BYTE, 'micro sign is not mapped'), 0xFA: (NO_BYTE, 'middle dot is not mapped')}),
    (PCA, ANSI): ('cp858', 'cp1252', {0xFF: (NO_BYTE, 'no-break space is not mapped')}),
}

# The same pairs against code page 850 itself, which lacks the euro sign.
EURO_OF_858 = {
    (ANSI, PCA): {0x80: (0xD5, 'euro sign at 0xD5, as code page 858 has it')},
    (PCA, ANSI): {0xD5: (0x80, 'euro sign at 0xD5, as code page 858 has it')},
}

EBCDIC_1141_CONTROLS = 'EBCDIC control, not mapped'
EBCDIC_1141_DIFFERENCES = {b: (0, EBCDIC_1141_CONTROLS) for b in range(0x01, 0x40)}
EBCDIC_1141_DIFFERENCES.update({0x41: (0, 'no-break space, not mapped'), 0xFF: (0, EBCDIC_1141_CONTROLS)})
# Code page 273 against 1141: 1141 has the euro sign at 0x9F, and 0xBC is the
# overline in 273, which this system (as glibc's 1141) reads as the macron.
EBCDIC_273_DIFFERENCES = dict(EBCDIC_1141_DIFFERENCES)
EBCDIC_273_DIFFERENCES.update({0x9F: (0x80, 'euro sign of 1141'), 0xBC: (0xAF, 'overline as macron')})

# EBCDIC (international) to Ansi: control bytes give the controls code page
# 500 gives them, ASCII graphic characters their code page 500 positions,
# every other byte the next number from 0xA0 on, in EBCDIC order. Where the
# table reads a byte otherwise: byte -> (kind, value, why).
EBCDIC_DIFFERENCES = {
    0x6A: ('ascii', 0x7C, "'|' is taken from 0x6A, where code page 500 has the broken bar"),
    0xBB: ('other', None, "code page 500's '|', numbered"),
    0xE1: ('fixed', 0x9F, 'division sign takes the one control value left over'),
    0xFF: ('other', None, 'numbered, not the control U+009F'),
}


def decode(codec, byte):
    try:
        return ord(bytes([byte]).decode(codec))
    except UnicodeDecodeError:
        return None


def position(source_codec, target_codec, byte):
    unit = decode(source_codec, byte) if source_codec != 'ibm1141' else IBM1141[byte]
    if unit is None:
        return NO_BYTE
    try:
        encoded = chr(unit).encode(target_codec)
    except UnicodeEncodeError:
        return NO_BYTE
    return encoded[0] if len(encoded) == 1 else NO_BYTE


def read_ibm1141():
    run = subprocess.run(['iconv', '-f', 'IBM1141', '-t', 'UTF-16BE'], input=bytes(range(256)),
                         capture_output=True, check=True)
    units = [int.from_bytes(run.stdout[2 * i:2 * i + 2], 'big') for i in range(256)]
    if len(run.stdout) != 512:
        raise SystemExit('iconv did not give one unit per EBCDIC 1141 byte')
    return units


IBM1141 = read_ibm1141()


def pdf_position(unit):
    if unit is None:
        return NO_BYTE
    for code, char in PDF_DOC.items():
        if char == unit:
            return code
    if unit < 0x100 and unit not in PDF_DOC and unit not in PDF_UNDEFINED:
        return unit
    return NO_BYTE


def ebcdic_oracle():
    entries, number = [], 0xA0
    for byte in range(256):
        unit = decode('cp500', byte)
        kind, value, _ = EBCDIC_DIFFERENCES.get(byte, (None, None, None))
        if kind is None:
            kind = 'control' if unit < 0x20 or 0x7F <= unit <= 0x9F else 'ascii' if unit < 0x7F else 'other'
            value = unit
        if kind == 'other':
            value, number = number, number + 1
        entries.append(value)
    return entries


class Check:
    def __init__(self):
        self.failures = 0
        self.listed = []

    def table(self, name, actual, oracle, differences):
        """oracle: the oracle's entries; differences: byte -> (value, why)."""
        bad = []
        for byte, (got, want) in enumerate(zip(actual, oracle)):
            if byte in differences:
                want = differences[byte][0]
                self.listed.append('%s 0x%02X: 0x%X (oracle 0x%X), %s' %
                                   (name, byte, want, oracle[byte], differences[byte][1]))
                if oracle[byte] == want:
                    bad.append('0x%02X listed as a difference, but the oracle agrees (0x%X)' % (byte, want))
            if got != want:
                bad.append('0x%02X is 0x%X, expected 0x%X' % (byte, got, want))
        if bad:
            self.failures += 1
            print('FAIL %s:\n  %s' % (name, '\n  '.join(bad)))


def unicode_form(block):
    return [int.from_bytes(block[2 * i:2 * i + 2], sys.byteorder) for i in range(256)]


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    dump = subprocess.run([sys.argv[1]], capture_output=True, check=True, text=True).stdout
    tables = {}
    for line in dump.splitlines():
        source, target, block = line.split()
        tables[int(source), int(target)] = bytes.fromhex(block)
    if len(tables) != 25 * 25:
        raise SystemExit('the dump holds %d pairs, not 625' % len(tables))

    check = Check()
    ascii_rest = [b if b < 0x80 else NO_BYTE for b in range(256)]
    for (source, target), block in sorted(tables.items()):
        name = 'pair (%d, %d)' % (source, target)
        entries = list(block[:256])
        if IDENTITY in (source, target):
            unicode = UNICODE in (source, target)
            if not unicode:
                check.table(name + ' unused half', list(block[256:]), [0] * 256, {})
            actual = unicode_form(block) if unicode else entries
            check.table(name + (' Unicode identity' if unicode else ' byte identity'), actual, list(range(256)), {})
        elif target == UNICODE and source in UNICODE_CODECS:
            codec = UNICODE_CODECS[source]
            oracle = [decode(codec, b) or 0 for b in range(256)]
            check.table('%s (%s to UCS-2)' % (name, codec), unicode_form(block), oracle,
                        UNICODE_DIFFERENCES.get(source, {}))
        elif source == target:
            check.table(name + ' byte identity', entries, list(range(256)), {})
        elif (source, target) in CHARACTER_PAIRS:
            source_codec, target_codec, differences = CHARACTER_PAIRS[source, target]
            oracle = [position(source_codec, target_codec, b) if b >= 0x80 else b for b in range(256)]
            check.table('%s (%s to %s)' % (name, source_codec, target_codec), entries, oracle, differences)
            if (source, target) in EURO_OF_858:
                codecs = [c.replace('cp858', 'cp850') for c in (source_codec, target_codec)]
                oracle = [position(codecs[0], codecs[1], b) if b >= 0x80 else b for b in range(256)]
                check.table('%s (%s to %s)' % (name, codecs[0], codecs[1]), entries, oracle,
                            {**differences, **EURO_OF_858[source, target]})
        elif (source, target) == (ANSI, PDF):
            oracle = [pdf_position(decode('cp1252', b)) if b >= 0x80 else b for b in range(256)]
            differences = {b: (b, ANSI_UNDEFINED + ', kept') for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}
            differences[0xA0] = (0xA0, 'no-break space, kept (PDFDocEncoding has the euro sign there)')
            differences[0xAD] = (0xAD, 'soft hyphen, kept')
            check.table(name + ' (cp1252 to PDFDocEncoding)', entries, oracle, differences)
        elif (source, target) == (EBCDIC, ANSI):
            check.table(name + ' (EBCDIC by cp500 to Ansi)', entries, ebcdic_oracle(), {})
            if sorted(entries) != list(range(256)):
                check.failures += 1
                print('FAIL %s: not one-to-one' % name)
        elif (source, target) == (EBCDIC_GERMAN, ANSI):
            oracle = [position('ibm1141', 'cp1252', b) for b in range(256)]
            check.table(name + ' (glibc IBM1141 to cp1252)', entries, oracle, EBCDIC_1141_DIFFERENCES)
            oracle = [position('cp273', 'cp1252', b) for b in range(256)]
            check.table(name + ' (cp273 to cp1252)', entries, oracle, EBCDIC_273_DIFFERENCES)
        else:
            check.table(name + ' (ASCII, then no byte)', entries, ascii_rest, {})

    check.listed.extend('pair (20, 0) 0x%02X: %s, %s' % (b, kind, why)
                        for b, (kind, _, why) in sorted(EBCDIC_DIFFERENCES.items()))
    if '--list' in sys.argv:
        print('\n'.join(check.listed))
    print('%d pairs checked, %d entries differ from the oracles on purpose, %d tables wrong' %
          (len(tables), len(check.listed), check.failures))
    return 1 if check.failures else 0


if __name__ == '__main__':
    sys.exit(main())
