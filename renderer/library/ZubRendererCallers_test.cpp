// libZubRenderer32.so under callers that strain it, loaded as a caller loads
// it: documents whose panels, glyph panels or groups multiply the work,
// resource callbacks that leave a recording open or delete the renderer,
// text state that cairo would not take. Pages are read back by libpng and
// Ghostscript; the trace (warnings and errors only, so that millions of
// replayed operations leave no file of gigabytes) as text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "renderer/context/testing/PngFile.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/library/testing/LoadedRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFontFile = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

struct Library {
  ZubRenderer* (*create)(int32_t) = nullptr;
  int32_t (*destroy)(ZubRenderer*) = nullptr;
  fs::path directory;
  fs::path trace;
};

Library g_Library;

std::string ReadText(const fs::path& a_Path) {
  std::ifstream t_In(a_Path, std::ios::binary);
  std::stringstream t_Text;
  t_Text << t_In.rdbuf();
  return t_Text.str();
}

size_t Occurrences(const std::string& a_Text, const std::string& a_Part) {
  size_t t_Count = 0;
  for (size_t t_At = a_Text.find(a_Part); t_At != std::string::npos; t_At = a_Text.find(a_Part, t_At + 1)) {
    ++t_Count;
  }
  return t_Count;
}

// The library reads "ZUB_RENDERERTRACE" when it sets the loading thread up.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char t_Template[] = "/tmp/renderer-callers-XXXXXX";
    ASSERT_NE(mkdtemp(t_Template), nullptr);
    g_Library.directory = t_Template;
    g_Library.trace = g_Library.directory / "render.trc";
    setenv("ZUB_RENDERERTRACE", (g_Library.trace.string() + ";WARNING").c_str(), 1);
    setenv("LC_ALL", "C", 1);
    const testing_library::LoadedRenderer t_Loaded = testing_library::LoadRenderer(ZUB_RENDERER_LIBRARY);
    ASSERT_TRUE(t_Loaded.error.empty()) << t_Loaded.error;
    g_Library.create = t_Loaded.create;
    g_Library.destroy = t_Loaded.destroy;
  }
  void TearDown() override { fs::remove_all(g_Library.directory); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// A resource callback whose answers each test writes; unanswered calls do
// nothing and answer 0. Calls are counted by name.
class Callback : public ZubRendererResourceCallback {
 public:
  std::function<void(uintptr_t, ZubRendererFontResource*)> onFont;
  std::function<void(uintptr_t, ZubRendererPanelResource*)> onPanel;
  std::function<void(uintptr_t, ZubRendererPanelResource*)> onGlyph;
  std::function<int32_t(const char*)> onText;
  std::function<void()> onGraphicsState;
  std::map<std::string, int> calls;
  // The names findFont and findColorSpace were asked for.
  std::vector<std::string> names;

  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    ++calls["loadFont"];
    if (onFont) onFont(a_Font, a_pFont);
  }
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    ++calls["loadPanel"];
    if (onPanel) onPanel(a_Panel, a_pPanel);
  }
  void loadInlineImage(uintptr_t, uintptr_t, ZubRendererImageResource*) override {}
  void loadImage(uintptr_t, ZubRendererImageResource*) override {}
  void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) override {
    if (onGlyph) onGlyph(a_Glyph, a_pPanel);
  }
  uintptr_t findFont(uintptr_t, const char* a_pName) override {
    names.push_back(a_pName != nullptr ? a_pName : "(null)");
    return 0;
  }
  uintptr_t findColorSpace(uintptr_t, const char* a_pName) override {
    names.push_back(a_pName != nullptr ? a_pName : "(null)");
    return 0;
  }
  uintptr_t findObject(uintptr_t, const char*, int32_t*) override { return 0; }
  // Glyph code c is drawn by glyph panel c.
  uintptr_t findGlyph(uintptr_t, int32_t a_Code) override { return static_cast<uintptr_t>(a_Code); }
  int32_t drawText(uintptr_t, const char* a_pText, int32_t) override {
    ++calls["drawText"];
    return onText ? onText(a_pText) : 0;
  }
  void setColorStroking(uintptr_t, const double*, int32_t) override { ++calls["setColorStroking"]; }
  void setColorNonstroking(uintptr_t, const double*, int32_t) override { ++calls["setColorNonstroking"]; }
  void setGraphicsState(uintptr_t, const char*) override {
    ++calls["setGraphicsState"];
    if (onGraphicsState) onGraphicsState();
  }
};

