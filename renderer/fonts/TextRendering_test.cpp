/*
 * Draws text runs onto small white image pages and compares the pixels, matrices and glyph boxes
 * with references made without the font face under test. The references come from a second opening
 * of the same font file: bitmaps that FreeType renders, or pages drawn on bare cairo with matching
 * options. The fixture holds one context and one font face; tests that need a fresh graphics state
 * make a page and context of their own and share that face. User fonts are checked through a
 * callback that records what it sees, the text operators through the matrices they leave, and PDF
 * output through command-line tools that read the written file. Pixel comparisons allow a small
 * share of differing pixels and first check that the reference has ink where it should, because
 * two blank pages would agree.
 */
#include "renderer/fonts/TextRendering.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "renderer/context/TextOperations.h"
#include "renderer/context/VectorDrawingContext.h"
#include "renderer/context/testing/Tools.h"
#include "renderer/fonts/HB_FontFace.h"

namespace {

// The references and the face under test open this same file, so a glyph index looked up in one is
// valid in the other.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The pixel helpers loop over exactly this size without asking the surface, so a surface handed to
// them must have it, as those of WhitePage do. Text placed outside it leaves no ink to compare.
constexpr int kWidth = 320;
constexpr int kHeight = 90;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Gives the text state a font that is only looked at for being set; nothing
// here reads or frees it (a template, so that only the branch of the text
// state's pointer type is compiled).
template <typename State>
void GiveSomeFont(State& a_State) {
  using FontPointer = decltype(a_State.font);
  // A made-up address that is not null and is aligned for a double, so it passes a test for a set
  // font. Code that reads through it would crash, so it suits only paths that check the pointer.
  auto* const t_pFont = reinterpret_cast<ZubRendererImplFont*>(alignof(double));
  if constexpr (std::is_pointer_v<FontPointer>) {
    a_State.font = t_pFont;
  } else {
    // The empty deleter keeps the smart pointer from freeing an address that was never allocated.
    a_State.font = FontPointer(t_pFont, [](ZubRendererImplFont*) {});
  }
}

// Which pixels of a page are not white.
struct Ink {
  // Every pixel that is not opaque white counts as ink, whatever its colour, so this suits pages
  // that start out from WhitePage. The flush comes first because cairo may hold back drawing until
  // the pixels are asked for.
  explicit Ink(cairo_surface_t* a_pSurface) : set(static_cast<size_t>(kWidth) * kHeight) {
    cairo_surface_flush(a_pSurface);
    const unsigned char* t_pData = cairo_image_surface_get_data(a_pSurface);
    const int t_Stride = cairo_image_surface_get_stride(a_pSurface);
    for (int t_Y = 0; t_Y < kHeight; ++t_Y) {
      // The stride is in bytes, so the row offset is added to the byte pointer before the cast to
      // 32-bit pixels.
      const auto* t_pRow = reinterpret_cast<const uint32_t*>(t_pData + t_Y * t_Stride);
      for (int t_X = 0; t_X < kWidth; ++t_X) {
        if (t_pRow[t_X] != 0xFFFFFFFFu) {
          set[static_cast<size_t>(t_Y) * kWidth + t_X] = true;
          ++count;
        }
      }
    }
  }
  Ink() : set(static_cast<size_t>(kWidth) * kHeight) {}

  // Outside the page there is no ink, which lets Stray probe the neighbours of a pixel on the edge
  // without range checks of its own.
  bool at(int a_X, int a_Y) const {
    return a_X >= 0 && a_Y >= 0 && a_X < kWidth && a_Y < kHeight && set[static_cast<size_t>(a_Y) * kWidth + a_X];
  }
  // Pixels off the page are dropped, and a pixel already set is not counted again, so overlapping
  // glyph bitmaps leave count equal to the number of set pixels.
  void put(int a_X, int a_Y) {
    if (a_X >= 0 && a_Y >= 0 && a_X < kWidth && a_Y < kHeight && !at(a_X, a_Y)) {
      set[static_cast<size_t>(a_Y) * kWidth + a_X] = true;
      ++count;
    }
  }
  // The first and last inked column, -1 for none.
  std::pair<int, int> columns() const {
    int t_First = -1;
    int t_Last = -1;
    for (int t_X = 0; t_X < kWidth; ++t_X) {
      for (int t_Y = 0; t_Y < kHeight; ++t_Y) {
        if (at(t_X, t_Y)) {
          t_First = t_First < 0 ? t_X : t_First;
          t_Last = t_X;
          // One inked pixel is enough for a column. Columns are visited from left to right, so
          // t_Last ends as the rightmost one, and the inked width is last - first + 1.
          break;
        }
      }
    }
    return {t_First, t_Last};
  }

