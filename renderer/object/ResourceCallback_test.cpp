// The renderer object's resources: its caches filled through a counting
// resource callback, panels recorded through the renderer and replayed
// onto it, and eviction while a resource is in use.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "renderer/object/testing/RendererThread.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/include/ZubRendererBitmapInfo.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/resources/testing/CallLog.h"

namespace {

using testing_tools::ScratchDirectory;

// Writes down every call; answers what the test sets up.
class CountingCallback : public ZubRendererResourceCallback {
 public:
  // One entry per callback call, in order: the method's name, then its handles, names or counts.
  // Tests compare these strings exactly, so a changed format breaks them.
  std::vector<std::string> calls;
  // The three maps are read with operator[], so a name the test never set answers 0 and gains an
  // entry.
  std::map<std::string, uintptr_t> fonts;
  std::map<std::string, uintptr_t> spaces;
  std::map<std::string, std::pair<uintptr_t, int32_t>> objects;
  // A hook left empty means that the call is only logged and the resource stays as it was handed
  // in.
  std::function<void(uintptr_t, ZubRendererPanelResource*)> onLoadPanel;
  std::function<void(uintptr_t, ZubRendererFontResource*)> onLoadFont;
  std::function<void(uintptr_t, ZubRendererImageResource*)> onLoadImage;
  std::function<void(ZubRendererImageResource*)> onLoadInlineImage;
  // Differs from 0, so that a forwarded answer can be told from doDrawText's own 0.
  int32_t drawTextResult = 5;
  // findGlyph answers the glyph's code as its handle.
  bool glyphsByCode = false;

  // Counts the entries that begin with the prefix. "loadFont 1" would also match "loadFont 10", so
  // pass a bare method name or a complete entry.
  size_t count(const std::string& a_Prefix) const {
    size_t t_Count = 0;
    for (const std::string& t_Call : calls) t_Count += t_Call.rfind(a_Prefix, 0) == 0 ? 1 : 0;
    return t_Count;
  }

  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    // The entry is written before the hook runs, so calls caused by a hook that uses the renderer
    // again follow the load that started them.
    calls.push_back("loadFont " + std::to_string(a_Font));
    if (onLoadFont) onLoadFont(a_Font, a_pFont);
  }
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    calls.push_back("loadPanel " + std::to_string(a_Panel));
    if (onLoadPanel) onLoadPanel(a_Panel, a_pPanel);
  }
  void loadInlineImage(uintptr_t a_First, uintptr_t a_Second, ZubRendererImageResource* a_pImage) override {
    calls.push_back("loadInlineImage " + std::to_string(a_First) + " " + std::to_string(a_Second));
    if (onLoadInlineImage) onLoadInlineImage(a_pImage);
  }
  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override {
    calls.push_back("loadImage " + std::to_string(a_Image));
    if (onLoadImage) onLoadImage(a_Image, a_pImage);
  }
  void loadGlyph(uintptr_t a_Glyph, ZubRendererPanelResource*) override {
    calls.push_back("loadGlyph " + std::to_string(a_Glyph));
  }
  uintptr_t findFont(uintptr_t a_Resources, const char* a_pName) override {
    calls.push_back("findFont " + std::to_string(a_Resources) + " " + a_pName);
    return fonts[a_pName];
  }
  uintptr_t findColorSpace(uintptr_t a_Resources, const char* a_pName) override {
    calls.push_back("findColorSpace " + std::to_string(a_Resources) + " " + a_pName);
    return spaces[a_pName];
  }
  uintptr_t findObject(uintptr_t a_Resources, const char* a_pName, int32_t* a_pKind) override {
    // Logged before the kind is overwritten, so the entry shows what the renderer passed in, -1 in
    // the expected lists.
    calls.push_back("findObject " + std::to_string(a_Resources) + " " + a_pName + " " + std::to_string(*a_pKind));
    *a_pKind = objects[a_pName].second;
    return objects[a_pName].first;
  }
  uintptr_t findGlyph(uintptr_t a_Font, int32_t a_Code) override {
    calls.push_back("findGlyph " + std::to_string(a_Font) + " " + std::to_string(a_Code));
    return glyphsByCode ? static_cast<uintptr_t>(a_Code) : 0;
  }
  int32_t drawText(uintptr_t a_Font, const char* a_pText, int32_t a_Length) override {
    // Built from pointer and length, so the text need not end in a NUL.
    calls.push_back("drawText " + std::to_string(a_Font) + " " + std::string(a_pText, a_Length));
    return drawTextResult;
  }
  // Only the number of components is logged; a test cannot see their values here.
  void setColorStroking(uintptr_t a_Space, const double*, int32_t a_Count) override {
    calls.push_back("setColorStroking " + std::to_string(a_Space) + " " + std::to_string(a_Count));
  }
  void setColorNonstroking(uintptr_t a_Space, const double*, int32_t a_Count) override {
    calls.push_back("setColorNonstroking " + std::to_string(a_Space) + " " + std::to_string(a_Count));
  }
  void setGraphicsState(uintptr_t a_Resources, const char* a_pName) override {
    calls.push_back("setGraphicsState " + std::to_string(a_Resources) + " " + a_pName);
  }
};

