// The page renderer: the drawing interface that libZubRenderer32.so hands to
// its callers, and the library's exports.
//
// The operations follow the operators of PDF content streams. A document is
// drawn between startDoc and endDoc, each page between startPage and
// endPage; the output is chosen by the properties "OutputFormat" and
// "OutputFilename" before startDoc. A renderer belongs to the thread that
// created it. Handles of fonts, images, panels, colour spaces and resource
// dictionaries are the caller's values, interpreted only by its resource
// callback. The operations are in the order of the library's table; a caller
// compiled against this header calls them through it.
#pragma once

#include <cstdint>

#ifndef ZUB_RENDERER_API
#define ZUB_RENDERER_API __attribute__((visibility("default")))
#endif

class ZubRendererGlyphVector;
class ZubRendererImageResource;
class ZubRendererImageWriter;
class ZubRendererResource;
class ZubRendererResourceCallback;

class ZubRenderer {
 public:
  // Delete a renderer with ZubRendererDelete.
  virtual ~ZubRenderer() = default;

  // Properties: nonzero when stored (an empty name resets every property to
  // the thread's defaults) or copied; 0 for an unknown name.
  virtual int32_t setProperty(const char* a_pName, const char* a_pValue) = 0;
  virtual int32_t getProperty(const char* a_pName, char* a_pBuffer, int32_t a_Size) = 0;
  // The drawing context's cairo status and its text; 0 and "" without one.
  virtual void getLastError(int32_t* a_pStatus) = 0;
  virtual void getLastErrorText(char* a_pBuffer, uint32_t a_Size) = 0;
  virtual void reset() = 0;

  // Resources: 1 a panel, 2 an image, owned by the caller. A panel's
  // content is recorded between startResource and endResource.
  virtual ZubRendererResource* createResource(int32_t a_Type) = 0;
  virtual void startResource(ZubRendererResource* a_pResource) = 0;
  virtual void endResource(ZubRendererResource* a_pResource) = 0;
  virtual void setResourceCallback(ZubRendererResourceCallback* a_pCallback) = 0;

  // Documents and pages. startDoc's size in points is the page size of PDF
  // and PostScript; the page box is two opposite corners in user units, the
  // pixel sizes (0 for none) fix the resolution. setImageWriter after startDoc.
  virtual void startDoc(double a_Width, double a_Height) = 0;
  virtual void startPage(int32_t a_Page, double a_X0, double a_Y0, double a_X1, double a_Y1, int32_t a_PixelWidth,
                         int32_t a_PixelHeight) = 0;
  virtual void endPage() = 0;
  virtual void setImageWriter(ZubRendererImageWriter* a_pWriter) = 0;
  virtual void setResources(uintptr_t a_Resources) = 0;
  virtual void endDoc() = 0;
  virtual void discardPath() = 0;

