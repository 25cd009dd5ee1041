// Charmap selection on a FreeType face by encoding or by encoding name.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

class FreeTypeCharmap {
 public:
  static constexpr int32_t kNoFace = -1;
  static constexpr int32_t kUnknownMapping = -2;

  explicit FreeTypeCharmap(FT_Face a_Face) : m_Face(a_Face) {}

  // FreeType's result, also kept as the last error; kNoFace without a face.
  int32_t select(FT_Encoding a_Encoding);
  // By the names of the table in the source ("Unicode", "MS-symbol",
  // "MacRomanEncoding", ...); kUnknownMapping for a name not there.
  int32_t select(const char* a_pName);
  int32_t selectAppleRoman() { return select(FT_ENCODING_APPLE_ROMAN); }
  int32_t selectSymbol() { return select(FT_ENCODING_MS_SYMBOL); }
  int32_t selectUnicode() { return select(FT_ENCODING_UNICODE); }
  // Whether the face's current charmap has the encoding.
  bool isEncoding(FT_Encoding a_Encoding) const;
  // The table's name of the current charmap's encoding; null when the face
  // has no charmap or the table does not name it.
  const char* encodingName() const;
  int32_t lastError() const { return m_LastError; }
  // "Unknown mapping", "Index out of range" or FreeType's message.
  static const char* errorText(int32_t a_Error);

 private:
  FT_Face m_Face;
  int32_t m_LastError = 0;
};