// Holds the renderer by raw pointer and the callback, image writer and directory as members.
// TearDown deletes the renderer before any member is destroyed, so what it points to outlives it.
class ResourceTest : public ::testing::Test {
 protected:
  // Released after TearDown, once the renderer is gone.
  testing_renderer::RendererThread m_Thread;
  void SetUp() override {
    // m_Thread is already constructed at this point; the renderer's constructor copies the default
    // properties of the global object if there is one.
    m_pRenderer = new ZubRendererImpl();
  }
  void TearDown() override {
    // Returns early when no document is open, so a test that never called OpenPage can end here
    // too.
    m_pRenderer->endDoc();
    delete m_pRenderer;
  }
  // A raster document with its first page open, and the callback set.
  void OpenPage() {
    // setProperty answers 0 on failure. A failed ASSERT leaves OpenPage only; the calling test
    // runs on without a page.
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "PNG"), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", m_Directory.file("doc").c_str()), 0);
    // At 72 dpi one point is one pixel, so the page of 40 x 30 points gives 40 x 30 pixels, the
    // size the checksum tests count on.
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "72"), 0);
    m_pRenderer->startDoc(40.0, 30.0);
    // Has to follow startDoc: without a context the writer is dropped, and a new document gets a
    // new context.
    m_pRenderer->setImageWriter(&m_Writer);
    m_pRenderer->startPage(1, 0.0, 0.0, 40.0, 30.0, 0, 0);
    m_pRenderer->setResourceCallback(&m_Callback);
  }
  // Panel handles whose content the test gives.
  void PanelContent(std::map<uintptr_t, std::function<void(ZubRenderer&)>> a_Content) {
    // The map is captured by value, because the hook runs long after PanelContent has returned.
    m_Callback.onLoadPanel = [this, a_Content](uintptr_t a_Handle, ZubRendererPanelResource* a_pPanel) {
      // Comes before startResource, which takes the panel's recorder. Without a recording the
      // content would draw at once and the replay would have nothing.
      a_pPanel->createPanel(0, 0, 10, 10);
      auto t_Found = a_Content.find(a_Handle);
      // A handle without content keeps its empty panel: drawing it costs a load and replays
      // nothing.
      if (t_Found == a_Content.end()) return;
      // Until endResource the content's calls on this same renderer go to the panel's recorder
      // instead of the page.
      m_pRenderer->startResource(a_pPanel);
      t_Found->second(*m_pRenderer);
      m_pRenderer->endResource(a_pPanel);
    };
  }

  testing_trace::TraceCapture m_Trace;
  ScratchDirectory m_Directory{"renderer-resources"};
  testing_png::FakeImageWriter m_Writer;
  CountingCallback m_Callback;
  ZubRendererImpl* m_pRenderer = nullptr;
};

TEST_F(ResourceTest, FontsStayWhileUsedAndTheLeastRecentlyUsedGoes) {
  OpenPage();
  // Fills the font cache exactly: 61 entries, 61 loads, nothing evicted yet.
  for (uintptr_t t_Font = 1; t_Font <= 61; ++t_Font) m_pRenderer->setFont(t_Font, 10.0);
  EXPECT_EQ(m_Callback.count("loadFont"), 61u);
  // 1 used again is the most recent: 62 evicts 2.
  m_pRenderer->setFont(uintptr_t{1}, 10.0);
  m_pRenderer->setFont(uintptr_t{62}, 10.0);
  EXPECT_EQ(m_Callback.count("loadFont"), 62u);
  // Still a hit, so the count stays at 62: the eviction took 2 and not the older but refreshed 1.
  m_pRenderer->setFont(uintptr_t{1}, 10.0);
  EXPECT_EQ(m_Callback.count("loadFont"), 62u);
  m_pRenderer->setFont(uintptr_t{2}, 10.0);
  EXPECT_EQ(m_Callback.calls.back(), "loadFont 2");
  // A pointer after the arrow shows that a miss with a callback makes a font object, even though
  // no hook filled it; without a callback the trace shows (nil).
  EXPECT_NE(m_Trace.text().find("RENDERER: missing font 0x2 -> 0x"), std::string::npos);
}

