// The renderer object on a thread set up as the library sets one up: its
// properties, its documents in every output format (read back by tools
// that did not write them), its pages, and the trace lines it writes.
#include "renderer/object/testing/RendererThread.h"
#include "renderer/object/ZubRendererImpl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/VectorDrawingContext.h"
#include "renderer/context/testing/PngFile.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/context/testing/TraceCapture.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/object/DocumentFormat.h"
#include "renderer/object/RendererGlobal.h"

namespace {

using testing_tools::RunTool;
using testing_tools::ScratchDirectory;

// Gives each test a fresh renderer on a prepared thread, with the trace captured from before the
// renderer is made. Tests drive m_pRenderer, then look at return values, the thread's last error,
// the new trace and the files written.
class RendererTest : public ::testing::Test {
 protected:
  // Released after TearDown, once the renderer is gone.
  testing_renderer::RendererThread m_Thread;
  // The constructor copies the calling thread's defaults, so m_Thread has to be set up first; as a
  // fixture member it is built before SetUp runs.
  void SetUp() override {
    m_pRenderer = new ZubRendererImpl();
  }
  // A test may delete the renderer itself if it sets m_pRenderer to null, since deleting null does
  // nothing.
  void TearDown() override {
    delete m_pRenderer;
  }

  // Returns "<failed>" when getProperty reports failure. The buffer starts as "unchanged", so a
  // call that reports success without writing shows up in the comparison instead of passing as an
  // empty value.
  std::string Get(const char* a_pName) {
    char t_Buffer[256] = "unchanged";
    if (m_pRenderer->getProperty(a_pName, t_Buffer, sizeof t_Buffer) == 0) return "<failed>";
    return t_Buffer;
  }
  // Read this right after the call under test, since the next property call replaces the value,
  // with 0 when it succeeds.
  int32_t LastError() const { return CError::Get()->GetLastError(); }
  // The trace written since the last call.
  std::string NewTrace() {
    const std::string t_Text = m_Trace.text();
    // The min keeps substr from throwing if the captured text is ever shorter than what was
    // already read.
    const std::string t_New = t_Text.substr(std::min(m_Seen, t_Text.size()));
    m_Seen = t_Text.size();
    return t_New;
  }
  // Both properties are set before startDoc, which reads them to choose the context and the file
  // name. A failed ASSERT leaves only this helper, not the calling test, so tests that go on to
  // use the drawing context check it for null themselves. The page size is fixed at 200 x 100,
  // unequal so that exchanged sides can be seen.
  void Document(const char* a_pFormat, const std::string& a_File) {
    ASSERT_NE(m_pRenderer->setProperty("OutputFormat", a_pFormat), 0);
    ASSERT_NE(m_pRenderer->setProperty("OutputFilename", a_File.c_str()), 0);
    m_pRenderer->startDoc(200.0, 100.0);
  }

  // Declared after m_Thread, so it is built once the thread is set up and destroyed before the
  // thread is released.
  testing_trace::TraceCapture m_Trace;
  ZubRendererImpl* m_pRenderer = nullptr;
  // Offset into the captured text up to which NewTrace has already returned it.
  size_t m_Seen = 0;
};

TEST_F(RendererTest, PropertiesStartWithTheDefaults) {
  const std::pair<const char*, const char*> kDefaults[] = {
      {"ModuleVersion", "1.12.6"}, {"TiffResolution", "300"}, {"AntiAliasingVector", "GRAY"},
      {"AntiAliasingFont", "GOOD"}, {"ImageAlign", "1"},     {"TiffColorDepth", "TrueColor"},
      {"OutputFormat", ""},         {"TraceFilename", ""},    {"CallerApplicationname", ""},
      {"PrinterHDC", ""},
  };
  for (const auto& [t_pName, t_pValue] : kDefaults) EXPECT_EQ(Get(t_pName), t_pValue) << t_pName;
  // The property's text "GOOD" comes back here as the antialias code that fonts ask for.
  EXPECT_EQ(m_pRenderer->getFontAntialias(), kAntialiasGood);
}

// TiffResolution is among the thread's defaults and falls back from 600 to 300, while
// CallerApplicationname is not and stays. A null name is accepted as well as an empty one.
TEST_F(RendererTest, AnEmptyNameResetsWhatTheThreadsDefaultsHold) {
  ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "600"), 0);
  ASSERT_NE(m_pRenderer->setProperty("CallerApplicationname", "viewer"), 0);
  EXPECT_EQ(Get("TiffResolution"), "600");
  EXPECT_NE(m_pRenderer->setProperty("", nullptr), 0);
  EXPECT_EQ(Get("TiffResolution"), "300");
  // Not in the thread's defaults: it keeps its value.
  EXPECT_EQ(Get("CallerApplicationname"), "viewer");
  EXPECT_NE(m_pRenderer->setProperty(nullptr, nullptr), 0);
}

