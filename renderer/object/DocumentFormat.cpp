/*
 * Turns an output format value into a drawing context in three steps. The text is cut into a token
 * and a version, the token is looked up in a constant table, and the row found there selects which
 * context class is constructed. The caller carries the version from the first step to the last
 * inside the setup, since a row holds none. Nothing here keeps state between calls, and the rows
 * handed out are pointers into the table, so they stay valid and must not be freed.
 */
#include "renderer/object/DocumentFormat.h"

#include <charconv>
#include <new>

#include "base/CEString.h"
#include "renderer/context/MultiPageDrawingContext.h"
#include "renderer/context/VectorDrawingContext.h"

namespace {

// Several tokens can share one value, as "PS", "PS3" and "PostScript" do. A new value needs a case
// in CreateFormatContext, which otherwise returns null for it.
enum class Output {
  kPdf,
  kSvg,
  kWebviewSvg,
  kSvgWithPng,
  kPs3,
  kPs2,
  kPng,
  kJpeg,
  kTiff,
  kBmp,
  kBmpLz4,
  kWebp,
  kJpegXr,
  kWebview,
  kPrinter,
};

constexpr bool kAnyCase = true;
constexpr bool kExact = false;

}  // namespace

// Declared outside the unnamed namespace because the header forward-declares it; callers hold it
// only by pointer or reference and read it through the functions below.
struct FormatRow {
  const char* token;
  bool anyCase;
  Output output;
  const char* extension;
};

namespace {

// Letter case matters row by row: "formatpdf" finds the first row, while "pdf" finds none.
constexpr FormatRow kFormats[] = {
    {"FormatPDF", kAnyCase, Output::kPdf, "pdf"},
    {"PDF", kExact, Output::kPdf, "pdf"},
    {"FormatSVG", kAnyCase, Output::kSvg, "svg"},
    {"FormatWebviewSVG", kAnyCase, Output::kWebviewSvg, "svg"},
    {"SVG", kExact, Output::kSvg, "svg"},
    {"SVG+", kAnyCase, Output::kSvgWithPng, "svg"},
    {"FormatPS", kAnyCase, Output::kPs3, "ps"},
    {"PostScript", kAnyCase, Output::kPs3, "ps"},
    {"PS2", kExact, Output::kPs2, "ps"},
    {"PS3", kExact, Output::kPs3, "ps"},
    {"PS", kExact, Output::kPs3, "ps"},
    {"FormatPng", kAnyCase, Output::kPng, "png"},
    {"PNG", kExact, Output::kPng, "png"},
    {"FormatJpeg", kExact, Output::kJpeg, "jpg"},
    {"JPG", kExact, Output::kJpeg, "jpg"},
    {"JPEG", kExact, Output::kJpeg, "jpg"},
    {"FormatTiff", kExact, Output::kTiff, "tif"},
    {"TIF", kExact, Output::kTiff, "tif"},
    {"TIFF", kExact, Output::kTiff, "tif"},
    {"FormatBmp", kAnyCase, Output::kBmp, "bmp"},
    {"BMP", kExact, Output::kBmp, "bmp"},
    {"FormatBmpLz4", kAnyCase, Output::kBmpLz4, "lz4"},
    {"lz4", kExact, Output::kBmpLz4, "lz4"},
    {"FormatWebP", kAnyCase, Output::kWebp, "webp"},
    {"WEBP", kExact, Output::kWebp, "webp"},
    {"FormatJpegXR", kAnyCase, Output::kJpegXr, "jxr"},
    {"JPEGXR", kExact, Output::kJpegXr, "jxr"},
    {"FormatWebview", kExact, Output::kWebview, "png"},
    {"FormatPrinter", kExact, Output::kPrinter, nullptr},
};

// Counted over the whole value, commas included, before it is split, so an item crossing the limit
// is cut short.
constexpr size_t kMaxFormatText = 1023;

enum class SvgVersion { kAny, k11, k12 };

// Versions arrive times 100, so "1.1" gives 110 and "11" gives 1100, and both select SVG 1.1. Any
// other number, including the 0 of a missing version, selects the unversioned context.
SvgVersion SvgVersionOf(int32_t a_Version) {
  if (a_Version == 110 || a_Version == 1100) return SvgVersion::k11;
  if (a_Version == 120 || a_Version == 1200) return SvgVersion::k12;
  return SvgVersion::kAny;
}

DrawingContext* CreateSvg(const char* a_pFile, bool a_Dashed, int32_t a_Version) {
  switch (SvgVersionOf(a_Version)) {
    case SvgVersion::k11:
      return new (std::nothrow) SVG11_MultiPage_DrawingContext(a_pFile, a_Dashed, 0);
    case SvgVersion::k12:
      return new (std::nothrow) SVG12_MultiPage_DrawingContext(a_pFile, a_Dashed, 0);
    case SvgVersion::kAny:
      break;
  }
  return new (std::nothrow) SVG_MultiPage_DrawingContext(a_pFile, a_Dashed, 0);
}

}  // namespace