TEST_F(ResourceTest, AnEvictedFontInTheCurrentOrASavedTextStateStays) {
  OpenPage();
  m_Callback.onLoadFont = [](uintptr_t, ZubRendererFontResource* a_pFont) {
    // The test needs this font file on the machine: the glyph for 'A' and the trace line checked
    // at the end depend on it.
    a_pFont->createNonEmbeddedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false);
  };
  m_pRenderer->setFont(uintptr_t{1}, 12.0);
  // Saved while font 1 is current, so the saved text state is what holds font 1 from here on.
  m_pRenderer->drawingContext()->doSaveGraphicsState();
  m_pRenderer->setFont(uintptr_t{2}, 14.0);
  // A hundred other handles against 61 entries push both 1 and 2 out of the cache.
  for (uintptr_t t_Font = 100; t_Font < 200; ++t_Font) m_pRenderer->setFont(t_Font, 10.0);
  // 2 was current all along and 1 saved; both left the cache long ago.
  m_pRenderer->setFont(uintptr_t{2}, 14.0);
  // Font 2 had to be loaded anew, which proves that the cache had really dropped the early fonts.
  EXPECT_EQ(m_Callback.calls.back(), "loadFont 2");
  m_pRenderer->drawingContext()->doRestoreGraphicsState();
  // After the restore the font comes from the text state and not from the cache; shared ownership
  // kept the object alive through its eviction.
  const std::shared_ptr<ZubRendererImplFont> t_pFont = m_pRenderer->currentFont();
  ASSERT_NE(t_pFont, nullptr);
  EXPECT_EQ(t_pFont->fontHandle(), 1u);
  uint16_t t_Unicode = 0;
  uint16_t t_Glyph = 0;
  // Mapping a character uses the font's loaded data, so this checks that the object is still whole
  // and not merely that its handle is right.
  EXPECT_EQ(t_pFont->mapCharacter(nullptr, 'A', &t_Unicode, &t_Glyph), 1);
  EXPECT_NE(t_Glyph, 0);
  EXPECT_NE(m_Trace.text().find("createNonEmbeddedFont: ok"), std::string::npos);
}

TEST_F(ResourceTest, WithoutACallbackAMissStaysUnresolved) {
  OpenPage();
  // Undoes the callback that OpenPage set, so the next two misses have nobody to ask.
  m_pRenderer->setResourceCallback(nullptr);
  m_pRenderer->setFont(uintptr_t{5}, 10.0);
  m_pRenderer->drawImage(uintptr_t{6});
  // The failed lookups were cached too. With the callback back, handles 5 and 6 are found as
  // entries without a resource, and nothing is loaded.
  m_pRenderer->setResourceCallback(&m_Callback);
  m_pRenderer->setFont(uintptr_t{5}, 10.0);
  m_pRenderer->drawImage(uintptr_t{6});
  EXPECT_TRUE(m_Callback.calls.empty());
  const std::string t_Trace = m_Trace.text();
  for (const char* t_pLine : {"RENDERER: missing font 0x5 -> (nil)", "RENDERER FONT NOT FOUND.",
                              "RENDERER: missing image 0x6 -> (nil)", "RENDERER IMAGE NOT FOUND."}) {
    EXPECT_NE(t_Trace.find(t_pLine), std::string::npos) << t_pLine;
  }
}