class CallersTest : public ::testing::Test {
 protected:
  static constexpr double kSide = 40.0;

  void SetUp() override {
    m_Directory = g_Library.directory / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Restart();
  }
  void TearDown() override {
    if (m_pRenderer != nullptr) g_Library.destroy(m_pRenderer);
    fs::remove_all(m_Directory);
  }

  // A fresh callback, directory and trace for the next case of a table.
  void Restart() {
    m_Callback = Callback();
    fs::remove_all(m_Directory);
    fs::create_directories(m_Directory);
    m_TraceStart = ReadText(g_Library.trace).size();
  }

  // A renderer with the callback, on a first page of kSide points at 72 dpi
  // (a pixel a point), resources handle 7.
  ZubRenderer& StartPage(const char* a_pFormat = "PNG") {
    m_pRenderer = g_Library.create(kZubRendererInterfaceNumber);
    EXPECT_NE(m_pRenderer, nullptr);
    m_pRenderer->setProperty("OutputFormat", a_pFormat);
    m_pRenderer->setProperty("OutputFilename", (m_Directory / "doc").c_str());
    m_pRenderer->setProperty("TiffResolution", "72");
    m_pRenderer->setResourceCallback(&m_Callback);
    m_pRenderer->startDoc(kSide, kSide);
    m_pRenderer->startPage(1, 0, 0, kSide, kSide, 0, 0);
    m_pRenderer->setResources(7);
    return *m_pRenderer;
  }

  // Ends the document and deletes the renderer; the cairo status before.
  int32_t EndDocument() {
    int32_t t_Status = -1;
    m_pRenderer->getLastError(&t_Status);
    m_pRenderer->endPage();
    m_pRenderer->endDoc();
    g_Library.destroy(std::exchange(m_pRenderer, nullptr));
    return t_Status;
  }

  // The first page file of the document, read by libpng.
  testing_png::Image Page() const {
    for (const auto& t_Entry : fs::directory_iterator(m_Directory)) {
      if (t_Entry.path().extension() == ".png") return testing_png::ReadPng(t_Entry.path());
    }
    return {};
  }

  // The page that a tool rasterised into raster.png, read by libpng.
  testing_png::Image Rasterised(const std::string& a_Command) const {
    EXPECT_EQ(std::system((a_Command + " 2>&1").c_str()), 0) << a_Command;
    return testing_png::ReadPng((m_Directory / "raster.png").string());
  }
  std::string File(const char* a_pName) const { return "'" + (m_Directory / a_pName).string() + "'"; }

  std::string Trace() const { return ReadText(g_Library.trace).substr(m_TraceStart); }

  static void Fill(ZubRenderer& a_R, double a_X, double a_Y, double a_Width, double a_Height) {
    a_R.doRectangle(a_X, a_Y, a_Width, a_Height);
    a_R.doDrawPath(0, 1, 0, 0);
  }

  // The panel's box, and its content recorded on the renderer.
  void Record(ZubRendererPanelResource* a_pPanel, const std::function<void(ZubRenderer&)>& a_Content) {
    a_pPanel->createPanel(0, 0, kSide, kSide);
    m_pRenderer->startResource(a_pPanel);
    a_Content(*m_pRenderer);
    m_pRenderer->endResource(a_pPanel);
  }

