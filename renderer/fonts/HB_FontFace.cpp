/*
 * Opens a font from memory, from a file or by matching an installed one, draws it through cairo,
 * and maps and measures it through FreeType. The create functions open the FreeType face; the
 * cairo face is made from it on first use in cairoFace, except that an installed match gets its
 * own at once. A cairo face made from the FreeType face takes over that face and its data through
 * a keep-alive record, because cairo may hold on to it longer than this object lives. Mapping
 * switches the face's current charmap, which stays switched for later lookups.
 */
#include "renderer/fonts/HB_FontFace.h"

#include <cairo-ft.h>
#include FT_MODULE_H

#include <cstdlib>
#include <new>

#include "base/CCodePageConverter.h"
#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/fonts/FreeTypeCharmap.h"
#include "renderer/fonts/GlyphNames.h"
#include "renderer/fonts/LogFontMatch.h"
#include "renderer/values/FreeTypeErrorText.h"

namespace {

// FreeType's force-autohint load flag for cairo's glyph loading; metrics are
// loaded unscaled and unhinted.
constexpr int kCairoLoadFlags = FT_LOAD_FORCE_AUTOHINT;
// Unscaled metrics are in font units, so a glyph can be measured without setting a size on the
// face first.
constexpr FT_Int32 kMetricsLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;

// One key for every face: a key is only compared by address, and it must
// outlive the cairo font faces that carry a record under it.
const cairo_user_data_key_t g_KeepAliveKey = {};

cairo_antialias_t antialiasOf(int32_t a_Code) {
  switch (a_Code) {
    case kAntialiasBest:
      return CAIRO_ANTIALIAS_BEST;
    case kAntialiasGray:
      return CAIRO_ANTIALIAS_GRAY;
    case kAntialiasSubpixel:
      return CAIRO_ANTIALIAS_SUBPIXEL;
    case kAntialiasNone:
      return CAIRO_ANTIALIAS_NONE;
    default:
      return CAIRO_ANTIALIAS_GOOD;
  }
}

// The allocator of every face's library. FT_Init_FreeType would give each
// library a memory record of its own that only FT_Done_FreeType frees, and
// that one may not be called while the keep-alive record of a cairo font
// face still holds a reference to the library; this record is never freed.
FT_MemoryRec_ g_FreeTypeMemory = {
    nullptr,
    [](FT_Memory, long a_Size) { return std::malloc(static_cast<size_t>(a_Size)); },
    [](FT_Memory, void* a_pBlock) { std::free(a_pBlock); },
    [](FT_Memory, long, long a_NewSize, void* a_pBlock) { return std::realloc(a_pBlock, static_cast<size_t>(a_NewSize)); },
};

// What FT_Init_FreeType does, over the shared memory record.
FT_Error newLibrary(FT_Library* a_pLibrary) {
  FT_Error t_Error = FT_New_Library(&g_FreeTypeMemory, a_pLibrary);
  if (t_Error != 0) {
    *a_pLibrary = nullptr;
    return t_Error;
  }
  // A library from FT_New_Library has no font drivers and can open no font until the modules are
  // added. The properties come after them because they are set on modules.
  FT_Add_Default_Modules(*a_pLibrary);
  FT_Set_Default_Properties(*a_pLibrary);
  return 0;
}

// Code page 1252 leaves these bytes undefined.
bool undefinedIn1252(uint8_t a_Code) {
  return a_Code == 127 || a_Code == 129 || a_Code == 141 || a_Code == 143 || a_Code == 144 || a_Code == 157;
}

char16_t ansiToUnicode(uint8_t a_Code) {
  // Built on the first call and then shared by all faces.
  static const CCodePageConverter s_Converter(CodePageAnsi, CodePageUnicode);
  return s_Converter.GetUnicodeEntry(a_Code);
}

}  // namespace

// Hangs on the cairo font face made from the FreeType face.
struct HB_FontFace::KeepAlive {
  // A counted reference of the record's own, given back in destroyKeepAlive.
  FT_Library library;
  // Closed by the record once it is attached; HB_FontFace goes on using the pointer without owning
  // it.
  FT_Face face;
  // Null for a face opened from a file.
  std::unique_ptr<unsigned char[]> data;
};

