// ZubRendererImpl: the renderer object that ZubRendererCreate hands out. It
// owns its property set and, from startDoc to endDoc, its drawing context;
// it routes every drawing operation to the recorder of the panel being
// recorded, or to the drawing context (RendererOperations.h), and writes
// each operation's trace line into the calling thread's trace.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CPointerArray.h"
#include "renderer/object/CallbackRelay.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/resources/RendererOperations.h"
#include "renderer/object/RendererPathOperations.h"
#include "renderer/object/RendererProperties.h"
#include "renderer/resources/LruResourceCache.h"
#include "renderer/resources/Resources.h"
#include "renderer/values/Geometry.h"

class DrawingContext;
class ZubRendererPath;

class ZubRendererImpl : public ZubRenderer {
 public:
  // The properties take the calling thread's defaults.
  ZubRendererImpl();
  // Ends a document still open, so that its output is complete.
  ~ZubRendererImpl() override;
  ZubRendererImpl(const ZubRendererImpl&) = delete;
  ZubRendererImpl& operator=(const ZubRendererImpl&) = delete;

  int32_t setProperty(const char* a_pName, const char* a_pValue) override;
  int32_t getProperty(const char* a_pName, char* a_pBuffer, int32_t a_Size) override;
  void getLastError(int32_t* a_pStatus) override;
  void getLastErrorText(char* a_pBuffer, uint32_t a_Size) override;
  void reset() override {}
  ZubRendererResource* createResource(int32_t a_Type) override;
  void startResource(ZubRendererResource* a_pResource) override;
  void endResource(ZubRendererResource* a_pResource) override;
  void setResourceCallback(ZubRendererResourceCallback* a_pCallback) override;
  void startDoc(double a_Width, double a_Height) override;
  void startPage(int32_t a_Page, double a_X0, double a_Y0, double a_X1, double a_Y1, int32_t a_PixelWidth,
                 int32_t a_PixelHeight) override;
  void endPage() override;
  void setImageWriter(ZubRendererImageWriter* a_pWriter) override;
  void setResources(uintptr_t a_Resources) override;
  void endDoc() override;
  void discardPath() override;
  void doEndText() override;
  void doMoveTextPositionSetLeading(double, double) override {}
  ZubRendererGlyphVector* createGlyphVector(int32_t a_Count) override;
  int32_t getGlyphBoxes(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count, double* a_pBoxes) override;
  int32_t doDrawText(const char* a_pText, int32_t a_Length) override;
  void doDrawGlyphs(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) override;
  void doDrawGlyphsWithKernings(ZubRendererGlyphVector* a_pGlyphs, int32_t a_Count) override;
  int32_t mapCharacter(const char* a_pGlyphName, int32_t a_CharCode, uint16_t* a_pUnicode,
                       uint16_t* a_pGlyphIndex) override;
  void drawImage(ZubRendererImageResource* a_pImage) override;
  void drawImage(uintptr_t a_First, uintptr_t a_Second) override;

#define ZUB_DECLARE_OPERATION(a_Kind, a_Name, a_Parameters, a_Arguments, ...) void a_Name a_Parameters override;
  ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DECLARE_OPERATION)
#undef ZUB_DECLARE_OPERATION
  using ZubRenderer::drawImage;

  // The antialias code of "AntiAliasingFont", which every font the renderer
  // makes asks for.
  virtual int32_t getFontAntialias();

  // A matrix that maps the rectangle's device bounding box onto whole
  // device pixels: edges within a_Tolerance of the inner pixel are pulled
  // in, all others pushed out. The identity without a drawing context.
  Matrix snapToDevicePixels(double a_X0, double a_Y0, double a_X1, double a_Y1, double a_Tolerance);

  // The segments of a buffered path replayed onto the drawing context, each
  // after its trace line.
#define ZUB_DECLARE_REPLAY(a_Class, a_Operation, a_Replay, a_Opens, a_ContextOperation, a_Parameters, ...) \
  void a_Replay a_Parameters;
  ZUB_RENDERER_PATH_SEGMENTS(ZUB_DECLARE_REPLAY)