  ZubRenderer* m_pRenderer = nullptr;
  Callback m_Callback;
  fs::path m_Directory;
  size_t m_TraceStart = 0;
};

bool IsColour(const testing_png::Image& a_Page, uint32_t a_X, uint32_t a_Y, int a_R, int a_G, int a_B) {
  if (a_X >= a_Page.width || a_Y >= a_Page.height) return false;
  const uint8_t* t_pPixel = a_Page.at(a_X, a_Y);
  return std::abs(t_pPixel[0] - a_R) <= 2 && std::abs(t_pPixel[1] - a_G) <= 2 && std::abs(t_pPixel[2] - a_B) <= 2;
}

// Chains of distinct panels and of distinct glyph panels in which each
// draws the next twice: without a bound, a chain of 30 replays a billion
// times. Every panel sets a graphics state, which the callback counts, and
// holds 1,000 cheap operations, so that the budget is spent in a few
// thousand replays; a renderer without one is stopped by ending its
// document at 65,536.
TEST_F(CallersTest, FanOutChainsStopAtTheReplayBudget) {
  constexpr uintptr_t kDepth = 30;
  constexpr int kStop = 65536;
  auto t_Padding = [](ZubRenderer& a_R) {
    for (int t_Operation = 0; t_Operation < 1000; ++t_Operation) a_R.doLineWidth(1.0);
    a_R.setGraphicsState("gs");
  };
  const std::vector<std::pair<const char*, std::function<void(ZubRenderer&)>>> t_Chains = {
      {"panels",
       [&](ZubRenderer& a_R) {
         m_Callback.onPanel = [&](uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) {
           Record(a_pPanel, [&](ZubRenderer& a_Content) {
             t_Padding(a_Content);
             if (a_Panel < kDepth) {
               a_Content.drawContainer(a_Panel + 1);
               a_Content.drawContainer(a_Panel + 1);
             }
           });
         };
         a_R.drawContainer(1);
       }},
      {"glyph panels",
       [&](ZubRenderer& a_R) {
         // Glyph c's text, drawn at its replay, is glyph c + 1 twice.
         m_Callback.onFont = [](uintptr_t a_Font, ZubRendererFontResource* a_pFont) {
           a_pFont->createUserFont(a_Font, 7, nullptr, 0);
           a_pFont->setFontMatrix(0.001, 0, 0, 0.001, 0, 0);
         };
         m_Callback.onGlyph = [&](uintptr_t a_Glyph, ZubRendererPanelResource* a_pPanel) {
           Record(a_pPanel, [&](ZubRenderer& a_Content) {
             t_Padding(a_Content);
             const char t_Code = static_cast<char>(a_Glyph);
             if (a_Glyph < kDepth) a_Content.doDrawText(&t_Code, 1);
           });
         };
         m_Callback.onText = [&](const char* a_pText) {
           const auto t_Next = static_cast<uint16_t>(a_pText[0] + 1);
           ZubRendererGlyphVector* t_pRun = m_pRenderer->createGlyphVector(2);
           t_pRun->setGlyph(0, t_Next, t_Next, 0.5, 0, false);
           t_pRun->setGlyph(1, t_Next, t_Next, 0.5, 0, false);
           m_pRenderer->doDrawGlyphs(t_pRun, 2);
           return 1;
         };
         a_R.setFont(3, 10);
         ZubRendererGlyphVector* t_pRun = a_R.createGlyphVector(1);
         t_pRun->setGlyph(0, 1, 1, 0.5, 0, false);
         a_R.doDrawGlyphs(t_pRun, 1);
       }},
  };
  for (const auto& [t_pName, t_Draw] : t_Chains) {
    SCOPED_TRACE(t_pName);
    Restart();
    m_Callback.onGraphicsState = [&] {
      if (m_Callback.calls["setGraphicsState"] == kStop) m_pRenderer->endDoc();
    };
    ZubRenderer& t_R = StartPage();
    t_Draw(t_R);
    EXPECT_LT(m_Callback.calls["setGraphicsState"], kStop);
    EXPECT_EQ(Occurrences(Trace(), "recorded operations in one call are not drawn"), 1u) << Trace();
    // The next call has a budget of its own, and the page still draws.
    t_R.setColorNonstroking(1.0, 0.0, 0.0);
    Fill(t_R, 0, 0, kSide, kSide);
    EXPECT_EQ(EndDocument(), 0);
    EXPECT_TRUE(IsColour(Page(), 20, 20, 255, 0, 0));
  }
}

