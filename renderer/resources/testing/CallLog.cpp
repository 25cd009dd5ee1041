/*
 * Turns each renderer call into one line of text, so that two sequences of calls can be compared
 * as vectors of strings. Line starts with the operation's name and Describe appends the arguments
 * one after the other, with the Text overloads deciding how each type looks. Operations on the
 * routed list get their bodies from a macro; the rest are written out by hand. Script is the
 * matching source of calls: play sends a fixed sequence to a renderer, and scribble then changes
 * the memory that the sequence pointed to.
 */
#include "renderer/resources/testing/CallLog.h"

#include <cstdio>

namespace testing_calls {

namespace {

// %g keeps six significant digits and drops trailing zeros, so 2.5 gives "2.5" and 90.0 gives
// "90". Values that differ only beyond the sixth digit look the same in the log.
std::string Text(double a_Value) {
  char t_Text[32];
  std::snprintf(t_Text, sizeof t_Text, "%g", a_Value);
  return t_Text;
}
std::string Text(int32_t a_Value) { return std::to_string(a_Value); }
// The "#" tells a handle from a plain number: setFont with handle 42 shows "#42", which no int32_t
// or double argument can produce.
std::string Text(uintptr_t a_Value) { return "#" + std::to_string(a_Value); }
// The quotes keep a null pointer (null) apart from a name spelled "null" ('null').
std::string Text(const char* a_pName) { return a_pName != nullptr ? "'" + std::string(a_pName) + "'" : "null"; }
// Addresses change from run to run, so only the presence of an object is written.
std::string Text(const void* a_pPointer) { return a_pPointer != nullptr ? "object" : "null"; }

// Each argument; an array (the more specialised forms) is shown with as
// many values as the count after it.
void Describe(std::string&) {}
// The three templates call each other through the remaining arguments, and a template body finds
// only the overloads declared before it. Without these declarations the general form could not
// hand an array that follows a scalar to the array forms.
template <typename Value, typename... Rest>
void Describe(std::string& a_Line, Value a_Value, Rest... a_Rest);
template <typename... Rest>
void Describe(std::string& a_Line, const double* a_pValues, int32_t a_Count, Rest... a_Rest);
template <typename... Rest>
void Describe(std::string& a_Line, const char* const* a_pNames, int32_t a_Count, Rest... a_Rest);

// Takes off one argument, writes it after a space and recurses on the rest until the empty
// overload ends the chain; 100.0 and 50.0 after "startDoc" give "startDoc 100 50".
template <typename Value, typename... Rest>
void Describe(std::string& a_Line, Value a_Value, Rest... a_Rest) {
  a_Line += " " + Text(a_Value);
  Describe(a_Line, a_Rest...);
}
template <typename... Rest>
void Describe(std::string& a_Line, const double* a_pValues, int32_t a_Count, Rest... a_Rest) {
  a_Line += " [";
  // The null test comes first, so a null array is not read whatever its count. Null ends up as "[
  // null]", an array with count 0 as "[ ]".
  for (int32_t t_Index = 0; a_pValues != nullptr && t_Index < a_Count; ++t_Index) {
    a_Line += " " + Text(a_pValues[t_Index]);
  }
  a_Line += a_pValues != nullptr ? " ]" : " null]";
  // The count is passed on as an ordinary argument and so appears after the bracket: dashes 3, 1,
  // 0.5 with count 3 and then 0.25 give "[ 3 1 0.5 ] 3 0.25".
  Describe(a_Line, a_Count, a_Rest...);
}
template <typename... Rest>
void Describe(std::string& a_Line, const char* const* a_pNames, int32_t a_Count, Rest... a_Rest) {
  a_Line += " [";
  for (int32_t t_Index = 0; a_pNames != nullptr && t_Index < a_Count; ++t_Index) {
    // Each name goes through the text overload, so it is quoted and a null entry shows as null.
    a_Line += " " + Text(a_pNames[t_Index]);
  }
  a_Line += a_pNames != nullptr ? " ]" : " null]";
  Describe(a_Line, a_Count, a_Rest...);
}

template <typename... Arguments>
std::string Line(const char* a_pName, Arguments... a_Arguments) {
  std::string t_Line = a_pName;
  Describe(t_Line, a_Arguments...);
  return t_Line;
}

}  // namespace

int32_t CallLog::setProperty(const char* a_pName, const char* a_pValue) {
  calls.push_back(Line("setProperty", a_pName, a_pValue));
  return 1;
}
int32_t CallLog::getProperty(const char* a_pName, char*, int32_t) {
  calls.push_back(Line("getProperty", a_pName));
  return 1;
}
void CallLog::getLastError(int32_t*) { calls.push_back("getLastError"); }
void CallLog::getLastErrorText(char*, uint32_t) { calls.push_back("getLastErrorText"); }
void CallLog::reset() { calls.push_back("reset"); }
ZubRendererResource* CallLog::createResource(int32_t a_Type) {
  calls.push_back(Line("createResource", a_Type));
  // The log makes no objects; a caller has to cope with null here, as with createGlyphVector.
  return nullptr;
}
void CallLog::startResource(ZubRendererResource*) { calls.push_back("startResource"); }
void CallLog::endResource(ZubRendererResource*) { calls.push_back("endResource"); }
void CallLog::setResourceCallback(ZubRendererResourceCallback*) { calls.push_back("setResourceCallback"); }
void CallLog::startDoc(double a_Width, double a_Height) { calls.push_back(Line("startDoc", a_Width, a_Height)); }
void CallLog::startPage(int32_t a_Page, double, double, double, double, int32_t, int32_t) {
  calls.push_back(Line("startPage", a_Page));
}
void CallLog::endPage() { calls.push_back("endPage"); }
void CallLog::setImageWriter(ZubRendererImageWriter*) { calls.push_back("setImageWriter"); }
void CallLog::setResources(uintptr_t a_Resources) { calls.push_back(Line("setResources", a_Resources)); }
void CallLog::endDoc() { calls.push_back("endDoc"); }
void CallLog::discardPath() { calls.push_back("discardPath"); }
void CallLog::doEndText() { calls.push_back("doEndText"); }
void CallLog::doMoveTextPositionSetLeading(double a_Tx, double a_Ty) {
  calls.push_back(Line("doMoveTextPositionSetLeading", a_Tx, a_Ty));
}
ZubRendererGlyphVector* CallLog::createGlyphVector(int32_t a_Count) {
  calls.push_back(Line("createGlyphVector", a_Count));
  return nullptr;
}
int32_t CallLog::getGlyphBoxes(ZubRendererGlyphVector*, int32_t, double*) {
  calls.push_back("getGlyphBoxes");
  return 0;
}
int32_t CallLog::doDrawText(const char* a_pText, int32_t a_Length) {
  // Built by hand because the text is delimited by its length, not by a terminator. A zero or
  // negative length gives '' followed by the length as passed.
  calls.push_back("doDrawText " +
                  (a_pText != nullptr ? "'" + std::string(a_pText, a_Length > 0 ? a_Length : 0) + "'" : "null") + " " +
                  Text(a_Length));
  return 0;
}
void CallLog::doDrawGlyphs(ZubRendererGlyphVector*, int32_t a_Count) { calls.push_back(Line("doDrawGlyphs", a_Count)); }
void CallLog::doDrawGlyphsWithKernings(ZubRendererGlyphVector*, int32_t a_Count) {
  calls.push_back(Line("doDrawGlyphsWithKernings", a_Count));
}
int32_t CallLog::mapCharacter(const char*, int32_t, uint16_t*, uint16_t*) {
  calls.push_back("mapCharacter");
  return 0;
}
void CallLog::drawImage(ZubRendererImageResource* a_pImage) {
  calls.push_back("drawImage " + Text(static_cast<const void*>(a_pImage)));
}
void CallLog::drawImage(uintptr_t a_First, uintptr_t a_Second) { calls.push_back(Line("drawImage", a_First, a_Second)); }

// a_Parameters and a_Arguments arrive with their parentheses. Putting ZUB_LOGGED_ARGUMENTS in
// front of a_Arguments makes the pair a macro call, which removes the parentheses and supplies the
// comma after the name.
#define ZUB_DEFINE_LOGGED(a_Kind, a_Name, a_Parameters, a_Arguments, ...) \
  void CallLog::a_Name a_Parameters { calls.push_back(Line(#a_Name ZUB_LOGGED_ARGUMENTS a_Arguments)); }
// __VA_OPT__ leaves out the comma for an operation without arguments, so that doClosePath becomes
// Line("doClosePath") and not a call with a dangling comma.
#define ZUB_LOGGED_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
// The class declares its overrides from this same list, so an operation added there is declared
// and defined together.
ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DEFINE_LOGGED)
#undef ZUB_LOGGED_ARGUMENTS
#undef ZUB_DEFINE_LOGGED

void Script::play(ZubRenderer& a_Target) {
  a_Target.doLineWidth(2.5);
  a_Target.doMiterLimit(4.0);
  a_Target.doFlatnessTolerance(0.5);
  a_Target.doLineJoin(1);
  a_Target.doLineCap(2);
  a_Target.doRenderingIntent(3);
  a_Target.doDashPattern(dashes, 3, 0.25);
  // The null array is a case of its own besides the filled one above.
  a_Target.doDashPattern(nullptr, 0, 0.0);
  a_Target.setSmoothnessTolerance(0.125);
  a_Target.setFlatnessTolerance(0.75);
  a_Target.setAlphaStroking(0.5);
  a_Target.setAlphaNonstroking(0.25);
  a_Target.setOverprintStroking(1);
  a_Target.setOverprintNonstroking(0);
  a_Target.setOverprintMode(1);
  a_Target.setAlphaIsShape(1);
  a_Target.setGraphicsState("GS1");
  a_Target.setTextKnockout(1);
  a_Target.setStrokeAdjustment(0);
  a_Target.setBlendModes(blendNames, 2);
  a_Target.beginTransparencyGroup(1, 0);
  a_Target.endTransparencyGroup(1, 0);
  a_Target.doSaveGraphicsState();
  a_Target.doConcatenateMatrix(1, 2, 3, 4, 5, 6);
  a_Target.doMoveTo(1, 2);
  a_Target.doLineTo(3, 4);
  a_Target.doBezier(1, 2, 3, 4, 5, 6);
  a_Target.doBezier23(7, 8, 9, 10);
  a_Target.doBezier13(11, 12, 13, 14);
  a_Target.doArc(1, 2, 3, 4, 0, 90);
  a_Target.doClosePath();
  a_Target.doRectangle(10, 20, 30, 40);
  a_Target.doPie(5, 6, 7, 8, 10, 80);
  a_Target.doEllipse(1, 2, 3, 4);
  a_Target.doDrawPath(1, 1, 0, 1);
  a_Target.doClipPath(0);
  a_Target.doRestoreGraphicsState();
  a_Target.doBeginText();
  a_Target.doCharSpacing(0.5);
  a_Target.doWordSpacing(1.5);
  a_Target.doHorizontalScaling(90);
  a_Target.doTextLeading(12);
  a_Target.doTextRenderingMode(2);
  a_Target.doTextRise(3);
  a_Target.doMoveTextPosition(4, 5);
  a_Target.doMoveTextPositionSetLeading(6, 7);
  a_Target.doTextMatrix(1, 0, 0, 1, 8, 9);
  a_Target.doScaleTextMatrix(2, 3);
  a_Target.doTextAdvance(4);
  a_Target.doNextLine();
  a_Target.setFont(fontName, 11.0);
  a_Target.setFont(uintptr_t{42}, 12.0);
  // Five counts the letters of "Hallo" without the terminator.
  a_Target.doDrawText(text, 5);
  a_Target.doEndText();
  a_Target.setColorStroking(components, 3);
  a_Target.setColorStroking(0.1, 0.2, 0.3, 0.4);
  a_Target.setColorStroking(0.5, 0.6, 0.7);
  a_Target.setColorStroking(0.8);
  // A count below the array's size: only 0.1 and 0.2 belong to the call.
  a_Target.setColorNonstroking(components, 2);
  a_Target.setColorNonstroking(0.4, 0.3, 0.2, 0.1);
  a_Target.setColorNonstroking(0.7, 0.6, 0.5);
  a_Target.setColorNonstroking(0.2);
  a_Target.setColorspaceStroking(uintptr_t{7});
  a_Target.setColorspaceStroking("DeviceRGB");
  a_Target.setColorspaceNonstroking(uintptr_t{8});
  a_Target.setColorspaceNonstroking("CS0");
  a_Target.drawObject("Im1");
  a_Target.drawContainer(uintptr_t{9});
  a_Target.drawImage(uintptr_t{10});
}

void Script::scribble() {
  dashes[0] = 99.0;
  // Replaces the pointer in the array, not the letters it pointed to, so this shows whether the
  // array itself was copied.
  blendNames[0] = "Darken";
  components[1] = 0.9;
  fontName[1] = '9';
  text[0] = 'X';
}

}  // namespace testing_calls