TEST_F(ResourceTest, ImagesPanelsAndGlyphsHaveTheirCapacities) {
  OpenPage();
  // Gives each character code a handle of its own that is not 0; otherwise the codes could not
  // fill the glyph cache.
  m_Callback.glyphsByCode = true;
  struct Case {
    std::function<void(uintptr_t)> use;
    const char* load;
    uintptr_t capacity;
  };
  // The same steps run for each cache; the capacities repeat the cache sizes in
  // ZubRendererImpl.cpp and must change with them.
  for (const Case& t_Case : {Case{[&](uintptr_t a_Handle) { m_pRenderer->drawImage(a_Handle); }, "loadImage", 107},
                             Case{[&](uintptr_t a_Handle) { m_pRenderer->drawContainer(a_Handle); }, "loadPanel", 97},
                             Case{[&](uintptr_t a_Handle) {
                                    m_pRenderer->drawUserFontGlyph(static_cast<int32_t>(a_Handle), 1, 0);
                                  },
                                  "loadGlyph", 97}}) {
    // Each round counts from zero, so loads of an earlier round cannot add to this one.
    m_Callback.calls.clear();
    for (uintptr_t t_Handle = 1; t_Handle <= t_Case.capacity; ++t_Handle) t_Case.use(t_Handle);
    // A hit that loads nothing but makes 1 the most recently used, which leaves 2 as the oldest
    // entry.
    t_Case.use(1);
    EXPECT_EQ(m_Callback.count(t_Case.load), t_Case.capacity) << t_Case.load;
    // One handle too many evicts 2. Then 1 is a hit and 2 loads again: for images 107 loads, plus
    // 108, plus 2, make 109, the capacity + 2.
    t_Case.use(t_Case.capacity + 1);
    t_Case.use(1);
    t_Case.use(2);
    EXPECT_EQ(m_Callback.count(t_Case.load), t_Case.capacity + 2) << t_Case.load;
    EXPECT_EQ(m_Callback.calls.back(), std::string(t_Case.load) + " 2");
  }
}

TEST_F(ResourceTest, FindCallsNeedTheirConditions) {
  OpenPage();
  // No resources handle yet: nothing is asked.
  m_pRenderer->setFont("F1", 10.0);
  m_pRenderer->setColorspaceStroking("CS0");
  m_pRenderer->drawObject("X1");
  m_pRenderer->setGraphicsState("GS0");
  const double t_Components[2] = {0.5, 0.5};
  m_pRenderer->setColorStroking(t_Components, 2);
  // The font lookup above was never made, so there is no current font and doDrawText answers its
  // own 0, not the callback's 5.
  EXPECT_EQ(m_pRenderer->doDrawText("ab", 2), 0);
  EXPECT_TRUE(m_Callback.calls.empty());

  m_Callback.fonts["F1"] = 11;
  m_Callback.spaces["CS0"] = 21;
  // Each pair is the handle and the kind that findObject reports. Kind 1 leads to a panel load and
  // 2 to an image load; kind 3 and handle 0 load nothing.
  m_Callback.objects = {{"P", {31, 1}}, {"I", {32, 2}}, {"K3", {33, 3}}, {"Zero", {0, 1}}};
  m_pRenderer->setResources(9);
  m_pRenderer->setFont("F1", 10.0);
  // The name is looked up again, but handle 11 is already cached: the list below has two findFont
  // entries and one loadFont.
  m_pRenderer->setFont("F1", 10.0);
  EXPECT_EQ(m_pRenderer->doDrawText("ab", 2), 5);
  m_pRenderer->setColorspaceStroking("CS0");
  m_pRenderer->setColorStroking(t_Components, 2);
  // Leaves no entry in the list below, because only the stroking colour space was set by name.
  m_pRenderer->setColorNonstroking(t_Components, 2);
  m_pRenderer->setGraphicsState("GS0");
  for (const char* t_pName : {"P", "I", "K3", "Zero"}) m_pRenderer->drawObject(t_pName);
  // The form with two handles needs no lookup by name: both numbers go straight to
  // loadInlineImage.
  m_pRenderer->drawImage(uintptr_t{3}, uintptr_t{4});
  EXPECT_EQ(m_Callback.calls,
            (std::vector<std::string>{"findFont 9 F1", "loadFont 11", "findFont 9 F1", "drawText 11 ab",
                                      "findColorSpace 9 CS0", "setColorStroking 21 2", "setGraphicsState 9 GS0",
                                      "findObject 9 P -1", "loadPanel 31", "findObject 9 I -1", "loadImage 32",
                                      "findObject 9 K3 -1", "findObject 9 Zero -1", "loadInlineImage 3 4"}));
  EXPECT_EQ(m_pRenderer->drawingContext()->getColorspaceStroking(), 21u);
}

