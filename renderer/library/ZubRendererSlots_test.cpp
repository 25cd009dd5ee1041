// The renderer's table of operations as a caller that never saw the
// library's header sees it: the caller declares the interface itself, slot
// by slot, and calls every slot of a renderer the library made. Each call
// must write the trace line of the operation in that slot (or none, for the
// operations that trace nothing), so that a slot out of place, an overload
// among them, shows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The interface in the order of the library's table, under the name a
// caller gives it; pointers to the library's own objects are opaque here.
// It has external linkage: the compiler must not take the classes it sees
// for all there are.
class ZubRenderer {
 public:
  // The destructor comes first and its place matters: under the Itanium C++ ABI it takes two table
  // entries, so setProperty is the third function. Dropping or moving it would shift the calls
  // that follow. The test never invokes it, because the renderer goes back through
  // ZubRendererDelete.
  virtual ~ZubRenderer() = default;
  virtual int32_t setProperty(const char* a_pName, const char* a_pValue) = 0;
  // The trace shows the buffer's address in hex and the size in decimal, so the expected line can
  // only be built once the buffer exists.
  virtual int32_t getProperty(const char* a_pName, char* a_pBuffer, int32_t a_Size) = 0;
  // Answers through the pointer and traces nothing; the test reads the status back after the last
  // slot has run.
  virtual void getLastError(int32_t* a_pStatus) = 0;
  virtual void getLastErrorText(char* a_pBuffer, uint32_t a_Size) = 0;
  virtual void reset() = 0;
  virtual void* createResource(int32_t a_Type) = 0;
  // A null resource is traced as (nil), whereas setResourceCallback below traces its null as 0x0.
  // The expected lines keep this difference.
  virtual void startResource(void* a_pResource) = 0;
  virtual void endResource(void* a_pResource) = 0;
  virtual void setResourceCallback(void* a_pCallback) = 0;
  // The trace line holds neither argument: startDoc(1.0, 2.0) is expected to write "startDoc() /0
  // @300.000000 dpi".
  virtual void startDoc(double a_Width, double a_Height) = 0;
  virtual void startPage(int32_t a_Page, double a_X0, double a_Y0, double a_X1, double a_Y1, int32_t a_PixelWidth,
                         int32_t a_PixelHeight) = 0;
  virtual void endPage() = 0;
  virtual void setImageWriter(void* a_pWriter) = 0;
  // Handles travel as integers, not pointers, and are traced in hex: 0x14 comes out as
  // setResources(0x14).
  virtual void setResources(uintptr_t a_Resources) = 0;
  virtual void endDoc() = 0;
  virtual void discardPath() = 0;
  virtual void doLineWidth(double a_Width) = 0;
  virtual void doMiterLimit(double a_Limit) = 0;
  virtual void doFlatnessTolerance(double a_Tolerance) = 0;
  virtual void doLineJoin(int32_t a_Style) = 0;
  virtual void doLineCap(int32_t a_Style) = 0;
  virtual void doRenderingIntent(int32_t a_Intent) = 0;
  virtual void doDashPattern(const double* a_pLengths, int32_t a_Count, double a_Phase) = 0;
  // The trace line says doSmoothnessTolerance, not the name of this slot.
  virtual void setSmoothnessTolerance(double a_Tolerance) = 0;
  // Traces under the name doFlatnessTolerance, just as the slot of that name does. Only the number
  // tells the two apart, which is why the table passes 3.5 to one and 4.25 to the other.
  virtual void setFlatnessTolerance(double a_Tolerance) = 0;
  virtual void setAlphaStroking(double a_Alpha) = 0;
  virtual void setAlphaNonstroking(double a_Alpha) = 0;
  // Flags cross the interface as int32_t but are traced as words: 1 gives
  // setOverprintStroking(true), and 0 to the next slot gives setOverprintNonstroking(false).
  virtual void setOverprintStroking(int32_t a_Flag) = 0;
  virtual void setOverprintNonstroking(int32_t a_Flag) = 0;
  virtual void setOverprintMode(int32_t a_Mode) = 0;
  virtual void setAlphaIsShape(int32_t a_Flag) = 0;
  virtual void setGraphicsState(const char* a_pName) = 0;
  virtual void setTextKnockout(int32_t a_Flag) = 0;
  virtual void setStrokeAdjustment(int32_t a_Flag) = 0;
  // Traced as doBlendModes, with the count but not the names: one name gives doBlendModes([...],
  // 1).
  virtual void setBlendModes(const char* const* a_pNames, int32_t a_Count) = 0;
  virtual void beginTransparencyGroup(int32_t a_Isolated, int32_t a_Knockout) = 0;
  virtual void endTransparencyGroup(int32_t a_Isolated, int32_t a_Knockout) = 0;
  virtual void doSaveGraphicsState() = 0;
  virtual void doRestoreGraphicsState() = 0;
  virtual void doConcatenateMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) = 0;
  virtual void doMoveTo(double a_X, double a_Y) = 0;
  virtual void doLineTo(double a_X, double a_Y) = 0;
  virtual void doBezier(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) = 0;
  // This slot and doBezier13 have the same signature, so exchanging them would still compile and
  // run; the operation's name in the trace is what shows it. The table also gives them different
  // numbers, 1 to 4 here and 5 to 8 there.
  virtual void doBezier23(double a_X2, double a_Y2, double a_X3, double a_Y3) = 0;
  virtual void doBezier13(double a_X1, double a_Y1, double a_X3, double a_Y3) = 0;
  virtual void doArc(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2) = 0;
  virtual void doClosePath() = 0;
  virtual void doRectangle(double a_X, double a_Y, double a_Width, double a_Height) = 0;
  // Shares its signature with doArc. The table passes 1 to 6 there and 6 down to 1 here, so the
  // values differ as well as the names, and an argument out of order shows too.
  virtual void doPie(double a_Cx, double a_Cy, double a_Rx, double a_Ry, double a_Angle1, double a_Angle2) = 0;
  virtual void doEllipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry) = 0;
  // The first three arguments are traced as words and the last as a number: doDrawPath(1, 0, 1, 1)
  // gives doDrawPath(true, false, true, 1).
  virtual void doDrawPath(int32_t a_Close, int32_t a_Fill, int32_t a_Stroke, int32_t a_FillRule) = 0;
  virtual void doClipPath(int32_t a_FillRule) = 0;
  virtual void doBeginText() = 0;
  virtual void doEndText() = 0;
  virtual void doCharSpacing(double a_Spacing) = 0;
  virtual void doWordSpacing(double a_Spacing) = 0;
  virtual void doHorizontalScaling(double a_Percent) = 0;
  virtual void doTextLeading(double a_Leading) = 0;
  virtual void doTextRenderingMode(int32_t a_Mode) = 0;
  virtual void doTextRise(double a_Rise) = 0;
  virtual void doMoveTextPosition(double a_Tx, double a_Ty) = 0;
  // Expected to write no trace line, unlike doMoveTextPosition, which has the same signature. If
  // the two were exchanged, both of their checks would fail.
  virtual void doMoveTextPositionSetLeading(double a_Tx, double a_Ty) = 0;
  virtual void doTextMatrix(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) = 0;
  virtual void doScaleTextMatrix(double a_Sx, double a_Sy) = 0;
  virtual void doTextAdvance(double a_Advance) = 0;
  virtual void doNextLine() = 0;
  // The result is opaque to the caller, who only hands it back to the glyph slots below together
  // with a count.
  virtual void* createGlyphVector(int32_t a_Count) = 0;
  virtual int32_t getGlyphBoxes(void* a_pGlyphs, int32_t a_Count, double* a_pBoxes) = 0;
  virtual int32_t doDrawText(const char* a_pText, int32_t a_Length) = 0;
  virtual void doDrawGlyphs(void* a_pGlyphs, int32_t a_Count) = 0;
  virtual void doDrawGlyphsWithKernings(void* a_pGlyphs, int32_t a_Count) = 0;
  virtual int32_t mapCharacter(const char* a_pGlyphName, int32_t a_CharCode, uint16_t* a_pUnicode,
                               uint16_t* a_pGlyphIndex) = 0;
  // The four overloads are separate slots, laid out in the order declared here. Reordering them
  // still compiles, since the compiler picks by argument type and count, but each call would then
  // land in another overload's slot.
  virtual void setColorStroking(const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setColorStroking(double a_C1, double a_C2, double a_C3, double a_C4) = 0;
  virtual void setColorStroking(double a_Red, double a_Green, double a_Blue) = 0;
  // This overload and the three-component one are expected to trace with a "Context" part, the
  // other two without it, so the prefix helps to tell them apart along with the arguments.
  virtual void setColorStroking(double a_Gray) = 0;
  virtual void setColorNonstroking(const double* a_pComponents, int32_t a_Count) = 0;
  virtual void setColorNonstroking(double a_C1, double a_C2, double a_C3, double a_C4) = 0;
  virtual void setColorNonstroking(double a_Red, double a_Green, double a_Blue) = 0;
  virtual void setColorNonstroking(double a_Gray) = 0;
  // The handle overload comes before the name overload, while setFont below has them in the same
  // order and drawImage starts with a pointer. The trace tells them apart by argument: 0x51 for
  // the handle, DeviceRGB for the name.
  virtual void setColorspaceStroking(uintptr_t a_ColorSpace) = 0;
  virtual void setColorspaceStroking(const char* a_pName) = 0;
  virtual void setColorspaceNonstroking(uintptr_t a_ColorSpace) = 0;
  virtual void setColorspaceNonstroking(const char* a_pName) = 0;
  virtual void drawObject(const char* a_pName) = 0;
  virtual void drawContainer(uintptr_t a_Panel) = 0;
  // The pointer overload traces "rendering image (nil)" for null instead of drawImage(...). The
  // two handle overloads after it print their own name with one or two hex values.
  virtual void drawImage(void* a_pImage) = 0;
  virtual void drawImage(uintptr_t a_First, uintptr_t a_Second) = 0;
  virtual void drawImage(uintptr_t a_Image) = 0;
  virtual void setFont(uintptr_t a_Font, double a_Size) = 0;
  virtual void setFont(const char* a_pName, double a_Size) = 0;
};