TEST_F(RendererTest, UnknownNamesFailWithError99AndTheirTraceLines) {
  // Drops what setting up the renderer traced, so that the searches below can match only lines of
  // the calls under test.
  NewTrace();
  // Names are compared with regard to case.
  EXPECT_EQ(m_pRenderer->setProperty("tiffresolution", "72"), 0);
  EXPECT_EQ(LastError(), 99);
  // The error text is the refused name alone, without the value.
  EXPECT_EQ(CError::GetErrorText(), "tiffresolution");
  std::string t_Trace = NewTrace();
  EXPECT_NE(t_Trace.find("setProperty(\"tiffresolution\",\"72\")"), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find("SetProperty tiffresolution failed"), std::string::npos) << t_Trace;
  EXPECT_EQ(Get("TiffResolution"), "300");

  // A percent sign in the name is written as it stands, twice.
  EXPECT_EQ(Get("Size%d%s"), "<failed>");
  // The name holds printf conversions on purpose: if it were used as a format, %d and %s would
  // read arguments that do not exist.
  EXPECT_EQ(LastError(), 99);
  t_Trace = NewTrace();
  EXPECT_NE(t_Trace.find("GetProperty Size%d%s failed"), std::string::npos) << t_Trace;
  EXPECT_NE(t_Trace.find(" Size%d%s\r\n"), std::string::npos) << t_Trace;
  // A null name fails even with no buffer and size 0, and its trace line has "<null>" in the place
  // of a name.
  EXPECT_EQ(m_pRenderer->getProperty(nullptr, nullptr, 0), 0);
  EXPECT_NE(NewTrace().find("<null> GetProperty failed"), std::string::npos);

  // The next call works normally again.
  EXPECT_NE(m_pRenderer->setProperty("TiffResolution", "150"), 0);
  EXPECT_EQ(Get("TiffResolution"), "150");
}

TEST_F(RendererTest, TraceFilenameSwitchesTheThreadsTraceAtOnce) {
  ScratchDirectory t_Directory("renderer-tracefile");
  const std::string t_File = t_Directory.file("switched.trc");
  ASSERT_NE(m_pRenderer->setProperty("TraceFilename", t_File.c_str()), 0);
  m_pRenderer->doLineWidth(3.0);
  // The line has to be in the new file and missing from the captured trace, which shows that
  // output moved over rather than being written to both.
  EXPECT_NE(RunTool("cat '" + t_File + "'").find("doLineWidth(3.000)"), std::string::npos);
  EXPECT_EQ(NewTrace().find("doLineWidth(3.000)"), std::string::npos);
  EXPECT_EQ(Get("TraceFilename"), t_File);
  // Closed while the scratch directory still exists, as t_Directory goes at the end of this scope.
  CError::CloseTraceFile();
}

TEST_F(RendererTest, ACurrentErrorLeftByOthersOnlyMovesAndFailsTheCall) {
  // Plants error 121 as the current error before the renderer is called.
  CError::SetError(121, "elsewhere", 1, nullptr);
  // The call finds the planted error, stores nothing and returns 0; 121 moves on to be the last
  // error. The resolution therefore still reads 300, and that successful read leaves the last
  // error at 0.
  EXPECT_EQ(m_pRenderer->setProperty("TiffResolution", "150"), 0);
  EXPECT_EQ(LastError(), 121);
  EXPECT_EQ(Get("TiffResolution"), "300");
  EXPECT_EQ(LastError(), 0);
}

// "1.12.6" needs seven bytes with its terminator and the buffer has four, so the call fails with
// 47 and not with the 99 of an unknown name.
TEST_F(RendererTest, AShortBufferFailsWithTheErrorOfTheProperty) {
  char t_Buffer[4];
  EXPECT_EQ(m_pRenderer->getProperty("ModuleVersion", t_Buffer, sizeof t_Buffer), 0);
  EXPECT_EQ(LastError(), 47);
}