TEST_F(ResourceTest, APanelReplaysItsRecordingWithItsOwnResources) {
  OpenPage();
  m_Callback.fonts["F1"] = 11;
  PanelContent({{7, [](ZubRenderer& a_Renderer) {
                   a_Renderer.setResources(70);
                   a_Renderer.setFont("F1", 9.0);
                   a_Renderer.doDrawText("in", 2);
                   a_Renderer.drawImage(uintptr_t{5}, uintptr_t{6});
                   // Null glyphs with a count of 0 have to pass through recording and replay as
                   // well.
                   a_Renderer.doDrawGlyphs(nullptr, 0);
                 }}});
  // Differs from the panel's 70, so that a lookup with the wrong handle, or a handle not put back
  // after the replay, would show.
  m_pRenderer->setResources(9);
  // The first call loads, records and replays; the second only replays the cached recording.
  m_pRenderer->drawContainer(7);
  m_pRenderer->drawContainer(7);
  // Loaded once; the inline image at once; lookups at every replay, with the
  // panel's resources; the renderer's own handle afterwards.
  EXPECT_EQ(m_Callback.calls,
            (std::vector<std::string>{"loadPanel 7", "loadInlineImage 5 6", "findFont 70 F1", "loadFont 11",
                                      "drawText 11 in", "findFont 70 F1", "drawText 11 in"}));
  EXPECT_EQ(m_pRenderer->resources(), 9u);
  // The recording made inside the load has been closed, so later operations reach the page again.
  EXPECT_EQ(m_pRenderer->currentRecorder(), nullptr);
}

// A panel inside its own replay is not drawn, whether it draws itself once
// or twice (which would take 2^32 replays to reach the depth limit); a chain
// of panels, each drawing the next, stops at the depth limit.
TEST_F(ResourceTest, APanelInsideItselfOrNestedTooDeepIsNotDrawn) {
  OpenPage();
  std::map<uintptr_t, std::function<void(ZubRenderer&)>> t_Content = {
      {7, [](ZubRenderer& a_Renderer) { a_Renderer.drawContainer(8); }},
      {8, [](ZubRenderer& a_Renderer) {
         a_Renderer.drawContainer(7);
         a_Renderer.drawContainer(8);
         a_Renderer.drawContainer(8);
       }}};
  // Forty panels in a chain, more than the depth limit of 32, so the limit ends it and not the
  // last panel.
  for (uintptr_t t_Panel = 100; t_Panel < 140; ++t_Panel) {
    t_Content[t_Panel] = [t_Panel](ZubRenderer& a_Renderer) { a_Renderer.drawContainer(t_Panel + 1); };
  }
  PanelContent(t_Content);
  auto t_Count = [this](const std::string& a_Line) {
    const std::string t_Trace = m_Trace.text();
    size_t t_Found = 0;
    // Searches on from one character past each hit, so every occurrence in the trace is counted.
    for (size_t t_At = t_Trace.find(a_Line); t_At != std::string::npos; t_At = t_Trace.find(a_Line, t_At + 1)) {
      ++t_Found;
    }
    return t_Found;
  };
  m_pRenderer->drawContainer(7);
  // 7 replays 8. Inside 8 the calls for 7, 8 and 8 are each refused, which gives three trace lines
  // and no further load.
  EXPECT_EQ(m_Callback.calls, (std::vector<std::string>{"loadPanel 7", "loadPanel 8"}));
  EXPECT_EQ(t_Count("a panel inside its own replay is not drawn"), 3u);
  // 100 to 131 are drawn, 132 would be the 33rd inside another.
  m_pRenderer->drawContainer(100);
  // The 2 loads from before and the 32 panels 100 to 131. Panel 132 is refused before it is
  // loaded.
  EXPECT_EQ(m_Callback.count("loadPanel"), 34u);
  EXPECT_EQ(m_Callback.calls.back(), "loadPanel 131");
  EXPECT_EQ(t_Count("panels nested deeper than 32 are not drawn"), 1u);
  // The graphics states the replays saved are all restored.
  m_pRenderer->doLineWidth(1.0);
}

