#include "renderer/object/testing/RendererScript.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CError.h"
#include "renderer/context/StatusText.h"
#include "renderer/include/ZubRendererImageWriter.h"
#include "renderer/include/ZubRendererPrinter.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/testing/GraphicsScript.h"
#include "renderer/object/testing/ScriptResources.h"

// Leaks of others: fontconfig loses two blocks while it parses its
// configuration, in any program that matches a logical font; cairo's
// PostScript surface (Debian 12's 1.16) loses 1712 bytes when it is finished
// with glyphs of a CFF font on it, with plain cairo calls alike. Only leaks
// whose allocation runs through the PostScript context's end are forgiven;
// cairo keeps no frame pointers, so the stacks are taken the slow way to
// reach it, and deep enough to reach the renderer through cairo's replays
// of nested groups.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:PS_DrawingContext::~PS_DrawingContext\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0:malloc_context_size=128";
}

namespace testing_graphics {

namespace {

// How deep the callback runs operations inside operations, and how many it
// runs in one input: a panel drawing a panel drawing a panel, and no more,
// so that one input's work stays bounded by its length.
constexpr int32_t kMaxDepth = 3;
constexpr int32_t kNestedOperations = 400;
// The caller's own resources alive at a time.
constexpr size_t kMaxOwned = 8;
// Panel and glyph handles are few, so that panels meet each other.
constexpr int32_t kPanelHandles = 5;

const char* const kFormats[] = {"PNG",  "PDF",         "PS",    "PS2",           "SVG",
                                "SVG+", "SVG:1.1",     "TIFF",  "FormatWebview", "FormatWebviewSVG",
                                "JPG",  "FormatPrinter", "PDF:1.4", "",          "Unknown"};
constexpr int32_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
// The first document's formats: all but the ones that make no document.
constexpr int32_t kFirstFormats = 13;
// None that makes a page slow to draw; some that make no number, or a page
// without a single pixel.
const char* const kResolutions[] = {"72", "36", "150", "0", "-5", "abc", "2", "300"};
const char* const kAntialias[] = {"GRAY", "NONE", "BEST", "SUBPIXEL", "GOOD", "FAST", "", "gray"};

// Everything but the file names: the trace file and the documents' stay.
const char* const kPropertyNames[] = {"OutputFormat", "TiffResolution", "ImageAlign", "AntiAliasingVector",
                                      "AntiAliasingFont", "AntiAliasing", "PrinterHDC", "ModuleVersion",
                                      "PageCount", "", "NoSuchProperty", "%s%n", nullptr};
constexpr int32_t kPropertyCount = sizeof kPropertyNames / sizeof kPropertyNames[0];

const char* const kResourceNames[] = {"F1", "Im1", "P1", "CS0", "GS0", "", "%s", nullptr};
constexpr int32_t kResourceNameCount = sizeof kResourceNames / sizeof kResourceNames[0];

// The errors and warnings written into the calling thread's trace so far.
int32_t TracedProblems() {
  CError* t_pError = CError::Get();
  if (t_pError == nullptr) return 0;
  return t_pError->GetTraceFile().GetErrorCount() + t_pError->GetTraceFile().GetWarningCount();
}

// Receives every raster page and reads all of its rows.
class ReadingImageWriter : public ZubRendererImageWriter {
 public:
  void setImage(const void* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) override {
    m_pPixels = static_cast<const uint8_t*>(a_pPixels);
    m_Width = a_Width;
    m_Height = a_Height;
    m_Stride = a_Stride;
  }
  int32_t write(const char* a_pFileName) override {
    uint32_t t_Sum = a_pFileName != nullptr ? static_cast<uint32_t>(std::strlen(a_pFileName)) : 0;
    for (int32_t t_Row = 0; m_pPixels != nullptr && t_Row < m_Height; ++t_Row) {
      const uint8_t* t_pRow = m_pPixels + static_cast<ptrdiff_t>(t_Row) * m_Stride;
      for (int32_t t_Byte = 0; t_Byte < m_Width * 4; ++t_Byte) t_Sum += t_pRow[t_Byte];
    }
    return static_cast<int32_t>(t_Sum & 1);
  }

