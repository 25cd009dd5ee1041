// A font face that cairo draws with: one FreeType face, from a font file, a
// font program in memory or a logical font, and the cairo font face made from
// it. The FreeType face answers character mapping and glyph metrics.
//
// Each face has a FreeType library of its own, so faces need no lock. Once
// the cairo font face is made from the FreeType face, a keep-alive record on
// it owns the FreeType face and the font data: both live as long as cairo
// keeps the font face, also after the HB_FontFace is gone.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>

#include "renderer/include/ZubRendererLogFont.h"

#include "renderer/values/Geometry.h"

class DrawingContext;
class Glyphs;

// One glyph's metrics in em units: font units divided by the face's units
// per em, or by 1000 for a face that reports none.
struct GlyphMetrics {
  double horiBearingX = 0.0;
  double horiBearingY = 0.0;
  double width = 0.0;
  double height = 0.0;
  double horiAdvance = 0.0;
  double vertAdvance = 0.0;
  bool valid = false;
};

// Holds one reference to a cairo font face, or none.
class FontFace {
 public:
  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  virtual ~FontFace() { release(); }

  // Drops the reference; the object then holds no face.
  void release();
  cairo_font_face_t* cairoFontFace() const { return m_pCairoFace; }

 protected:
  cairo_font_face_t* m_pCairoFace = nullptr;
};

class HB_FontFace : public FontFace {
 public:
  // The antialias code is the renderer's (0 best, 1 good, 2 gray, 3
  // subpixel, 4 none). A face that failed to open has lastError() != 0 and
  // no FreeType face; it maps nothing and draws nothing.
  //
  // A logical font with data (a_Size > 0) is drawn and mapped by the face
  // over the data; without data, by the installed font that fontconfig
  // matches, and the trace says when its family stands in for the face name.
  HB_FontFace(const LOGFONTW& a_Font, const void* a_pData, uint32_t a_Size, int32_t a_Antialias);
  // A font program in memory, copied. Null data or a size of 0 opens nothing
  // (the bytes are never taken for a path).
  HB_FontFace(const void* a_pData, uint32_t a_Size, int32_t a_Antialias);
  HB_FontFace(const char* a_pPath, int32_t a_Antialias);
  ~HB_FontFace() override;

  bool createFromLogFont(const LOGFONTW& a_Font, const void* a_pData, uint32_t a_Size);
  bool createFromData(const void* a_pData, uint32_t a_Size);
  bool createFromFile(const char* a_pPath);

  // Puts the face on the context, with the font options of the antialias
  // code; false (and the context's font face cleared) without a usable face.
  bool cairoFace(DrawingContext* a_pContext);

  // Text drawing with the context's text state (HB_FontFaceText.cpp; glyph
  // space as TextRendering.h tells). The results are for tests; callers
  // need not look at them.
  //
  // A run of displacements, drawn in one cairo call per rendering step; the
  // text matrix advances by the run. With a_FitToWidths each glyph is
  // stretched so that its own advance equals its displacement. The context's
  // font size is left at 1.
  bool showGlyphs(DrawingContext* a_pContext, Glyphs& a_Run, bool a_FitToWidths);
  // Records in glyph space a_Glyph (after the text matrix), by the text
  // state's rendering mode: fill, stroke (nothing at a line width of 0),
  // fill and stroke glyph by glyph (only fill at a line width of 0), the
  // outlines added to the path for the clip modes 5 to 8, nothing for the
  // invisible mode, 3, 9 and unknown modes.
  bool renderGlyphs(DrawingContext* a_pContext, const cairo_glyph_t* a_pRecords, int32_t a_Count,
                    const Matrix& a_Glyph);
  // A run of absolute positions at the text state's font size, squeezed by
  // the horizontal scaling. The text matrix does not advance, and the
  // horizontal scale stays in the context's user-space matrix until the
  // caller restores a saved graphics state.
  void showGlyphsWithKernings(DrawingContext* a_pContext, Glyphs& a_Run);
  // Eight doubles per glyph into a_pBoxes (see writeGlyphBoxes), with the
  // face's ascent and descent; false, nothing written, when a_Count is not
  // the run's count or the face cannot be put on the context.
  bool glyphBoxes(DrawingContext* a_pContext, const Glyphs& a_Run, int32_t a_Count, double* a_pBoxes);