TEST_F(ResourceTest, APanelEvictedWhileItIsReplayedStaysUntilTheReplayEnds) {
  OpenPage();
  PanelContent({{1, [](ZubRenderer& a_Renderer) {
                   // A hundred panels against 97 entries, so panel 1 leaves the cache while its
                   // own replay is still running.
                   for (uintptr_t t_Panel = 100; t_Panel < 200; ++t_Panel) a_Renderer.drawContainer(t_Panel);
                   a_Renderer.doLineWidth(3.0);
                   // The last recorded operation. Its loadFont entry shows that the recording
                   // lived on to its end after the eviction.
                   a_Renderer.setFont(uintptr_t{4}, 8.0);
                 }}});
  m_pRenderer->drawContainer(1);
  EXPECT_EQ(m_Callback.count("loadPanel"), 101u);
  EXPECT_EQ(m_Callback.calls.back(), "loadFont 4");
  // Panel 1 and all the others load again, 2 x 101 = 202. The cache holds 103 to 199; loading 1
  // evicts 103, loading 100 evicts 104, and so each panel is gone before its turn.
  m_pRenderer->drawContainer(1);
  EXPECT_EQ(m_Callback.count("loadPanel"), 202u);
}

TEST_F(ResourceTest, ACallbackThatReentersWhileACacheInsertsLeavesItWhole) {
  OpenPage();
  // Loading font 1 uses a hundred others and font 1 itself; loading image 1
  // draws image 1.
  m_Callback.onLoadFont = [&](uintptr_t a_Font, ZubRendererFontResource*) {
    // Only font 1 goes on; without this the hundred fonts loaded below would each start the same
    // loop again.
    if (a_Font != 1) return;
    // More fonts than the cache has entries, used while the load of font 1 has not returned:
    // evictions happen in the middle of an insertion.
    for (uintptr_t t_Font = 100; t_Font < 200; ++t_Font) m_pRenderer->setFont(t_Font, 10.0);
    m_pRenderer->setFont(uintptr_t{1}, 10.0);
  };
  // Asks for the very image that is being loaded, while its load is still running.
  m_Callback.onLoadImage = [&](uintptr_t a_Image, ZubRendererImageResource*) { m_pRenderer->drawImage(a_Image); };
  m_pRenderer->setFont(uintptr_t{1}, 10.0);
  ASSERT_NE(m_pRenderer->currentFont(), nullptr);
  EXPECT_EQ(m_pRenderer->currentFont()->fontHandle(), 1u);
  // The inner draw starts no second load and is traced as not found; the outer one then finishes
  // its insertion.
  m_pRenderer->drawImage(uintptr_t{1});
  EXPECT_EQ(m_Callback.count("loadImage"), 1u);
  EXPECT_NE(m_Trace.text().find("RENDERER IMAGE NOT FOUND."), std::string::npos);
  // Both stay cached.
  const size_t t_Calls = m_Callback.calls.size();
  m_pRenderer->setFont(uintptr_t{1}, 10.0);
  m_pRenderer->drawImage(uintptr_t{1});
  EXPECT_EQ(m_Callback.calls.size(), t_Calls);
}

TEST_F(ResourceTest, CreatedResourcesBelongToTheCaller) {
  OpenPage();
  ZubRendererResource* t_pPanel = m_pRenderer->createResource(1);
  ZubRendererResource* t_pImage = m_pRenderer->createResource(2);
  ASSERT_NE(t_pPanel, nullptr);
  ASSERT_NE(t_pImage, nullptr);
  EXPECT_EQ(t_pPanel->type(), 1);
  EXPECT_EQ(t_pImage->type(), 2);
  // Never filled: drawn as nothing and not deleted.
  m_pRenderer->drawImage(static_cast<ZubRendererImageResource*>(t_pImage));
  // A panel without recording records nothing: its operations are not kept.
  m_pRenderer->startResource(t_pPanel);
  EXPECT_EQ(m_pRenderer->currentRecorder(), nullptr);
  m_pRenderer->endResource(t_pPanel);
  // Gives the panel its recording; only from now on can startResource hand out a recorder.
  static_cast<ZubRendererPanelResource*>(t_pPanel)->createPanel(0, 0, 5, 5);
  m_pRenderer->startResource(t_pPanel);
  m_pRenderer->doLineWidth(2.0);
  m_pRenderer->endResource(t_pPanel);
  // Just the one doLineWidth: the start and end before createPanel added nothing.
  EXPECT_EQ(static_cast<ZubRendererImplPanel*>(t_pPanel)->recorder()->commandCount(), 1u);
  // The caller deletes both. Drawing the image above left it alive, because createResource makes
  // images with the keep flag set.
  delete t_pPanel;
  delete t_pImage;
}

