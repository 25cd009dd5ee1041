// The resources a page refers to by handle: fonts, images and panels
// (recorded content). The renderer makes them; the caller fills them, either
// after createResource or inside its resource callback's load operations.
#pragma once

#include <cstdint>

// The logical font description of createGdiFont (ZubRendererLogFont.h).
struct LOGFONTW;

class ZubRendererResource {
 public:
  static constexpr int32_t kFont = 0;
  static constexpr int32_t kPanel = 1;
  static constexpr int32_t kImage = 2;

  virtual ~ZubRendererResource() = default;
  // kFont, kPanel or kImage.
  virtual int32_t type() = 0;
  // 0; nothing calls it.
  virtual int32_t reserved() = 0;
};

class ZubRendererFontResource : public ZubRendererResource {
 public:
  // A FreeType face over font data in memory, a font file, or the font a
  // logical font description matches (its data, when given, draws). With
  // a_FitToWidths the glyphs are stretched to the advances they are given.
  virtual void createEmbeddedFont(const void* a_pData, uint32_t a_Size, bool a_FitToWidths) = 0;
  virtual void createNonEmbeddedFont(const char* a_pPath, bool a_FitToWidths) = 0;
  virtual void createGdiFont(const LOGFONTW* a_pLogFont, const void* a_pData, uint32_t a_Size, bool a_FitToWidths) = 0;
  // A font whose glyphs are panels the callback's findGlyph names.
  virtual void createUserFont(uintptr_t a_Font, uintptr_t a_Resources, const uint32_t* a_pTable, int32_t a_Count) = 0;
  virtual void setFontMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) = 0;
  virtual void setFontBBox(double a_X0, double a_Y0, double a_X1, double a_Y1) = 0;
  // By glyph name when one is given, else by character code; both outputs
  // are also inputs (a non-zero value counts as found).
  virtual int32_t mapCharacter(const char* a_pGlyphName, uint8_t a_CharCode, uint16_t* a_pUnicode,
                               uint16_t* a_pGlyphIndex) = 0;
};

class ZubRendererImageResource : public ZubRendererResource {
 public:
  // Pixel rows of a source format (2 to 6) with an optional palette of
  // 0x00RRGGBB entries; bottom-up unless a_TopDown.
  virtual void createImage(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                           const uint32_t* a_pPalette, int32_t a_PaletteSize) = 0;
  // A device-independent bitmap: its header, colour table and pixels in one
  // block, as large as the header says. False for a depth it cannot read.
  virtual bool createImageFromDib(const void* a_pDib) = 0;
  // A 1-bit (format 0) or 8-bit (format 2) alpha mask.
  virtual void createMask(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                          bool a_Invert) = 0;
  virtual void setMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) = 0;
};

class ZubRendererPanelResource : public ZubRendererResource {
 public:
  // The panel's box from two opposite corners; its content is recorded
  // between the renderer's startResource and endResource of this panel.
  virtual void createPanel(double a_X0, double a_Y0, double a_X1, double a_Y1) = 0;
};