// A group refused in a user space shrunk below 1e-12 is still matched by its
// end: the end neither closes the group around it, which would then be
// composited at the inner group's opacity, nor leaves that group unended.
TEST_F(CallersTest, ARefusedGroupIsMatchedByItsEnd) {
  ZubRenderer& t_R = StartPage();
  t_R.beginTransparencyGroup(1, 0);
  t_R.setColorNonstroking(1.0, 0.0, 0.0);
  Fill(t_R, 0, 0, kSide, kSide);
  t_R.doConcatenateMatrix(1e-13, 0, 0, 1e-13, 0, 0);
  t_R.beginTransparencyGroup(1, 0);
  t_R.setAlphaNonstroking(0.5);
  t_R.endTransparencyGroup(1, 0);
  t_R.setAlphaNonstroking(1.0);
  t_R.endTransparencyGroup(1, 0);
  EXPECT_NE(Trace().find("beginTransparencyGroup refused"), std::string::npos) << Trace();
  EXPECT_EQ(Trace().find("refused: no "), std::string::npos) << Trace();
  EXPECT_EQ(EndDocument(), 0);
  EXPECT_TRUE(IsColour(Page(), 20, 20, 255, 0, 0));
}

// Groups nested 20 deep on PostScript, each with a stripe of its own: cairo
// takes twice as long for each level (2^20 replays); groups beyond the
// renderer's depth are drawn onto the group around them, traced, and every
// stripe still shows in Ghostscript's rendering.
TEST_F(CallersTest, DeeplyNestedGroupsAreDrawnFlatBeyondTheDepth) {
  constexpr int kDepth = 20;
  ZubRenderer& t_R = StartPage("PS");
  for (int t_Level = 0; t_Level < kDepth; ++t_Level) {
    t_R.beginTransparencyGroup(1, 0);
    t_R.setColorNonstroking(t_Level % 2 == 0 ? 1.0 : 0.0, 0.0, t_Level % 2 == 0 ? 0.0 : 1.0);
    Fill(t_R, t_Level * 2, 0, 2, kSide);
  }
  for (int t_Level = 0; t_Level < kDepth; ++t_Level) t_R.endTransparencyGroup(1, 0);
  const size_t t_Flat = Occurrences(Trace(), "are drawn onto the group around them");
  EXPECT_GT(t_Flat, 0u);
  EXPECT_LT(t_Flat, static_cast<size_t>(kDepth));
  EXPECT_EQ(EndDocument(), 0);
  const testing_png::Image t_Page = Rasterised("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile=" +
                                               File("raster.png") + " " + File("doc.ps"));
  ASSERT_EQ(t_Page.width, static_cast<uint32_t>(kSide));
  for (int t_Level = 0; t_Level < kDepth; ++t_Level) {
    const bool t_Red = t_Level % 2 == 0;
    EXPECT_TRUE(IsColour(t_Page, t_Level * 2 + 1, 20, t_Red ? 255 : 0, 0, t_Red ? 0 : 255)) << "level " << t_Level;
  }
}