void FontFace::release() {
  // cairo reports a count of 0 for its static error faces, which are not to be destroyed.
  if (m_pCairoFace != nullptr && cairo_font_face_get_reference_count(m_pCairoFace) != 0) {
    cairo_font_face_destroy(m_pCairoFace);
  }
  m_pCairoFace = nullptr;
}

HB_FontFace::HB_FontFace(const LOGFONTW& a_Font, const void* a_pData, uint32_t a_Size, int32_t a_Antialias)
    : HB_FontFace(a_Antialias) {
  createFromLogFont(a_Font, a_pData, a_Size);
}

HB_FontFace::HB_FontFace(const void* a_pData, uint32_t a_Size, int32_t a_Antialias)
    : HB_FontFace(a_Antialias) {
  createFromData(a_pData, a_Size);
}

HB_FontFace::HB_FontFace(const char* a_pPath, int32_t a_Antialias) : HB_FontFace(a_Antialias) {
  createFromFile(a_pPath);
}

HB_FontFace::HB_FontFace(int32_t a_Antialias)
    : m_Antialias(a_Antialias), m_pFontOptions(cairo_font_options_create()) {
  // On failure m_Library is null, and the open functions then return false and leave this error in
  // place.
  m_LastError = newLibrary(&m_Library);
}

HB_FontFace::~HB_FontFace() {
  // The face must go before its library. If cairo keeps the face, closeFace merely forgets it and
  // FT_Done_Library drops this object's reference; the record's reference keeps the library alive
  // until cairo destroys the font face, in release() or later.
  closeFace();
  if (m_Library != nullptr) {
    FT_Done_Library(m_Library);
  }
  cairo_font_options_destroy(m_pFontOptions);
  release();
}

void HB_FontFace::closeFace() {
  // A face kept by cairo is closed in destroyKeepAlive; closing it here would take it away from
  // the cairo face.
  if (m_Face != nullptr && !m_FaceKeptByCairo) {
    FT_Done_Face(m_Face);
  }
  m_Face = nullptr;
  m_FaceKeptByCairo = false;
  // FreeType reads the data until its face is closed.
  m_pData.reset();
}

bool HB_FontFace::openMemoryFace(const void* a_pData, uint32_t a_Size) {
  closeFace();
  if (m_Library == nullptr) {
    return false;
  }
  if (a_pData == nullptr || a_Size == 0) {
    m_LastError = FT_Err_Invalid_Argument;
    return false;
  }
  // FreeType reads the font from this buffer for as long as the face is open. Owning a copy lets
  // the caller free a_pData after the call.
  m_pData.reset(new (std::nothrow) unsigned char[a_Size]);
  if (!m_pData) {
    m_LastError = FT_Err_Out_Of_Memory;
    return false;
  }
  std::copy_n(static_cast<const unsigned char*>(a_pData), a_Size, m_pData.get());
  m_LastError = FT_New_Memory_Face(m_Library, m_pData.get(), static_cast<FT_Long>(a_Size), 0, &m_Face);
  if (m_LastError != 0) {
    m_Face = nullptr;
    m_pData.reset();
    return false;
  }
  return true;
}

bool HB_FontFace::openFileFace(const char* a_pPath, FT_Long a_Index) {
  closeFace();
  if (m_Library == nullptr) {
    return false;
  }
  m_LastError = FT_New_Face(m_Library, a_pPath, a_Index, &m_Face);
  if (m_LastError != 0) {
    m_Face = nullptr;
    return false;
  }
  return true;
}

bool HB_FontFace::createFromData(const void* a_pData, uint32_t a_Size) {
  // A null pointer is refused before anything is released, so the present font stays. A size of 0
  // gets as far as openMemoryFace, which closes the old face first.
  if (a_pData == nullptr) {
    m_LastError = FT_Err_Invalid_Argument;
    return false;
  }
  // This may already close the FreeType face, through the keep-alive record. m_FaceKeptByCairo is
  // still set then, so closeFace drops the stale pointer without closing it again.
  release();
  return openMemoryFace(a_pData, a_Size);
}

bool HB_FontFace::createFromFile(const char* a_pPath) {
  if (a_pPath == nullptr) {
    m_LastError = FT_Err_Invalid_Argument;
    return false;
  }
  release();
  return openFileFace(a_pPath, 0);
}