 private:
  const uint8_t* m_pPixels = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_Stride = 0;
};

// A vector of the caller's own class, which the renderer cannot read.
class ForeignGlyphVector : public ZubRendererGlyphVector {
 public:
  void setGlyph(int32_t, uint16_t, uint16_t, double, double, bool) override {}
  ZubRendererGlyphVector* clone() override { return new ForeignGlyphVector; }
};

// A cairo surface registered as the printer of "FormatPrinter" for one input.
class Printer {
 public:
  Printer() : m_pSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40)) {
    m_Id = ZubRendererRegisterPrinterSurface(m_pSurface);
  }
  ~Printer() {
    ZubRendererUnregisterPrinterSurface(m_Id);
    cairo_surface_destroy(m_pSurface);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  std::string id() const { return std::to_string(m_Id); }

 private:
  cairo_surface_t* m_pSurface;
  uint32_t m_Id;
};

class Script : public ZubRendererResourceCallback {
 public:
  Script(ScriptBytes& a_Bytes, ZubRenderer& a_Renderer, std::vector<std::unique_ptr<ZubRendererResource>>& a_Owned,
         const std::string& a_OutputFile)
      : m_Bytes(a_Bytes), m_R(a_Renderer), m_Owned(a_Owned), m_OutputFile(a_OutputFile) {}

  // Operations until the bytes end, one fails, or a_Count of them ran;
  // answers how many ran. An operation fails that leaves the drawing
  // context in a cairo error state without tracing an error or a warning,
  // which a traced state may keep.
  int32_t run(int32_t a_Count) {
    int32_t t_Ran = 0;
    for (; t_Ran < a_Count && !m_Bytes.done() && m_Failure.empty(); ++t_Ran) {
      const Check t_Check = before();
      check(runOne(), t_Check);
    }
    return t_Ran;
  }
  void start();
  const std::string& failure() const { return m_Failure; }

  void loadFont(uintptr_t, ZubRendererFontResource* a_pFont) override { FillFont(m_Bytes, *a_pFont); }
  void loadPanel(uintptr_t, ZubRendererPanelResource* a_pPanel) override { record(*a_pPanel); }
  void loadInlineImage(uintptr_t, uintptr_t, ZubRendererImageResource* a_pImage) override {
    FillImage(m_Bytes, *a_pImage);
  }
  void loadImage(uintptr_t, ZubRendererImageResource* a_pImage) override { FillImage(m_Bytes, *a_pImage); }
  void loadGlyph(uintptr_t, ZubRendererPanelResource* a_pPanel) override { record(*a_pPanel); }
  uintptr_t findFont(uintptr_t, const char* a_pName) override { return read(a_pName) ? m_Bytes.below(16) : 0; }
  uintptr_t findColorSpace(uintptr_t, const char* a_pName) override { return read(a_pName) ? m_Bytes.below(8) : 0; }
  uintptr_t findObject(uintptr_t, const char* a_pName, int32_t* a_pKind) override {
    if (!read(a_pName) || a_pKind == nullptr) return 0;
    *a_pKind = m_Bytes.below(5) - 1;
    return *a_pKind == 1 ? m_Bytes.below(kPanelHandles) : m_Bytes.below(16);
  }
  uintptr_t findGlyph(uintptr_t, int32_t) override { return m_Bytes.below(kPanelHandles); }
  // A caller turns the text into glyphs of the font.
  int32_t drawText(uintptr_t, const char* a_pText, int32_t a_Length) override {
    uint32_t t_Sum = 0;
    for (int32_t t_Byte = 0; a_pText != nullptr && t_Byte < a_Length; ++t_Byte) {
      t_Sum += static_cast<uint8_t>(a_pText[t_Byte]);
    }
    if (m_Bytes.flag() && enter()) {
      int32_t t_Count = 0;
      ZubRendererGlyphVector* t_pGlyphs = glyphVector(t_Count);
      m_R.doDrawGlyphs(t_pGlyphs, t_Count);
      leave(1);
    }
    const int32_t t_Result = m_Bytes.integer();
    return (t_Sum & 1) != 0 ? t_Result ^ 1 : t_Result;
  }
  void setColorStroking(uintptr_t, const double* a_pComponents, int32_t a_Count) override {
    colour(a_pComponents, a_Count, true);
  }
  void setColorNonstroking(uintptr_t, const double* a_pComponents, int32_t a_Count) override {
    colour(a_pComponents, a_Count, false);
  }
  void setGraphicsState(uintptr_t, const char* a_pName) override {
    if (read(a_pName)) nested(m_Bytes.below(4));
  }