namespace {

// Handed to ZubRendererCreate; the test goes on only if the library answers it with a renderer.
constexpr int32_t kInterfaceNumber = 170012;

// Returns the whole file as bytes. A file that does not exist yet reads as empty text, since
// inserting from an unopened stream adds nothing, so a trace not yet begun simply has size 0.
// Binary mode keeps the sizes of successive reads comparable as offsets.
std::string ReadText(const std::filesystem::path& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

// Formats with %p so that the address matches the way the trace spells it. The 32 characters are
// ample: a 64-bit address needs at most "0x", 16 digits and the terminator, 19 in all.
std::string Pointer(const void* a_pPointer) {
  char t_Text[32];
  std::snprintf(t_Text, sizeof t_Text, "%p", a_pPointer);
  return t_Text;
}

// One slot's call and the trace line it writes: "@" stands for the
// renderer's address, "Context @" for its (absent) drawing context; an empty
// line for a slot that writes none.
// What the slots are given and what they answer.
struct Arguments {
  // Given first to getProperty with its full size of 64, then to getLastErrorText with a size of
  // 4, so the text left at the end is from the second. Its address is part of an expected trace
  // line, so the object must stay where it is for the whole run.
  char buffer[64] = "";
  // Starts at -1 so that the final 0 proves getLastError wrote to it.
  int32_t status = -1;
  // Filled by the createGlyphVector entry and used by the getGlyphBoxes and doDrawGlyphs entries
  // after it, which makes the order of the table binding.
  void* glyphs = nullptr;
  // A second vector, made for one glyph, for doDrawGlyphsWithKernings.
  void* kerned = nullptr;
  double dashes[2] = {2.0, 1.0};
  // The stroking slot is told of three components and the nonstroking slot of two; since only the
  // count is traced, the lines read "3 colors" and "2 colors".
  double components[3] = {0.1, 0.2, 0.3};
  const char* blendModes[1] = {"Multiply"};
  // Room for eight doubles for each of the two glyphs that getGlyphBoxes is asked about.
  double boxes[16] = {};
  uint16_t unicode = 0;
  uint16_t glyph = 0;
};

// One row of the table. The lambdas capture nothing, so they convert to the plain function
// pointer; whatever a call needs beyond constants, or leaves for a later call, goes through
// Arguments.
struct SlotCall {
  // Only labels failure messages; it is not compared with the trace, so it can carry an overload's
  // hint such as "(rgb)".
  const char* operation;
  void (*call)(ZubRenderer&, Arguments&);
  // If not empty it must begin with "@", because the loop replaces the first character without
  // looking at it. It is a std::string and not a literal because the getProperty line is put
  // together at run time.
  std::string line;
};

// Calls the slots in turn on one renderer and, after each call, looks only at the text the trace
// has gained since the call before. A mismatch in one slot is reported and the loop goes on,
// whereas a failed setup step ends the test at once.
TEST(RendererSlotsTest, EverySlotReachesItsOperation) {
  // A writable array, because mkdtemp replaces the six X characters in place; from then on it
  // holds the directory's real name, which the cleanup at the end uses too.
  char t_Template[] = "/tmp/renderer-slots-XXXXXX";
  ASSERT_NE(mkdtemp(t_Template), nullptr);
  const std::filesystem::path t_Trace = std::filesystem::path(t_Template) / "render.trc";
  // Set before the library is loaded, so the value is there whenever the library first reads it.
  // It consists of the trace file's path, a semicolon and DEBUG; the last argument replaces a
  // value inherited from the environment.
  setenv("ZUB_RENDERERTRACE", (t_Trace.string() + ";DEBUG").c_str(), 1);
  // The expected numbers are written with a point, as in 1.500. LC_ALL outranks the other locale
  // variables, so code that takes its locale from the environment gets that form.
  setenv("LC_ALL", "C", 1);
  // Stays loaded: cairo's static data lives as long as the process.
  void* t_pLibrary = dlopen(ZUB_RENDERER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(t_pLibrary, nullptr) << dlerror();
  // dlsym checks only the name, so the signature in the cast has to be right by itself. The
  // returned pointer is treated as the interface declared above, and from here on only the order
  // of the table connects the two sides.
  auto t_Create = reinterpret_cast<ZubRenderer* (*)(int32_t)>(dlsym(t_pLibrary, "ZubRendererCreate"));
  auto t_Delete = reinterpret_cast<int32_t (*)(ZubRenderer*)>(dlsym(t_pLibrary, "ZubRendererDelete"));
  // Both exports are checked before the first one is called, so no renderer is made that could not
  // be deleted again.
  ASSERT_NE(t_Create, nullptr);
  ASSERT_NE(t_Delete, nullptr);
  ZubRenderer* t_pRenderer = t_Create(kInterfaceNumber);
  ASSERT_NE(t_pRenderer, nullptr);

  Arguments t_Arguments;
  char t_GetProperty[96];
  // The buffer's address is known only now. At its longest, with 16 hex digits, the line takes 62
  // characters with the terminator, so 96 are enough. The leading "@" stays for the loop to
  // replace.
  std::snprintf(t_GetProperty, sizeof t_GetProperty, "@: getProperty(\"CallerApplicationname\",0x%" PRIxPTR ",64)",
                reinterpret_cast<uintptr_t>(t_Arguments.buffer));
  // The rows follow the order of the interface, and they run on one renderer with one set of
  // arguments, so they cannot be shuffled freely: the glyph vectors must be made before they are
  // drawn. Arguments are mostly distinct within a row, as in doConcatenateMatrix with 1 to 6, so
  // that exchanged parameters change the traced line.
  const std::vector<SlotCall> kSlots = {
      {"setProperty", [](ZubRenderer& r, Arguments&) { r.setProperty("CallerApplicationname", "slots"); },
       "@: setProperty(\"CallerApplicationname\",\"slots\")"},
      {"getProperty", [](ZubRenderer& r, Arguments& a) { r.getProperty("CallerApplicationname", a.buffer, 64); },
       t_GetProperty},
      {"getLastError", [](ZubRenderer& r, Arguments& a) { r.getLastError(&a.status); }, ""},
      {"getLastErrorText", [](ZubRenderer& r, Arguments& a) { r.getLastErrorText(a.buffer, 4); }, ""},
      {"reset", [](ZubRenderer& r, Arguments&) { r.reset(); }, ""},
      {"createResource", [](ZubRenderer& r, Arguments&) { r.createResource(7); }, "@: createResource(7)"},
      {"startResource", [](ZubRenderer& r, Arguments&) { r.startResource(nullptr); }, "@: startResource((nil))"},
      {"endResource", [](ZubRenderer& r, Arguments&) { r.endResource(nullptr); }, "@: endResource((nil))"},
      {"setResourceCallback", [](ZubRenderer& r, Arguments&) { r.setResourceCallback(nullptr); },
       "@: setResourceCallback(0x0)"},
      {"startDoc", [](ZubRenderer& r, Arguments&) { r.startDoc(1.0, 2.0); }, "@: startDoc() /0 @300.000000 dpi"},
      {"startPage", [](ZubRenderer& r, Arguments&) { r.startPage(3, 1.0, 2.0, 3.0, 4.0, 5, 6); },
       "@ Context @: startPage(3, 1.000, 2.000, 3.000, 4.000, 5, 6)"},
      {"endPage", [](ZubRenderer& r, Arguments&) { r.endPage(); }, "@ Context @: endPage()"},
      {"setImageWriter", [](ZubRenderer& r, Arguments&) { r.setImageWriter(nullptr); }, ""},
      {"setResources", [](ZubRenderer& r, Arguments&) { r.setResources(0x14); }, "@: setResources(0x14)"},
      {"endDoc", [](ZubRenderer& r, Arguments&) { r.endDoc(); }, "@ Context @: endDoc()"},
      {"discardPath", [](ZubRenderer& r, Arguments&) { r.discardPath(); }, ""},
      {"doLineWidth", [](ZubRenderer& r, Arguments&) { r.doLineWidth(1.5); }, "@ Context @: doLineWidth(1.500)"},
      {"doMiterLimit", [](ZubRenderer& r, Arguments&) { r.doMiterLimit(2.5); }, "@ Context @: doMiterLimit(2.500)"},
      {"doFlatnessTolerance", [](ZubRenderer& r, Arguments&) { r.doFlatnessTolerance(3.5); },
       "@ Context @: doFlatnessTolerance(3.500)"},
      {"doLineJoin", [](ZubRenderer& r, Arguments&) { r.doLineJoin(2); }, "@ Context @: doLineJoin(2)"},
      {"doLineCap", [](ZubRenderer& r, Arguments&) { r.doLineCap(1); }, "@ Context @: doLineCap(1)"},
      {"doRenderingIntent", [](ZubRenderer& r, Arguments&) { r.doRenderingIntent(3); }, "@ Context @: doRenderingIntent(3)"},
      {"doDashPattern", [](ZubRenderer& r, Arguments& a) { r.doDashPattern(a.dashes, 2, 0.25); },
       "@: doDashPattern([...], 2, 0.250)"},
      {"setSmoothnessTolerance", [](ZubRenderer& r, Arguments&) { r.setSmoothnessTolerance(0.75); },
       "@: doSmoothnessTolerance(0.750)"},
      {"setFlatnessTolerance", [](ZubRenderer& r, Arguments&) { r.setFlatnessTolerance(4.25); },
       "@ Context @: doFlatnessTolerance(4.250)"},
      {"setAlphaStroking", [](ZubRenderer& r, Arguments&) { r.setAlphaStroking(0.5); },
       "@ Context @: setAlphaStroking(0.500)"},
      {"setAlphaNonstroking", [](ZubRenderer& r, Arguments&) { r.setAlphaNonstroking(0.125); },
       "@ Context @: setAlphaNonstroking(0.125)"},
      {"setOverprintStroking", [](ZubRenderer& r, Arguments&) { r.setOverprintStroking(1); },
       "@: setOverprintStroking(true)"},
      {"setOverprintNonstroking", [](ZubRenderer& r, Arguments&) { r.setOverprintNonstroking(0); },
       "@: setOverprintNonstroking(false)"},
      {"setOverprintMode", [](ZubRenderer& r, Arguments&) { r.setOverprintMode(1); }, "@: setOverprintMode(1)"},
      {"setAlphaIsShape", [](ZubRenderer& r, Arguments&) { r.setAlphaIsShape(1); }, "@: setAlphaIsShape(true)"},
      {"setGraphicsState", [](ZubRenderer& r, Arguments&) { r.setGraphicsState("GS7"); }, "@: setGraphicsState(GS7)"},
      {"setTextKnockout", [](ZubRenderer& r, Arguments&) { r.setTextKnockout(0); }, "@: setTextKnockout(false)"},
      {"setStrokeAdjustment", [](ZubRenderer& r, Arguments&) { r.setStrokeAdjustment(1); }, "@: setStrokeAdjustment(true)"},
      {"setBlendModes", [](ZubRenderer& r, Arguments& a) { r.setBlendModes(a.blendModes, 1); },
       "@ Context @: doBlendModes([...], 1)"},
      {"beginTransparencyGroup", [](ZubRenderer& r, Arguments&) { r.beginTransparencyGroup(1, 0); },
       "@ Context @: beginTransparencyGroup(true, false)"},
      {"endTransparencyGroup", [](ZubRenderer& r, Arguments&) { r.endTransparencyGroup(0, 1); },
       "@ Context @: endTransparencyGroup(false, true)"},
      {"doSaveGraphicsState", [](ZubRenderer& r, Arguments&) { r.doSaveGraphicsState(); },
       "@ Context @: doSaveGraphicsState()"},
      {"doRestoreGraphicsState", [](ZubRenderer& r, Arguments&) { r.doRestoreGraphicsState(); },
       "@ Context @: doRestoreGraphicsState()"},
      {"doConcatenateMatrix", [](ZubRenderer& r, Arguments&) { r.doConcatenateMatrix(1, 2, 3, 4, 5, 6); },
       "@ Context @: doConcatenateMatrix(1.000, 2.000, 3.000, 4.000, 5.000, 6.000)"},
      {"doMoveTo", [](ZubRenderer& r, Arguments&) { r.doMoveTo(1, 2); }, "@ Context @: doMoveTo(1.000, 2.000)"},
      {"doLineTo", [](ZubRenderer& r, Arguments&) { r.doLineTo(3, 4); }, "@ Context @: doLineTo(3.000, 4.000)"},
      {"doBezier", [](ZubRenderer& r, Arguments&) { r.doBezier(1, 2, 3, 4, 5, 6); },
       "@ Context @: doBezier(1.000, 2.000, 3.000, 4.000, 5.000, 6.000)"},
      {"doBezier23", [](ZubRenderer& r, Arguments&) { r.doBezier23(1, 2, 3, 4); },
       "@ Context @: doBezier23(1.000, 2.000, 3.000, 4.000)"},
      {"doBezier13", [](ZubRenderer& r, Arguments&) { r.doBezier13(5, 6, 7, 8); },
       "@ Context @: doBezier13(5.000, 6.000, 7.000, 8.000)"},
      {"doArc", [](ZubRenderer& r, Arguments&) { r.doArc(1, 2, 3, 4, 5, 6); },
       "@ Context @: doArc(1.000, 2.000, 3.000, 4.000, 5.000, 6.000)"},
      {"doClosePath", [](ZubRenderer& r, Arguments&) { r.doClosePath(); }, "@ Context @: doClosePath()"},
      {"doRectangle", [](ZubRenderer& r, Arguments&) { r.doRectangle(1, 2, 3, 4); },
       "@ Context @: doRectangle(1.000, 2.000, 3.000, 4.000)"},
      {"doPie", [](ZubRenderer& r, Arguments&) { r.doPie(6, 5, 4, 3, 2, 1); },
       "@ Context @: doPie(6.000, 5.000, 4.000, 3.000, 2.000, 1.000)"},
      {"doEllipse", [](ZubRenderer& r, Arguments&) { r.doEllipse(4, 3, 2, 1); },
       "@ Context @: doEllipse(4.000, 3.000, 2.000, 1.000)"},
      {"doDrawPath", [](ZubRenderer& r, Arguments&) { r.doDrawPath(1, 0, 1, 1); },
       "@ Context @: doDrawPath(true, false, true, 1)"},
      {"doClipPath", [](ZubRenderer& r, Arguments&) { r.doClipPath(1); }, "@ Context @: doClipPath(1)"},
      {"doBeginText", [](ZubRenderer& r, Arguments&) { r.doBeginText(); }, "@: doBeginText()"},
      {"doEndText", [](ZubRenderer& r, Arguments&) { r.doEndText(); }, "@: doEndText()"},
      {"doCharSpacing", [](ZubRenderer& r, Arguments&) { r.doCharSpacing(1); }, "@ Context @: doCharSpacing(1.000)"},
      {"doWordSpacing", [](ZubRenderer& r, Arguments&) { r.doWordSpacing(2); }, "@ Context @: doWordSpacing(2.000)"},
      {"doHorizontalScaling", [](ZubRenderer& r, Arguments&) { r.doHorizontalScaling(90); },
       "@ Context @: doHorizontalScaling(90.000)"},
      {"doTextLeading", [](ZubRenderer& r, Arguments&) { r.doTextLeading(12); }, "@ Context @: doTextLeading(12.000)"},
      {"doTextRenderingMode", [](ZubRenderer& r, Arguments&) { r.doTextRenderingMode(2); },
       "@ Context @: doTextRenderingMode(2)"},
      {"doTextRise", [](ZubRenderer& r, Arguments&) { r.doTextRise(3); }, "@ Context @: doTextRise(3.000)"},
      {"doMoveTextPosition", [](ZubRenderer& r, Arguments&) { r.doMoveTextPosition(4, 5); },
       "@ Context @: doMoveTextPosition(4.000, 5.000)"},
      {"doMoveTextPositionSetLeading", [](ZubRenderer& r, Arguments&) { r.doMoveTextPositionSetLeading(6, 7); }, ""},
      {"doTextMatrix", [](ZubRenderer& r, Arguments&) { r.doTextMatrix(1, 0, 0, 1, 8, 9); },
       "@ Context @: doTextMatrix(1.000, 0.000, 0.000, 1.000, 8.000, 9.000)"},
      {"doScaleTextMatrix", [](ZubRenderer& r, Arguments&) { r.doScaleTextMatrix(2, 3); },
       "@ Context @: doScaleTextMatrix(2.000, 3.000)"},
      {"doTextAdvance", [](ZubRenderer& r, Arguments&) { r.doTextAdvance(7); }, "@ Context @: doTextAdvance(7.000)"},
      {"doNextLine", [](ZubRenderer& r, Arguments&) { r.doNextLine(); }, "@ Context @: doNextLine()"},
      {"createGlyphVector",
       [](ZubRenderer& r, Arguments& a) {
         // The two vectors get different counts, so the later lines differ too: "[2 chars]" for
         // the plain draw and "[1 chars]" for the one with kernings.
         a.glyphs = r.createGlyphVector(2);
         a.kerned = r.createGlyphVector(1);
       },
       ""},
      {"getGlyphBoxes", [](ZubRenderer& r, Arguments& a) { r.getGlyphBoxes(a.glyphs, 2, a.boxes); }, ""},
      {"doDrawText", [](ZubRenderer& r, Arguments&) { r.doDrawText("ab", 2); }, ""},
      {"doDrawGlyphs", [](ZubRenderer& r, Arguments& a) { r.doDrawGlyphs(a.glyphs, 2); },
       "@ Context @: doDrawGlyphs[2 chars]"},
      {"doDrawGlyphsWithKernings", [](ZubRenderer& r, Arguments& a) { r.doDrawGlyphsWithKernings(a.kerned, 1); },
       "@ Context @: doDrawGlyphsWithKernings[1 chars]"},
      {"mapCharacter", [](ZubRenderer& r, Arguments& a) { r.mapCharacter("A", 65, &a.unicode, &a.glyph); }, ""},
      {"setColorStroking(components)", [](ZubRenderer& r, Arguments& a) { r.setColorStroking(a.components, 3); },
       "@: setColorStroking(3 colors)"},
      {"setColorStroking(c1..c4)", [](ZubRenderer& r, Arguments&) { r.setColorStroking(0.1, 0.2, 0.3, 0.4); },
       "@: setColorStroking(0.100, 0.200, 0.300, 0.400)"},
      {"setColorStroking(rgb)", [](ZubRenderer& r, Arguments&) { r.setColorStroking(0.5, 0.625, 0.75); },
       "@ Context @: setColorStroking(0.500, 0.625, 0.750)"},
      {"setColorStroking(gray)", [](ZubRenderer& r, Arguments&) { r.setColorStroking(0.875); },
       "@ Context @: setColorStroking(0.875)"},
      {"setColorNonstroking(components)", [](ZubRenderer& r, Arguments& a) { r.setColorNonstroking(a.components, 2); },
       "@: setColorNonstroking(2 colors)"},
      {"setColorNonstroking(c1..c4)", [](ZubRenderer& r, Arguments&) { r.setColorNonstroking(0.4, 0.3, 0.2, 0.1); },
       "@: setColorNonstroking(0.400, 0.300, 0.200, 0.100)"},
      {"setColorNonstroking(rgb)", [](ZubRenderer& r, Arguments&) { r.setColorNonstroking(0.75, 0.625, 0.5); },
       "@ Context @: setColorNonstroking(0.750, 0.625, 0.500)"},
      {"setColorNonstroking(gray)", [](ZubRenderer& r, Arguments&) { r.setColorNonstroking(0.25); },
       "@ Context @: setColorNonstroking(0.250)"},
      {"setColorspaceStroking(handle)", [](ZubRenderer& r, Arguments&) { r.setColorspaceStroking(uintptr_t{0x51}); },
       "@: setColorspaceStroking(0x51)"},
      {"setColorspaceStroking(name)", [](ZubRenderer& r, Arguments&) { r.setColorspaceStroking("DeviceRGB"); },
       "@: setColorspaceStroking(DeviceRGB)"},
      {"setColorspaceNonstroking(handle)", [](ZubRenderer& r, Arguments&) { r.setColorspaceNonstroking(uintptr_t{0x53}); },
       "@: setColorspaceNonstroking(0x53)"},
      {"setColorspaceNonstroking(name)", [](ZubRenderer& r, Arguments&) { r.setColorspaceNonstroking("DeviceGray"); },
       "@: setColorspaceNonstroking(DeviceGray)"},
      {"drawObject", [](ZubRenderer& r, Arguments&) { r.drawObject("Fm1"); }, "@: drawObject(Fm1)"},
      {"drawContainer", [](ZubRenderer& r, Arguments&) { r.drawContainer(0x86); }, "@: drawContainer(0x86)"},
      {"drawImage(resource)", [](ZubRenderer& r, Arguments&) { r.drawImage(static_cast<void*>(nullptr)); },
       "@ Context @: rendering image (nil)"},
      {"drawImage(first, second)", [](ZubRenderer& r, Arguments&) { r.drawImage(uintptr_t{0x88}, uintptr_t{0x89}); },
       "@: drawImage(0x88,0x89)"},
      {"drawImage(handle)", [](ZubRenderer& r, Arguments&) { r.drawImage(uintptr_t{0x90}); }, "@: drawImage(0x90)"},
      {"setFont(handle)", [](ZubRenderer& r, Arguments&) { r.setFont(uintptr_t{0x91}, 9.5); }, "@: setFont(0x91, 9.500)"},
      {"setFont(name)", [](ZubRenderer& r, Arguments&) { r.setFont("Helvetica", 10.5); }, "@: setFont(Helvetica, 10.500)"},
  };
  // One row for each method of the interface, the destructor not counted. A new method needs its
  // declaration in the right place, a row here and a higher number.
  ASSERT_EQ(kSlots.size(), 91u);

  const std::string t_Self = "RENDERER " + Pointer(t_pRenderer);
  // Whatever was traced while the renderer was made is skipped, so it is not taken for output of
  // the first slot.
  size_t t_Seen = ReadText(t_Trace).size();
  for (const SlotCall& t_Slot : kSlots) {
    t_Slot.call(*t_pRenderer, t_Arguments);
    // The file is read right after the call, so the check relies on the line having reached the
    // file by the time the slot returns.
    const std::string t_Text = ReadText(t_Trace);
    // substr throws when the start lies past the end, so the start is capped: if 500 bytes had
    // been seen and the file now held 300, the new text would be empty.
    const std::string t_New = t_Text.substr(std::min(t_Seen, t_Text.size()));
    t_Seen = t_Text.size();
    // For a silent slot the new text may still hold other output; what it must not hold is this
    // renderer's own name and address.
    if (t_Slot.line.empty()) {
      EXPECT_EQ(t_New.find(t_Self), std::string::npos) << t_Slot.operation << " traced: " << t_New;
      continue;
    }
    std::string t_Line = t_Slot.line;
    const std::string t_Context = " Context @";
    // No drawing context was set, so its placeholder becomes the null pointer's text: "@ Context
    // @: doLineCap(1)" turns into "@ Context (nil): doLineCap(1)".
    if (const size_t t_At = t_Line.find(t_Context); t_At != std::string::npos) {
      t_Line.replace(t_At, t_Context.size(), " Context (nil)");
    }
    // Only the first character is replaced, so a later "@", as in startDoc's "@300.000000 dpi",
    // stays as it is. With a renderer at 0x1000 the line becomes "RENDERER 0x1000 Context (nil):
    // doLineCap(1)".
    t_Line.replace(0, 1, t_Self);
    // The line is searched for within the new text, so the library may write something before or
    // after it, further lines included.
    EXPECT_NE(t_New.find(t_Line), std::string::npos) << t_Slot.operation << ": " << t_Line << "\nwrote: " << t_New;
  }
  // The answers of the slots that trace nothing.
  EXPECT_EQ(t_Arguments.status, 0);
  // getLastErrorText was the last slot given this buffer, so an empty string here means that it
  // reported no error text.
  EXPECT_EQ(t_Arguments.buffer[0], '\0');
  EXPECT_NE(t_Arguments.glyphs, nullptr);
  EXPECT_NE(t_Arguments.kerned, nullptr);
  // The library made the renderer, so the library deletes it; 1 is the answer expected for
  // success.
  EXPECT_EQ(t_Delete(t_pRenderer), 1);
  // Comes after the deletion, so the trace file is still in place while the renderer is being
  // taken down.
  std::filesystem::remove_all(t_Template);
}

}  // namespace