bool HB_FontFace::createFromLogFont(const LOGFONTW& a_Font, const void* a_pData, uint32_t a_Size) {
  release();
  // Given data takes precedence: the log font is not read, and cairoFace makes the cairo face
  // later.
  if (a_pData != nullptr && a_Size != 0) {
    return openMemoryFace(a_pData, a_Size);
  }
  closeFace();
  LogFontMatch t_Match(a_Font);
  if (t_Match.pattern() == nullptr || t_Match.file().empty()) {
    m_LastError = FT_Err_Cannot_Open_Resource;
    CError::Warning("HB_FontFace: no installed font matches \"%s\"", t_Match.requestedFamily().c_str());
    return false;
  }
  if (t_Match.substituted()) {
    CError::Warning("HB_FontFace: font family \"%s\" stands in for \"%s\"", t_Match.family().c_str(),
                    t_Match.requestedFamily().c_str());
  }
  // fontconfig's match draws (with its emboldening and slanting where the
  // family lacks the weight or style); the FreeType face over the same file
  // maps and measures.
  m_pCairoFace = cairo_ft_font_face_create_for_pattern(t_Match.pattern());
  // cairo returns an error face and not null on failure, so the status has to be asked.
  if (cairo_font_face_status(m_pCairoFace) != CAIRO_STATUS_SUCCESS) {
    release();
    m_LastError = FT_Err_Cannot_Open_Resource;
    return false;
  }
  if (!openFileFace(t_Match.file().c_str(), t_Match.index())) {
    // The cairo face goes too, so that a failed call leaves no font that draws but cannot be
    // measured.
    release();
    return false;
  }
  return true;
}

void HB_FontFace::destroyKeepAlive(void* a_pRecord) {
  // cairo calls this when it destroys the font face, possibly after the HB_FontFace is gone, so it
  // works from the record alone.
  auto* t_pRecord = static_cast<KeepAlive*>(a_pRecord);
  // The face first: FreeType may read the data until the face is closed.
  FT_Done_Face(t_pRecord->face);
  t_pRecord->data.reset();
  FT_Done_Library(t_pRecord->library);
  delete t_pRecord;
}

bool HB_FontFace::makeCairoFace() {
  m_pCairoFace = cairo_ft_font_face_create_for_ft_face(m_Face, kCairoLoadFlags);
  if (cairo_font_face_status(m_pCairoFace) != CAIRO_STATUS_SUCCESS) {
    return false;
  }
  // The data stays with this object until cairo has accepted the record; the failure path can then
  // delete the record without freeing bytes the open face still reads.
  auto* t_pRecord = new (std::nothrow) KeepAlive{m_Library, m_Face, nullptr};
  if (t_pRecord != nullptr) {
    // Taken before the record is attached, since destroyKeepAlive gives one reference back.
    FT_Reference_Library(m_Library);
    if (cairo_font_face_set_user_data(m_pCairoFace, &g_KeepAliveKey, t_pRecord, destroyKeepAlive) ==
        CAIRO_STATUS_SUCCESS) {
      t_pRecord->data = std::move(m_pData);
      m_FaceKeptByCairo = true;
      return true;
    }
    // cairo does not call the destroy function for a record it refused, so the reference and the
    // record are given back here.
    FT_Done_Library(m_Library);
    delete t_pRecord;
  }
  // A cairo face without the record could outlive the FreeType face it draws from, so neither is
  // kept. The cairo face goes first because it refers to the other.
  release();
  closeFace();
  return false;
}