#undef ZUB_DECLARE_REPLAY
  // The user-space bounding box of the drawing context's current path;
  // false without a drawing context.
  bool getPathExtents(double* a_pX0, double* a_pY0, double* a_pX1, double* a_pY1);
  const ZubRendererPath* openPath() const { return m_pPath.get(); }

  DrawingContext* drawingContext() const { return m_pContext; }
  ZubRenderer* currentRecorder() const { return m_pRecorder; }
  uintptr_t resources() const { return m_Resources; }
  // The caller's callback; none without one.
  ZubRendererResourceCallback* resourceCallback() const { return m_Relay.target(); }
  bool snapsClips() const { return m_SnapClips != 0; }
  bool buffersPaths() const { return m_BufferPaths != 0; }
  // The current text state's font; none without a drawing context.
  std::shared_ptr<ZubRendererImplFont> currentFont() const;

  // Panels drawn inside panels deeper than this are not drawn, nor a panel
  // inside its own replay: a panel that draws itself would never end.
  static constexpr int32_t kMaxPanelDepth = 32;
  // The recorded operations that the replays of one call of the renderer
  // may make, panels and glyph panels inside each other together: distinct
  // panels that each draw the next twice would replay 2^depth times.
  static constexpr uint64_t kReplayBudget = uint64_t{1} << 22;
  // Draws one glyph of a user font: the panel that the callback's findGlyph
  // names for the code, from the glyph cache, replayed with the glyph's
  // resources. Glyph panels replayed inside glyph panels deeper than
  // kMaxGlyphDepth are not drawn, nor a glyph panel inside its own replay.
  void drawUserFontGlyph(int32_t a_GlyphCode, uintptr_t a_Font, uintptr_t a_Resources);
  static constexpr int32_t kMaxGlyphDepth = 32;

  // ZubRendererDelete: the renderer goes at once, or, asked inside its own
  // operation (from the resource callback), when that operation returns.
  void release();

  // The recordings open (panels between startResource and endResource);
  // those beyond a_Depth are ended, since a_pCallback left them open.
  size_t openRecordings() const { return static_cast<size_t>(m_RecorderStack.GetSize()); }
  void endRecordingsLeftOpen(size_t a_Depth, const char* a_pCallback);

 private:
  // Marks an operation that may call the resource callback or the image
  // writer: the outermost one starts the replay budget, and ends a renderer
  // deleted while it ran.
  class Busy {
   public:
    explicit Busy(ZubRendererImpl& a_Renderer);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    ZubRendererImpl& m_Renderer;
  };
  // The replay of a panel or glyph panel within the budget; traces once per
  // call when it is spent.
  void ReplayWithinBudget(ZubRendererImplPanel& a_Panel);

  const void* Self() const { return this; }
  const void* Ctx() const { return m_pContext; }
  static const char* Flag(int32_t a_Flag) { return a_Flag != 0 ? "true" : "false"; }
  static const char* Name(const char* a_pName) { return a_pName != nullptr ? a_pName : "(null)"; }
  static const void* Handle(uintptr_t a_Handle) { return reinterpret_cast<const void*>(a_Handle); }
  // The text of a property (empty for a name the set lacks, and for a
  // property set to no value).
  const char* PropertyText(const char* a_pName) const;
  int32_t PropertyLong(const char* a_pName) const;
  // Whether a PDF or PostScript surface can take startDoc's page size
  // (positive, within cairo's coordinates); traces the refusal otherwise.
  bool DocumentSizeFits(double a_Width, double a_Height);
  // Whether the page box is not empty and no longer than cairo's coordinates
  // reach, the resolution is a positive number and, for raster pages, the
  // page fits the largest image at it; traces the refusal otherwise.
  bool PageFits(double a_Width, double a_Height, double a_XDpi, double a_YDpi);
  // The drawing-context parts of the operations of kinds C and P
  // (RendererGraphics.cpp).
#define ZUB_DECLARE_DRAW(a_Kind, a_Name, a_Parameters, ...) ZUB_DECLARE_DRAW_##a_Kind(a_Name, a_Parameters)
  ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DECLARE_DRAW)
#undef ZUB_DECLARE_DRAW
  // Whether path segments are buffered: on raster targets with "ImageAlign".
  bool BuffersPathsHere() const;
  // Plays the open path onto the drawing context and forgets it.
  void PlayOpenPath();

  DrawingContext* m_pContext = nullptr;
  // The recorders that were current when panels were started, innermost
  // last; the recorders belong to their panels.
  CPointerArray m_RecorderStack;
  ZubRenderer* m_pRecorder = nullptr;
  uintptr_t m_Resources = 0;
  // The relay while the caller has a callback installed, else none.
  ZubRendererResourceCallback* m_pCallback = nullptr;
  CallbackRelay m_Relay{*this};
  int32_t m_Busy = 0;
  bool m_DeletePending = false;
  uint64_t m_ReplayLeft = kReplayBudget;
  bool m_BudgetTraced = false;
  uint8_t m_SnapClips = 1;
  uint8_t m_BufferPaths = 1;
  CRendererPropertySet m_Properties{false};
  std::unique_ptr<ZubRendererPath> m_pPath;
  // Destroyed first, in this order (image, font, panel, glyph), as they are
  // declared last.
  LruResourceCache<ZubRendererImplPanel> m_GlyphCache;
  LruResourceCache<ZubRendererImplPanel> m_PanelCache;
  LruResourceCache<ZubRendererImplFont> m_FontCache;
  LruResourceCache<ZubRendererImplImage> m_ImageCache;
  // The handles of the panels and of the glyph panels being replayed,
  // innermost last.
  std::vector<uintptr_t> m_ReplayedPanels;
  std::vector<uintptr_t> m_ReplayedGlyphs;
};
