// A renderer that only writes down the calls it receives, with their
// arguments (arrays and names by content), one line per call: what a
// replayed recording is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/include/ZubRenderer.h"
#include "renderer/resources/RendererOperations.h"

namespace testing_calls {

class CallLog : public ZubRenderer {
 public:
  std::vector<std::string> calls;

  int32_t setProperty(const char* a_pName, const char* a_pValue) override;
  int32_t getProperty(const char* a_pName, char*, int32_t) override;
  void getLastError(int32_t*) override;
  void getLastErrorText(char*, uint32_t) override;
  void reset() override;
  ZubRendererResource* createResource(int32_t a_Type) override;
  void startResource(ZubRendererResource*) override;
  void endResource(ZubRendererResource*) override;
  void setResourceCallback(ZubRendererResourceCallback*) override;
  void startDoc(double a_Width, double a_Height) override;
  void startPage(int32_t a_Page, double, double, double, double, int32_t, int32_t) override;
  void endPage() override;
  void setImageWriter(ZubRendererImageWriter*) override;
  void setResources(uintptr_t a_Resources) override;
  void endDoc() override;
  void discardPath() override;
  void doEndText() override;
  void doMoveTextPositionSetLeading(double a_Tx, double a_Ty) override;
  ZubRendererGlyphVector* createGlyphVector(int32_t a_Count) override;
  int32_t getGlyphBoxes(ZubRendererGlyphVector*, int32_t, double*) override;
  int32_t doDrawText(const char* a_pText, int32_t a_Length) override;
  void doDrawGlyphs(ZubRendererGlyphVector*, int32_t a_Count) override;
  void doDrawGlyphsWithKernings(ZubRendererGlyphVector*, int32_t a_Count) override;
  int32_t mapCharacter(const char*, int32_t, uint16_t*, uint16_t*) override;
  void drawImage(ZubRendererImageResource* a_pImage) override;
  void drawImage(uintptr_t a_First, uintptr_t a_Second) override;

#define ZUB_DECLARE_LOGGED(a_Kind, a_Name, a_Parameters, ...) void a_Name a_Parameters override;
  ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DECLARE_LOGGED)
#undef ZUB_DECLARE_LOGGED
};

// Every operation a panel records, with arguments that tell the overloads
// apart; the arrays and names are the caller's and change afterwards.
struct Script {
  double dashes[3] = {3.0, 1.0, 0.5};
  const char* blendNames[2] = {"Multiply", "Screen"};
  double components[3] = {0.1, 0.2, 0.3};
  char fontName[8] = "F1";
  char text[6] = "Hallo";

  void play(ZubRenderer& a_Target);
  // The caller reuses its memory.
  void scribble();
};

}  // namespace testing_calls