bool HB_FontFace::cairoFace(DrawingContext* a_pContext) {
  if (a_pContext == nullptr) {
    return false;
  }
  if (m_pCairoFace == nullptr) {
    if (m_Face == nullptr) {
      a_pContext->setFontFace(nullptr);
      return false;
    }
    if (!makeCairoFace()) {
      return false;
    }
  }
  a_pContext->setFontFace(m_pCairoFace);
  if (cairo_t* t_pCairo = a_pContext->cairo()) {
    // Starting from the context's own options carries over those not set below, such as the
    // subpixel order. Metric hinting is turned off because it would round advances to whole
    // pixels, away from the unhinted widths that glyphWidths gives.
    cairo_get_font_options(t_pCairo, m_pFontOptions);
    cairo_font_options_set_hint_metrics(m_pFontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(m_pFontOptions, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(m_pFontOptions, antialiasOf(m_Antialias));
    cairo_set_font_options(t_pCairo, m_pFontOptions);
  }
  return cairo_font_face_status(m_pCairoFace) == CAIRO_STATUS_SUCCESS;
}

uint32_t HB_FontFace::charIndex(uint32_t a_Code) const {
  // The code is looked up in the charmap selected last, so the same code can give another glyph
  // after a mapping call.
  return m_Face != nullptr ? FT_Get_Char_Index(m_Face, a_Code) : 0;
}

uint32_t HB_FontFace::nameIndex(const char* a_pName) const {
  return m_Face != nullptr && a_pName != nullptr ? FT_Get_Name_Index(m_Face, a_pName) : 0;
}

char16_t HB_FontFace::unicodeForGlyphName(const char* a_pName) { return ::unicodeForGlyphName(a_pName); }

uint8_t HB_FontFace::glyphNameToMacCode(const char* a_pName) { return macRomanCodeForGlyphName(a_pName); }

uint32_t HB_FontFace::glyphNameToUnicode(const char* a_pName) {
  // Goes by way of the Mac Roman code, so it knows fewer names than unicodeForGlyphName:
  // "Adieresis" gives 128 and then 0xC4, while a name outside that set gives 0.
  return macRomanToUnicode(macRomanCodeForGlyphName(a_pName));
}

const GlyphMetrics& HB_FontFace::glyphMetrics(uint32_t a_Glyph) {
  GlyphMetrics& t_Entry = a_Glyph < 256 ? m_Metrics[a_Glyph] : m_LargeMetrics[a_Glyph];
  // Without a face the entry is returned unmarked, so a later call with a face still loads it.
  if (t_Entry.valid || m_Face == nullptr) {
    return t_Entry;
  }
  ++m_GlyphLoads;
  // A glyph that does not load measures 0, not as the glyph loaded before.
  if (FT_Load_Glyph(m_Face, a_Glyph, kMetricsLoadFlags) == 0 && m_Face->glyph != nullptr) {
    // In a face with 2048 units per em, an advance of 1024 becomes 0.5. Bitmap fonts can have 0
    // units per em, and 1000 then avoids a division by zero.
    const double t_UnitsPerEm = m_Face->units_per_EM != 0 ? m_Face->units_per_EM : 1000.0;
    const FT_Glyph_Metrics& t_Metrics = m_Face->glyph->metrics;
    t_Entry.horiBearingX = t_Metrics.horiBearingX / t_UnitsPerEm;
    t_Entry.horiBearingY = t_Metrics.horiBearingY / t_UnitsPerEm;
    t_Entry.width = t_Metrics.width / t_UnitsPerEm;
    t_Entry.height = t_Metrics.height / t_UnitsPerEm;
    t_Entry.horiAdvance = t_Metrics.horiAdvance / t_UnitsPerEm;
    t_Entry.vertAdvance = t_Metrics.vertAdvance / t_UnitsPerEm;
  }
  // Set after a failed load too, so that such a glyph is not loaded again on each call.
  t_Entry.valid = true;
  return t_Entry;
}

double HB_FontFace::glyphWidths(uint32_t a_Glyph) {
  if (m_Face == nullptr) {
    return 0.0;
  }
  return glyphMetrics(a_Glyph).horiAdvance;
}

bool HB_FontFace::selectCharmap(FT_Encoding a_Encoding) {
  // The error is not kept in m_LastError: while mapping, a face that lacks a charmap is an
  // ordinary case.
  return m_Face != nullptr && FT_Select_Charmap(m_Face, a_Encoding) == 0;
}

bool HB_FontFace::mapCharacter(const char* a_pName, uint8_t a_Code, uint16_t& a_Unicode, uint16_t& a_Glyph) {
  return a_pName != nullptr ? mapGlyphName(a_pName, a_Unicode, a_Glyph) : mapCharacterCode(a_Code, a_Unicode, a_Glyph);
}

bool HB_FontFace::mapCharacterCode(uint8_t a_Code, uint16_t& a_Unicode, uint16_t& a_Glyph) {
  // Symbol fonts keep their glyphs at the code or in the private-use pages
  // 0xF000, 0xF100 or 0xF200 plus the code.
  if (selectCharmap(FT_ENCODING_MS_SYMBOL)) {
    for (uint32_t t_Base : {0x0u, 0xF000u, 0xF100u, 0xF200u}) {
      // Code 0x41 is tried as 0x41, 0xF041, 0xF141 and 0xF241, and the first glyph found ends the
      // search with a_Unicode as the caller passed it.
      a_Glyph = static_cast<uint16_t>(charIndex(t_Base + a_Code));
      if (a_Glyph != 0) {
        return true;
      }
    }
  }
  if (a_Glyph != 0) {
    return true;
  }
  if (selectCharmap(FT_ENCODING_UNICODE)) {
    a_Glyph = static_cast<uint16_t>(charIndex(a_Code));
    if (a_Unicode == 0) {
      a_Unicode = a_Code;
    }
  }
  if (a_Glyph != 0 || m_Face == nullptr || !selectCharmap(FT_ENCODING_APPLE_ROMAN)) {
    // True does not mean that a glyph was found; callers have to look at a_Glyph.
    return true;
  }
  a_Glyph = static_cast<uint16_t>(charIndex(a_Code));
  if (a_Unicode != 0) {
    return true;
  }
  // Reached when neither the caller nor the Unicode charmap step gave a value. Code 129 is
  // undefined in code page 1252, so it is read as Mac Roman and gives 0xC5.
  if (a_Code >= 32 && !undefinedIn1252(a_Code)) {
    a_Unicode = ansiToUnicode(a_Code);
  } else {
    a_Unicode = static_cast<uint16_t>(macRomanToUnicode(a_Code));
  }
  return true;
}

bool HB_FontFace::mapGlyphName(const char* a_pName, uint16_t& a_Unicode, uint16_t& a_Glyph) {
  if (a_pName == nullptr) {
    return false;
  }
  // Done before the glyph is tested, so a caller who brings a glyph still gets the Unicode value.
  if (a_Unicode == 0) {
    a_Unicode = unicodeForGlyphName(a_pName);
  }
  if (a_Glyph != 0) {
    return true;
  }
  // The lookups run from Unicode over Mac Roman to the font's own names, each tried while a_Glyph
  // is still 0. "Adieresis" is looked up as 0xC4, then as code 128, then by name.
  if (a_Unicode != 0 && selectCharmap(FT_ENCODING_UNICODE)) {
    a_Glyph = static_cast<uint16_t>(charIndex(a_Unicode));
  }
  if (a_Glyph == 0 && selectCharmap(FT_ENCODING_APPLE_ROMAN)) {
    const uint8_t t_Code = glyphNameToMacCode(a_pName);
    if (t_Code != 0) {
      a_Glyph = static_cast<uint16_t>(charIndex(t_Code));
    }
  }
  if (a_Glyph == 0) {
    // This can still find names that are in neither table but in the font.
    a_Glyph = static_cast<uint16_t>(nameIndex(a_pName));
  }
  return true;
}

bool HB_FontFace::attachFile(const char* a_pPath) {
  if (m_Face == nullptr || a_pPath == nullptr) {
    return false;
  }
  m_LastError = FT_Attach_File(m_Face, a_pPath);
  return m_LastError == 0;
}

// The list this and the next two functions return ends with 0 and belongs to FreeType, which may
// overwrite it on the next such call, so copy what must last.
FT_UInt32* HB_FontFace::charsOfVariant(FT_ULong a_Selector) const {
  return m_Face != nullptr ? FT_Face_GetCharsOfVariant(m_Face, a_Selector) : nullptr;
}

FT_UInt32* HB_FontFace::variantSelectors() const {
  return m_Face != nullptr ? FT_Face_GetVariantSelectors(m_Face) : nullptr;
}

FT_UInt32* HB_FontFace::variantsOfChar(FT_ULong a_Char) const {
  return m_Face != nullptr ? FT_Face_GetVariantsOfChar(m_Face, a_Char) : nullptr;
}

const char* HB_FontFace::lastErrorText() const { return freeTypeErrorText(m_LastError); }

// The temporary borrows the face, and the name it returns is a string literal that outlives it.
const char* HB_FontFace::charmapName() const { return FreeTypeCharmap(m_Face).encodingName(); }
