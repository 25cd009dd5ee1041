/*
 * Turns a string of bytes into renderer calls and reports the first one that leaves a cairo error
 * status. RunGraphicsScript takes its settings from the first bytes, opens a small document and
 * lets RunGraphicsOperation use up the rest, one operation at a time. The callback feeds colours
 * and graphics states back into the same renderer while a call is still running.
 * SetUpRendererThread is not called from here, so callers prepare the thread themselves.
 */
#include "renderer/object/testing/GraphicsScript.h"

#include "renderer/context/DrawingContext.h"
#include "renderer/object/testing/QuietCallback.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"

namespace testing_graphics {

namespace {

// Eight entries, to match the remainders by 8 that index the table. Besides real blend modes it
// holds an unknown name, an empty one and null.
const char* const kNames[] = {"Normal", "Multiply", "Screen", "Luminosity", "Compatible", "Sparkle", "", nullptr};

// Answers colour spaces and graphics states as a caller would, by calling
// back into the renderer.
class Callback : public testing_graphics::QuietCallback {
 public:
  explicit Callback(ZubRenderer* a_pRenderer) : m_pRenderer(a_pRenderer) {}
  // Any name at all resolves to the same colour space, 5; only a null name is not found.
  uintptr_t findColorSpace(uintptr_t, const char* a_pName) override { return a_pName != nullptr ? 5 : 0; }
  void setColorStroking(uintptr_t, const double* a_pComponents, int32_t a_Count) override {
    if (a_Count > 0) m_pRenderer->setColorStroking(a_pComponents[0]);
  }
  void setColorNonstroking(uintptr_t, const double* a_pComponents, int32_t a_Count) override {
    // Three components are read, so shorter colours are ignored.
    if (a_Count > 2) m_pRenderer->setColorNonstroking(a_pComponents[0], a_pComponents[1], a_pComponents[2]);
  }
  // Reached from inside the renderer's own setGraphicsState, so these two calls re-enter it.
  void setGraphicsState(uintptr_t, const char*) override {
    m_pRenderer->setAlphaNonstroking(0.5);
    m_pRenderer->doLineWidth(2);
  }