TEST_F(RendererTest, WithoutADocumentOperationsOnlyTrace) {
  NewTrace();
  m_pRenderer->doLineWidth(2.5);
  // Flags are traced as words: 3 is not 0, so the line says "true".
  m_pRenderer->setOverprintStroking(3);
  m_pRenderer->setGraphicsState(nullptr);
  m_pRenderer->setFont(uintptr_t{0x2a}, 12.0);
  // Three operations trace under other names.
  m_pRenderer->setSmoothnessTolerance(0.5);
  m_pRenderer->setFlatnessTolerance(0.25);
  const char* kModes[] = {"Multiply"};
  m_pRenderer->setBlendModes(kModes, 1);
  // This and the next call have empty bodies and leave no trace line; the search for
  // doMoveTextPositionSetLeading below relies on that.
  m_pRenderer->reset();
  m_pRenderer->doMoveTextPositionSetLeading(1.0, 2.0);
  m_pRenderer->endDoc();
  const std::string t_Trace = NewTrace();
  for (const char* t_pLine :
       {" Context (nil): doLineWidth(2.500)", ": setOverprintStroking(true)", ": setGraphicsState((null))",
        ": setFont(0x2a, 12.000)", ": doSmoothnessTolerance(0.500)", " Context (nil): doFlatnessTolerance(0.250)",
        " Context (nil): doBlendModes([...], 1)", " Context (nil): endDoc()"}) {
    EXPECT_NE(t_Trace.find(t_pLine), std::string::npos) << t_pLine << "\n" << t_Trace;
  }
  EXPECT_EQ(t_Trace.find("doMoveTextPositionSetLeading"), std::string::npos);
  // Starts at -1, and the text below at "x", so that a getter that writes nothing fails the test.
  int32_t t_Status = -1;
  m_pRenderer->getLastError(&t_Status);
  EXPECT_EQ(t_Status, 0);
  char t_Text[8] = "x";
  m_pRenderer->getLastErrorText(t_Text, sizeof t_Text);
  EXPECT_STREQ(t_Text, "");
  EXPECT_EQ(m_pRenderer->createResource(0), nullptr);
  EXPECT_EQ(m_pRenderer->createResource(3), nullptr);
}

// The token ends at the first colon or comma after any leading commas, so ":PDF" has an empty
// token and ",,PNG,PDF" gives PNG. The version is the number after the colon times 100: "1.1"
// gives 110 and "11" gives 1100; text that is no number gives 0. In the length check, 1022 commas
// leave room for one more character, the P of PNG.
TEST_F(RendererTest, FormatValuesGiveTokensAndVersions) {
  struct Case {
    const char* value;
    const char* token;
    int32_t version;
  };
  const Case kCases[] = {
      {"SVG:1.1", "SVG", 110}, {"SVG:11", "SVG", 1100}, {"SVG:1.2", "SVG", 120}, {"SVG:", "SVG", 0},
      {"SVG:x", "SVG", 0},     {"SVG: 1.2", "SVG", 120},     {":PDF", "", 0},         {",,PNG,PDF", "PNG", 0},  {"PDF, PNG", "PDF", 0},
      {"", "", 0},             {",,,", "", 0},
  };
  for (const Case& t_Case : kCases) {
    const FormatChoice t_Choice = ParseOutputFormat(t_Case.value);
    EXPECT_EQ(t_Choice.token, t_Case.token) << t_Case.value;
    EXPECT_EQ(t_Choice.version, t_Case.version) << t_Case.value;
  }
  // Only the first 1023 characters count.
  EXPECT_EQ(ParseOutputFormat((std::string(1022, ',') + "PNG").c_str()).token, "P");
}

// Each token's document: the file it writes, read back by a tool that did
// not write it.
struct FormatCase {
  const char* format;
  // The one file expected in the directory. SVG and raster formats write a file per page with a
  // five-digit number, which the Webview formats append without a hyphen.
  const char* file;
  // Selects the check: "pdf", "ps2" or "ps3" by level, "svg" with any version, "svg11" or "svg12"
  // with that version, and "png" for raster data.
  const char* check;
};

class FormatTest : public RendererTest, public ::testing::WithParamInterface<FormatCase> {};