  // Under the face's current charmap; 0 without a face.
  uint32_t charIndex(uint32_t a_Code) const;
  uint32_t nameIndex(const char* a_pName) const;
  static char16_t unicodeForGlyphName(const char* a_pName);
  static uint8_t glyphNameToMacCode(const char* a_pName);
  static uint32_t glyphNameToUnicode(const char* a_pName);

  // A glyph's horizontal advance in em units; glyphs are loaded unscaled and
  // unhinted, once per face.
  double glyphWidths(uint32_t a_Glyph);
  // All six metrics of the glyph, loaded as glyphWidths loads them.
  const GlyphMetrics& glyphMetrics(uint32_t a_Glyph);
  // How often a glyph was loaded from FreeType.
  uint32_t glyphLoads() const { return m_GlyphLoads; }

  // The character mapping of the font resources: by glyph name when a_pName
  // is not null, else by the character code. The Unicode value and the glyph
  // index are in and out: a non-zero value passed in counts as found. By
  // code the charmaps are tried in the order symbol (code, then 0xF000,
  // 0xF100, 0xF200 plus code), Unicode, Apple Roman, and a Unicode value
  // still missing comes from Windows-1252 or Mac OS Roman; by name the
  // Unicode value is the Adobe Glyph List's, the glyph is looked up through
  // the Unicode charmap, the Mac OS Roman code and the font's glyph names.
  // False only for a null glyph name.
  bool mapCharacter(const char* a_pName, uint8_t a_Code, uint16_t& a_Unicode, uint16_t& a_Glyph);
  bool mapCharacterCode(uint8_t a_Code, uint16_t& a_Unicode, uint16_t& a_Glyph);
  bool mapGlyphName(const char* a_pName, uint16_t& a_Unicode, uint16_t& a_Glyph);

  bool attachFile(const char* a_pPath);
  FT_UInt32* charsOfVariant(FT_ULong a_Selector) const;
  FT_UInt32* variantSelectors() const;
  FT_UInt32* variantsOfChar(FT_ULong a_Char) const;

  // FreeType's error of the last open or attach; 0 is success.
  int32_t lastError() const { return m_LastError; }
  const char* lastErrorText() const;
  FT_Face ftFace() const { return m_Face; }
  bool hasFaces() const { return m_Face != nullptr && m_pCairoFace != nullptr; }
  // The name of the current charmap's encoding ("Unicode", "MS-symbol",
  // ...); null when it has none of the known ones.
  const char* charmapName() const;

 private:
  struct KeepAlive;
  // The library and the font options; no face yet.
  explicit HB_FontFace(int32_t a_Antialias);
  static void destroyKeepAlive(void* a_pRecord);
  bool openMemoryFace(const void* a_pData, uint32_t a_Size);
  bool openFileFace(const char* a_pPath, FT_Long a_Index);
  void closeFace();
  bool selectCharmap(FT_Encoding a_Encoding);
  bool makeCairoFace();
  void setFontOptions(DrawingContext* a_pContext) const;

  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
  // Whether the keep-alive record on the cairo font face owns the face and
  // the data.
  bool m_FaceKeptByCairo = false;
  int32_t m_Antialias;
  cairo_font_options_t* m_pFontOptions = nullptr;
  GlyphMetrics m_Metrics[256];
  std::map<uint32_t, GlyphMetrics> m_LargeMetrics;
  uint32_t m_GlyphLoads = 0;
  int32_t m_LastError = 0;
  std::unique_ptr<unsigned char[]> m_pData;
};