 private:
  ZubRenderer* m_pRenderer;
};

}  // namespace

// The first byte picks the operation and the following ones supply its arguments. The returned
// name is a string literal, so it stays valid for the caller's message.
const char* RunGraphicsOperation(ScriptBytes& a_Bytes, ZubRenderer& a_R) {
  double t_Values[6];
  // Fills the values one by one before the call. Reading them inside the argument list would leave
  // their order to the compiler, and one script could then mean different things.
  auto t_Numbers = [&](int a_Count) {
    for (int t_Index = 0; t_Index < a_Count; ++t_Index) t_Values[t_Index] = a_Bytes.number();
  };
  const double* v = t_Values;
  // The remainder is 0 to 39, and 39 falls to the default branch. A different divisor would change
  // what existing scripts do.
  switch (a_Bytes.byte() % 40) {
    case 0: t_Numbers(1); a_R.doLineWidth(v[0]); return "doLineWidth";
    case 1: t_Numbers(1); a_R.doMiterLimit(v[0]); return "doMiterLimit";
    case 2: t_Numbers(1); a_R.doFlatnessTolerance(v[0]); return "doFlatnessTolerance";
    case 3: a_R.doLineJoin(a_Bytes.integer()); return "doLineJoin";
    case 4: a_R.doLineCap(a_Bytes.integer()); return "doLineCap";
    case 5: {
      const int32_t t_Count = a_Bytes.byte() % 6;
      t_Numbers(t_Count);
      const double t_Phase = a_Bytes.number();
      // A count of 5 stands for a null array with a claimed length of 2; its five numbers are read
      // all the same. Counts 0 to 4 are passed as they are.
      a_R.doDashPattern(t_Count == 5 ? nullptr : t_Values, t_Count == 5 ? 2 : t_Count, t_Phase);
      return "doDashPattern";
    }
    case 6: t_Numbers(1); a_R.setFlatnessTolerance(v[0]); return "setFlatnessTolerance";
    case 7: t_Numbers(1); a_R.setAlphaStroking(v[0]); return "setAlphaStroking";
    case 8: t_Numbers(1); a_R.setAlphaNonstroking(v[0]); return "setAlphaNonstroking";
    case 9: a_R.setGraphicsState("GS0"); return "setGraphicsState";
    case 10: {
      const uint8_t t_Choice = a_Bytes.byte();
      // Bits 0 to 2 choose the first name and bits 3 to 5 the second: 0x0A gives "Screen" and
      // "Multiply". Bit 7 replaces the array by null.
      const char* t_Names[2] = {kNames[t_Choice % 8], kNames[(t_Choice >> 3) % 8]};
      // The remainder keeps the count at 2 or less, the size of t_Names.
      a_R.setBlendModes(t_Choice & 0x80 ? nullptr : t_Names, a_Bytes.integer() % 3);
      return "setBlendModes";
    }
    case 11: {
      const uint8_t t_Flags = a_Bytes.byte();
      a_R.beginTransparencyGroup(t_Flags & 1, t_Flags & 2);
      return "beginTransparencyGroup";
    }
    case 12: a_R.endTransparencyGroup(0, 0); return "endTransparencyGroup";
    case 13: a_R.doSaveGraphicsState(); return "doSaveGraphicsState";
    case 14: a_R.doRestoreGraphicsState(); return "doRestoreGraphicsState";
    case 15: t_Numbers(6); a_R.doConcatenateMatrix(v[0], v[1], v[2], v[3], v[4], v[5]); return "doConcatenateMatrix";
    case 16: t_Numbers(2); a_R.doMoveTo(v[0], v[1]); return "doMoveTo";
    case 17: t_Numbers(2); a_R.doLineTo(v[0], v[1]); return "doLineTo";
    case 18: t_Numbers(6); a_R.doBezier(v[0], v[1], v[2], v[3], v[4], v[5]); return "doBezier";
    case 19: t_Numbers(4); a_R.doBezier23(v[0], v[1], v[2], v[3]); return "doBezier23";
    case 20: t_Numbers(4); a_R.doBezier13(v[0], v[1], v[2], v[3]); return "doBezier13";
    case 21: t_Numbers(6); a_R.doArc(v[0], v[1], v[2], v[3], v[4], v[5]); return "doArc";
    case 22: a_R.doClosePath(); return "doClosePath";
    case 23: t_Numbers(4); a_R.doRectangle(v[0], v[1], v[2], v[3]); return "doRectangle";
    case 24: t_Numbers(6); a_R.doPie(v[0], v[1], v[2], v[3], v[4], v[5]); return "doPie";
    case 25: t_Numbers(4); a_R.doEllipse(v[0], v[1], v[2], v[3]); return "doEllipse";
    case 26: {
      const uint8_t t_Flags = a_Bytes.byte();
      a_R.doDrawPath(t_Flags & 1, t_Flags & 2, t_Flags & 4, a_Bytes.integer());
      return "doDrawPath";
    }
    case 27: a_R.doClipPath(a_Bytes.integer()); return "doClipPath";
    case 28: a_R.discardPath(); return "discardPath";
    case 29: t_Numbers(3); a_R.setColorStroking(v[0], v[1], v[2]); return "setColorStroking";
    case 30: t_Numbers(3); a_R.setColorNonstroking(v[0], v[1], v[2]); return "setColorNonstroking";
    case 31: t_Numbers(1); a_R.setColorNonstroking(v[0]); return "setColorNonstroking";
    case 32: t_Numbers(4); a_R.setColorStroking(v[0], v[1], v[2], v[3]); return "setColorStroking";
    case 33: {
      const int32_t t_Count = a_Bytes.byte() % 5;
      t_Numbers(t_Count);
      // A count of 0 is possible, and the pointer is still not null then.
      a_R.setColorNonstroking(t_Values, t_Count);
      return "setColorNonstroking";
    }
    case 34: a_R.setColorspaceNonstroking("CS0"); return "setColorspaceNonstroking";
    case 35: a_R.setColorspaceStroking(static_cast<uintptr_t>(a_Bytes.byte())); return "setColorspaceStroking";
    case 36: a_R.setResources(a_Bytes.byte()); return "setResources";
    case 37: a_R.endPage(); return "endPage";
    // Pages can be started and ended at any point of a script, also twice in a row.
    case 38: a_R.startPage(2, 0, 0, 40, 30, 0, 0); return "startPage";
    default: {
      const int32_t t_Count = a_Bytes.byte() % 4;
      t_Numbers(t_Count);
      a_R.setColorStroking(t_Values, t_Count);
      return "setColorStroking";
    }
  }
}

void SetUpRendererThread() {
  // The initialiser of a static runs once in the process, so repeated calls are harmless.
  static const bool s_Done = [] {
    g_RendererGlobalThreadVar.Init();
    g_RendererGlobalThreadVar.Alloc();
    g_RendererGlobalThreadVar.Set(new CRendererGlobal(reinterpret_cast<const void*>(&SetUpRendererThread)));
    return true;
  }();
  (void)s_Done;
}

std::string RunGraphicsScript(const uint8_t* a_pData, size_t a_Size, const std::string& a_OutputFile,
                              bool a_ForcePdf) {
  ScriptBytes t_Bytes(a_pData, a_Size);
  // With a_ForcePdf the first byte is not read, so the same data is then taken one byte earlier:
  // its first byte decides the alignment.
  const bool t_Pdf = a_ForcePdf || (t_Bytes.byte() & 1) != 0;
  const char* t_pImageAlign = (t_Bytes.byte() & 1) != 0 ? "1" : "0";
  ZubRendererImpl t_Renderer;
  Callback t_Callback(&t_Renderer);
  t_Renderer.setProperty("TiffResolution", "72");
  t_Renderer.setProperty("ImageAlign", t_pImageAlign);
  t_Renderer.setProperty("OutputFormat", t_Pdf ? "PDF" : "PNG");
  t_Renderer.setProperty("OutputFilename", a_OutputFile.c_str());
  t_Renderer.setResourceCallback(&t_Callback);
  t_Renderer.startDoc(40, 30);
  t_Renderer.startPage(1, 0, 0, 40, 30, 0, 0);
  std::string t_Failure;
  // Stops at the first failure, so the message names the operation after which the status first
  // appeared.
  while (!t_Bytes.done() && t_Failure.empty()) {
    const char* t_pOperation = RunGraphicsOperation(t_Bytes, t_Renderer);
    int32_t t_Status = 0;
    t_Renderer.getLastError(&t_Status);
    if (t_Status != 0) {
      t_Failure = std::string(t_pOperation) + " left cairo status " + std::to_string(t_Status);
    }
  }
  // Ends the document after a failure too. The status is not asked for again, so errors that arise
  // here are not reported.
  t_Renderer.endDoc();
  return t_Failure;
}

}  // namespace testing_graphics