// A page 100 points wide at 72 dpi is 100 pixels wide, so the width shows both that the data was
// read as PNG and that the resolution took effect.
bool IsPng(const std::string& a_File) { return testing_png::ReadPng(a_File).width == 100; }

TEST_P(FormatTest, WritesItsFileUnderItsExtension) {
  const FormatCase& t_Case = GetParam();
  ScratchDirectory t_Directory("renderer-format");
  // 100 x 50 points at 72 dpi.
  ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "0"), 0);
  // The name is given as doc.dat, so the expected names also show that the extension is replaced
  // by the format's own.
  Document(t_Case.format, t_Directory.file("doc.dat"));
  ASSERT_NE(m_pRenderer->drawingContext(), nullptr) << t_Case.format;
  const std::string t_Check = t_Case.check;
  // rfind with position 0 tests for a prefix, here covering "ps2" and "ps3".
  if (t_Check.rfind("ps", 0) == 0) {
    // cairo writes the level a page needs, so the context is asked.
    auto* t_pPostScript = dynamic_cast<PS_DrawingContext*>(m_pRenderer->drawingContext());
    ASSERT_NE(t_pPostScript, nullptr);
    EXPECT_EQ(t_pPostScript->isLevel3(), t_Check == "ps3") << t_Case.format;
  }
  // The page box, not the 200 x 100 of startDoc, decides the sizes read back below. Pixel sizes of
  // 0 keep the document's resolution.
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
  // The context is gone after endDoc, and only then is the output complete enough for other tools
  // to read.
  EXPECT_EQ(m_pRenderer->drawingContext(), nullptr);
  const std::vector<std::string> t_Names = t_Directory.names();
  ASSERT_EQ(t_Names.size(), 1u) << t_Case.format;
  EXPECT_EQ(t_Names[0], t_Case.file);
  const std::string t_File = t_Directory.file(t_Names[0]);
  if (t_Check == "pdf") {
    EXPECT_NE(RunTool("pdfinfo '" + t_File + "'").find("Page size:       100 x 50 pts"), std::string::npos);
  } else if (t_Check == "ps3" || t_Check == "ps2") {
    EXPECT_EQ(testing_tools::PostScriptPageSizes(t_File), std::vector<std::string>{"100 x 50"});
  } else if (t_Check.rfind("svg", 0) == 0) {
    // With --noout, xmllint prints nothing for well-formed XML, so empty output is the pass.
    EXPECT_EQ(RunTool("xmllint --noout '" + t_File + "'"), "");
    const std::string t_Text = RunTool("cat '" + t_File + "'");
    // When the format asks for no version, finding the root element is enough.
    const char* t_pVersion = t_Check == "svg11" ? "version=\"1.1\"" : t_Check == "svg12" ? "version=\"1.2\"" : "<svg";
    EXPECT_NE(t_Text.find(t_pVersion), std::string::npos) << t_Check;
  } else {
    // Raster pages without an image writer are PNG data whatever the
    // extension.
    EXPECT_TRUE(IsPng(t_File)) << t_File;
  }
}