 private:
  struct Check {
    int32_t traced;
  };
  Check before() { return Check{TracedProblems()}; }
  // A status is explained by a problem traced when it arose, for as long as
  // the context stays in error: a refused page's status covers the one
  // beneath it, which shows again at the next good page.
  void check(const char* a_pOperation, const Check& a_Before) {
    int32_t t_Status = 0;
    m_R.getLastError(&t_Status);
    if (t_Status == 0) {
      m_TracedStatuses.clear();
      return;
    }
    if (TracedProblems() != a_Before.traced) m_TracedStatuses.push_back(t_Status);
    const bool t_Traced =
        std::find(m_TracedStatuses.begin(), m_TracedStatuses.end(), t_Status) != m_TracedStatuses.end();
    if (!t_Traced && m_Failure.empty()) {
      m_Failure = std::string(a_pOperation) + " left cairo status " + std::to_string(t_Status) + " untraced";
    }
  }
  // Reads a name the renderer hands over; false for none.
  static bool read(const char* a_pName) { return a_pName != nullptr && std::strlen(a_pName) < 1024; }
  bool enter() {
    if (m_Depth >= kMaxDepth || m_Budget <= 0) return false;
    ++m_Depth;
    return true;
  }
  void leave(int32_t a_Ran) {
    --m_Depth;
    m_Budget -= a_Ran;
  }
  void nested(int32_t a_Count) {
    if (enter()) leave(run(std::min(a_Count, m_Budget)));
  }
  // A panel's content, as the caller's loadPanel or loadGlyph records it.
  void record(ZubRendererPanelResource& a_Panel) {
    if (m_Bytes.below(8) != 0) {
      double t_Box[4] = {0, 0, 40, 30};
      if (m_Bytes.flag()) {
        for (double& t_Value : t_Box) t_Value = m_Bytes.number();
      }
      a_Panel.createPanel(t_Box[0], t_Box[1], t_Box[2], t_Box[3]);
    }
    if (!enter()) return;
    m_R.startResource(&a_Panel);
    const int32_t t_Ran = run(std::min(m_Bytes.below(8), m_Budget));
    m_R.endResource(&a_Panel);
    leave(t_Ran);
  }
  // The caller's colour space turns the components into a colour.
  void colour(const double* a_pComponents, int32_t a_Count, bool a_Stroking) {
    double t_Sum = 0.0;
    for (int32_t t_Index = 0; a_pComponents != nullptr && t_Index < a_Count; ++t_Index) t_Sum += a_pComponents[t_Index];
    if (!enter()) return;
    const double t_Gray = a_Count > 0 && a_pComponents != nullptr ? a_pComponents[0] : m_Bytes.number();
    if (a_Stroking) {
      m_R.setColorStroking(t_Gray);
    } else {
      m_R.setColorNonstroking(t_Gray, t_Sum, t_Gray);
    }
    leave(1);
  }

  const char* runOne();
  const char* state();
  const char* text();
  const char* glyphs();
  const char* objects();
  const char* colours();
  const char* document();
  const char* resources();
  const char* property();
  // A vector to hand over, and the count to hand over with it: none, the
  // caller's own, the renderer's, or a clone of the renderer's.
  ZubRendererGlyphVector* glyphVector(int32_t& a_Count);
  ZubRendererResource* owned();
  void numbers(int32_t a_Count) {
    for (int32_t t_Index = 0; t_Index < a_Count; ++t_Index) m_Values[t_Index] = m_Bytes.number();
  }
  const char* name(const char* const* a_pNames, int32_t a_Count) { return a_pNames[m_Bytes.below(a_Count)]; }

