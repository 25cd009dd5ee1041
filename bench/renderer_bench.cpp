// The page renderer against raw cairo: fixed pages drawn through the public
// interface of libZubRenderer32.so (loaded by its file name, as a caller
// loads it) and the same drawing made with cairo calls of our own, in the
// same run, each to raster pages at 300 dpi (through an image writer that
// encodes nothing) and to PDF.
//
//   renderer_bench [--pages N] [--pdf-pages N] [--runs R] [--cpu C]
//                  [--cases a,b,...] [--library PATH] [--no-check]
//                  [--instructions]
//
// Cases: paths (10,000 segments, fills, strokes, clips), text (5,000 glyphs
// of DejaVu Sans with the kerning of its kern table), panel (one panel drawn
// 1,000 times), images (scaled up and down), groups (nested transparency
// groups). Each case, output and route runs as a child process of its own
// (this program again, with --child), R times in turn (default 5, more for
// short documents, until both routes together have run 2 s); the figures
// are the fastest run's processor time for a document of N pages
// (5 raster, 20 PDF by default), from its start to its end (resources
// loaded on first use included), and the child's peak resident memory. The
// ratio is the renderer's time over cairo's. With --instructions each child
// runs once under valgrind's callgrind, which counts the instructions of the
// document alone: figures that the machine's load does not move (use small
// documents, e.g. --pages 1 --pdf-pages 4; valgrind is slow).
//
// Before measuring, one raster page of each case is drawn both ways and the
// pixels compared (--no-check skips it); a page of which more than one in
// 1,000 inked pixels differ fails the run.
//
// The raw route does what a caller of cairo must do for the same page: the
// same font through cairo-ft over its own FreeType face with the renderer's
// font options, the same images converted into cairo image surfaces on
// first use in the document, the same groups, colours kept per saved state, one image
// surface per raster page handed to the same kind of image writer.
#include <dlfcn.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/renderer_bench_pages.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererImageWriter.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/testing/QuietCallback.h"

extern char** environ;

namespace {

using namespace bench_pages;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The paragraph the text page repeats: pairs that the font kerns.
constexpr const char* kText =
    "AVATAR Typography: To Yvonne, Tawny LAVA flows over WAVY Vales; P.A. Tyrrell's "
    "Jay-Walk AT Tokyo, Yachts Vow. \"LT\" WA Ty Yo Fe Te Va We Ya Kv Pa Ta ";

[[noreturn]] void Fail(const char* a_pWhat) {
  std::fprintf(stderr, "renderer_bench: %s\n", a_pWhat);
  std::exit(2);
}

// ---------------------------------------------------------------------------
// What both routes share: the caller's data (image rows, text layout).

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rows;
};

// Colour ramps with a fine ripple, so that resampling has detail to work on.
Image MakeImage(int32_t a_Width, int32_t a_Height) {
  Image t_Image{a_Width, a_Height, std::vector<uint8_t>(static_cast<size_t>(a_Width) * a_Height * 3)};
  for (int32_t t_Y = 0; t_Y < a_Height; ++t_Y) {
    for (int32_t t_X = 0; t_X < a_Width; ++t_X) {
      uint8_t* t_pPixel = &t_Image.rows[(static_cast<size_t>(t_Y) * a_Width + t_X) * 3];
      t_pPixel[0] = static_cast<uint8_t>(255 * t_Y / a_Height);
      t_pPixel[1] = static_cast<uint8_t>(127 + 127 * std::sin(t_X * 0.2) * std::cos(t_Y * 0.15));
      t_pPixel[2] = static_cast<uint8_t>(255 - 255 * t_X / a_Width);
    }
  }
  return t_Image;
}

struct Layout {
  std::vector<GlyphRun> runs;
  int32_t glyphs = 0;
  int32_t kernedPairs = 0;
};

