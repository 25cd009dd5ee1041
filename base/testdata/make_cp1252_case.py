# Run once: python3 make_cp1252_case.py > cp1252_case.txt
# Expected Windows-1252 case mapping per byte, from Python's cp1252 codec.
# A byte maps only when the codec decodes it and the case-changed character
# is one character that encodes back to one byte; Y/y with diaeresis
# (0x9F, 0xFF) are left out, as the string class leaves them unmapped.
import sys
out = sys.stdout
out.write("# Windows-1252 case tables: byte lower upper (hex), one line per byte.\n")
out.write("# Made once with Python 3's cp1252 codec: for each byte b, c = bytes([b]).decode('cp1252')\n")
out.write("# (undefined bytes map to themselves); lower/upper = c.lower()/c.upper() encoded back\n")
out.write("# with cp1252 when that gives one byte, else b. 0x9F and 0xFF are kept unmapped.\n")
def conv(b, f):
    if b in (0x9F, 0xFF):
        return b
    try:
        c = bytes([b]).decode('cp1252')
    except UnicodeDecodeError:
        return b
    m = f(c)
    try:
        e = m.encode('cp1252')
    except UnicodeEncodeError:
        return b
    return e[0] if len(e) == 1 else b
for b in range(256):
    out.write("%02X %02X %02X\n" % (b, conv(b, str.lower), conv(b, str.upper)))
