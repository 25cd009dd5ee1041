// The caller's answers to what only it knows: the resources a page names,
// colour spaces, graphics states, glyphs of user fonts, and text it turns
// into glyph drawing. Installed with ZubRenderer::setResourceCallback; the
// renderer does not own it. Handles are the caller's own values; 0 means
// none.
//
// Every call comes on the renderer's thread, inside the renderer operation
// that needs it. A callback may:
// - call the operations of that renderer: draw, set fonts and colours, and
//   record a panel it is handed between startResource and endResource;
// - end the document with endDoc; the operation that called then draws
//   nothing more;
// - delete the renderer with ZubRendererDelete, which then takes effect
//   when the renderer operation that called the callback returns.
// A callback must not:
// - leave a recording open: one that startResource began during the call
//   and endResource did not end is ended (and traced) when the call returns;
// - keep or delete a resource it is handed (it is the renderer's), or use
//   it after the call;
// - delete the renderer in any way but ZubRendererDelete, or call it from
//   another thread.
#pragma once

#include <cstdint>

class ZubRendererFontResource;
class ZubRendererImageResource;
class ZubRendererPanelResource;

class ZubRendererResourceCallback {
 public:
  // The first slot; the library never calls it.
  virtual ~ZubRendererResourceCallback() = default;
  // Fill the new resource for a handle met for the first time; the
  // resource belongs to the renderer.
  virtual void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) = 0;
  virtual void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) = 0;
  virtual void loadInlineImage(uintptr_t a_First, uintptr_t a_Second, ZubRendererImageResource* a_pImage) = 0;
  virtual void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) = 0;
  virtual void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) = 0;
  // Names of the current resource dictionary turned into handles.
  virtual uintptr_t findFont(uintptr_t a_Resources, const char* a_pName) = 0;
  virtual uintptr_t findColorSpace(uintptr_t a_Resources, const char* a_pName) = 0;
  // *a_pKind (-1 on the call) becomes 1 for a panel, 2 for an image.
  virtual uintptr_t findObject(uintptr_t a_Resources, const char* a_pName, int32_t* a_pKind) = 0;
  virtual uintptr_t findGlyph(uintptr_t a_Font, int32_t a_GlyphCode) = 0;
  // Returned as the result of the renderer's doDrawText.
  virtual int32_t drawText(uintptr_t a_Font, const char* a_pText, int32_t a_Length) = 0;
  virtual void setColorStroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setColorNonstroking(uintptr_t a_ColorSpace, const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setGraphicsState(uintptr_t a_Resources, const char* a_pName) = 0;
};