FormatChoice ParseOutputFormat(const char* a_pValue) {
  FormatChoice t_Choice;
  const std::string t_Value = std::string(a_pValue != nullptr ? a_pValue : "").substr(0, kMaxFormatText);
  // The first non-empty item; the items after it are read and ignored.
  size_t t_Start = t_Value.find_first_not_of(',');
  // A null, empty or commas-only value ends here with an empty token and version 0.
  if (t_Start == std::string::npos) return t_Choice;
  // For ",,PNG,PDF" the start is 2 and the next comma is at 5, which leaves "PNG". Without a later
  // comma the count is huge and substr stops at the end.
  t_Choice.token = t_Value.substr(t_Start, t_Value.find(',', t_Start) - t_Start);
  const size_t t_Colon = t_Choice.token.find(':');
  if (t_Colon == 0) {
    t_Choice.token.clear();
  } else if (t_Colon != std::string::npos) {
    // Blanks before the number are skipped, as a C reader of numbers does.
    const size_t t_Digits = t_Choice.token.find_first_not_of(" \t", t_Colon + 1);
    const std::string t_Number = t_Digits != std::string::npos ? t_Choice.token.substr(t_Digits) : "";
    double t_Value100 = 0.0;
    // Parsing stops at the first character that doesn't belong to the number, and a failed parse
    // leaves the 0.0 in place. The result doesn't depend on the locale.
    std::from_chars(t_Number.data(), t_Number.data() + t_Number.size(), t_Value100);
    t_Value100 *= 100.0;
    // Beyond the 32-bit range the version means nothing anyway.
    if (t_Value100 > -2147483648.0 && t_Value100 < 2147483648.0) t_Choice.version = static_cast<int32_t>(t_Value100);
    // Cut only now, because the number was read from the same string: "SVG:1.2" becomes "SVG" with
    // version 120.
    t_Choice.token.resize(t_Colon);
  }
  return t_Choice;
}

const FormatRow* FindFormat(const std::string& a_Token) {
  const CEString t_Token(a_Token.c_str());
  for (const FormatRow& t_Row : kFormats) {
    if (t_Row.anyCase ? t_Token.EqualsNoCase(t_Row.token) : t_Token.Equals(t_Row.token)) return &t_Row;
  }
  return nullptr;
}

const char* FormatExtension(const FormatRow& a_Row) { return a_Row.extension; }

// These are the outputs whose cases in CreateFormatContext pass width and height, so the two must
// change together.
bool FormatTakesPageSize(const FormatRow& a_Row) {
  return a_Row.output == Output::kPdf || a_Row.output == Output::kPs3 || a_Row.output == Output::kPs2;
}

DrawingContext* CreateFormatContext(const FormatRow& a_Row, const DocumentSetup& a_Setup) {
  const char* t_pFile = a_Setup.fileName;
  // The vector contexts take the height first; the document's width and
  // height are handed over the other way round, so the first surface has
  // them exchanged until a page sets its own size.
  switch (a_Row.output) {
    case Output::kPdf:
      return new (std::nothrow) PDF_DrawingContext(t_pFile, a_Setup.width, a_Setup.height);
    case Output::kSvg:
      return CreateSvg(t_pFile, true, a_Setup.version);
    case Output::kWebviewSvg:
      return CreateSvg(t_pFile, false, a_Setup.version);
    // The version has no effect here, unlike in the two cases above.
    case Output::kSvgWithPng:
      return new (std::nothrow) SVG_MultiPage_PNG_DrawingContext(t_pFile, 0);
    case Output::kPs3:
      return new (std::nothrow) PS_DrawingContext(t_pFile, a_Setup.width, a_Setup.height);
    // Shares its class with level 3 and is switched over before the caller sees it.
    case Output::kPs2: {
      PS_DrawingContext* t_pContext = new (std::nothrow) PS_DrawingContext(t_pFile, a_Setup.width, a_Setup.height);
      if (t_pContext != nullptr) t_pContext->setLevel2();
      return t_pContext;
    }
    case Output::kPng:
      return new (std::nothrow) PNG_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kJpeg:
      return new (std::nothrow) JPEG_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kTiff:
      return new (std::nothrow) TIFF_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kBmp:
      return new (std::nothrow) BMP_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kBmpLz4:
      return new (std::nothrow) BMPLZ4_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kWebp:
      return new (std::nothrow) WEBP_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kJpegXr:
      return new (std::nothrow) JpegXR_MultiPage_DrawingContext(t_pFile, a_Setup.dpi, 0);
    case Output::kWebview: {
      PNG_MultiPage_DrawingContext* t_pContext = new (std::nothrow) PNG_MultiPage_DrawingContext(a_Setup.dpi, 0);
      if (t_pContext != nullptr) t_pContext->setPageOutputFile(t_pFile, false, 0);
      return t_pContext;
    }
    // The only output that uses the printer number and ignores the file name, which is why its row
    // has no extension.
    case Output::kPrinter:
      return new (std::nothrow) PrintDrawingContext(a_Setup.printerId, 0, 0);
  }
  return nullptr;
}
