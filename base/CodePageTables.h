// The byte tables of the code pages that CCodePageConverter knows, as plain
// data: CEString reads the Windows 1252 table without linking the converter.
#pragma once

namespace CodePageTables {

// UCS-2 values of the bytes 0x80-0xFF (index: byte - 0x80); 0 where undefined.
extern const char16_t kWindows1252[128];
extern const char16_t kMacRoman[128];
extern const char16_t kDos437[128];
extern const char16_t kDos850[128];
extern const char16_t kWindows932[128];
extern const char16_t kWindows1255[128];
extern const char16_t kWindows1256[128];
extern const char16_t kWindows1253[128];
extern const char16_t kWindows1254[128];
extern const char16_t kWindows1258[128];
extern const char16_t kWindows874[128];
extern const char16_t kWindows1250[128];
extern const char16_t kWindows1251[128];
extern const char16_t kWindows1257[128];

// UCS-2 values of the DOS bytes 0x00-0x7F, display glyphs in place of the controls.
extern const char16_t kDosLow[128];
// UCS-2 values of all 256 bytes of EBCDIC 1141.
extern const char16_t kEbcdic1141[256];

// Byte tables given entry by entry: EBCDIC (international) to Windows 1252,
// all 256 bytes; Windows 1252 to PDFDocEncoding, 0x80-0xFF.
extern const unsigned char kEbcdicToAnsi[256];
extern const unsigned char kAnsiToPdf[128];

}  // namespace CodePageTables
