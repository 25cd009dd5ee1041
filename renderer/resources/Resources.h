// The renderer's resources: fonts, images and panels, which the caller fills
// through their interfaces (ZubRendererResource.h), either after
// createResource or inside its resource callback.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/include/ZubRendererResource.h"
#include "renderer/resources/ImageBuffer.h"
#include "renderer/resources/ZubRendererImplMacro.h"
#include "renderer/values/Geometry.h"

class HB_FontFace;
class ZubRendererImpl;

class ZubRendererImplFont : public ZubRendererFontResource {
 public:
  // The owner's font antialias code is read once, by whoever makes the font.
  ZubRendererImplFont(ZubRendererImpl* a_pOwner, int32_t a_Antialias);
  ~ZubRendererImplFont() override;
  ZubRendererImplFont(const ZubRendererImplFont&) = delete;
  ZubRendererImplFont& operator=(const ZubRendererImplFont&) = delete;

  int32_t type() override { return kFont; }
  int32_t reserved() override { return 0; }
  void createEmbeddedFont(const void* a_pData, uint32_t a_Size, bool a_FitToWidths) override;
  void createNonEmbeddedFont(const char* a_pPath, bool a_FitToWidths) override;
  void createGdiFont(const LOGFONTW* a_pLogFont, const void* a_pData, uint32_t a_Size, bool a_FitToWidths) override;
  void createUserFont(uintptr_t a_Font, uintptr_t a_Resources, const uint32_t* a_pTable, int32_t a_Count) override;
  void setFontMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) override;
  void setFontBBox(double a_X0, double a_Y0, double a_X1, double a_Y1) override;
  int32_t mapCharacter(const char* a_pGlyphName, uint8_t a_CharCode, uint16_t* a_pUnicode,
                       uint16_t* a_pGlyphIndex) override;

  // None for a user font and before a create operation.
  HB_FontFace* face() const { return m_pFace.get(); }
  bool fitToWidths() const { return m_FitToWidths; }
  ZubRendererImpl* owner() const { return m_pOwner; }
  uintptr_t fontHandle() const { return m_Font; }
  void setFontHandle(uintptr_t a_Font) { m_Font = a_Font; }
  uintptr_t resources() const { return m_Resources; }
  const std::vector<uint32_t>& table() const { return m_Table; }
  const Matrix& fontMatrix() const { return m_FontMatrix; }
  const double* bbox() const { return m_BBox; }
  int32_t antialias() const { return m_Antialias; }

 private:
  // Replaces the face and drops the user font's table; traces the result.
  void takeFace(std::unique_ptr<HB_FontFace> a_pFace, bool a_FitToWidths, const char* a_pOperation);

  std::unique_ptr<HB_FontFace> m_pFace;
  bool m_FitToWidths = false;
  ZubRendererImpl* m_pOwner;
  uintptr_t m_Font = 0;
  uintptr_t m_Resources = 0;
  std::vector<uint32_t> m_Table;
  Matrix m_FontMatrix;
  double m_BBox[4] = {0.0, 0.0, 0.0, 0.0};
  int32_t m_Antialias;
};

class ZubRendererImplImage : public ZubRendererImageResource {
 public:
  // With a_Keep clear, drawing the image deletes it.
  explicit ZubRendererImplImage(bool a_Keep) : m_Keep(a_Keep) {}

  int32_t type() override { return kImage; }
  int32_t reserved() override { return 0; }
  void createImage(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                   const uint32_t* a_pPalette, int32_t a_PaletteSize) override;
  bool createImageFromDib(const void* a_pDib) override;
  void createMask(int32_t a_Format, const void* a_pRows, int32_t a_Width, int32_t a_Height, bool a_TopDown,
                  bool a_Invert) override;
  void setMatrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0) override;

  ImageBuffer* image() const { return m_pImage.get(); }
  ImageBuffer* mask() const { return m_pMask.get(); }
  bool keep() const { return m_Keep; }
  const Matrix& matrix() const { return m_Matrix; }

 private:
  std::unique_ptr<ImageBuffer> m_pImage;
  std::unique_ptr<ImageBuffer> m_pMask;
  bool m_Keep;
  Matrix m_Matrix;
};

class ZubRendererImplPanel : public ZubRendererPanelResource {
 public:
  int32_t type() override { return kPanel; }
  int32_t reserved() override { return 0; }
  // The box from two opposite corners; a first call makes the recording,
  // later ones keep it and its content.
  void createPanel(double a_X0, double a_Y0, double a_X1, double a_Y1) override;

  // The recording onto the target, within the budget as the recording's
  // replay takes it; nothing without a recording.
  bool replay(ZubRenderer* a_pTarget, uint64_t* a_pBudget = nullptr);
  // None until createPanel.
  ZubRendererImplMacro* recorder() const { return m_pContent.get(); }
  const Rectangle& box() const { return m_Box; }

 private:
  Rectangle m_Box;
  std::unique_ptr<ZubRendererImplMacro> m_pContent;
};