  std::vector<bool> set;
  int count = 0;
};

// Ink pixels of either page with no ink of the other within one pixel.
int Stray(const Ink& a_First, const Ink& a_Second) {
  int t_Stray = 0;
  // Both directions are needed: the first pass finds ink that the second page lacks, the second
  // pass ink that the first page lacks. One pass alone would accept a blank page on its from side.
  for (const auto& [t_pFrom, t_pTo] : {std::pair{&a_First, &a_Second}, std::pair{&a_Second, &a_First}}) {
    for (int t_Y = 0; t_Y < kHeight; ++t_Y) {
      for (int t_X = 0; t_X < kWidth; ++t_X) {
        if (!t_pFrom->at(t_X, t_Y)) {
          continue;
        }
        // The 3 by 3 neighbourhood, the pixel itself included, forgives a shift of one pixel. A
        // vertical line one pixel wide and shifted by two columns would have all its pixels
        // counted, on both pages.
        bool t_Near = false;
        for (int t_Dy = -1; t_Dy <= 1 && !t_Near; ++t_Dy) {
          for (int t_Dx = -1; t_Dx <= 1 && !t_Near; ++t_Dx) {
            t_Near = t_pTo->at(t_X + t_Dx, t_Y + t_Dy);
          }
        }
        t_Stray += t_Near ? 0 : 1;
      }
    }
  }
  return t_Stray;
}

// Pixels whose colour differs by more than a_Tolerance in any channel.
int DifferentPixels(cairo_surface_t* a_pFirst, cairo_surface_t* a_pSecond, int a_Tolerance = 8) {
  cairo_surface_flush(a_pFirst);
  cairo_surface_flush(a_pSecond);
  int t_Different = 0;
  for (int t_Y = 0; t_Y < kHeight; ++t_Y) {
    const unsigned char* t_pA = cairo_image_surface_get_data(a_pFirst) + t_Y * cairo_image_surface_get_stride(a_pFirst);
    const unsigned char* t_pB =
        cairo_image_surface_get_data(a_pSecond) + t_Y * cairo_image_surface_get_stride(a_pSecond);
    for (int t_X = 0; t_X < kWidth * 4; t_X += 4) {
      for (int t_Channel = 0; t_Channel < 4; ++t_Channel) {
        // The bytes are promoted to int before the subtraction, so the difference may be negative
        // and abs is right. At the default tolerance 255 against 247 is equal, 255 against 246 is
        // not. The break below counts a pixel once however many channels differ.
        if (std::abs(t_pA[t_X + t_Channel] - t_pB[t_X + t_Channel]) > a_Tolerance) {
          ++t_Different;
          break;
        }
      }
    }
  }
  return t_Different;
}

// The page is painted because a new ARGB32 surface is transparent black, which Ink would count as
// fully inked. The caller owns the surface returned and must destroy it.
cairo_surface_t* WhitePage() {
  cairo_surface_t* t_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* t_pCairo = cairo_create(t_pSurface);
  cairo_set_source_rgb(t_pCairo, 1, 1, 1);
  cairo_paint(t_pCairo);
  cairo_destroy(t_pCairo);
  return t_pSurface;
}

// The same font opened by FreeType alone, for the references.
class FreeTypeFont {
 public:
  FreeTypeFont() {
    FT_Init_FreeType(&m_Library);
    FT_New_Face(m_Library, kDejaVu, 0, &m_Face);
  }
  // FT_Done_FreeType also discards the faces opened from the library, so the face needs no call of
  // its own.
  ~FreeTypeFont() { FT_Done_FreeType(m_Library); }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  FT_Face face() const { return m_Face; }
  // The cast keeps a char above 127 from becoming a negative number and then a huge character
  // code. FreeType answers 0 for a character the font lacks.
  uint32_t glyph(char a_Char) const { return FT_Get_Char_Index(m_Face, static_cast<unsigned char>(a_Char)); }
  // The advance in em units: unscaled loading leaves the metrics in font units, so 1024 units in a
  // face of 2048 units per em give 0.5. Loading overwrites the face's one glyph slot, so nothing
  // read from the slot earlier may be used after this call.
  double advance(char a_Char) const {
    FT_Load_Glyph(m_Face, glyph(a_Char), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return static_cast<double>(m_Face->glyph->metrics.horiAdvance) / m_Face->units_per_EM;
  }
  // Inks a glyph as FreeType renders it (one bit per pixel, autohinted, as
  // the faces load it) with its origin at the device pixel given.
  void inkGlyph(Ink& a_Ink, char a_Char, double a_Size, double a_X, double a_Y) const {
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: size 28 is
    // passed as 1792. The width of 0 means the same as the height.
    FT_Set_Char_Size(m_Face, 0, static_cast<FT_F26Dot6>(a_Size * 64), 72, 72);
    FT_Load_Glyph(m_Face, glyph(a_Char), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT);
    const FT_GlyphSlot t_pSlot = m_Face->glyph;
    const FT_Bitmap& t_Bitmap = t_pSlot->bitmap;
    const int t_Left = static_cast<int>(std::lround(a_X)) + t_pSlot->bitmap_left;
    // bitmap_top counts upwards from the baseline to the bitmap's first row, while page rows count
    // downwards, hence the subtraction. The origin is rounded to a whole pixel first, since the
    // bitmap can't be placed in between.
    const int t_Top = static_cast<int>(std::lround(a_Y)) - t_pSlot->bitmap_top;
    for (unsigned t_Row = 0; t_Row < t_Bitmap.rows; ++t_Row) {
      for (unsigned t_Column = 0; t_Column < t_Bitmap.width; ++t_Column) {
        // Eight pixels share a byte, the leftmost in the highest bit: column 10 is in byte 1 of
        // the row, under the mask 0x20.
        const unsigned char t_Byte = t_Bitmap.buffer[t_Row * t_Bitmap.pitch + t_Column / 8];
        if ((t_Byte & (0x80 >> (t_Column % 8))) != 0) {
          a_Ink.put(t_Left + static_cast<int>(t_Column), t_Top + static_cast<int>(t_Row));
        }
      }
    }
  }

 private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
};

class TextRenderingTest : public testing::Test {
 protected:
  TextRenderingTest() : m_pSurface(WhitePage()), m_Context(m_pSurface), m_Face(kDejaVu, kAntialiasNone) {
    // Fill is blue and stroke is red, so a reference comparison by colour also notices a glyph
    // painted with the wrong one of the two.
    m_Context.setColorNonstroking(0.0, 0.0, 1.0);
    m_Context.setColorStroking(1.0, 0.0, 0.0);
  }
  ~TextRenderingTest() override { cairo_surface_destroy(m_pSurface); }

  // A run of the text's glyphs, each displaced by its advance; a space is
  // set with character code 32 and so receives word spacing.
  Glyphs Run(const std::string& a_Text) const {
    Glyphs t_Run(static_cast<int32_t>(a_Text.size()));
    for (size_t t_Char = 0; t_Char < a_Text.size(); ++t_Char) {
      // The byte of the text serves both as the character code, which decides on word spacing, and
      // as the character looked up in the font. The displacement is in em units, the glyph space
      // of font size 1.
      t_Run.setGlyph(static_cast<int32_t>(t_Char), static_cast<unsigned char>(a_Text[t_Char]),
                     static_cast<uint16_t>(m_Font.glyph(a_Text[t_Char])), m_Font.advance(a_Text[t_Char]), 0.0, false);
    }
    return t_Run;
  }
  TextState& State() { return m_Context.textState(); }
  void Place(double a_X, double a_Y, double a_Size) {
    // The matrix has no scale, so the font size is the number of pixels per em unless the user
    // space is scaled. Page rows count downwards: a baseline of 60 leaves 30 rows below it.
    setTextMatrix(State(), Matrix(1, 0, 0, 1, a_X, a_Y));
    State().fontSize = a_Size;
  }
  Ink Page() { return Ink(m_pSurface); }
  // The measuring set-up: a user space scaled by 2, text at (10, 40) of size
  // 20 at half width (h = 10), character spacing 1 and a rise of 3.
  void ScaledText() {
    m_Context.scaleCtm(2, 2);
    Place(10, 40, 20);
    State().horizontalScaling = 50;
    State().charSpacing = 1;
    State().rise = -3;
  }