// The caller's layout of the text page, from the font's advances and its
// kern table (FreeType's FT_Get_Kerning reads that table): the left column
// in the displacement form, the right one in the kerning form.
Layout LayOutText() {
  FT_Library t_Library = nullptr;
  FT_Face t_Face = nullptr;
  if (FT_Init_FreeType(&t_Library) != 0 || FT_New_Face(t_Library, kFontPath, 0, &t_Face) != 0) {
    Fail("cannot open DejaVuSans.ttf (fonts-dejavu-core)");
  }
  if (!FT_HAS_KERNING(t_Face)) Fail("DejaVuSans.ttf has no kern table here");
  const double t_Em = t_Face->units_per_EM;
  Layout t_Layout;
  const size_t t_Length = std::strlen(kText);
  size_t t_Next = 0;
  for (int t_Column = 0; t_Column < 2; ++t_Column) {
    for (int t_Line = 0; t_Line < kLinesPerColumn; ++t_Line) {
      GlyphRun t_Run;
      t_Run.kerningForm = t_Column == 1;
      t_Run.x = 30.0 + 280.0 * t_Column;
      t_Run.y = 50.0 + 15.5 * t_Line;
      std::vector<double> t_Advances;
      for (int t_Glyph = 0; t_Glyph < kLineGlyphs; ++t_Glyph) {
        const uint16_t t_Code = static_cast<uint8_t>(kText[t_Next++ % t_Length]);
        const FT_UInt t_Index = FT_Get_Char_Index(t_Face, t_Code);
        if (FT_Load_Glyph(t_Face, t_Index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) Fail("FT_Load_Glyph");
        t_Run.codes.push_back(t_Code);
        t_Run.glyphs.push_back(static_cast<uint16_t>(t_Index));
        t_Advances.push_back(t_Face->glyph->metrics.horiAdvance / t_Em);
      }
      for (int t_Glyph = 0; t_Glyph + 1 < kLineGlyphs; ++t_Glyph) {
        FT_Vector t_Kern{};
        FT_Get_Kerning(t_Face, t_Run.glyphs[t_Glyph], t_Run.glyphs[t_Glyph + 1], FT_KERNING_UNSCALED, &t_Kern);
        if (t_Kern.x != 0) ++t_Layout.kernedPairs;
        t_Advances[t_Glyph] += t_Kern.x / t_Em;
      }
      double t_Position = 0.0;
      for (int t_Glyph = 0; t_Glyph < kLineGlyphs; ++t_Glyph) {
        t_Run.offsets.push_back(t_Run.kerningForm ? t_Position * kFontSize : t_Advances[t_Glyph]);
        t_Position += t_Advances[t_Glyph];
      }
      t_Layout.glyphs += kLineGlyphs;
      t_Layout.runs.push_back(std::move(t_Run));
    }
  }
  FT_Done_Face(t_Face);
  FT_Done_FreeType(t_Library);
  return t_Layout;
}

struct Inputs {
  Image small = MakeImage(kSmallWidth, kSmallHeight);
  Image large = MakeImage(kLargeWidth, kLargeHeight);
  Layout text = LayOutText();
  const Image& image(uintptr_t a_Handle) const { return a_Handle == kSmallImage ? small : large; }
};

// Pixels handed over by the page; the null writer looks at nothing, the
// capturing one copies the page for the check.
class NullWriter : public ZubRendererImageWriter {
 public:
  int32_t write(const char*) override { return 1; }
  void setImage(const void*, int32_t, int32_t, int32_t) override {}
};

class CapturingWriter : public ZubRendererImageWriter {
 public:
  int32_t write(const char*) override { return 1; }
  void setImage(const void* a_pPixels, int32_t a_Width, int32_t a_Height, int32_t a_Stride) override {
    width = a_Width;
    height = a_Height;
    pixels.resize(static_cast<size_t>(a_Width) * a_Height);
    for (int32_t t_Row = 0; t_Row < a_Height; ++t_Row) {
      std::memcpy(&pixels[static_cast<size_t>(t_Row) * a_Width],
                  static_cast<const uint8_t*>(a_pPixels) + static_cast<size_t>(t_Row) * a_Stride,
                  static_cast<size_t>(a_Width) * 4);
    }
  }
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// ---------------------------------------------------------------------------
// The renderer's route: the public interface only.

class RendererDrawer {
 public:
  explicit RendererDrawer(ZubRenderer& a_Renderer) : m_Renderer(a_Renderer) {}
  void save() { m_Renderer.doSaveGraphicsState(); }
  void restore() { m_Renderer.doRestoreGraphicsState(); }
  void transform(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) {
    m_Renderer.doConcatenateMatrix(a_A, a_B, a_C, a_D, a_E, a_F);
  }
  void moveTo(double a_X, double a_Y) { m_Renderer.doMoveTo(a_X, a_Y); }
  void lineTo(double a_X, double a_Y) { m_Renderer.doLineTo(a_X, a_Y); }
  void curveTo(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) {
    m_Renderer.doBezier(a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3);
  }
  void closePath() { m_Renderer.doClosePath(); }
  void rectangle(double a_X, double a_Y, double a_Width, double a_Height) {
    m_Renderer.doRectangle(a_X, a_Y, a_Width, a_Height);
  }
  void ellipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry) { m_Renderer.doEllipse(a_Cx, a_Cy, a_Rx, a_Ry); }
  void fillColor(double a_Red, double a_Green, double a_Blue) { m_Renderer.setColorNonstroking(a_Red, a_Green, a_Blue); }
  void strokeColor(double a_Red, double a_Green, double a_Blue) { m_Renderer.setColorStroking(a_Red, a_Green, a_Blue); }
  void lineWidth(double a_Width) { m_Renderer.doLineWidth(a_Width); }
  void lineJoin(int32_t a_Join) { m_Renderer.doLineJoin(a_Join); }
  void dash(const double* a_pDashes, int32_t a_Count) { m_Renderer.doDashPattern(a_pDashes, a_Count, 0.0); }
  void drawPath(bool a_Close, bool a_Fill, bool a_Stroke, bool a_EvenOdd) {
    m_Renderer.doDrawPath(a_Close, a_Fill, a_Stroke, a_EvenOdd ? 1 : 0);
  }
  // As a content stream's "W n".
  void clip(bool a_EvenOdd) {
    m_Renderer.doClipPath(a_EvenOdd ? 1 : 0);
    m_Renderer.doDrawPath(0, 0, 0, 0);
  }
  void multiply() {
    const char* const t_Names[] = {"Multiply"};
    m_Renderer.setBlendModes(t_Names, 1);
  }
  void beginGroup() { m_Renderer.beginTransparencyGroup(1, 0); }
  void endGroup(double a_Alpha) {
    m_Renderer.setAlphaNonstroking(a_Alpha);
    m_Renderer.endTransparencyGroup(1, 0);
  }
  void image(uintptr_t a_Image) { m_Renderer.drawImage(a_Image); }
  void beginText() { m_Renderer.doBeginText(); }
  void endText() { m_Renderer.doEndText(); }
  void font(uintptr_t a_Font, double a_Size) { m_Renderer.setFont(a_Font, a_Size); }
  void glyphs(const GlyphRun& a_Run) {
    m_Renderer.doTextMatrix(1, 0, 0, 1, a_Run.x, a_Run.y);
    const int32_t t_Count = static_cast<int32_t>(a_Run.glyphs.size());
    ZubRendererGlyphVector* t_pVector = m_Renderer.createGlyphVector(t_Count);
    for (int32_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
      t_pVector->setGlyph(t_Glyph, a_Run.codes[t_Glyph], a_Run.glyphs[t_Glyph], a_Run.offsets[t_Glyph], 0.0, false);
    }
    if (a_Run.kerningForm) {
      m_Renderer.doDrawGlyphsWithKernings(t_pVector, t_Count);
    } else {
      m_Renderer.doDrawGlyphs(t_pVector, t_Count);
    }
  }
  void panel(uintptr_t a_Panel) { m_Renderer.drawContainer(a_Panel); }

 private:
  ZubRenderer& m_Renderer;
};

// The caller's answers: the font file, the panel's content recorded through
// the renderer, the image rows; nothing else is asked.
class BenchCallback : public testing_graphics::QuietCallback {
 public:
  BenchCallback(ZubRenderer& a_Renderer, const Inputs& a_Inputs) : m_Renderer(a_Renderer), m_Inputs(a_Inputs) {}
  void loadFont(uintptr_t a_Font, ZubRendererFontResource* a_pFont) override {
    if (a_Font == kFont) a_pFont->createNonEmbeddedFont(kFontPath, false);
  }
  void loadPanel(uintptr_t a_Panel, ZubRendererPanelResource* a_pPanel) override {
    if (a_Panel != kPanel) return;
    a_pPanel->createPanel(0, 0, 20, 16);
    m_Renderer.startResource(a_pPanel);
    RendererDrawer t_Drawer(m_Renderer);
    DrawPanelContent(t_Drawer);
    m_Renderer.endResource(a_pPanel);
  }
  void loadImage(uintptr_t a_Image, ZubRendererImageResource* a_pImage) override {
    if (a_Image != kSmallImage && a_Image != kLargeImage) return;
    const Image& t_Image = m_Inputs.image(a_Image);
    a_pImage->createImage(6, t_Image.rows.data(), t_Image.width, t_Image.height, true, nullptr, 0);
    a_pImage->setMatrix(1.0 / t_Image.width, 0, 0, 1.0 / t_Image.height, 0, 0);
  }

 private:
  ZubRenderer& m_Renderer;
  const Inputs& m_Inputs;
};

// ---------------------------------------------------------------------------
// The raw route: cairo calls.

// What a cairo caller loads once per document, on first use (as the
// renderer's resource callback is asked): the face and the images.
class CairoResources {
 public:
  explicit CairoResources(const Inputs& a_Inputs) : m_Inputs(a_Inputs) {}
  ~CairoResources() {
    for (cairo_surface_t* t_pImage : {m_pSmall, m_pLarge}) {
      if (t_pImage != nullptr) cairo_surface_destroy(t_pImage);
    }
    if (m_pOptions != nullptr) cairo_font_options_destroy(m_pOptions);
    // cairo may keep the face in its caches beyond this: the FreeType face
    // and library stay until the process ends.
    if (m_pFace != nullptr) cairo_font_face_destroy(m_pFace);
  }
  CairoResources(const CairoResources&) = delete;
  CairoResources& operator=(const CairoResources&) = delete;

  // The renderer's font options: no hinted metrics, slight hinting,
  // antialiasing of "AntiAliasingFont" (GOOD).
  void setFont(cairo_t* a_pCairo) {
    if (m_pFace == nullptr) {
      if (FT_Init_FreeType(&m_Library) != 0 || FT_New_Face(m_Library, kFontPath, 0, &m_Face) != 0) {
        Fail("cannot open DejaVuSans.ttf");
      }
      m_pFace = cairo_ft_font_face_create_for_ft_face(m_Face, FT_LOAD_FORCE_AUTOHINT);
      m_pOptions = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(m_pOptions, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(m_pOptions, CAIRO_HINT_STYLE_SLIGHT);
      cairo_font_options_set_antialias(m_pOptions, CAIRO_ANTIALIAS_GOOD);
    }
    cairo_set_font_face(a_pCairo, m_pFace);
    cairo_set_font_options(a_pCairo, m_pOptions);
  }
  cairo_surface_t* image(uintptr_t a_Handle) {
    cairo_surface_t*& t_pImage = a_Handle == kSmallImage ? m_pSmall : m_pLarge;
    if (t_pImage == nullptr) t_pImage = Convert(m_Inputs.image(a_Handle));
    return t_pImage;
  }

 private:
  // BGR rows into cairo's RGB24 pixels.
  static cairo_surface_t* Convert(const Image& a_Image) {
    cairo_surface_t* t_pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a_Image.width, a_Image.height);
    cairo_surface_flush(t_pSurface);
    uint8_t* t_pData = cairo_image_surface_get_data(t_pSurface);
    const int t_Stride = cairo_image_surface_get_stride(t_pSurface);
    for (int32_t t_Y = 0; t_Y < a_Image.height; ++t_Y) {
      auto* t_pRow = reinterpret_cast<uint32_t*>(t_pData + static_cast<size_t>(t_Y) * t_Stride);
      const uint8_t* t_pSource = &a_Image.rows[static_cast<size_t>(t_Y) * a_Image.width * 3];
      for (int32_t t_X = 0; t_X < a_Image.width; ++t_X, t_pSource += 3) {
        t_pRow[t_X] = (uint32_t{t_pSource[2]} << 16) | (uint32_t{t_pSource[1]} << 8) | t_pSource[0];
      }
    }
    cairo_surface_mark_dirty(t_pSurface);
    return t_pSurface;
  }

  const Inputs& m_Inputs;
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
  cairo_font_face_t* m_pFace = nullptr;
  cairo_font_options_t* m_pOptions = nullptr;
  cairo_surface_t* m_pSmall = nullptr;
  cairo_surface_t* m_pLarge = nullptr;
};

class CairoDrawer {
 public:
  CairoDrawer(cairo_t* a_pCairo, CairoResources& a_Resources) : m_pCairo(a_pCairo), m_Resources(a_Resources) {
    m_Colours.push_back(Colours{});
  }
  void save() {
    cairo_save(m_pCairo);
    m_Colours.push_back(m_Colours.back());
  }
  void restore() {
    cairo_restore(m_pCairo);
    m_Colours.pop_back();
  }
  void transform(double a_A, double a_B, double a_C, double a_D, double a_E, double a_F) {
    const cairo_matrix_t t_Matrix{a_A, a_B, a_C, a_D, a_E, a_F};
    cairo_transform(m_pCairo, &t_Matrix);
  }
  void moveTo(double a_X, double a_Y) { cairo_move_to(m_pCairo, a_X, a_Y); }
  void lineTo(double a_X, double a_Y) { cairo_line_to(m_pCairo, a_X, a_Y); }
  void curveTo(double a_X1, double a_Y1, double a_X2, double a_Y2, double a_X3, double a_Y3) {
    cairo_curve_to(m_pCairo, a_X1, a_Y1, a_X2, a_Y2, a_X3, a_Y3);
  }
  void closePath() { cairo_close_path(m_pCairo); }
  void rectangle(double a_X, double a_Y, double a_Width, double a_Height) {
    cairo_rectangle(m_pCairo, a_X, a_Y, a_Width, a_Height);
  }
  // The unit circle's arc under the ellipse's matrix, the user space kept.
  void ellipse(double a_Cx, double a_Cy, double a_Rx, double a_Ry) {
    cairo_move_to(m_pCairo, a_Cx + a_Rx, a_Cy);
    cairo_matrix_t t_Saved;
    cairo_get_matrix(m_pCairo, &t_Saved);
    const cairo_matrix_t t_Ellipse{a_Rx, 0, 0, a_Ry, a_Cx, a_Cy};
    cairo_transform(m_pCairo, &t_Ellipse);
    cairo_arc(m_pCairo, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
    cairo_set_matrix(m_pCairo, &t_Saved);
    cairo_close_path(m_pCairo);
  }
  void fillColor(double a_Red, double a_Green, double a_Blue) { m_Colours.back().fill = {a_Red, a_Green, a_Blue}; }
  void strokeColor(double a_Red, double a_Green, double a_Blue) { m_Colours.back().stroke = {a_Red, a_Green, a_Blue}; }
  void lineWidth(double a_Width) { cairo_set_line_width(m_pCairo, a_Width); }
  void lineJoin(int32_t a_Join) {
    cairo_set_line_join(m_pCairo, a_Join == 1 ? CAIRO_LINE_JOIN_ROUND : a_Join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                                                                     : CAIRO_LINE_JOIN_MITER);
  }
  void dash(const double* a_pDashes, int32_t a_Count) { cairo_set_dash(m_pCairo, a_pDashes, a_Count, 0.0); }
  void drawPath(bool a_Close, bool a_Fill, bool a_Stroke, bool a_EvenOdd) {
    if (a_Close) cairo_close_path(m_pCairo);
    if (a_Fill) {
      cairo_set_fill_rule(m_pCairo, a_EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      Source(m_Colours.back().fill);
      if (a_Stroke) {
        cairo_fill_preserve(m_pCairo);
      } else {
        cairo_fill(m_pCairo);
      }
    }
    if (a_Stroke) {
      Source(m_Colours.back().stroke);
      cairo_stroke(m_pCairo);
    }
    if (!a_Fill && !a_Stroke) cairo_new_path(m_pCairo);
  }
  void clip(bool a_EvenOdd) {
    cairo_set_fill_rule(m_pCairo, a_EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_pCairo);
  }
  void multiply() { cairo_set_operator(m_pCairo, CAIRO_OPERATOR_MULTIPLY); }
  void beginGroup() { cairo_push_group(m_pCairo); }
  void endGroup(double a_Alpha) {
    cairo_pop_group_to_source(m_pCairo);
    cairo_paint_with_alpha(m_pCairo, a_Alpha);
  }
  // One user unit per pixel under the image's matrix (to the unit square);
  // shrunk images through cairo's best filter, enlarged ones pixel by pixel.
  void image(uintptr_t a_Image) {
    cairo_surface_t* t_pImage = m_Resources.image(a_Image);
    const int t_Width = cairo_image_surface_get_width(t_pImage);
    const int t_Height = cairo_image_surface_get_height(t_pImage);
    cairo_save(m_pCairo);
    cairo_scale(m_pCairo, 1.0 / t_Width, 1.0 / t_Height);
    cairo_set_antialias(m_pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_surface(m_pCairo, t_pImage, 0, 0);
    cairo_matrix_t t_Device;
    cairo_get_matrix(m_pCairo, &t_Device);
    const double t_Determinant = t_Device.xx * t_Device.yy - t_Device.xy * t_Device.yx;
    cairo_pattern_set_filter(cairo_get_source(m_pCairo),
                             std::fabs(t_Determinant) < 1.0 ? CAIRO_FILTER_BEST : CAIRO_FILTER_NEAREST);
    cairo_paint(m_pCairo);
    cairo_restore(m_pCairo);
  }
  void beginText() {}
  void endText() {}
  void font(uintptr_t, double a_Size) {
    m_Resources.setFont(m_pCairo);
    m_FontSize = a_Size;
  }
  // The displacement form draws in glyph space (font size 1 under the
  // size's scale), the kerning form at the font size; both from the line's
  // text matrix.
  void glyphs(const GlyphRun& a_Run) {
    const size_t t_Count = a_Run.glyphs.size();
    m_Glyphs.resize(t_Count);
    double t_X = 0.0;
    for (size_t t_Glyph = 0; t_Glyph < t_Count; ++t_Glyph) {
      const double t_Offset = a_Run.offsets[t_Glyph];
      m_Glyphs[t_Glyph] = cairo_glyph_t{a_Run.glyphs[t_Glyph], a_Run.kerningForm ? t_Offset : t_X, 0.0};
      t_X += t_Offset;
    }
    cairo_save(m_pCairo);
    transform(1, 0, 0, 1, a_Run.x, a_Run.y);
    if (a_Run.kerningForm) {
      cairo_set_font_size(m_pCairo, m_FontSize);
    } else {
      transform(m_FontSize, 0, 0, m_FontSize, 0, 0);
      cairo_set_font_size(m_pCairo, 1.0);
    }
    Source(m_Colours.back().fill);
    cairo_show_glyphs(m_pCairo, m_Glyphs.data(), static_cast<int>(t_Count));
    cairo_restore(m_pCairo);
  }
  void panel(uintptr_t) {
    save();
    DrawPanelContent(*this);
    restore();
  }

 private:
  struct Rgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
  };
  struct Colours {
    Rgb fill;
    Rgb stroke;
  };
  void Source(const Rgb& a_Colour) { cairo_set_source_rgb(m_pCairo, a_Colour.red, a_Colour.green, a_Colour.blue); }

  cairo_t* m_pCairo;
  CairoResources& m_Resources;
  std::vector<Colours> m_Colours;
  std::vector<cairo_glyph_t> m_Glyphs;
  double m_FontSize = 0.0;
};

// ---------------------------------------------------------------------------
// Cases and documents.

enum class Case { kPaths, kText, kPanel, kImages, kGroups };
constexpr const char* kCaseNames[] = {"paths", "text", "panel", "images", "groups"};
constexpr Case kCases[] = {Case::kPaths, Case::kText, Case::kPanel, Case::kImages, Case::kGroups};

template <typename Drawer>
void DrawCase(Case a_Case, Drawer& a_Drawer, const Inputs& a_Inputs) {
  switch (a_Case) {
    case Case::kPaths:
      DrawPathPage(a_Drawer);
      break;
    case Case::kText:
      DrawTextPage(a_Drawer, a_Inputs.text.runs);
      break;
    case Case::kPanel:
      DrawPanelPage(a_Drawer);
      break;
    case Case::kImages:
      DrawImagePage(a_Drawer);
      break;
    case Case::kGroups:
      DrawGroupPage(a_Drawer);
      break;
  }
}

struct Library {
  ZubRenderer* (*create)(int32_t) = nullptr;
  int32_t (*destroy)(ZubRenderer*) = nullptr;
};

Library LoadLibrary(const std::string& a_Path) {
  void* t_pHandle = dlopen(a_Path.c_str(), RTLD_NOW);
  if (t_pHandle == nullptr) Fail(dlerror());
  Library t_Library;
  t_Library.create = reinterpret_cast<ZubRenderer* (*)(int32_t)>(dlsym(t_pHandle, "ZubRendererCreate"));
  t_Library.destroy = reinterpret_cast<int32_t (*)(ZubRenderer*)>(dlsym(t_pHandle, "ZubRendererDelete"));
  if (t_Library.create == nullptr || t_Library.destroy == nullptr) Fail("the library lacks the renderer's exports");
  return t_Library;
}

// N pages of the case through the renderer, into a_File (PDF) or to the
// writer (raster pages).
void RendererDocument(ZubRenderer& a_Renderer, Case a_Case, bool a_Pdf, int a_Pages, const std::string& a_File,
                      ZubRendererImageWriter& a_Writer, const Inputs& a_Inputs) {
  BenchCallback t_Callback(a_Renderer, a_Inputs);
  a_Renderer.setProperty("OutputFormat", a_Pdf ? "PDF" : "PNG");
  a_Renderer.setProperty("OutputFilename", a_File.c_str());
  a_Renderer.setProperty("TiffResolution", "300");
  a_Renderer.setResourceCallback(&t_Callback);
  a_Renderer.startDoc(kPageWidth, kPageHeight);
  if (!a_Pdf) a_Renderer.setImageWriter(&a_Writer);
  for (int t_Page = 1; t_Page <= a_Pages; ++t_Page) {
    a_Renderer.startPage(t_Page, 0.0, 0.0, kPageWidth, kPageHeight, 0, 0);
    RendererDrawer t_Drawer(a_Renderer);
    DrawCase(a_Case, t_Drawer, a_Inputs);
    a_Renderer.endPage();
  }
  a_Renderer.endDoc();
  a_Renderer.setResourceCallback(nullptr);
}

// A page as the renderer starts one: white, normal compositing, antialiased
// shapes in gray.
void StartCairoPage(cairo_t* a_pCairo) {
  cairo_set_antialias(a_pCairo, CAIRO_ANTIALIAS_GRAY);
  cairo_set_operator(a_pCairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(a_pCairo, 1.0, 1.0, 1.0);
  cairo_paint(a_pCairo);
  cairo_set_operator(a_pCairo, CAIRO_OPERATOR_OVER);
}

void CairoDocument(Case a_Case, bool a_Pdf, int a_Pages, const std::string& a_File, ZubRendererImageWriter& a_Writer,
                   const Inputs& a_Inputs) {
  CairoResources t_Resources(a_Inputs);
  if (a_Pdf) {
    cairo_surface_t* t_pSurface = cairo_pdf_surface_create(a_File.c_str(), kPageWidth, kPageHeight);
    cairo_pdf_surface_restrict_to_version(t_pSurface, CAIRO_PDF_VERSION_1_5);
    cairo_t* t_pCairo = cairo_create(t_pSurface);
    for (int t_Page = 1; t_Page <= a_Pages; ++t_Page) {
      cairo_save(t_pCairo);
      StartCairoPage(t_pCairo);
      CairoDrawer t_Drawer(t_pCairo, t_Resources);
      DrawCase(a_Case, t_Drawer, a_Inputs);
      cairo_restore(t_pCairo);
      cairo_show_page(t_pCairo);
    }
    if (cairo_status(t_pCairo) != CAIRO_STATUS_SUCCESS) Fail(cairo_status_to_string(cairo_status(t_pCairo)));
    cairo_destroy(t_pCairo);
    cairo_surface_finish(t_pSurface);
    cairo_surface_destroy(t_pSurface);
    return;
  }
  const double t_Scale = kDpi / 72.0;
  const int t_Width = static_cast<int>(std::trunc(kPageWidth * t_Scale));
  const int t_Height = static_cast<int>(std::trunc(kPageHeight * t_Scale));
  for (int t_Page = 1; t_Page <= a_Pages; ++t_Page) {
    cairo_surface_t* t_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t_Width, t_Height);
    cairo_t* t_pCairo = cairo_create(t_pSurface);
    cairo_scale(t_pCairo, t_Scale, t_Scale);
    StartCairoPage(t_pCairo);
    CairoDrawer t_Drawer(t_pCairo, t_Resources);
    DrawCase(a_Case, t_Drawer, a_Inputs);
    if (cairo_status(t_pCairo) != CAIRO_STATUS_SUCCESS) Fail(cairo_status_to_string(cairo_status(t_pCairo)));
    cairo_destroy(t_pCairo);
    cairo_surface_flush(t_pSurface);
    a_Writer.setImage(cairo_image_surface_get_data(t_pSurface), t_Width, t_Height,
                      cairo_image_surface_get_stride(t_pSurface));
    a_Writer.write("page");
    cairo_surface_destroy(t_pSurface);
  }
}

double CpuSeconds() {
  timespec t_Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t_Now);
  return t_Now.tv_sec + t_Now.tv_nsec * 1e-9;
}

int CaseNumber(const char* a_pName) {
  for (int t_Case = 0; t_Case < 5; ++t_Case) {
    if (std::strcmp(a_pName, kCaseNames[t_Case]) == 0) return t_Case;
  }
  Fail("unknown case");
}

// --child CASE pdf|raster renderer|cairo PAGES LIBRARY FILE: prints the
// processor and wall seconds of the document and the file's size.
int RunChild(char** a_pArguments) {
  const Case t_Case = kCases[CaseNumber(a_pArguments[0])];
  const bool t_Pdf = std::strcmp(a_pArguments[1], "pdf") == 0;
  const bool t_Renderer = std::strcmp(a_pArguments[2], "renderer") == 0;
  const int t_Pages = std::atoi(a_pArguments[3]);
  const std::string t_File = a_pArguments[5];
  const Inputs t_Inputs;
  NullWriter t_Writer;
  ZubRenderer* t_pRenderer = nullptr;
  Library t_Library;
  if (t_Renderer) {
    t_Library = LoadLibrary(a_pArguments[4]);
    t_pRenderer = t_Library.create(kZubRendererInterfaceNumber);
    if (t_pRenderer == nullptr) Fail("no renderer");
  }
  const double t_Cpu = CpuSeconds();
  const auto t_Start = std::chrono::steady_clock::now();
  if (t_Renderer) {
    RendererDocument(*t_pRenderer, t_Case, t_Pdf, t_Pages, t_File, t_Writer, t_Inputs);
  } else {
    CairoDocument(t_Case, t_Pdf, t_Pages, t_File, t_Writer, t_Inputs);
  }
  const double t_Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_Start).count();
  const double t_CpuUsed = CpuSeconds() - t_Cpu;
  if (t_pRenderer != nullptr) {
    int32_t t_Status = 0;
    t_pRenderer->getLastError(&t_Status);
    if (t_Status != 0) Fail("the renderer's cairo context failed");
    t_Library.destroy(t_pRenderer);
  }
  struct stat t_Stat {};
  const long long t_Bytes = t_Pdf && stat(t_File.c_str(), &t_Stat) == 0 ? static_cast<long long>(t_Stat.st_size) : 0;
  std::printf("%.6f %.6f %lld\n", t_CpuUsed, t_Wall, t_Bytes);
  return 0;
}

// --check LIBRARY: one raster page of each case both ways, compared.
int RunCheck(const char* a_pLibrary) {
  const Inputs t_Inputs;
  const Library t_Library = LoadLibrary(a_pLibrary);
  ZubRenderer* t_pRenderer = t_Library.create(kZubRendererInterfaceNumber);
  if (t_pRenderer == nullptr) Fail("no renderer");
  std::printf("text page: %d glyphs of DejaVu Sans, %d of its pairs kerned (kern table through FT_Get_Kerning)\n",
              t_Inputs.text.glyphs, t_Inputs.text.kernedPairs);
  bool t_AllSame = true;
  for (const Case t_Case : kCases) {
    CapturingWriter t_Ours;
    CapturingWriter t_Theirs;
    RendererDocument(*t_pRenderer, t_Case, false, 1, "/nonexistent/check", t_Ours, t_Inputs);
    CairoDocument(t_Case, false, 1, "", t_Theirs, t_Inputs);
    if (t_Ours.width != t_Theirs.width || t_Ours.height != t_Theirs.height || t_Ours.pixels.empty()) {
      std::printf("check %-7s page sizes differ: %d x %d and %d x %d\n", kCaseNames[static_cast<int>(t_Case)],
                  t_Ours.width, t_Ours.height, t_Theirs.width, t_Theirs.height);
      t_AllSame = false;
      continue;
    }
    size_t t_Differing = 0;
    int t_Largest = 0;
    size_t t_Inked = 0;
    for (size_t t_Pixel = 0; t_Pixel < t_Ours.pixels.size(); ++t_Pixel) {
      const uint32_t t_A = t_Ours.pixels[t_Pixel];
      const uint32_t t_B = t_Theirs.pixels[t_Pixel];
      if (t_B != 0xFFFFFFFFu) ++t_Inked;
      if (t_A == t_B) continue;
      ++t_Differing;
      for (int t_Shift = 0; t_Shift < 32; t_Shift += 8) {
        t_Largest = std::max(t_Largest, std::abs(static_cast<int>((t_A >> t_Shift) & 0xFF) -
                                                 static_cast<int>((t_B >> t_Shift) & 0xFF)));
      }
    }
    // Differences may only be rounding at edges (the renderer puts image
    // boxes on whole pixels by its own arithmetic): at most one in 1,000 of
    // the inked pixels.
    const bool t_Same = t_Inked > 0 && t_Differing * 1000 <= t_Inked;
    t_AllSame = t_AllSame && t_Same;
    std::printf("check %-7s %s: %zu of %zu inked pixels differ (largest channel difference %d)\n",
                kCaseNames[static_cast<int>(t_Case)], t_Same ? (t_Differing == 0 ? "same pixels" : "same but at edges") : "DIFFERENT", t_Differing, t_Inked,
                t_Largest);
  }
  t_Library.destroy(t_pRenderer);
  return t_AllSame ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The parent: children, figures, the table.

struct Measure {
  // Processor seconds, or with --instructions the instructions counted.
  double cpu = 0.0;
  double wall = 0.0;
  long long bytes = 0;
  long peakKiB = 0;
};

std::string SelfPath() {
  std::error_code t_Error;
  const std::filesystem::path t_Path = std::filesystem::read_symlink("/proc/self/exe", t_Error);
  if (t_Error) Fail("cannot find this program");
  return t_Path.string();
}

// One child; its output line and its peak resident memory. With a log file,
// the child runs under callgrind, which counts the instructions of the
// document alone into the log.
Measure RunOnce(const std::string& a_Self, const std::vector<std::string>& a_Arguments, const std::string& a_Log) {
  int t_Pipe[2];
  if (pipe(t_Pipe) != 0) Fail("pipe");
  posix_spawn_file_actions_t t_Actions;
  posix_spawn_file_actions_init(&t_Actions);
  posix_spawn_file_actions_adddup2(&t_Actions, t_Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&t_Actions, t_Pipe[0]);
  std::vector<std::string> t_Words;
  if (!a_Log.empty()) {
    t_Words = {"valgrind", "--tool=callgrind", "--toggle-collect=*RendererDocument*",
               "--toggle-collect=*CairoDocument*", "--callgrind-out-file=/dev/null", "--log-file=" + a_Log};
  }
  t_Words.push_back(a_Self);
  t_Words.insert(t_Words.end(), a_Arguments.begin(), a_Arguments.end());
  std::vector<char*> t_Argv;
  for (std::string& t_Word : t_Words) t_Argv.push_back(t_Word.data());
  t_Argv.push_back(nullptr);
  pid_t t_Pid = 0;
  if (posix_spawnp(&t_Pid, t_Argv[0], &t_Actions, nullptr, t_Argv.data(), environ) != 0) Fail("posix_spawn");
  posix_spawn_file_actions_destroy(&t_Actions);
  close(t_Pipe[1]);
  std::string t_Output;
  char t_Buffer[256];
  for (ssize_t t_Read; (t_Read = read(t_Pipe[0], t_Buffer, sizeof t_Buffer)) > 0;) t_Output.append(t_Buffer, t_Read);
  close(t_Pipe[0]);
  int t_Status = 0;
  rusage t_Usage{};
  if (wait4(t_Pid, &t_Status, 0, &t_Usage) != t_Pid || !WIFEXITED(t_Status) || WEXITSTATUS(t_Status) != 0) {
    Fail("a child failed");
  }
  Measure t_Measure;
  if (std::sscanf(t_Output.c_str(), "%lf %lf %lld", &t_Measure.cpu, &t_Measure.wall, &t_Measure.bytes) != 3) {
    Fail("a child printed no figures");
  }
  t_Measure.peakKiB = t_Usage.ru_maxrss;
  if (!a_Log.empty()) {
    FILE* t_pLog = std::fopen(a_Log.c_str(), "r");
    char t_Line[512];
    bool t_Counted = false;
    while (t_pLog != nullptr && std::fgets(t_Line, sizeof t_Line, t_pLog) != nullptr) {
      const char* t_pCount = std::strstr(t_Line, "Collected : ");
      if (t_pCount != nullptr) t_Counted = std::sscanf(t_pCount + 12, "%lf", &t_Measure.cpu) == 1;
    }
    if (t_pLog != nullptr) std::fclose(t_pLog);
    if (!t_Counted) Fail("callgrind counted nothing (is valgrind installed?)");
  }
  return t_Measure;
}

struct Options {
  int pages = 5;
  int pdfPages = 20;
  int runs = 5;
  int cpu = -1;
  bool check = true;
  bool instructions = false;
  std::string library = ZUB_RENDERER_LIBRARY;
  std::vector<int> cases = {0, 1, 2, 3, 4};
};

Options ParseOptions(int argc, char** argv) {
  Options t_Options;
  for (int t_Index = 1; t_Index < argc; ++t_Index) {
    const std::string t_Option = argv[t_Index];
    const bool t_HasValue = t_Index + 1 < argc;
    if (t_Option == "--no-check") {
      t_Options.check = false;
    } else if (t_Option == "--instructions") {
      t_Options.instructions = true;
    } else if (t_Option == "--pages" && t_HasValue) {
      t_Options.pages = std::max(1, std::atoi(argv[++t_Index]));
    } else if (t_Option == "--pdf-pages" && t_HasValue) {
      t_Options.pdfPages = std::max(1, std::atoi(argv[++t_Index]));
    } else if (t_Option == "--runs" && t_HasValue) {
      t_Options.runs = std::max(1, std::atoi(argv[++t_Index]));
    } else if (t_Option == "--cpu" && t_HasValue) {
      t_Options.cpu = std::atoi(argv[++t_Index]);
    } else if (t_Option == "--library" && t_HasValue) {
      t_Options.library = argv[++t_Index];
    } else if (t_Option == "--cases" && t_HasValue) {
      t_Options.cases.clear();
      std::string t_List = argv[++t_Index];
      for (size_t t_Start = 0; t_Start <= t_List.size();) {
        const size_t t_End = std::min(t_List.find(',', t_Start), t_List.size());
        t_Options.cases.push_back(CaseNumber(t_List.substr(t_Start, t_End - t_Start).c_str()));
        t_Start = t_End + 1;
      }
    } else {
      std::fprintf(stderr,
                   "usage: %s [--pages N] [--pdf-pages N] [--runs R] [--cpu C] [--cases paths,text,panel,images,groups] "
                   "[--library PATH] [--no-check] [--instructions]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return t_Options;
}

constexpr int kMaxRuns = 25;

int RunParent(const Options& a_Options) {
  if (std::getenv("ZUB_RENDERERTRACE") != nullptr) {
    std::printf("ZUB_RENDERERTRACE is set: unset for the children, so that the renderer's trace is off\n");
    unsetenv("ZUB_RENDERERTRACE");
  }
  if (a_Options.cpu >= 0) {
    cpu_set_t t_Set;
    CPU_ZERO(&t_Set);
    CPU_SET(a_Options.cpu, &t_Set);
    if (sched_setaffinity(0, sizeof t_Set, &t_Set) != 0) Fail("sched_setaffinity");
  }
  const std::string t_Self = SelfPath();
  char t_Template[] = "/tmp/renderer_bench-XXXXXX";
  if (mkdtemp(t_Template) == nullptr) Fail("mkdtemp");
  const std::string t_Directory = t_Template;
  // Instructions are counted once; they hardly change between runs.
  const bool t_Count = a_Options.instructions;
  const int t_Runs = t_Count ? 1 : a_Options.runs;
  std::printf("renderer_bench: %s, documents of %d raster pages (A4 at 300 dpi) and of %d PDF pages, %s%s\n",
              a_Options.library.c_str(), a_Options.pages, a_Options.pdfPages,
              t_Count ? "instructions counted by callgrind" : ("fastest of at least " + std::to_string(t_Runs) + " runs").c_str(),
              a_Options.cpu >= 0 ? (", on CPU " + std::to_string(a_Options.cpu)).c_str() : "");
  std::fflush(stdout);
  bool t_Checked = true;
  if (a_Options.check) {
    pid_t t_Pid = 0;
    std::vector<char*> t_Argv{const_cast<char*>(t_Self.c_str()), const_cast<char*>("--check"),
                              const_cast<char*>(a_Options.library.c_str()), nullptr};
    int t_Status = 0;
    if (posix_spawn(&t_Pid, t_Self.c_str(), nullptr, nullptr, t_Argv.data(), environ) != 0 ||
        waitpid(t_Pid, &t_Status, 0) != t_Pid) {
      Fail("the check could not run");
    }
    t_Checked = WIFEXITED(t_Status) && WEXITSTATUS(t_Status) == 0;
  }
  std::printf("\n%-7s %-6s | %13s %13s | %6s | %16s | %18s\n", "case", "output",
              t_Count ? "renderer Mi/p" : "renderer p/s", t_Count ? "cairo Mi/p" : "cairo p/s", "ratio",
              "peak MiB (r / c)", "PDF KiB (r / c)");
  bool t_AllMet = true;
  for (const int t_CaseNumber : a_Options.cases) {
    for (const char* t_pFormat : {"raster", "pdf"}) {
      const int t_Pages = t_pFormat[0] == 'p' ? a_Options.pdfPages : a_Options.pages;
      Measure t_Best[2];
      // Short documents run more often, until each route has spent a second
      // (at most kMaxRuns runs): their fastest run is as sure as a long one's.
      double t_Spent = 0.0;
      for (int t_Run = 0; t_Run < t_Runs || (!t_Count && t_Spent < 2.0 && t_Run < kMaxRuns); ++t_Run) {
        for (int t_Route = 0; t_Route < 2; ++t_Route) {
          const std::string t_Name = t_Directory + "/" + kCaseNames[t_CaseNumber] + (t_Route == 0 ? "-renderer" : "-cairo");
          const Measure t_Measure =
              RunOnce(t_Self, {"--child", kCaseNames[t_CaseNumber], t_pFormat, t_Route == 0 ? "renderer" : "cairo",
                               std::to_string(t_Pages), a_Options.library, t_Name + ".pdf"},
                      t_Count ? t_Name + ".log" : "");
          Measure& t_Kept = t_Best[t_Route];
          t_Spent += t_Measure.cpu;
          if (t_Run == 0 || t_Measure.cpu < t_Kept.cpu) {
            t_Kept.cpu = t_Measure.cpu;
            t_Kept.wall = t_Measure.wall;
          }
          t_Kept.bytes = t_Measure.bytes;
          t_Kept.peakKiB = std::max(t_Kept.peakKiB, t_Measure.peakKiB);
        }
      }
      const double t_Ratio = t_Best[0].cpu / t_Best[1].cpu;
      t_AllMet = t_AllMet && t_Ratio <= 1.2;
      char t_Bytes[64] = "-";
      if (t_Best[0].bytes > 0) {
        std::snprintf(t_Bytes, sizeof t_Bytes, "%lld / %lld", t_Best[0].bytes / 1024, t_Best[1].bytes / 1024);
      }
      // Under callgrind the memory is valgrind's.
      char t_Peak[64] = "-";
      if (!t_Count) {
        std::snprintf(t_Peak, sizeof t_Peak, "%7.1f / %6.1f", t_Best[0].peakKiB / 1024.0, t_Best[1].peakKiB / 1024.0);
      }
      const double t_Scale = t_Count ? 1e-6 / t_Pages : 0.0;
      std::printf("%-7s %-6s | %13.2f %13.2f | %6.3f | %16s | %18s\n", kCaseNames[t_CaseNumber], t_pFormat,
                  t_Count ? t_Best[0].cpu * t_Scale : t_Pages / t_Best[0].cpu,
                  t_Count ? t_Best[1].cpu * t_Scale : t_Pages / t_Best[1].cpu, t_Ratio, t_Peak, t_Bytes);
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(t_Directory);
  std::printf("\n%s; target: every ratio at most 1.2: %s\n",
              t_Count ? "millions of instructions a page; ratio = the renderer's count / cairo's"
                      : "pages per second of processor time; ratio = the renderer's time / cairo's",
              t_AllMet ? "met" : "missed");
  if (!t_Checked) std::printf("the pixel check FAILED: the routes do not draw the same pages\n");
  return t_Checked ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 8 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return RunCheck(argv[2]);
  return RunParent(ParseOptions(argc, argv));
}