// The rows mix spellings because case counts differently per token: "formatpdf" and "lz4" are
// accepted here, while "pdf" and "jpg" are refused in TokensOutsideTheirRowsCaseAreUnsupported.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FormatTest,
    ::testing::Values(FormatCase{"FormatPDF", "doc.pdf", "pdf"}, FormatCase{"formatpdf", "doc.pdf", "pdf"},
                      FormatCase{"PDF", "doc.pdf", "pdf"}, FormatCase{"FormatPS", "doc.ps", "ps3"},
                      FormatCase{"postscript", "doc.ps", "ps3"}, FormatCase{"PS2", "doc.ps", "ps2"},
                      FormatCase{"PS3", "doc.ps", "ps3"}, FormatCase{"PS", "doc.ps", "ps3"},
                      FormatCase{"FormatSVG", "doc-00001.svg", "svg"}, FormatCase{"SVG:1.1", "doc-00001.svg", "svg11"},
                      FormatCase{"SVG:12", "doc-00001.svg", "svg12"}, FormatCase{"FormatWebviewSVG", "doc00001.svg", "svg"},
                      FormatCase{"FormatPng", "doc-00001.png", "png"}, FormatCase{"PNG", "doc-00001.png", "png"},
                      FormatCase{"FormatWebview", "doc00001.png", "png"}, FormatCase{"FormatJpeg", "doc-00001.jpg", "png"},
                      FormatCase{"JPG", "doc-00001.jpg", "png"}, FormatCase{"JPEG", "doc-00001.jpg", "png"},
                      FormatCase{"FormatTiff", "doc-00001.tif", "png"}, FormatCase{"TIFF", "doc-00001.tif", "png"},
                      FormatCase{"formatbmp", "doc-00001.bmp", "png"}, FormatCase{"BMP", "doc-00001.bmp", "png"},
                      FormatCase{"FormatBmpLz4", "doc-00001.lz4", "png"}, FormatCase{"lz4", "doc-00001.lz4", "png"},
                      FormatCase{"FORMATWEBP", "doc-00001.webp", "png"}, FormatCase{"WEBP", "doc-00001.webp", "png"},
                      FormatCase{"FormatJpegXR", "doc-00001.jxr", "png"}, FormatCase{"JPEGXR", "doc-00001.jxr", "png"}),
    [](const ::testing::TestParamInfo<FormatCase>& a_Info) {
      // Test names must be unique and may hold only letters, digits and underscores. The index
      // makes them unique and other characters become underscores: "SVG:1.1", at index 9, becomes
      // "9_SVG_1_1".
      std::string t_Name = std::to_string(a_Info.index) + "_" + a_Info.param.format;
      for (char& t_Char : t_Name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (!std::isalnum(static_cast<unsigned char>(t_Char))) t_Char = '_';
      }
      return t_Name;
    });

TEST_F(RendererTest, TokensOutsideTheirRowsCaseAreUnsupported) {
  for (const char* t_pFormat : {"pdf", "formatjpeg", "jpg", "Formattiff", "svg", "ps2", "", "FormatGif"}) {
    NewTrace();
    // The directory does not exist, but the format is refused without a context being made, so the
    // path does not matter.
    Document(t_pFormat, "/nonexistent/doc");
    EXPECT_EQ(m_pRenderer->drawingContext(), nullptr) << t_pFormat;
    EXPECT_NE(NewTrace().find("Unsupported format string \"" + std::string(t_pFormat) + "\""), std::string::npos)
        << t_pFormat;
  }
}

TEST_F(RendererTest, SvgWithPngWritesAPictureBesideEachPage) {
  ScratchDirectory t_Directory("renderer-svgpng");
  Document("svg+", t_Directory.file("doc"));
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
  // The picture's name is the page's whole file name with .png added, not its extension replaced.
  EXPECT_EQ(t_Directory.names(), (std::vector<std::string>{"doc-00001.svg", "doc-00001.svg.png"}));
}

TEST_F(RendererTest, StartDocReadsResolutionAntialiasAndAlignment) {
  ScratchDirectory t_Directory("renderer-startdoc");
  // "0" and the empty text both mean 72 dpi.
  const std::pair<const char*, double> kResolutions[] = {{"0", 72.0}, {"", 72.0}, {"150", 150.0}};
  for (const auto& [t_pText, t_Dpi] : kResolutions) {
    ASSERT_NE(m_pRenderer->setProperty("TiffResolution", t_pText), 0);
    // Each round starts a document while the one before is still open, so startDoc has to read the
    // property anew and replace the context.
    Document("PNG", t_Directory.file("doc"));
    EXPECT_EQ(m_pRenderer->drawingContext()->holder().xDpi(), t_Dpi) << t_pText;
  }
  // No antialiasing, unless the property names a mode.
  const std::pair<const char*, cairo_antialias_t> kAntialias[] = {
      {"", CAIRO_ANTIALIAS_NONE}, {"gray", CAIRO_ANTIALIAS_GRAY}, {"Best", CAIRO_ANTIALIAS_BEST},
      {"GOOD", CAIRO_ANTIALIAS_GOOD}, {"other", CAIRO_ANTIALIAS_GOOD}};
  // Mode names match without regard to case. A text that names no mode gives GOOD, whereas the
  // empty text turns antialiasing off.
  for (const auto& [t_pText, t_Mode] : kAntialias) {
    ASSERT_NE(m_pRenderer->setProperty("AntiAliasingVector", t_pText), 0);
    Document("PDF", t_Directory.file("antialias"));
    EXPECT_EQ(cairo_get_antialias(m_pRenderer->drawingContext()->cairo()), t_Mode) << t_pText;
  }
  // ImageAlign still has its default of "1" here.
  EXPECT_TRUE(m_pRenderer->snapsClips());
  ASSERT_NE(m_pRenderer->setProperty("ImageAlign", "0"), 0);
  // No format has this name, so no context is made, yet the alignment flags change: startDoc reads
  // ImageAlign even when it refuses the format.
  Document("nothing", t_Directory.file("doc"));
  EXPECT_FALSE(m_pRenderer->snapsClips());
  EXPECT_FALSE(m_pRenderer->buffersPaths());
  m_pRenderer->endDoc();
  // An empty file name is output.png, given the format's extension.
  std::filesystem::current_path(t_Directory.file(""));
  ASSERT_NE(m_pRenderer->setProperty("OutputFormat", "PDF"), 0);
  ASSERT_NE(m_pRenderer->setProperty("OutputFilename", ""), 0);
  m_pRenderer->startDoc(100.0, 100.0);
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  // The page is still open here; endDoc alone has to complete the file.
  m_pRenderer->endDoc();
  // No PNG file is listed, because the PNG documents above started no page. The PDF documents
  // shared one name and left one file.
  EXPECT_EQ(t_Directory.names(), (std::vector<std::string>{"antialias.pdf", "output.pdf"}));
  // Leaves the scratch directory before t_Directory goes, so that the process does not keep it as
  // its working directory.
  std::filesystem::current_path("/");
}