  // Graphics state.
  virtual void doLineWidth(double a_Width) = 0;
  virtual void doMiterLimit(double a_Limit) = 0;
  virtual void doFlatnessTolerance(double a_Tolerance) = 0;
  virtual void doLineJoin(int32_t a_Style) = 0;
  virtual void doLineCap(int32_t a_Style) = 0;
  virtual void doRenderingIntent(int32_t a_Intent) = 0;
  virtual void doDashPattern(const double* a_pLengths, int32_t a_Count, double a_Phase) = 0;
  virtual void setSmoothnessTolerance(double a_Tolerance) = 0;
  virtual void setFlatnessTolerance(double a_Tolerance) = 0;
  virtual void setAlphaStroking(double a_Alpha) = 0;
  virtual void setAlphaNonstroking(double a_Alpha) = 0;
  virtual void setOverprintStroking(int32_t a_Flag) = 0;
  virtual void setOverprintNonstroking(int32_t a_Flag) = 0;
  virtual void setOverprintMode(int32_t a_Mode) = 0;
  virtual void setAlphaIsShape(int32_t a_Flag) = 0;
  virtual void setGraphicsState(const char* a_pName) = 0;
  virtual void setTextKnockout(int32_t a_Flag) = 0;
  virtual void setStrokeAdjustment(int32_t a_Flag) = 0;
  virtual void setBlendModes(const char* const* a_pNames, int32_t a_Count) = 0;
  virtual void beginTransparencyGroup(int32_t a_Isolated, int32_t a_Knockout) = 0;
  virtual void endTransparencyGroup(int32_t a_Isolated, int32_t a_Knockout) = 0;
  virtual void doSaveGraphicsState() = 0;
  virtual void doRestoreGraphicsState() = 0;
  virtual void doConcatenateMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) = 0;

  // Paths.
  virtual void doMoveTo(double a_X, double a_Y) = 0;
  virtual void doLineTo(double a_X, double a_Y) = 0;
  virtual void doBezier(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) = 0;
  virtual void doBezier23(double a_X2, double a_Y2, double a_X3, double a_Y3) = 0;
  virtual void doBezier13(double a_X1, double a_Y1, double a_X3, double a_Y3) = 0;
  virtual void doArc(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2) = 0;
  virtual void doClosePath() = 0;
  virtual void doRectangle(double a_X, double a_Y, double a_Width, double a_Height) = 0;
  virtual void doPie(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2) = 0;
  virtual void doEllipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry) = 0;
  virtual void doDrawPath(int32_t a_Close, int32_t a_Fill, int32_t a_Stroke, int32_t a_FillRule) = 0;
  virtual void doClipPath(int32_t a_FillRule) = 0;

  // Text.
  virtual void doBeginText() = 0;
  virtual void doEndText() = 0;
  virtual void doCharSpacing(double a_Spacing) = 0;
  virtual void doWordSpacing(double a_Spacing) = 0;
  virtual void doHorizontalScaling(double a_Percent) = 0;
  virtual void doTextLeading(double a_Leading) = 0;
  virtual void doTextRenderingMode(int32_t a_Mode) = 0;
  virtual void doTextRise(double a_Rise) = 0;
  virtual void doMoveTextPosition(double a_Tx, double a_Ty) = 0;
  virtual void doMoveTextPositionSetLeading(double a_Tx, double a_Ty) = 0;
  virtual void doTextMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) = 0;
  virtual void doScaleTextMatrix(double a_Sx, double a_Sy) = 0;
  virtual void doTextAdvance(double a_Advance) = 0;
  virtual void doNextLine() = 0;
  // A vector for the glyph operations, owned by the caller until it passes
  // it to doDrawGlyphs or doDrawGlyphsWithKernings, which delete it.
  virtual ZubRendererGlyphVector* createGlyphVector(int32_t a_Count) = 0;
  // Eight doubles per glyph into a_pBoxes; the vector stays the caller's.
  virtual int32_t getGlyphBoxes(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count, double* a_pBoxes) = 0;
  virtual int32_t doDrawText(const char* a_pText, int32_t a_Length) = 0;
  virtual void doDrawGlyphs(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) = 0;
  virtual void doDrawGlyphsWithKernings(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) = 0;
  virtual int32_t mapCharacter(const char* a_pGlyphName, int32_t a_CharCode, uint16_t* a_pUnicode,
                               uint16_t* a_pGlyphIndex) = 0;

  // Colours and colour spaces.
  virtual void setColorStroking(const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setColorStroking(double a_C1, double a_C2, double a_C3, double a_C4) = 0;
  virtual void setColorStroking(double a_Red, double a_Green, double a_Blue) = 0;
  virtual void setColorStroking(double a_Gray) = 0;
  virtual void setColorNonstroking(const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setColorNonstroking(double a_C1, double a_C2, double a_C3, double a_C4) = 0;
  virtual void setColorNonstroking(double a_Red, double a_Green, double a_Blue) = 0;
  virtual void setColorNonstroking(double a_Gray) = 0;
  virtual void setColorspaceStroking(uintptr_t a_ColorSpace) = 0;
  virtual void setColorspaceStroking(const char* a_pName) = 0;
  virtual void setColorspaceNonstroking(uintptr_t a_ColorSpace) = 0;
  virtual void setColorspaceNonstroking(const char* a_pName) = 0;

  // Named objects, panels, images and fonts.
  virtual void drawObject(const char* a_pName) = 0;
  virtual void drawContainer(uintptr_t a_Panel) = 0;
  virtual void drawImage(ZubRendererImageResource* a_pImage) = 0;
  virtual void drawImage(uintptr_t a_First, uintptr_t a_Second) = 0;
  virtual void drawImage(uintptr_t a_Image) = 0;
  virtual void setFont(uintptr_t a_Font, double a_Size) = 0;
  virtual void setFont(const char* a_pName, double a_Size) = 0;
};

// The number ZubRendererCreate expects, and the library's version.
constexpr int32_t kZubRendererInterfaceNumber = 170012;
constexpr int32_t kZubRendererVersionNumber = 0x01120006;

extern "C" {
// A new renderer for the interface number kZubRendererInterfaceNumber, else
// null; null too when the calling thread's set-up failed (its trace file
// named by "ZUB_RENDERERTRACE" could not be opened).
ZUB_RENDERER_API ZubRenderer* ZubRendererCreate(int32_t a_InterfaceNumber);
// Always 1; a null renderer is ignored.
ZUB_RENDERER_API int32_t ZubRendererDelete(ZubRenderer* a_pRenderer);
// The message of an error number in the user's language, cut to the buffer
// and ended by NUL: 1 found, 0 not (the buffer then holds "").
ZUB_RENDERER_API int32_t ZubRendererGetErrorText(int32_t a_Code, char* a_pBuffer, uint32_t a_Size);
ZUB_RENDERER_API int32_t ZubRendererGetVersion(int32_t* a_pVersion);
ZUB_RENDERER_API int32_t ZubRendererGetVersionText(char* a_pBuffer, uint32_t a_Size);
ZUB_RENDERER_API int32_t ZubRendererGetInterfaceVersion(int32_t* a_pVersion);
}

// The text of a cairo status (getLastError), or of the renderer's own 40.
ZUB_RENDERER_API const char* renderer_status_to_string(int a_Status);