  ScriptBytes& m_Bytes;
  ZubRenderer& m_R;
  std::vector<std::unique_ptr<ZubRendererResource>>& m_Owned;
  std::string m_OutputFile;
  Printer m_Printer;
  ReadingImageWriter m_Writer;
  std::string m_Failure;
  int32_t m_Depth = 0;
  int32_t m_Budget = kNestedOperations;
  // The error states of the drawing context that were traced since it was
  // last without error.
  std::vector<int32_t> m_TracedStatuses;
  double m_Values[6] = {};
};

void Script::start() {
  m_R.setProperty("OutputFormat", kFormats[m_Bytes.below(kFirstFormats)]);
  m_R.setProperty("ImageAlign", m_Bytes.flag() ? "1" : "0");
  m_R.setProperty("TiffResolution", name(kResolutions, 8));
  m_R.setProperty("AntiAliasingFont", name(kAntialias, 8));
  m_R.setProperty("OutputFilename", m_OutputFile.c_str());
  m_R.setProperty("PrinterHDC", m_Printer.id().c_str());
  m_R.setResourceCallback(this);
  const Check t_Check = before();
  m_R.startDoc(40, 30);
  m_R.setImageWriter(&m_Writer);
  m_R.startPage(1, 0, 0, 40, 30, 0, 0);
  check("the first page", t_Check);
}

const char* Script::runOne() {
  switch (m_Bytes.below(10)) {
    case 0:
    case 1:
    case 2:
      return RunGraphicsOperation(m_Bytes, m_R);
    case 3: return state();
    case 4: return text();
    case 5: return glyphs();
    case 6: return objects();
    case 7: return colours();
    case 8: return document();
    default: return resources();
  }
}

// The graphics state the graphics script leaves out.
const char* Script::state() {
  const double* v = m_Values;
  switch (m_Bytes.below(8)) {
    case 0: m_R.doRenderingIntent(m_Bytes.integer()); return "doRenderingIntent";
    case 1: numbers(1); m_R.setSmoothnessTolerance(v[0]); return "setSmoothnessTolerance";
    case 2: m_R.setOverprintStroking(m_Bytes.integer()); return "setOverprintStroking";
    case 3: m_R.setOverprintNonstroking(m_Bytes.integer()); return "setOverprintNonstroking";
    case 4: m_R.setOverprintMode(m_Bytes.integer()); return "setOverprintMode";
    case 5: m_R.setAlphaIsShape(m_Bytes.integer()); return "setAlphaIsShape";
    case 6: m_R.setTextKnockout(m_Bytes.integer()); return "setTextKnockout";
    default: m_R.setStrokeAdjustment(m_Bytes.integer()); return "setStrokeAdjustment";
  }
}

const char* Script::text() {
  const double* v = m_Values;
  switch (m_Bytes.below(16)) {
    case 0: m_R.doBeginText(); return "doBeginText";
    case 1: m_R.doEndText(); return "doEndText";
    case 2: numbers(1); m_R.doCharSpacing(v[0]); return "doCharSpacing";
    case 3: numbers(1); m_R.doWordSpacing(v[0]); return "doWordSpacing";
    case 4: numbers(1); m_R.doHorizontalScaling(v[0]); return "doHorizontalScaling";
    case 5: numbers(1); m_R.doTextLeading(v[0]); return "doTextLeading";
    case 6: {
      // The eight modes mostly, the clipping ones among them.
      const uint8_t t_Choice = m_Bytes.byte();
      m_R.doTextRenderingMode(t_Choice < 224 ? t_Choice % 8 : m_Bytes.integer());
      return "doTextRenderingMode";
    }
    case 7: numbers(1); m_R.doTextRise(v[0]); return "doTextRise";
    case 8: numbers(2); m_R.doMoveTextPosition(v[0], v[1]); return "doMoveTextPosition";
    case 9: numbers(2); m_R.doMoveTextPositionSetLeading(v[0], v[1]); return "doMoveTextPositionSetLeading";
    case 10: numbers(6); m_R.doTextMatrix(v[0], v[1], v[2], v[3], v[4], v[5]); return "doTextMatrix";
    case 11: numbers(2); m_R.doScaleTextMatrix(v[0], v[1]); return "doScaleTextMatrix";
    case 12: numbers(1); m_R.doTextAdvance(v[0]); return "doTextAdvance";
    case 13: m_R.doNextLine(); return "doNextLine";
    case 14: {
      const uintptr_t t_Font = m_Bytes.below(16);
      numbers(1);
      m_R.setFont(t_Font, v[0]);
      return "setFont";
    }
    default: {
      const char* t_pName = name(kResourceNames, kResourceNameCount);
      numbers(1);
      m_R.setFont(t_pName, v[0]);
      return "setFont";
    }
  }
}

ZubRendererGlyphVector* Script::glyphVector(int32_t& a_Count) {
  const int32_t t_Kind = m_Bytes.below(8);
  const int32_t t_Count = GlyphCount(m_Bytes);
  a_Count = m_Bytes.below(8) == 0 ? m_Bytes.integer() : t_Count;
  if (t_Kind == 0) return nullptr;
  ZubRendererGlyphVector* t_pVector =
      t_Kind == 1 ? new ForeignGlyphVector : m_R.createGlyphVector(t_Count);
  if (t_pVector == nullptr) return nullptr;
  SetGlyphs(m_Bytes, *t_pVector, t_Count);
  if (t_Kind == 2) {
    std::unique_ptr<ZubRendererGlyphVector> t_pOriginal(t_pVector);
    t_pVector = t_pOriginal->clone();
  }
  return t_pVector;
}

const char* Script::glyphs() {
  int32_t t_Count = 0;
  switch (m_Bytes.below(5)) {
    case 0: {
      ZubRendererGlyphVector* t_pGlyphs = glyphVector(t_Count);
      m_R.doDrawGlyphs(t_pGlyphs, t_Count);
      return "doDrawGlyphs";
    }
    case 1: {
      ZubRendererGlyphVector* t_pGlyphs = glyphVector(t_Count);
      m_R.doDrawGlyphsWithKernings(t_pGlyphs, t_Count);
      return "doDrawGlyphsWithKernings";
    }
    case 2: {
      // The vector stays the caller's; a buffer for the count it names.
      std::unique_ptr<ZubRendererGlyphVector> t_pGlyphs(glyphVector(t_Count));
      std::vector<double> t_Boxes(t_Count > 0 && t_Count <= 4096 ? static_cast<size_t>(t_Count) * 8 : 0);
      m_R.getGlyphBoxes(t_pGlyphs.get(), t_Count, t_Boxes.empty() ? nullptr : t_Boxes.data());
      return "getGlyphBoxes";
    }
    case 3: {
      static const char* const kNames[] = {nullptr, "A", "uni0041", "space", "g7", "", ".notdef", "Euro"};
      const char* t_pName = name(kNames, 8);
      const int32_t t_Code = m_Bytes.integer();
      uint16_t t_Unicode = m_Bytes.byte();
      uint16_t t_Glyph = m_Bytes.byte();
      const uint8_t t_Outputs = m_Bytes.byte();
      m_R.mapCharacter(t_pName, t_Code, (t_Outputs & 1) ? &t_Unicode : nullptr, (t_Outputs & 2) ? &t_Glyph : nullptr);
      return "mapCharacter";
    }
    default: {
      const std::vector<uint8_t> t_Text = m_Bytes.block(static_cast<size_t>(m_Bytes.below(12)));
      const uint8_t t_Choice = m_Bytes.byte();
      const int32_t t_Length = t_Choice < 200 ? static_cast<int32_t>(t_Text.size()) : t_Choice < 228 ? 0 : -1;
      m_R.doDrawText(t_Text.empty() ? nullptr : reinterpret_cast<const char*>(t_Text.data()),
                     t_Text.empty() ? 0 : t_Length);
      return "doDrawText";
    }
  }
}

ZubRendererResource* Script::owned() {
  if (m_Owned.empty()) return nullptr;
  return m_Owned[static_cast<size_t>(m_Bytes.below(static_cast<int32_t>(m_Owned.size())))].get();
}

const char* Script::objects() {
  switch (m_Bytes.below(6)) {
    case 0: m_R.drawObject(name(kResourceNames, kResourceNameCount)); return "drawObject";
    case 1: m_R.drawContainer(m_Bytes.below(kPanelHandles)); return "drawContainer";
    case 2: m_R.drawImage(static_cast<uintptr_t>(m_Bytes.below(16))); return "drawImage";
    case 3: {
      const uintptr_t t_First = m_Bytes.byte();
      m_R.drawImage(t_First, static_cast<uintptr_t>(m_Bytes.byte()));
      return "drawImage";
    }
    case 4: {
      ZubRendererResource* t_pResource = owned();
      auto* t_pImage = t_pResource != nullptr && t_pResource->type() == ZubRendererResource::kImage
                           ? static_cast<ZubRendererImageResource*>(t_pResource)
                           : nullptr;
      m_R.drawImage(t_pImage);
      return "drawImage";
    }
    default: m_R.setResources(m_Bytes.below(8)); return "setResources";
  }
}

const char* Script::colours() {
  const double* v = m_Values;
  const bool t_Stroking = m_Bytes.flag();
  switch (m_Bytes.below(5)) {
    case 0: {
      // Now and then no components for the count.
      const int32_t t_Count = m_Bytes.below(7);
      numbers(std::min(t_Count, 6));
      const double* t_pComponents = m_Bytes.below(8) == 0 ? nullptr : m_Values;
      t_Stroking ? m_R.setColorStroking(t_pComponents, t_Count) : m_R.setColorNonstroking(t_pComponents, t_Count);
      return "setColor";
    }
    case 1:
      numbers(4);
      t_Stroking ? m_R.setColorStroking(v[0], v[1], v[2], v[3]) : m_R.setColorNonstroking(v[0], v[1], v[2], v[3]);
      return "setColor";
    case 2: {
      const uintptr_t t_Space = m_Bytes.below(8);
      t_Stroking ? m_R.setColorspaceStroking(t_Space) : m_R.setColorspaceNonstroking(t_Space);
      return "setColorspace";
    }
    case 3: {
      const char* t_pName = name(kResourceNames, kResourceNameCount);
      t_Stroking ? m_R.setColorspaceStroking(t_pName) : m_R.setColorspaceNonstroking(t_pName);
      return "setColorspace";
    }
    default:
      m_R.setGraphicsState(name(kResourceNames, kResourceNameCount));
      return "setGraphicsState";
  }
}

// Page boxes of a few points mostly, now and then empty, reversed or no
// number; never larger than a page drawn quickly.
double Coordinate(ScriptBytes& a_Bytes) {
  static const double kSpecial[] = {0.0, NAN, INFINITY, -1e300};
  const uint8_t t_Byte = a_Bytes.byte();
  return t_Byte < 4 ? kSpecial[t_Byte] : (t_Byte - 128) * 0.75;
}

const char* Script::document() {
  switch (m_Bytes.below(10)) {
    case 0: {
      const double t_Width = Coordinate(m_Bytes);
      m_R.startDoc(t_Width, Coordinate(m_Bytes));
      return "startDoc";
    }
    case 1: m_R.endDoc(); return "endDoc";
    case 2: {
      const int32_t t_Page = m_Bytes.integer();
      double t_Box[4];
      for (double& t_Value : t_Box) t_Value = Coordinate(m_Bytes);
      const int32_t t_PixelWidth = m_Bytes.below(256);
      const int32_t t_PixelHeight = m_Bytes.below(256);
      m_R.startPage(t_Page, t_Box[0], t_Box[1], t_Box[2], t_Box[3], t_PixelWidth, t_PixelHeight);
      return "startPage";
    }
    case 3: m_R.endPage(); return "endPage";
    case 4: m_R.setImageWriter(m_Bytes.flag() ? &m_Writer : nullptr); return "setImageWriter";
    case 5: m_R.discardPath(); return "discardPath";
    case 6: m_R.reset(); return "reset";
    case 7: m_R.setResourceCallback(m_Bytes.below(4) == 0 ? nullptr : this); return "setResourceCallback";
    default: return property();
  }
}

const char* Script::property() {
  const char* t_pName = name(kPropertyNames, kPropertyCount);
  const int32_t t_Size = m_Bytes.below(40) - 4;
  if (m_Bytes.flag()) {
    std::vector<char> t_Buffer(static_cast<size_t>(std::max(t_Size, 0)));
    m_R.getProperty(t_pName, t_Buffer.empty() ? nullptr : t_Buffer.data(), t_Size);
    return "getProperty";
  }
  std::string t_Value;
  const char* t_pValue = t_Value.c_str();
  if (t_pName != nullptr && std::strcmp(t_pName, "OutputFormat") == 0) {
    t_pValue = name(kFormats, kFormatCount);
  } else if (t_pName != nullptr && std::strcmp(t_pName, "TiffResolution") == 0) {
    t_pValue = name(kResolutions, 8);
  } else if (t_pName != nullptr && std::strcmp(t_pName, "PrinterHDC") == 0) {
    t_Value = m_Bytes.flag() ? m_Printer.id() : std::to_string(m_Bytes.integer());
    t_pValue = t_Value.c_str();
  } else if (m_Bytes.flag()) {
    t_pValue = name(kAntialias, 8);
  } else {
    const std::vector<uint8_t> t_Bytes = m_Bytes.block(static_cast<size_t>(m_Bytes.below(12)));
    t_Value.assign(t_Bytes.begin(), t_Bytes.end());
    t_pValue = m_Bytes.below(8) == 0 ? nullptr : t_Value.c_str();
  }
  m_R.setProperty(t_pName, t_pValue);
  // A caller keeps its file names, also when it reset the other properties.
  m_R.setProperty("OutputFilename", m_OutputFile.c_str());
  return "setProperty";
}

const char* Script::resources() {
  switch (m_Bytes.below(6)) {
    case 0: {
      ZubRendererResource* t_pResource = m_R.createResource(m_Bytes.below(5) - 1);
      if (m_Owned.size() < kMaxOwned && t_pResource != nullptr) {
        m_Owned.emplace_back(t_pResource);
      } else {
        delete t_pResource;
      }
      return "createResource";
    }
    case 1:
    case 2: {
      // startResource and endResource, also with what is no panel.
      ZubRendererResource* t_pResource = owned();
      m_Bytes.flag() ? m_R.startResource(t_pResource) : m_R.endResource(t_pResource);
      return "startResource";
    }
    case 3: {
      ZubRendererResource* t_pResource = owned();
      if (t_pResource != nullptr && t_pResource->type() == ZubRendererResource::kImage) {
        FillImage(m_Bytes, *static_cast<ZubRendererImageResource*>(t_pResource));
      } else if (t_pResource != nullptr && t_pResource->type() == ZubRendererResource::kPanel) {
        numbers(4);
        static_cast<ZubRendererPanelResource*>(t_pResource)->createPanel(m_Values[0], m_Values[1], m_Values[2],
                                                                         m_Values[3]);
      }
      return "fillResource";
    }
    case 4: {
      const int32_t t_Size = m_Bytes.below(80) - 4;
      std::vector<char> t_Buffer(static_cast<size_t>(std::max(t_Size, 0)));
      m_R.getLastErrorText(t_Buffer.empty() ? nullptr : t_Buffer.data(), static_cast<uint32_t>(std::max(t_Size, 0)));
      int32_t t_Status = 0;
      m_R.getLastError(m_Bytes.flag() ? &t_Status : nullptr);
      static_cast<void>(std::strlen(renderer_status_to_string(t_Status)));
      return "getLastErrorText";
    }
    default: return state();
  }
}

}  // namespace

std::string RunRendererScript(const uint8_t* a_pData, size_t a_Size, const std::string& a_OutputFile) {
  ScriptBytes t_Bytes(a_pData, a_Size);
  // The caller's resources outlive the renderer, which may still point at
  // a panel it records.
  std::vector<std::unique_ptr<ZubRendererResource>> t_Owned;
  ZubRendererImpl t_Renderer;
  Script t_Script(t_Bytes, t_Renderer, t_Owned, a_OutputFile);
  t_Script.start();
  t_Script.run(INT32_MAX);
  t_Renderer.endDoc();
  t_Renderer.setResourceCallback(nullptr);
  return t_Script.failure();
}

}  // namespace testing_graphics
