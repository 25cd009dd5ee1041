/*
 * Fills the fonts, images and panels that a caller's resource callback describes. A font ends up
 * with either a face, which the three face-building creators hand to takeFace, or the glyph table
 * of a user font, and each creator clears what the other kind left behind. Images convert the
 * caller's rows into ImageBuffers, a bitmap block first passing through ReadDib, while a panel
 * keeps a box and a macro that replay runs on a target.
 */
#include "renderer/resources/Resources.h"

#include <cmath>

#include "base/CError.h"
#include "renderer/fonts/HB_FontFace.h"
#include "renderer/include/ZubRendererLogFont.h"
#include "renderer/resources/Dib.h"

ZubRendererImplFont::ZubRendererImplFont(ZubRendererImpl* a_pOwner, int32_t a_Antialias)
    : m_pOwner(a_pOwner), m_Antialias(a_Antialias) {}

// Defined here, where HB_FontFace is a complete type, because unique_ptr needs the full type to
// delete the face.
ZubRendererImplFont::~ZubRendererImplFont() = default;

// The face is kept even when it reports an error, so a non-null m_pFace does not mean that the
// font loaded.
void ZubRendererImplFont::takeFace(std::unique_ptr<HB_FontFace> a_pFace, bool a_FitToWidths,
                                   const char* a_pOperation) {
  m_pFace = std::move(a_pFace);
  m_Table.clear();
  m_FitToWidths = a_FitToWidths;
  if (m_pFace->lastError() < 1) {
    CError::Info("%s: ok", a_pOperation);
  } else {
    const char* t_pText = m_pFace->lastErrorText();
    CError::Error("%s: freetype error %d - %s", a_pOperation, m_pFace->lastError(), t_pText != nullptr ? t_pText : "");
  }
}

void ZubRendererImplFont::createEmbeddedFont(const void* a_pData, uint32_t a_Size, bool a_FitToWidths) {
  // The old face goes before the new one is built, so the two never exist side by side in this
  // font.
  m_pFace.reset();
  takeFace(std::make_unique<HB_FontFace>(a_pData, a_Size, m_Antialias), a_FitToWidths, "createEmbeddedFont");
}

void ZubRendererImplFont::createNonEmbeddedFont(const char* a_pPath, bool a_FitToWidths) {
  m_pFace.reset();
  takeFace(std::make_unique<HB_FontFace>(a_pPath, m_Antialias), a_FitToWidths, "createNonEmbeddedFont");
}

void ZubRendererImplFont::createGdiFont(const LOGFONTW* a_pLogFont, const void* a_pData, uint32_t a_Size,
                                        bool a_FitToWidths) {
  m_pFace.reset();
  // A missing description matches like an empty one.
  const LOGFONTW t_Empty{};
  takeFace(std::make_unique<HB_FontFace>(a_pLogFont != nullptr ? *a_pLogFont : t_Empty, a_pData, a_Size, m_Antialias),
           a_FitToWidths, "createGdiFont");
}

// Copies the table, so the caller's array may go after the call; a null table or a count below 1
// leaves it empty. With the face gone, mapCharacter answers 0 for such a font.
void ZubRendererImplFont::createUserFont(uintptr_t a_Font, uintptr_t a_Resources, const uint32_t* a_pTable,
                                         int32_t a_Count) {
  m_pFace.reset();
  m_Table.clear();
  if (a_pTable != nullptr && a_Count > 0) {
    m_Table.assign(a_pTable, a_pTable + a_Count);
  }
  m_Font = a_Font;
  m_Resources = a_Resources;
}

void ZubRendererImplFont::setFontMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) {
  m_FontMatrix = Matrix(a_Xx, a_Yx, a_Xy, a_Yy, a_X0, a_Y0);
}

void ZubRendererImplFont::setFontBBox(double a_X0, double a_Y0, double a_X1, double a_Y1) {
  m_BBox[0] = a_X0;
  m_BBox[1] = a_Y0;
  m_BBox[2] = a_X1;
  m_BBox[3] = a_Y1;
}

int32_t ZubRendererImplFont::mapCharacter(const char* a_pGlyphName, uint8_t a_CharCode, uint16_t* a_pUnicode,
                                          uint16_t* a_pGlyphIndex) {
  if (m_pFace == nullptr) {
    return 0;
  }
  // Null outputs are read as 0 and not written.
  uint16_t t_Unicode = a_pUnicode != nullptr ? *a_pUnicode : 0;
  uint16_t t_Glyph = a_pGlyphIndex != nullptr ? *a_pGlyphIndex : 0;
  // Both values go in as well as out, and they are copied back even when the result is 0.
  const bool t_Result = m_pFace->mapCharacter(a_pGlyphName, a_CharCode, t_Unicode, t_Glyph);
  if (a_pUnicode != nullptr) {
    *a_pUnicode = t_Unicode;
  }
  if (a_pGlyphIndex != nullptr) {
    *a_pGlyphIndex = t_Glyph;
  }
  return t_Result ? 1 : 0;
}

void ZubRendererImplImage::createImage(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height,
                                       bool a_TopDown, const uint32_t* a_pPalette, int32_t a_PaletteSize) {
  m_pImage.reset();
  // A new image also drops the mask, so createMask has to come after createImage.
  m_pMask.reset();
  if (a_pRows == nullptr) {
    return;
  }
  m_pImage = std::make_unique<ImageBuffer>();
  // The result is not passed on: when the fill fails, m_pImage is set but holds no surface.
  m_pImage->fillImage(a_Format, a_pRows, a_Width, a_Height, a_TopDown, a_pPalette, a_PaletteSize);
}

bool ZubRendererImplImage::createImageFromDib(const void* a_pDib) {
  if (a_pDib == nullptr) {
    return false;
  }
  DibImage t_Dib;
  // Leaving here keeps the previous image and mask, as createImage has not run yet.
  if (ReadDib(a_pDib, t_Dib) != DibResult::kRead) {
    return false;
  }
  createImage(t_Dib.format, t_Dib.pixels, t_Dib.width, t_Dib.height, t_Dib.topDown,
              t_Dib.palette.empty() ? nullptr : t_Dib.palette.data(), static_cast<int32_t>(t_Dib.palette.size()));
  return true;
}

void ZubRendererImplImage::createMask(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height,
                                      bool a_TopDown, bool a_Invert) {
  m_pMask.reset();
  if (a_pRows == nullptr) {
    return;
  }
  m_pMask = std::make_unique<ImageBuffer>();
  m_pMask->fillMask(a_Format, a_pRows, a_Width, a_Height, a_TopDown, a_Invert);
}

void ZubRendererImplImage::setMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) {
  m_Matrix = Matrix(a_Xx, a_Yx, a_Xy, a_Yy, a_X0, a_Y0);
}

void ZubRendererImplPanel::createPanel(double a_X0, double a_Y0, double a_X1, double a_Y1) {
  // The corners may come in any order: (10, 50) and (4, 20) give the origin (4, 20), width 6 and
  // height 30.
  m_Box = Rectangle{std::fmin(a_X0, a_X1), std::fmin(a_Y0, a_Y1), std::fabs(a_X1 - a_X0), std::fabs(a_Y1 - a_Y0)};
  // A repeated call changes the box but keeps the content already there.
  if (m_pContent == nullptr) {
    m_pContent = std::make_unique<ZubRendererImplMacro>();
  }
}

bool ZubRendererImplPanel::replay(ZubRenderer* a_pTarget, uint64_t* a_pBudget) {
  // A panel that was never created counts as replayed, with nothing drawn.
  return m_pContent == nullptr || m_pContent->replay(a_pTarget, a_pBudget);
}