  // A reference page drawn on bare cairo with the face's options: a_Draw
  // gets a context whose font is the same face at font matrix a_FontMatrix.
  cairo_surface_t* Reference(const Matrix& a_FontMatrix, const std::function<void(cairo_t*)>& a_Draw) const {
    cairo_surface_t* t_pSurface = WhitePage();
    cairo_t* t_pCairo = cairo_create(t_pSurface);
    // The load flag and the options below have to match those the tested face draws with. Other
    // hinting or antialiasing would change pixels along the outlines and use up the tolerance of
    // the comparison.
    cairo_font_face_t* t_pFace = cairo_ft_font_face_create_for_ft_face(m_Font.face(), FT_LOAD_FORCE_AUTOHINT);
    cairo_set_font_face(t_pCairo, t_pFace);
    const cairo_matrix_t t_Matrix = a_FontMatrix.toCairo();
    cairo_set_font_matrix(t_pCairo, &t_Matrix);
    cairo_font_options_t* t_pOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(t_pOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(t_pOptions, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(t_pOptions, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(t_pCairo, t_pOptions);
    a_Draw(t_pCairo);
    cairo_font_options_destroy(t_pOptions);
    cairo_destroy(t_pCairo);
    // The context is destroyed before this reference to the face is dropped, while the FreeType
    // face stays with m_Font. The page goes to the caller, who destroys it.
    cairo_font_face_destroy(t_pFace);
    return t_pSurface;
  }
  // Device positions of the text's glyphs at the text state's spacing and
  // scale, from the origin (a_X, a_Y), as the text-space rules give them.
  std::vector<cairo_glyph_t> Positions(const TextState& a_State, const std::string& a_Text, double a_X,
                                       double a_Y) const {
    // Scaling 80 at size 40 gives h = 32 pixels per em across. A glyph of advance 0.5 then moves
    // the next one by 16 plus the character spacing, and a space adds the word spacing. Rise and
    // text matrix are not looked at, so the caller passes the start of the baseline.
    const double t_H = a_State.horizontalScaling / 100.0 * a_State.fontSize;
    std::vector<cairo_glyph_t> t_Glyphs;
    for (char t_Char : a_Text) {
      t_Glyphs.push_back({m_Font.glyph(t_Char), a_X, a_Y});
      a_X += m_Font.advance(t_Char) * t_H + a_State.charSpacing + (t_Char == ' ' ? a_State.wordSpacing : 0.0);
    }
    return t_Glyphs;
  }

  // Members are destroyed in reverse order of declaration. m_Font comes first and so outlives the
  // others, and m_pSurface has to stand before m_Context, which is built from it.
  FreeTypeFont m_Font;
  cairo_surface_t* m_pSurface;
  DrawingContext m_Context;
  HB_FontFace m_Face;
};

// The reference is drawn from FreeType's own bitmaps, so an error in how cairo is set up can't
// appear on both sides. Positions may read the text state after the drawing, since a run moves the
// text matrix but not the size, scaling or spacings.
TEST_F(TextRenderingTest, FilledTextIsWhatFreeTypeRendersAtTheSpacedPositions) {
  Place(10, 60, 28);
  State().charSpacing = 3;
  State().wordSpacing = 12;
  Glyphs t_Run = Run("Ke lv");
  EXPECT_TRUE(m_Face.showGlyphs(&m_Context, t_Run, false));

  Ink t_Expected;
  for (const cairo_glyph_t& t_Glyph : Positions(State(), "Ke lv", 10, 60)) {
    // The positions carry glyph indices, while inkGlyph wants a character, so the character is
    // found again by its index. A character that occurred twice would merely be inked twice at the
    // same place.
    for (char t_Char : std::string("Ke lv")) {
      if (m_Font.glyph(t_Char) == t_Glyph.index) {
        m_Font.inkGlyph(t_Expected, t_Char, 28, t_Glyph.x, t_Glyph.y);
      }
    }
  }
  const Ink t_Actual = Page();
  // Without this floor a reference that failed to draw would pass against a page that is blank
  // too. The next check allows stray ink up to 2 percent: a count of 500 needs fewer than 10 stray
  // pixels.
  ASSERT_GT(t_Expected.count, 200);
  EXPECT_LT(Stray(t_Actual, t_Expected), t_Expected.count / 50);
  EXPECT_EQ(m_Context.status(), CAIRO_STATUS_SUCCESS);
  // The displacements are the caller's again after the drawing.
  EXPECT_DOUBLE_EQ(t_Run.records()[1].x, m_Font.advance('e'));
}

// Every rendering mode against the same glyphs drawn on bare cairo: fill in
// the non-stroking colour, outlines stroked in the stroking colour.
TEST_F(TextRenderingTest, RenderingModesDrawAsBareCairoDoes) {
  enum Expected { kBlank, kFilled, kStroked, kFilledAndStroked };
  const struct {
    int32_t mode;
    double lineWidth;
    Expected reference;
  } t_Cases[] = {
      {kTextFill, 1.5, kFilled},
      {kTextStroke, 1.5, kStroked},
      {kTextStroke, 0.0, kBlank},
      {kTextFillStroke, 1.5, kFilledAndStroked},
      {kTextFillStroke, 0.0, kFilled},
      {kTextStrokeFill, 1.5, kBlank},
      {kTextInvisible, 1.5, kBlank},
      {kTextStrokeFillClip, 1.5, kBlank},
      {-1, 1.5, kBlank},
  };
  for (const auto& t_Case : t_Cases) {
    SCOPED_TRACE(testing::Message() << "mode " << t_Case.mode << ", line width " << t_Case.lineWidth);
    cairo_surface_t* t_pPage = WhitePage();
    // A page and a context for this case alone, so that no path, clip or advanced text matrix is
    // carried into the next one.
    DrawingContext t_Context(t_pPage);
    t_Context.setColorNonstroking(0.0, 0.0, 1.0);
    t_Context.setColorStroking(1.0, 0.0, 0.0);
    t_Context.setLineWidth(t_Case.lineWidth);
    TextState& t_State = t_Context.textState();
    setTextMatrix(t_State, Matrix(1, 0, 0, 1, 12, 60));
    t_State.fontSize = 40;
    t_State.horizontalScaling = 80;
    t_State.renderingMode = t_Case.mode;
    Glyphs t_Run = Run("Wag");
    EXPECT_TRUE(m_Face.showGlyphs(&t_Context, t_Run, false));
    // The outlines must not remain: a stroking mode consumes them, and a path left over would be
    // painted by the next operation.
    EXPECT_FALSE(t_Context.hasPath());

    const std::vector<cairo_glyph_t> t_Glyphs = Positions(t_State, "Wag", 12, 60);
    // The font matrix is h = 40 * 80 / 100 = 32 across and the plain size 40 down, as the glyph
    // matrix of the tested call has it.
    cairo_surface_t* t_pReference = Reference(Matrix(32, 0, 0, 40, 0, 0), [&](cairo_t* a_pCairo) {
      cairo_set_line_width(a_pCairo, t_Case.lineWidth);
      // Fill and stroke alternate glyph by glyph, as renderGlyphs does it. Where glyphs touch, a
      // later fill covers an earlier stroke, which filling the whole run first would not show.
      for (const cairo_glyph_t& t_Glyph : t_Glyphs) {
        if (t_Case.reference == kFilled || t_Case.reference == kFilledAndStroked) {
          cairo_set_source_rgb(a_pCairo, 0, 0, 1);
          cairo_show_glyphs(a_pCairo, &t_Glyph, 1);
        }
        if (t_Case.reference == kStroked || t_Case.reference == kFilledAndStroked) {
          cairo_glyph_path(a_pCairo, &t_Glyph, 1);
          cairo_set_source_rgb(a_pCairo, 1, 0, 0);
          cairo_stroke(a_pCairo);
        }
      }
    });
    const int t_Ink = Ink(t_pReference).count;
    EXPECT_EQ(t_Ink == 0, t_Case.reference == kBlank);
    // The division is a whole-number one, so a blank reference allows 0 different pixels: a mode
    // that should draw nothing must leave the page untouched.
    EXPECT_LE(DifferentPixels(t_pPage, t_pReference), t_Ink / 100);
    EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(t_pReference);
    cairo_surface_destroy(t_pPage);
  }
}

// The clip modes draw nothing at first; the end of the text object turns
// the outlines into the clip, filled or stroked as the mode says. Painting
// green over the whole page afterwards shows where the clip is.
TEST_F(TextRenderingTest, ClipModesClipToTheOutlinesAtTheEndOfText) {
  for (const int32_t t_PdfMode : {4, 5, 6, 7}) {
    SCOPED_TRACE(testing::Message() << "PDF mode " << t_PdfMode);
    cairo_surface_t* t_pPage = WhitePage();
    DrawingContext t_Context(t_pPage);
    t_Context.setColorNonstroking(0.0, 0.0, 1.0);
    t_Context.setColorStroking(1.0, 0.0, 0.0);
    t_Context.setLineWidth(2.0);
    setPdfTextRenderingMode(t_Context, t_PdfMode);
    TextState& t_State = t_Context.textState();
    setTextMatrix(t_State, Matrix(1, 0, 0, 1, 12, 60));
    t_State.fontSize = 40;
    // The end of the text object turns the path into a clip only when the text state has a font.
    // Here showGlyphs is called on the face directly, so the font has to be set by hand.
    GiveSomeFont(t_State);
    Glyphs t_Run = Run("Wag");
    m_Face.showGlyphs(&t_Context, t_Run, false);
    // The outlines wait in the path and the page is still blank, so fill and stroke of these modes
    // happen at the end of the text object and not in showGlyphs.
    EXPECT_TRUE(t_Context.hasPath());
    EXPECT_EQ(Ink(t_pPage).count, 0);

    endTextObject(t_Context);
    EXPECT_FALSE(t_Context.hasPath());
    // The page painted green from x = 50 on shows the clip; the part before
    // what the mode drew.
    t_Context.rectangle(50, 0, kWidth, kHeight);
    t_Context.setSourceRgb(0, 1, 0);
    t_Context.fill();

    const std::vector<cairo_glyph_t> t_Glyphs = Positions(t_State, "Wag", 12, 60);
    cairo_surface_t* t_pReference = Reference(Matrix(40, 0, 0, 40, 0, 0), [&](cairo_t* a_pCairo) {
      cairo_set_line_width(a_pCairo, 2.0);
      cairo_glyph_path(a_pCairo, t_Glyphs.data(), static_cast<int>(t_Glyphs.size()));
      cairo_clip_preserve(a_pCairo);
      if (t_PdfMode == 4 || t_PdfMode == 6) {
        cairo_set_source_rgb(a_pCairo, 0, 0, 1);
        cairo_fill_preserve(a_pCairo);
      }
      if (t_PdfMode == 5 || t_PdfMode == 6) {
        cairo_set_source_rgb(a_pCairo, 1, 0, 0);
        cairo_stroke_preserve(a_pCairo);
      }
      // The preserving calls left the glyph outlines in the path. Without this the rectangle would
      // join them and both would be filled as one path.
      cairo_new_path(a_pCairo);
      cairo_rectangle(a_pCairo, 50, 0, kWidth, kHeight);
      cairo_set_source_rgb(a_pCairo, 0, 1, 0);
      cairo_fill(a_pCairo);
    });
    const int t_Ink = Ink(t_pReference).count;
    EXPECT_GT(t_Ink, 300);
    EXPECT_LE(DifferentPixels(t_pPage, t_pReference), t_Ink / 100);
    cairo_surface_destroy(t_pReference);
    cairo_surface_destroy(t_pPage);
  }
}

TEST_F(TextRenderingTest, PdfModesAreStoredAsTheRenderersCodes) {
  // The index is the PDF mode. The renderer's codes leave out 3, so PDF modes 0 to 2 keep their
  // number and 3 to 7 are stored one higher.
  const int32_t t_Stored[] = {0, 1, 2, 4, 5, 6, 7, 8};
  for (int32_t t_PdfMode = 0; t_PdfMode < 8; ++t_PdfMode) {
    setPdfTextRenderingMode(m_Context, t_PdfMode);
    EXPECT_EQ(State().renderingMode, t_Stored[t_PdfMode]) << "PDF mode " << t_PdfMode;
  }
  for (const int32_t t_Other : {8, -1, 1000}) {
    setPdfTextRenderingMode(m_Context, t_Other);
    EXPECT_EQ(State().renderingMode, kTextClip);
  }
}

// Leaving a clip mode for one that does not clip applies the pending clip;
// the end of a text object without a font only clears the path.
TEST_F(TextRenderingTest, PendingClipsAndTheEndOfTextWithoutFont) {
  Place(12, 60, 40);
  setPdfTextRenderingMode(m_Context, 7);
  Glyphs t_Run = Run("W");
  m_Face.showGlyphs(&m_Context, t_Run, false);
  setPdfTextRenderingMode(m_Context, 0);
  EXPECT_FALSE(m_Context.hasPath());
  double t_X1, t_Y1, t_X2, t_Y2;
  m_Context.clipExtents(t_X1, t_Y1, t_X2, t_Y2);
  // The page is 320 wide, so an extent below 60 shows that the outline of the one glyph became the
  // clip when the mode changed.
  EXPECT_LT(t_X2 - t_X1, 60.0);

  setPdfTextRenderingMode(m_Context, 7);
  m_Face.showGlyphs(&m_Context, t_Run, false);
  // Dropping the font before the end is what makes the end clear the path instead of clipping with
  // it.
  State().font = nullptr;
  endTextObject(m_Context);
  EXPECT_FALSE(m_Context.hasPath());
  double t_Before[4];
  m_Context.clipExtents(t_Before[0], t_Before[1], t_Before[2], t_Before[3]);
  // t_Before is read after the second text object. The first W advanced the text matrix, so the
  // second outline stands to the right of the first; had it been clipped with, the clip would have
  // shrunk.
  EXPECT_DOUBLE_EQ(t_Before[2] - t_Before[0], t_X2 - t_X1);
}

// The text matrix advances by the run in text space: displacement times h
// plus character spacing, and word spacing after code 32.
TEST_F(TextRenderingTest, SpacingAndScaleAdvanceTheTextMatrix) {
  const struct {
    double scaling, charSpacing, wordSpacing, size;
    const char* text;
  } t_Cases[] = {
      {50, 2, 0, 10, "ll"},     // each glyph moves by its displacement and 2
      {100, 0, 7, 20, "l l"},   // the space receives word spacing
      {100, 0, 0, 20, "l l"},   // without word spacing it does not move
      {0, 3, 0, 20, "ll"},      // no width: the spacing stays undivided
  };
  for (const auto& t_Case : t_Cases) {
    SCOPED_TRACE(t_Case.text);
    // Placing the text again resets both matrices, so each case starts from x = 5 although the
    // context is shared.
    Place(5, 50, t_Case.size);
    State().horizontalScaling = t_Case.scaling;
    State().charSpacing = t_Case.charSpacing;
    State().wordSpacing = t_Case.wordSpacing;
    Glyphs t_Run = Run(t_Case.text);
    m_Face.showGlyphs(&m_Context, t_Run, false);
    double t_Expected = 5;
    const double t_H = t_Case.scaling * t_Case.size / 100;
    for (const char* t_p = t_Case.text; *t_p != '\0'; ++t_p) {
      t_Expected += m_Font.advance(*t_p) * t_H;
      // With h = 0 the spacing is not divided by h but the run's advance is still multiplied by
      // it, so the character spacing of 3 moves nothing and x stays 5. In the first case h = 50 *
      // 10 / 100 = 5, and each l moves by its advance times 5, plus 2.
      t_Expected += t_H != 0 ? t_Case.charSpacing : t_Case.charSpacing * t_H;
      t_Expected += *t_p == ' ' ? t_Case.wordSpacing : 0;
    }
    EXPECT_NEAR(State().textMatrix.x0, t_Expected, 1e-9);
    EXPECT_DOUBLE_EQ(State().textMatrix.y0, 50);
    // Drawing moves the text matrix alone. The line matrix must keep the start of the line,
    // because the next line is placed from it.
    EXPECT_EQ(State().lineMatrix, Matrix(1, 0, 0, 1, 5, 50));
  }
}

// Character spacing and rise move the ink by their amounts on the page.
TEST_F(TextRenderingTest, SpacingAndRiseMoveTheInk) {
  const auto t_Draw = [&](double a_CharSpacing, double a_Rise) {
    cairo_surface_t* t_pPage = WhitePage();
    DrawingContext t_Context(t_pPage);
    setTextMatrix(t_Context.textState(), Matrix(1, 0, 0, 1, 10, 50));
    t_Context.textState().fontSize = 30;
    t_Context.textState().charSpacing = a_CharSpacing;
    // Ts v stores -v.
    t_Context.textState().rise = -a_Rise;
    Glyphs t_Run = Run("lI");
    m_Face.showGlyphs(&t_Context, t_Run, false);
    Ink t_Ink(t_pPage);
    cairo_surface_destroy(t_pPage);
    return t_Ink;
  };
  const Ink t_Plain = t_Draw(0, 0);
  const Ink t_Spaced = t_Draw(17, 0);
  const Ink t_Risen = t_Draw(0, 9);
  EXPECT_EQ(t_Spaced.columns().first, t_Plain.columns().first);
  // The ink shifts by 17 and not by 34: the spacing after the first glyph moves the second one,
  // while the spacing after the last glyph moves just the text matrix.
  EXPECT_EQ(t_Spaced.columns().second, t_Plain.columns().second + 17);
  int t_Moved = 0;
  for (int t_Y = 0; t_Y + 9 < kHeight; ++t_Y) {
    for (int t_X = 0; t_X < kWidth; ++t_X) {
      // A rise of -a_Rise in the text state moves the ink 9 rows towards larger y on this page.
      // Shift and size are whole numbers, so the pixels must match exactly. The loop skips the top
      // 9 rows of one page and the bottom 9 of the other; the comparison of counts below covers
      // these.
      t_Moved += t_Plain.at(t_X, t_Y) == t_Risen.at(t_X, t_Y + 9) ? 0 : 1;
    }
  }
  EXPECT_EQ(t_Moved, 0);
  EXPECT_EQ(t_Risen.count, t_Plain.count);
}

// With fit-to-widths a glyph is stretched so that its advance is its
// displacement; the text matrix moves by the displacements times h.
TEST_F(TextRenderingTest, FitToWidthsStretchesEachGlyph) {
  const auto t_Width = [&](double a_Stretch) {
    cairo_surface_t* t_pPage = WhitePage();
    DrawingContext t_Context(t_pPage);
    setTextMatrix(t_Context.textState(), Matrix(1, 0, 0, 1, 10, 70));
    t_Context.textState().fontSize = 60;
    Glyphs t_Run(1);
    // The stretch is the displacement over the glyph's own advance, so a displacement of 1.2
    // advances gives a ratio of 1.2.
    t_Run.setGlyph(0, 'H', static_cast<uint16_t>(m_Font.glyph('H')), m_Font.advance('H') * a_Stretch, 0, false);
    EXPECT_TRUE(m_Face.showGlyphs(&t_Context, t_Run, true));
    EXPECT_NEAR(t_Context.textState().textMatrix.x0, 10 + m_Font.advance('H') * a_Stretch * 60, 1e-9);
    const auto t_Columns = Ink(t_pPage).columns();
    cairo_surface_destroy(t_pPage);
    return t_Columns.second - t_Columns.first + 1;
  };
  const int t_Normal = t_Width(1.0);
  ASSERT_GT(t_Normal, 30);
  // The edges fall on whole pixels, so the inked width can be off a little at either side, hence a
  // tolerance of 2 pixels.
  EXPECT_NEAR(t_Width(1.2), t_Normal * 1.2, 2.0);
  EXPECT_NEAR(t_Width(0.5), t_Normal * 0.5, 2.0);
}

// The kerning form takes absolute positions, draws at the font size in a
// user space squeezed by the horizontal scaling, and leaves that squeeze in
// the user-space matrix until the graphics state is restored.
TEST_F(TextRenderingTest, KerningsPlaceGlyphsAtAbsolutePositions) {
  Place(0, 60, 40);
  State().horizontalScaling = 50;
  Glyphs t_Run(2);
  // 20 and 150 are positions in text space, not displacements. The call divides them by the scale
  // of 0.5, giving 40 and 300, and the squeezed user space brings them back to 20 and 150 on the
  // page.
  t_Run.setGlyph(0, 'H', static_cast<uint16_t>(m_Font.glyph('H')), 20, 0, false);
  t_Run.setGlyph(1, 'H', static_cast<uint16_t>(m_Font.glyph('H')), 150, 0, false);
  m_Context.doSaveGraphicsState();
  m_Face.showGlyphsWithKernings(&m_Context, t_Run);
  // The horizontal scale held for the run only.
  EXPECT_EQ(m_Context.getCtm(), Matrix());
  // The matrix has not moved: in this form the caller places the next text. The check of the
  // user-space matrix above it runs before the restore, so it is the call itself that puts that
  // matrix back.
  EXPECT_EQ(State().textMatrix, Matrix(1, 0, 0, 1, 0, 60));
  EXPECT_DOUBLE_EQ(t_Run.records()[1].x, 150);
  m_Context.doRestoreGraphicsState();
  EXPECT_EQ(m_Context.getCtm(), Matrix());

  cairo_surface_t* t_pReference = Reference(Matrix(40, 0, 0, 40, 0, 0), [&](cairo_t* a_pCairo) {
    // The same squeeze by hand: the glyph shapes become half as wide, while the positions 40 and
    // 300 land at 20 and 150. The baseline 60 is in the y here, since bare cairo has no text
    // matrix.
    cairo_scale(a_pCairo, 0.5, 1);
    const cairo_glyph_t t_Glyphs[2] = {{m_Font.glyph('H'), 40, 60}, {m_Font.glyph('H'), 300, 60}};
    cairo_set_source_rgb(a_pCairo, 0, 0, 1);
    cairo_show_glyphs(a_pCairo, t_Glyphs, 2);
  });
  const int t_Ink = Ink(t_pReference).count;
  EXPECT_GT(t_Ink, 200);
  EXPECT_LE(DifferentPixels(m_pSurface, t_pReference), t_Ink / 100);
  cairo_surface_destroy(t_pReference);
}

TEST_F(TextRenderingTest, GlyphBoxesGiveOriginExtentAndAdvanceInDeviceSpace) {
  ScaledText();
  State().wordSpacing = 4;
  Glyphs t_Run = Run("l l");
  double t_Boxes[3 * 8];
  ASSERT_TRUE(m_Face.glyphBoxes(&m_Context, t_Run, 3, t_Boxes));

  const double t_Ascent = static_cast<double>(m_Font.face()->ascender) / m_Font.face()->units_per_EM;
  // FreeType gives the descender as a negative number below the baseline; the sign is turned so
  // that both extents are positive lengths.
  const double t_Descent = -static_cast<double>(m_Font.face()->descender) / m_Font.face()->units_per_EM;
  double t_X = 10;
  for (int t_Glyph = 0; t_Glyph < 3; ++t_Glyph) {
    SCOPED_TRACE(t_Glyph);
    const double* t_pBox = t_Boxes + t_Glyph * 8;
    // h is 20 * 50 / 100 = 10. Character spacing adds 1 after each glyph, and the space in the
    // middle adds the word spacing of 4.
    const double t_Advance = m_Font.advance("l l"[t_Glyph]) * 10 + 1 + (t_Glyph == 1 ? 4 : 0);
    EXPECT_NEAR(t_pBox[0], 2 * t_X, 1e-9);
    // The baseline 40 and the rise of 3 are doubled by the user space: 86. The first origin's x is
    // 2 * 10 = 20 likewise.
    EXPECT_NEAR(t_pBox[1], 2 * (40 + 3), 1e-9);
    EXPECT_NEAR(t_pBox[2], 0, 1e-9);
    // The top lies above the baseline and so is negative on a page whose y grows downwards: user
    // scale 2, times size 20, times the ascent. The tolerance is wider here because the extents
    // come through cairo and not from the division above.
    EXPECT_NEAR(t_pBox[3], -2 * 20 * t_Ascent, 1e-3);
    EXPECT_NEAR(t_pBox[4], 0, 1e-9);
    EXPECT_NEAR(t_pBox[5], 2 * 20 * t_Descent, 1e-3);
    EXPECT_NEAR(t_pBox[6], 2 * t_Advance, 1e-9);
    EXPECT_NEAR(t_pBox[7], 0, 1e-9);
    t_X += t_Advance;
  }
}

// A count that is not the run's, a missing output, a run without records or
// a font size of 0 write nothing; a width of 0 measures without dividing
// by it.
TEST_F(TextRenderingTest, GlyphBoxesRefuseWhatTheyCannotMeasure) {
  Glyphs t_Run = Run("ab");
  Glyphs t_Empty(0);
  Glyphs t_TooLarge(Glyphs::kMaxCount + 1);
  double t_Boxes[16];
  const struct {
    const Glyphs* run;
    int32_t count;
    double* boxes;
    double size;
    bool result;
  } t_Cases[] = {
      {&t_Run, 3, t_Boxes, 10, false}, {&t_Run, 1, t_Boxes, 10, false},         {&t_Run, -2, t_Boxes, 10, false},
      {&t_Run, 2, nullptr, 10, false}, {&t_TooLarge, Glyphs::kMaxCount + 1, t_Boxes, 10, false},
      {&t_Run, 2, t_Boxes, 0, true},   {&t_Empty, 0, t_Boxes, 10, true},
  };
  for (const auto& t_Case : t_Cases) {
    SCOPED_TRACE(testing::Message() << "count " << t_Case.count << ", size " << t_Case.size);
    // The boxes are filled with a marker value, so that 16 remaining sevens prove that nothing was
    // written, also in the cases that answer true.
    std::fill(std::begin(t_Boxes), std::end(t_Boxes), 7.0);
    State().fontSize = t_Case.size;
    EXPECT_EQ(m_Face.glyphBoxes(&m_Context, *t_Case.run, t_Case.count, t_Case.boxes), t_Case.result);
    EXPECT_EQ(std::count(std::begin(t_Boxes), std::end(t_Boxes), 7.0), 16);
  }
  State().fontSize = 10;
  State().horizontalScaling = 0;
  State().charSpacing = 2;
  ASSERT_TRUE(m_Face.glyphBoxes(&m_Context, t_Run, 2, t_Boxes));
  for (double t_Value : t_Boxes) {
    EXPECT_TRUE(std::isfinite(t_Value));
  }
  // Index 6 is the x advance of the first glyph. At h = 0 the spacing of 2 stays undivided and is
  // then multiplied by 0, which gives 0 instead of an infinite or undefined number.
  EXPECT_DOUBLE_EQ(t_Boxes[6], 0.0);
  HB_FontFace t_Broken("/nonexistent.ttf", kAntialiasGood);
  EXPECT_FALSE(t_Broken.glyphBoxes(&m_Context, t_Run, 2, t_Boxes));
}

// Numbers that are no numbers, sizes past any device and glyph indices the
// font lacks draw nothing wrong and leave the context drawing.
TEST_F(TextRenderingTest, UnusableNumbersLeaveTheContextDrawing) {
  // Each entry spoils one thing in an otherwise good state or run. Size 65536 is one past the
  // largest that is drawn, 1e-300 counts as a size of 0, and a NaN size counts as empty too
  // because emptiness is tested as the negation of two comparisons.
  const std::vector<std::function<void(TextState&, Glyphs&)>> t_Cases = {
      [](TextState& a_State, Glyphs&) { a_State.fontSize = kNaN; },
      [](TextState& a_State, Glyphs&) { a_State.fontSize = kInfinity; },
      [](TextState& a_State, Glyphs&) { a_State.fontSize = 1e12; },
      [](TextState& a_State, Glyphs&) { a_State.fontSize = 65536; },
      [](TextState& a_State, Glyphs&) { a_State.fontSize = 1e-300; },
      [](TextState& a_State, Glyphs&) { a_State.horizontalScaling = kNaN; },
      [](TextState& a_State, Glyphs&) { a_State.horizontalScaling = 0; },
      [](TextState& a_State, Glyphs&) { a_State.charSpacing = kInfinity; },
      [](TextState& a_State, Glyphs&) { a_State.wordSpacing = kNaN; },
      [](TextState& a_State, Glyphs&) { a_State.rise = kNaN; },
      [](TextState& a_State, Glyphs&) { a_State.textMatrix = Matrix(kNaN, 0, 0, 1, 0, 0); },
      [](TextState& a_State, Glyphs&) { a_State.textMatrix = Matrix(0, 0, 0, 0, 0, 0); },
      [](TextState&, Glyphs& a_Run) { a_Run.setGlyph(0, 'a', 0, 1e308, 1e308, false); },
      [](TextState&, Glyphs& a_Run) { a_Run.setGlyph(1, 0xFFFF, 0xFFFF, kNaN, 0, true); },
  };
  for (size_t t_Case = 0; t_Case < t_Cases.size(); ++t_Case) {
    SCOPED_TRACE(t_Case);
    // The three modes cover the different paths: showing glyphs, showing and stroking them one by
    // one, and leaving outlines in the path.
    for (int32_t t_Mode : {kTextFill, kTextFillStroke, kTextClip}) {
      cairo_surface_t* t_pPage = WhitePage();
      {
        DrawingContext t_Context(t_pPage);
        Glyphs t_Run = Run("Wa ");
        setTextMatrix(t_Context.textState(), Matrix(1, 0, 0, 1, 10, 50));
        t_Context.textState().fontSize = 20;
        t_Context.textState().renderingMode = t_Mode;
        t_Cases[t_Case](t_Context.textState(), t_Run);
        // The results are ignored, since some cases may draw and others must not. What counts is
        // the status below: a cairo context that once fails stays failed and ignores later
        // drawing.
        m_Face.showGlyphs(&t_Context, t_Run, false);
        m_Face.showGlyphs(&t_Context, t_Run, true);
        m_Face.showGlyphsWithKernings(&t_Context, t_Run);
        double t_Boxes[24];
        m_Face.glyphBoxes(&t_Context, t_Run, 3, t_Boxes);
        endTextObject(t_Context);
        EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
        // The context still draws.
        t_Context.setIdentityMatrix();
        t_Context.resetClip();
        // The matrix and the clip were reset before this, because a case may have left a clip that
        // hides the corner. The pixel at (0, 0) must then turn opaque black.
        t_Context.rectangle(0, 0, 4, 4);
        t_Context.setSourceRgb(0, 0, 0);
        t_Context.fill();
      }
      cairo_surface_flush(t_pPage);
      EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(t_pPage)), 0xFF000000u);
      cairo_surface_destroy(t_pPage);
    }
  }
}

// A user font's glyphs are replayed one by one in glyph space after the
// font matrix; the invisible mode replays none and still advances.
TEST_F(TextRenderingTest, UserFontGlyphsReplayInGlyphSpace) {
  ScaledText();
  // Glyph coordinates of 1000 units per em with y upwards. The first element times 1000 is 1, so
  // the displacements of the run are used as they stand.
  const Matrix t_FontMatrix(0.001, 0, 0, -0.001, 0, 0);
  Glyphs t_Run(3);
  t_Run.setGlyph(0, 'a', 0, 0.5, 0, false);
  t_Run.setGlyph(1, ' ', 0, 0.25, 0, false);
  t_Run.setGlyph(2, 'b', 0, 0.5, 0.1, false);
  State().wordSpacing = 5;

  struct Call {
    uint32_t index;
    Matrix ctm;
    size_t textStates;
  };
  std::vector<Call> t_Calls;
  const size_t t_TextStates = m_Context.textStateCount();
  drawUserFontGlyphs(m_Context, t_Run, t_FontMatrix, [&](uint32_t a_Index) {
    // The matrix and the number of saved text states are copied inside the callback, since both
    // are restored once the glyph is done. During a replay two more text states are stacked than
    // outside.
    t_Calls.push_back({a_Index, m_Context.getCtm(), m_Context.textStateCount()});
    return true;
  });
  ASSERT_EQ(t_Calls.size(), 3u);
  const double t_H = 10;
  double t_X = 0;
  double t_Y = 0;
  for (int32_t t_Glyph = 0; t_Glyph < 3; ++t_Glyph) {
    SCOPED_TRACE(t_Glyph);
    EXPECT_EQ(t_Calls[t_Glyph].index, t_Run.records()[t_Glyph].index);
    EXPECT_EQ(t_Calls[t_Glyph].textStates, t_TextStates + 2);
    // Glyph space: font matrix, the run so far, G, Tm, the scale by 2.
    const Matrix t_Expected = multiplyMatrix(
        multiplyMatrix(t_FontMatrix, Matrix(1, 0, 0, 1, t_X, t_Y)),
        multiplyMatrix(Matrix(t_H, 0, 0, 20, 0, 3), multiplyMatrix(Matrix(1, 0, 0, 1, 10, 40), Matrix(2, 0, 0, 2, 0, 0))));
    const Matrix& t_Ctm = t_Calls[t_Glyph].ctm;
    EXPECT_NEAR(t_Ctm.xx, t_Expected.xx, 1e-12);
    EXPECT_NEAR(t_Ctm.yy, t_Expected.yy, 1e-12);
    EXPECT_NEAR(t_Ctm.x0, t_Expected.x0, 1e-9);
    EXPECT_NEAR(t_Ctm.y0, t_Expected.y0, 1e-9);
    // Spacings enter glyph space divided by h = 10: 0.1 after each glyph and 0.5 more after the
    // space. The glyphs therefore start at 0, 0.6 and 1.45, and the run ends at 2.05.
    t_X += t_Run.records()[t_Glyph].x + 1 / t_H + (t_Glyph == 1 ? 5 / t_H : 0);
    t_Y += t_Run.records()[t_Glyph].y;
  }
  EXPECT_EQ(m_Context.textStateCount(), t_TextStates);
  EXPECT_EQ(m_Context.getCtm(), Matrix(2, 0, 0, 2, 0, 0));
  // The run of 2.05 times h moves x from 10 to 30.5; the 0.1 of the last glyph times the size of
  // 20 moves y from 40 to 42.
  EXPECT_NEAR(State().textMatrix.x0, 10 + t_X * t_H, 1e-9);
  EXPECT_NEAR(State().textMatrix.y0, 40 + t_Y * 20, 1e-9);

  const Matrix t_Before = State().textMatrix;
  State().renderingMode = kTextInvisible;
  int t_Replayed = 0;
  drawUserFontGlyphs(m_Context, t_Run, t_FontMatrix, [&](uint32_t) { return ++t_Replayed > 0; });
  EXPECT_EQ(t_Replayed, 0);
  EXPECT_NEAR(State().textMatrix.x0, t_Before.x0 + t_X * t_H, 1e-9);

  double t_Boxes[24];
  EXPECT_EQ(userFontGlyphBoxes(m_Context, t_Run, t_FontMatrix, -200, 800, t_Boxes), 1);
  // The box reaches from -200 to 800 with y upwards, so its top is the negated 800, scaled by size
  // 20 and user space 2. The font matrix is not applied to it.
  EXPECT_NEAR(t_Boxes[3], -2 * 20 * 800, 1e-9);
  EXPECT_NEAR(t_Boxes[5], 2 * 20 * 200, 1e-9);
  EXPECT_NEAR(t_Boxes[6], 2 * t_H * (0.5 + 1 / t_H), 1e-9);
  State().horizontalScaling = 0;
  EXPECT_EQ(userFontGlyphBoxes(m_Context, t_Run, t_FontMatrix, -200, 800, t_Boxes), 1);
  // Index 22 is the x advance of the third glyph (2 * 8 + 6), where dividing the spacing by h = 0
  // would show.
  EXPECT_TRUE(std::isfinite(t_Boxes[22]));
  State().fontSize = 0;
  drawUserFontGlyphs(m_Context, t_Run, t_FontMatrix, [&](uint32_t) { return ++t_Replayed > 0; });
  EXPECT_EQ(t_Replayed, 0);
  // A replay that answers that the context is gone stops the run at once.
  State().fontSize = 20;
  State().horizontalScaling = 100;
  State().renderingMode = kTextFill;
  // The callback answers false on its first call, as the counter is then 1, so the other two
  // glyphs of the run are not replayed.
  drawUserFontGlyphs(m_Context, t_Run, t_FontMatrix, [&](uint32_t) { return ++t_Replayed > 1; });
  EXPECT_EQ(t_Replayed, 1);
}

TEST(TextOperationsTest, TextStateOperatorsMoveTheMatrices) {
  TextState t_State;
  moveTextPosition(t_State, 10, 20);
  EXPECT_EQ(t_State.lineMatrix, Matrix(1, 0, 0, 1, 10, 20));
  EXPECT_EQ(t_State.textMatrix, t_State.lineMatrix);
  t_State.leading = 12;
  // The next line lies lower by the leading: 20 - 12 = 8.
  nextLine(t_State);
  EXPECT_EQ(t_State.lineMatrix, Matrix(1, 0, 0, 1, 10, 8));
  EXPECT_EQ(t_State.textMatrix, t_State.lineMatrix);
  setTextMatrix(t_State, Matrix(2, 0, 0, 2, 5, 5));
  // The move goes through the line matrix, so (1, 1) at scale 2 adds 2 to each offset: 5 becomes
  // 7.
  moveTextPosition(t_State, 1, 1);
  EXPECT_EQ(t_State.textMatrix, Matrix(2, 0, 0, 2, 7, 7));
  // The factors multiply the text matrix alone, 2 * 3 = 6 and 2 * 0.5 = 1. The line matrix keeps
  // its scale, so the next line is not affected.
  scaleTextMatrix(t_State, 3, 0.5);
  EXPECT_EQ(t_State.textMatrix, Matrix(6, 0, 0, 1, 7, 7));
  EXPECT_EQ(t_State.lineMatrix, Matrix(2, 0, 0, 2, 7, 7));

  setTextMatrix(t_State, Matrix());
  t_State.fontSize = 10;
  t_State.horizontalScaling = 50;
  // Without a font the text doesn't advance. With one set, the same call moves by 1 * 10 * 50 /
  // 100 = 5.
  advanceText(t_State, 1);
  EXPECT_EQ(t_State.textMatrix, Matrix());
  GiveSomeFont(t_State);
  advanceText(t_State, 1);
  EXPECT_EQ(t_State.textMatrix, Matrix(1, 0, 0, 1, 5, 0));
}

// Text drawn into a PDF: the words and their boxes as pdftotext reads them
// back, the font embedded as pdffonts lists it.
TEST_F(TextRenderingTest, PdfTextIsReadBackWithItsBoxesAndEmbeddedFont) {
  testing_tools::ScratchDirectory t_Directory("renderer-text");
  const std::string t_File = t_Directory.file("text.pdf");
  {
    PDF_DrawingContext t_Context(t_File.c_str(), 200, 400);
    t_Context.startPage(1, 0, 0, 400, 200);
    t_Context.setColorNonstroking(0.0, 0.0, 0.0);
    setTextMatrix(t_Context.textState(), Matrix(1, 0, 0, 1, 72, 100));
    t_Context.textState().fontSize = 24;
    t_Context.textState().wordSpacing = 30;
    Glyphs t_Run = Run("Hello World");
    m_Face.showGlyphs(&t_Context, t_Run, false);
    // The document is ended, and the context leaves its scope, before the tools below open the
    // file.
    t_Context.endDoc();
    EXPECT_EQ(t_Context.status(), CAIRO_STATUS_SUCCESS);
  }
  const std::string t_Words = testing_tools::RunTool("pdftotext -bbox '" + t_File + "' -");
  const std::regex t_Word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<std::vector<double>> t_Boxes;
  std::vector<std::string> t_Texts;
  for (std::sregex_iterator t_It(t_Words.begin(), t_Words.end(), t_Word), t_End; t_It != t_End; ++t_It) {
    t_Texts.push_back((*t_It)[5]);
    t_Boxes.push_back({std::stod((*t_It)[1]), std::stod((*t_It)[2]), std::stod((*t_It)[3]), std::stod((*t_It)[4])});
  }
  // This check must stop the test when it fails, because the code below indexes two boxes. The gap
  // between the words is what makes pdftotext report them separately.
  ASSERT_EQ(t_Texts, (std::vector<std::string>{"Hello", "World"})) << t_Words;
  double t_Hello = 0;
  for (char t_Char : std::string("Hello")) {
    t_Hello += m_Font.advance(t_Char) * 24;
  }
  // World starts after the advances of Hello and of the space at size 24, plus the word spacing of
  // 30, all counted from x = 72.
  const double t_WorldStart = 72 + t_Hello + m_Font.advance(' ') * 24 + 30;
  double t_World = 0;
  for (char t_Char : std::string("World")) {
    t_World += m_Font.advance(t_Char) * 24;
  }
  const double t_Tolerance = 1.5;
  EXPECT_NEAR(t_Boxes[0][0], 72, t_Tolerance);
  EXPECT_NEAR(t_Boxes[0][2], 72 + t_Hello, t_Tolerance);
  EXPECT_NEAR(t_Boxes[1][0], t_WorldStart, t_Tolerance);
  EXPECT_NEAR(t_Boxes[1][2], t_WorldStart + t_World, t_Tolerance);
  for (const std::vector<double>& t_Box : t_Boxes) {
    // The baseline at 100 lies between the box's top and foot.
    EXPECT_LT(t_Box[1], 100 - 12);
    EXPECT_GT(t_Box[3], 100);
    EXPECT_LT(t_Box[3], 100 + 12);
  }

  const std::string t_Fonts = testing_tools::RunTool("pdffonts '" + t_File + "'");
  // The search begins inside the font name, so a subset prefix in front of it does not matter. One
  // or two words of type and encoding may follow, and then the two yes stand for embedded and
  // subset.
  EXPECT_TRUE(std::regex_search(t_Fonts, std::regex("DejaVuSans\\s+\\S+(\\s+\\S+)?\\s+yes\\s+yes"))) << t_Fonts;
}

}  // namespace