// A property set to no value reads as empty, and a document still starts.
TEST_F(RendererTest, PropertiesSetToNoValueReadAsEmpty) {
  ScratchDirectory t_Directory("renderer-no-value");
  // A null value is accepted and differs from a null name, which resets the defaults.
  for (const char* t_pName : {"AntiAliasingVector", "AntiAliasingFont", "TiffResolution", "ImageAlign"}) {
    ASSERT_NE(m_pRenderer->setProperty(t_pName, nullptr), 0) << t_pName;
  }
  Document("PNG", t_Directory.file("doc"));
  ASSERT_NE(m_pRenderer->drawingContext(), nullptr);
  // No value acts like the empty text: 72 dpi, and for ImageAlign below, no alignment.
  EXPECT_EQ(m_pRenderer->drawingContext()->holder().xDpi(), 72.0);
  EXPECT_FALSE(m_pRenderer->snapsClips());
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
  EXPECT_EQ(t_Directory.names().size(), 1u);
}

// Only the surface made by startDoc is exchanged. Pages take the size of their own box, as the 100
// x 50 pages in FormatTest show.
TEST_F(RendererTest, TheFirstVectorSurfaceHasWidthAndHeightExchanged) {
  ScratchDirectory t_Directory("renderer-exchanged");
  for (const char* t_pFormat : {"PDF", "PS"}) {
    Document(t_pFormat, t_Directory.file("doc"));
    // startDoc(200, 100): the contexts take the height first.
    EXPECT_EQ(m_pRenderer->drawingContext()->holder().width(), 100.0) << t_pFormat;
    EXPECT_EQ(m_pRenderer->drawingContext()->holder().height(), 200.0) << t_pFormat;
    m_pRenderer->endDoc();
  }
}