// A stroke far wider than cairo's device coordinates reach (a width of
// 1.3e11 took cairo's stroker 17 s on one ellipse) is drawn as wide as they
// reach, traced, and the page goes on.
TEST_F(CallersTest, AStrokeWiderThanCairosCoordinatesIsDrawnAsWideAsTheyReach) {
  ZubRenderer& t_R = StartPage("PDF");
  t_R.doLineWidth(134184565498.98);
  t_R.doEllipse(5, 3, -16, -2);
  t_R.doDrawPath(0, 0, 1, 0);
  EXPECT_NE(Trace().find("device units wide is drawn"), std::string::npos) << Trace();
  t_R.setColorNonstroking(1.0, 0.0, 0.0);
  Fill(t_R, 20, 20, 20, 20);
  EXPECT_EQ(EndDocument(), 0);
  const testing_png::Image t_Page =
      Rasterised("pdftoppm -r 72 -png -singlefile " + File("doc.pdf") + " " + File("raster"));
  EXPECT_TRUE(IsColour(t_Page, 30, 30, 255, 0, 0));
}

// A loader that starts a panel's recording and returns without ending it:
// the renderer ends it, so that the page draws (every later operation was
// recorded into the panel, the page blank) and nothing records into the
// panel once the cache has let it go (which wrote into freed memory).
TEST_F(CallersTest, ARecordingLeftOpenByALoaderIsEnded) {
  m_Callback.onPanel = [&](uintptr_t, ZubRendererPanelResource* a_pPanel) {
    a_pPanel->createPanel(0, 0, kSide, kSide);
    m_pRenderer->startResource(a_pPanel);
    m_pRenderer->doLineWidth(2.0);
  };
  ZubRenderer& t_R = StartPage();
  t_R.drawContainer(1);
  EXPECT_EQ(Occurrences(Trace(), "recordings left open by the resource callback's loadPanel are ended"), 1u)
      << Trace();
  // Past the panel cache's capacity, each panel again left open.
  for (uintptr_t t_Panel = 2; t_Panel < 200; ++t_Panel) t_R.drawContainer(t_Panel);
  t_R.setColorNonstroking(0.0, 0.0, 1.0);
  Fill(t_R, 0, 0, kSide, kSide);
  EXPECT_EQ(EndDocument(), 0);
  EXPECT_TRUE(IsColour(Page(), 20, 20, 0, 0, 255));
}

// ZubRendererDelete inside a loader or the text callback takes effect when
// the renderer operation that called the callback returns: that operation
// ends its work on a live renderer, and the deletion then ends the PDF
// document, its page showing what was drawn before.
TEST_F(CallersTest, DeletingTheRendererInsideTheCallbackWaitsForTheOperation) {
  const std::vector<std::pair<std::string, std::function<void(ZubRenderer&)>>> t_Cases = {
      {"loadFont", [](ZubRenderer& a_R) { a_R.setFont(5, 10); }},
      {"loadPanel", [](ZubRenderer& a_R) { a_R.drawContainer(5); }},
      {"drawText",
       [](ZubRenderer& a_R) {
         a_R.setFont(6, 10);
         a_R.doDrawText("ab", 2);
       }},
  };
  for (const auto& [t_Name, t_Call] : t_Cases) {
    SCOPED_TRACE(t_Name);
    Restart();
    const std::string& t_Deleter = t_Name;
    auto t_Delete = [&](const char* a_pCallback) {
      if (t_Deleter == a_pCallback) g_Library.destroy(std::exchange(m_pRenderer, nullptr));
    };
    m_Callback.onFont = [&](uintptr_t, ZubRendererFontResource* a_pFont) {
      a_pFont->createNonEmbeddedFont(kFontFile, false);
      t_Delete("loadFont");
    };
    m_Callback.onPanel = [&](uintptr_t, ZubRendererPanelResource* a_pPanel) {
      Record(a_pPanel, [](ZubRenderer& a_R) { Fill(a_R, 0, 0, 10, 10); });
      t_Delete("loadPanel");
    };
    m_Callback.onText = [&](const char*) {
      t_Delete("drawText");
      return 1;
    };
    ZubRenderer& t_R = StartPage("PDF");
    t_R.setColorNonstroking(0.0, 1.0, 0.0);
    Fill(t_R, 20, 20, 20, 20);
    t_Call(t_R);
    EXPECT_EQ(m_pRenderer, nullptr);
    EXPECT_NE(Trace().find("deleted inside its own operation"), std::string::npos) << Trace();
    const testing_png::Image t_Page =
        Rasterised("pdftoppm -r 72 -png -singlefile " + File("doc.pdf") + " " + File("raster"));
    EXPECT_TRUE(IsColour(t_Page, 30, 30, 0, 255, 0));
  }
}