// A 16-bit bitmap is refused and leaves the image it had.
TEST_F(ResourceTest, AnImageKeepsItsPictureWhenABitmapIsRefused) {
  // No page is opened: filling an image needs no document.
  auto* t_pImage = static_cast<ZubRendererImplImage*>(m_pRenderer->createResource(2));
  const uint8_t t_Row[4] = {0x80, 0, 0, 0};
  t_pImage->createImage(3, t_Row, 1, 1, true, nullptr, 0);
  // Kept to compare addresses: a refused bitmap must leave this very buffer in place, not an equal
  // copy.
  ImageBuffer* t_pPicture = t_pImage->image();
  ASSERT_NE(t_pPicture, nullptr);
  // The fields in order: header size 40, width 1, height 1, one plane, 16 bits per pixel; the rest
  // are 0.
  BITMAPINFOHEADER t_Header{40, 1, 1, 1, 16, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(t_pImage->createImageFromDib(&t_Header));
  t_Header.biBitCount = 32;
  // 32 bits is refused as well, but without the trace line that 16 bits gives; the last two checks
  // tell the two apart.
  EXPECT_FALSE(t_pImage->createImageFromDib(&t_Header));
  EXPECT_EQ(t_pImage->image(), t_pPicture);
  EXPECT_NE(m_Trace.text().find("Renderer: unsupported bit depth 16"), std::string::npos);
  EXPECT_EQ(m_Trace.text().find("unsupported bit depth 32"), std::string::npos);
  delete t_pImage;
}

// A red square of 2 x 2 pixels, placed over 10 x 10 points at (5, 5).
void FillRedSquare(ZubRendererImageResource* a_pImage) {
  // Each row is two pixels of three bytes in blue, green, red order, 6 bytes, padded to 8 because
  // rows end on a 4-byte boundary.
  const uint8_t t_Rows[2][8] = {{0, 0, 255, 0, 0, 255, 0, 0}, {0, 0, 255, 0, 0, 255, 0, 0}};
  a_pImage->createImage(6, t_Rows, 2, 2, true, nullptr, 0);
  // The matrix maps image pixels to points: 2 pixels times 5 make 10 points, moved by (5, 5).
  a_pImage->setMatrix(5, 0, 0, 5, 5, 5);
}

TEST_F(ResourceTest, ImagesByHandleInlineOrOwnDrawTheSamePixels) {
  OpenPage();
  m_Callback.onLoadImage = [](uintptr_t, ZubRendererImageResource* a_pImage) { FillRedSquare(a_pImage); };
  m_Callback.onLoadInlineImage = [](ZubRendererImageResource* a_pImage) { FillRedSquare(a_pImage); };
  ZubRendererResource* t_pOwn = m_pRenderer->createResource(2);
  FillRedSquare(static_cast<ZubRendererImageResource*>(t_pOwn));
  m_pRenderer->drawImage(uintptr_t{1});
  // Page 1 holds the image drawn by handle; pages 2 and 3 take the inline and the caller's image,
  // so each way has a page of its own to compare.
  for (int32_t t_Page = 2; t_Page <= 3; ++t_Page) {
    m_pRenderer->endPage();
    m_pRenderer->startPage(t_Page, 0.0, 0.0, 40.0, 30.0, 0, 0);
    if (t_Page == 2) m_pRenderer->drawImage(uintptr_t{7}, uintptr_t{8});
    // The caller's image survives being drawn.
    if (t_Page == 3) m_pRenderer->drawImage(static_cast<ZubRendererImageResource*>(t_pOwn));
  }
  m_pRenderer->endPage();
  ASSERT_EQ(m_Writer.pages.size(), 3u);
  // 4 bytes per pixel, which makes the row length 40 x 4 = 160 given to the checksum.
  const std::vector<uint8_t> t_White(40 * 30 * 4, 0xFF);
  // Without this check three blank pages would pass as equal.
  EXPECT_NE(m_Writer.pages[0].checksum, testing_png::PixelChecksum(t_White.data(), 40, 30, 160));
  EXPECT_EQ(m_Writer.pages[0].checksum, m_Writer.pages[1].checksum);
  EXPECT_EQ(m_Writer.pages[0].checksum, m_Writer.pages[2].checksum);
  delete t_pOwn;
}

// What a panel draws: shapes in colours, with a translation of its own.
void Content(ZubRenderer& a_Renderer) {
  a_Renderer.doSaveGraphicsState();
  a_Renderer.doConcatenateMatrix(1, 0, 0, 1, 2, 3);
  a_Renderer.setColorNonstroking(0.9, 0.1, 0.1);
  // Half transparent, so repeated drawing keeps changing the pixels; the test with a thousand
  // repeats relies on it.
  a_Renderer.setAlphaNonstroking(0.5);
  a_Renderer.doRectangle(1, 1, 20, 10);
  a_Renderer.doDrawPath(0, 1, 0, 0);
  // This array is gone when Content returns, before any replay, so a recording has to hold its own
  // copy of the dashes.
  const double t_Dashes[2] = {2, 1};
  a_Renderer.doDashPattern(t_Dashes, 2, 0);
  a_Renderer.setColorStroking(0.1, 0.1, 0.8);
  a_Renderer.doLineWidth(1.5);
  a_Renderer.doMoveTo(0, 20);
  a_Renderer.doBezier(10, 0, 20, 30, 35, 20);
  a_Renderer.doDrawPath(0, 0, 1, 0);
  // Takes back the translation by (2, 3); otherwise a thousand repeats would drift by (2000, 3000)
  // and leave the page.
  a_Renderer.doRestoreGraphicsState();
}

TEST_F(ResourceTest, EveryRecordedCallDrawsAtReplayAsItDrawsDirectly) {
  OpenPage();
  testing_calls::Script t_Script;
  m_Callback.fonts["F1"] = 11;
  m_Callback.spaces["CS0"] = 21;
  m_pRenderer->setResources(3);
  // The script is captured by reference; it lives in the test's body, which outlasts the load.
  PanelContent({{1, [&](ZubRenderer& a_Renderer) { t_Script.play(a_Renderer); }}});
  // Page 1 direct, page 2 by the panel (loaded on this page, recorded then),
  // each between a save and a restore, so that page 1 leaves page 2 nothing.
  m_pRenderer->doSaveGraphicsState();
  t_Script.play(*m_pRenderer);
  m_pRenderer->doRestoreGraphicsState();
  m_pRenderer->endPage();
  m_pRenderer->startPage(2, 0.0, 0.0, 40.0, 30.0, 0, 0);
  m_pRenderer->drawContainer(1);
  m_pRenderer->endPage();
  ASSERT_EQ(m_Writer.pages.size(), 2u);
  EXPECT_EQ(m_Writer.pages[0].checksum, m_Writer.pages[1].checksum);
  // The lookups ran at the replay as they ran directly.
  EXPECT_EQ(m_Callback.count("findFont 3 F1"), 2u);
  // Once for the direct run and once for the replay; recording alone does not call drawText.
  EXPECT_EQ(m_Callback.count("drawText 42 Hallo"), 2u);
}


TEST_F(ResourceTest, APanelDrawnAThousandTimesGivesThePixelsOfItsContent) {
  OpenPage();
  PanelContent({{1, Content}});
  // Page 1 direct, page 2 by the panel; once, then a thousand times.
  for (int32_t t_Times : {1, 1000}) {
    // Each repeat is drawn in full, so this page is the measure for the same number of panel
    // replays.
    for (int32_t t_Time = 0; t_Time < t_Times; ++t_Time) Content(*m_pRenderer);
    m_pRenderer->endPage();
    m_pRenderer->startPage(2, 0.0, 0.0, 40.0, 30.0, 0, 0);
    for (int32_t t_Time = 0; t_Time < t_Times; ++t_Time) m_pRenderer->drawContainer(1);
    m_pRenderer->endPage();
    // Opens the first page of the next round. After the second round this page stays open and is
    // not among the four written.
    m_pRenderer->startPage(1, 0.0, 0.0, 40.0, 30.0, 0, 0);
  }
  ASSERT_EQ(m_Writer.pages.size(), 4u);
  // The content shows, and shows more at a thousand half-transparent layers.
  const std::vector<uint8_t> t_White(40 * 30 * 4, 0xFF);
  EXPECT_NE(m_Writer.pages[0].checksum, testing_png::PixelChecksum(t_White.data(), 40, 30, 160));
  // Order of the pages: 0 direct once, 1 panel once, 2 direct a thousand times, 3 panel a thousand
  // times.
  EXPECT_NE(m_Writer.pages[0].checksum, m_Writer.pages[2].checksum);
  EXPECT_EQ(m_Writer.pages[0].checksum, m_Writer.pages[1].checksum);
  EXPECT_EQ(m_Writer.pages[2].checksum, m_Writer.pages[3].checksum);
  // 1001 draws over two pages came from a single load, so neither a page change nor a replay drops
  // a cached panel.
  EXPECT_EQ(m_Callback.count("loadPanel"), 1u);
}

}  // namespace