TEST_F(RendererTest, PagesReachTheImageWriterAtThePagesResolution) {
  ScratchDirectory t_Directory("renderer-writer");
  testing_png::FakeImageWriter t_Writer;
  // Set before startDoc: lost with the document's new context.
  m_pRenderer->setImageWriter(&t_Writer);
  Document("FormatTiff", t_Directory.file("doc"));
  m_pRenderer->setImageWriter(&t_Writer);
  // 1684 pixels over 842 points: 144 dpi.
  m_pRenderer->startPage(1, 0.0, 842.0, 595.0, 0.0, 0, 1684);
  // The scale is dpi over 72, so 144 gives 2. The box runs from y 842 down to 0, and the origin is
  // still its lower corner, hence no translation.
  EXPECT_EQ(m_pRenderer->drawingContext()->getCtm(), Matrix(2, 0, 0, 2, 0, 0));
  m_pRenderer->endPage();
  // Both pixel sizes 0: the resolution stays; the page box's corner is the
  // device origin.
  m_pRenderer->startPage(2, 10.0, 20.0, 110.0, 70.0, 0, 0);
  // The corner (10, 20) times the scale of 2 gives the translation of -20 and -40.
  EXPECT_EQ(m_pRenderer->drawingContext()->getCtm(), Matrix(2, 0, 0, 2, -20, -40));
  m_pRenderer->endPage();
  m_pRenderer->endDoc();
  ASSERT_EQ(t_Writer.pages.size(), 2u);
  // 595 points times 2 is 1190 pixels; the second page is 100 x 50 points and so 200 x 100 pixels.
  EXPECT_EQ(t_Writer.pages[0].width, 1190);
  EXPECT_EQ(t_Writer.pages[0].height, 1684);
  EXPECT_EQ(t_Writer.pages[1].width, 200);
  EXPECT_EQ(t_Writer.pages[1].height, 100);
  EXPECT_EQ(std::filesystem::path(t_Writer.pages[1].fileName).filename(), "doc-00002.tif");
  // A white page: every pixel of the checksum's rows is 0xFFFFFFFF.
  const std::vector<uint8_t> t_White(200 * 4, 0xFF);
  std::vector<uint8_t> t_Rows;
  // Builds the 100 rows of 800 bytes, 200 pixels of four bytes each, that the checksum is compared
  // with.
  for (int t_Row = 0; t_Row < 100; ++t_Row) t_Rows.insert(t_Rows.end(), t_White.begin(), t_White.end());
  EXPECT_EQ(t_Writer.pages[1].checksum, testing_png::PixelChecksum(t_Rows.data(), 200, 100, 800));
  // With a writer installed, pages go to it alone and the renderer writes no file.
  EXPECT_TRUE(t_Directory.names().empty());
}

// One document takes all the refused pages in turn. For the third case, 2000000 pixels over 100
// points make 1000000 pixels over 50. A refused startPage must leave nothing for endPage to hand
// to the writer, and the document must still take the next page.
TEST_F(RendererTest, PagesTooLargeOrEmptyAreRefusedWithATraceLine) {
  ScratchDirectory t_Directory("renderer-refused");
  testing_png::FakeImageWriter t_Writer;
  Document("PNG", t_Directory.file("doc"));
  m_pRenderer->setImageWriter(&t_Writer);
  struct Case {
    double x1, y1;
    int32_t pixelWidth;
    const char* line;
  };
  const Case kCases[] = {
      {0.0, 50.0, 100, "empty page box 0.000 x 50.000 refused"},
      {100.0, 0.0, 0, "empty page box 100.000 x 0.000 refused"},
      {100.0, 50.0, 2000000, "page of 2000000 x 1000000 pixels refused"},
      {1e12, 50.0, 100, "page box 1000000000000.000 x 50.000 beyond cairo's coordinates refused"},
  };
  for (const Case& t_Case : kCases) {
    NewTrace();
    m_pRenderer->startPage(1, 0.0, 0.0, t_Case.x1, t_Case.y1, t_Case.pixelWidth, 0);
    m_pRenderer->endPage();
    EXPECT_NE(NewTrace().find(t_Case.line), std::string::npos) << t_Case.line;
  }
  EXPECT_TRUE(t_Writer.pages.empty());
  // A page that fits still works afterwards.
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 100, 0);
  m_pRenderer->endPage();
  EXPECT_EQ(t_Writer.pages.size(), 1u);
}

TEST_F(RendererTest, DeletingARendererEndsItsOpenDocument) {
  ScratchDirectory t_Directory("renderer-delete");
  Document("PDF", t_Directory.file("doc"));
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  // The first page is not ended, so this call has to finish it; both pages are counted below.
  m_pRenderer->startPage(2, 0.0, 0.0, 100.0, 50.0, 0, 0);
  delete m_pRenderer;
  // Keeps TearDown from deleting the renderer a second time.
  m_pRenderer = nullptr;
  EXPECT_NE(RunTool("pdfinfo '" + t_Directory.file("doc.pdf") + "'").find("Pages:           2"), std::string::npos);
}