// Glyph runs placed by kernings: the horizontal scaling holds for the run
// only (three runs at 50 shrank a later square to an eighth of its width),
// and a font size of 0 draws nothing, as in the other form.
TEST_F(CallersTest, KerningRunsLeaveTheDrawingAfterThemIntact) {
  struct Case {
    const char* name;
    double scaling;
    double size;
  };
  const Case t_Cases[] = {
      {"scaling 50", 50, 10},
      {"font size -0", 100, -0.0},
  };
  for (const Case& t_Case : t_Cases) {
    SCOPED_TRACE(t_Case.name);
    Restart();
    m_Callback.onFont = [](uintptr_t, ZubRendererFontResource* a_pFont) {
      a_pFont->createNonEmbeddedFont(kFontFile, false);
    };
    ZubRenderer& t_R = StartPage();
    t_R.doHorizontalScaling(t_Case.scaling);
    t_R.setFont(2, t_Case.size);
    for (int t_Run = 0; t_Run < 3; ++t_Run) {
      t_R.doBeginText();
      ZubRendererGlyphVector* t_pRun = t_R.createGlyphVector(2);
      t_pRun->setGlyph(0, 'A', 0, 2, 10, false);
      t_pRun->setGlyph(1, 'V', 0, 9, 10, false);
      t_R.doDrawGlyphsWithKernings(t_pRun, 2);
      t_R.doEndText();
    }
    t_R.setColorNonstroking(0.0, 0.0, 1.0);
    Fill(t_R, 0, 20, kSide, 20);
    EXPECT_EQ(EndDocument(), 0);
    const testing_png::Image t_Page = Page();
    EXPECT_TRUE(IsColour(t_Page, 2, 30, 0, 0, 255));
    EXPECT_TRUE(IsColour(t_Page, 37, 30, 0, 0, 255));
  }
}

// An empty or null font or colour-space name recorded in a panel replays as
// the handle form without a handle: no font and no colour space, never a
// lookup of the name.
TEST_F(CallersTest, EmptyNamesInAPanelReplayAsNoFontAndNoColourSpace) {
  m_Callback.onFont = [](uintptr_t, ZubRendererFontResource* a_pFont) {
    a_pFont->createNonEmbeddedFont(kFontFile, false);
  };
  m_Callback.onPanel = [&](uintptr_t, ZubRendererPanelResource* a_pPanel) {
    Record(a_pPanel, [](ZubRenderer& a_R) {
      a_R.setColorspaceStroking("");
      a_R.setColorspaceNonstroking(static_cast<const char*>(nullptr));
      a_R.setFont(static_cast<const char*>(nullptr), 12);
      a_R.setFont("", 12);
      a_R.doDrawText("ab", 2);
      const double t_Components[3] = {0.5, 0.5, 0.5};
      a_R.setColorNonstroking(t_Components, 3);
    });
  };
  ZubRenderer& t_R = StartPage();
  t_R.setColorspaceNonstroking(9);
  t_R.setFont(2, 10);
  t_R.drawContainer(1);
  EXPECT_EQ(m_Callback.names, std::vector<std::string>{});
  // No font draws no text, and the colour array finds no colour space.
  EXPECT_EQ(m_Callback.calls["drawText"], 0);
  EXPECT_EQ(m_Callback.calls["setColorNonstroking"], 0);
  EXPECT_EQ(EndDocument(), 0);
}

}  // namespace