TEST_F(RendererTest, EndPageWarnsOfAContextInErrorStatus) {
  // PrinterHDC is empty by default. The context is still made, but it is in an error status, which
  // this test needs.
  Document("FormatPrinter", "");
  ASSERT_NE(m_pRenderer->drawingContext(), nullptr);
  NewTrace();
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 50.0, 0, 0);
  m_pRenderer->endPage();
  int32_t t_Status = 0;
  m_pRenderer->getLastError(&t_Status);
  EXPECT_NE(t_Status, 0);
  // Room for five characters and the terminator: a text that is too long is cut and still
  // terminated, so it equals the first five characters of the full one.
  char t_Text[6];
  m_pRenderer->getLastErrorText(t_Text, sizeof t_Text);
  EXPECT_EQ(std::string(t_Text), std::string(m_pRenderer->drawingContext()->statusText()).substr(0, 5));
  EXPECT_NE(NewTrace().find("EndPage: error " + std::to_string(t_Status) + ": "), std::string::npos);
}

// A caller's panel with just enough behaviour to be passed to the renderer; its createPanel
// records nothing.
class FakePanel : public ZubRendererPanelResource {
 public:
  int32_t type() override { return kPanel; }
  int32_t reserved() override { return 0; }
  void createPanel(double, double, double, double) override {}
};

TEST_F(RendererTest, ResourcesOutsideARecordingAreTheRenderersOwn) {
  FakePanel t_Panel;
  // The panel was not started, so there is no recording to end. Neither this nor starting a null
  // resource may leave a recorder behind, and setResources then sets the renderer's own value.
  m_pRenderer->endResource(&t_Panel);
  m_pRenderer->startResource(nullptr);
  m_pRenderer->setResources(7);
  EXPECT_EQ(m_pRenderer->resources(), 7u);
  EXPECT_EQ(m_pRenderer->currentRecorder(), nullptr);
}

TEST_F(RendererTest, SnapToDevicePixelsPutsTheBoxOnWholePixels) {
  // Without a document there is no device to snap to, and the result is the identity.
  EXPECT_EQ(m_pRenderer->snapToDevicePixels(1.2, 1.2, 2.2, 2.2, 0.25), Matrix());
  ScratchDirectory t_Directory("renderer-snap");
  // At 72 dpi one point is one device pixel, so the coordinates below can be read as pixels.
  ASSERT_NE(m_pRenderer->setProperty("TiffResolution", "72"), 0);
  Document("PNG", t_Directory.file("doc"));
  m_pRenderer->startPage(1, 0.0, 0.0, 100.0, 100.0, 0, 0);
  struct Case {
    double x0, y0, x1, y1;
    double left, top, right, bottom;
  };
  // With a tolerance of 0.25, 10.2 lies 0.8 from the inner edge 11 and goes out to 10, while 10.8
  // lies 0.2 from it and goes in to 11. In the sliver, 10.15 would be pulled in to 10 and leave no
  // width, so the right edge becomes 11.
  const Case kCases[] = {
      {10.2, 10.1, 20.9, 20.8, 10, 10, 21, 21},
      // Edges within the tolerance of the inner pixel are pulled in.
      {10.8, 10.9, 20.1, 20.2, 11, 11, 20, 20},
      // A sliver still gets one pixel.
      {10.1, 10.1, 10.15, 10.15, 10, 10, 11, 11},
  };
  for (const Case& t_Case : kCases) {
    const cairo_matrix_t t_Snap = m_pRenderer->snapToDevicePixels(t_Case.x0, t_Case.y0, t_Case.x1, t_Case.y1, 0.25)
                                      .toCairo();
    // Copies, because cairo_matrix_transform_point overwrites the coordinates it is given.
    double t_X0 = t_Case.x0, t_Y0 = t_Case.y0, t_X1 = t_Case.x1, t_Y1 = t_Case.y1;
    cairo_matrix_transform_point(&t_Snap, &t_X0, &t_Y0);
    cairo_matrix_transform_point(&t_Snap, &t_X1, &t_Y1);
    // The matrix scales and translates in floating point, so the edges are compared with a small
    // margin and not for equality.
    EXPECT_NEAR(t_X0, t_Case.left, 1e-9) << t_Case.x0;
    EXPECT_NEAR(t_Y0, t_Case.top, 1e-9) << t_Case.y0;
    EXPECT_NEAR(t_X1, t_Case.right, 1e-9) << t_Case.x1;
    EXPECT_NEAR(t_Y1, t_Case.bottom, 1e-9) << t_Case.y1;
  }
  m_pRenderer->endDoc();
}

}  // namespace
