// Names the files of a multi-page output: the output name is split once into
// directory, base name and extension, and a pattern is expanded per page and
// per emitted copy ("layer"), for example report-00003.png. Both "\" and "/"
// separate directories in the name given; the separator written is "/".
#pragma once

#include <cstdint>
#include <memory>

#include "base/CEString.h"

class FileNameGenerator {
 public:
  // The two built-in patterns; the dashed one puts "-" before the page number.
  static const char* const kPlainPattern;
  static const char* const kDashedPattern;

  FileNameGenerator() = default;
  FileNameGenerator(const FileNameGenerator&) = delete;
  FileNameGenerator& operator=(const FileNameGenerator&) = delete;

  // A null name counts as the empty name. The layer restarts at 0 when the
  // page changes.
  void setFileName(const char* a_pFileName, int32_t a_FirstPage);
  void setDashed(bool a_Dashed) { m_Dashed = a_Dashed; }
  bool isDashed() const { return m_Dashed; }
  // A pattern of one's own in place of the built-in ones (null: built-in).
  void setPattern(const char* a_pPattern) { m_pPattern = a_pPattern; }

  // The expanded name, valid until the next expansion. Null before any name
  // was set, and when a field would not fit its 1023 characters: a cut name
  // would name another file.
  const char* formatName(int32_t a_Page, int32_t a_Layer);
  const char* firstName() { return formatName(0, 0); }
  const char* currentName() { return formatName(m_Page, 0); }
  const char* nextPageName();
  // The page number after a_Page; the largest one is followed by the
  // smallest, as in 32-bit arithmetic.
  static int32_t FollowingPage(int32_t a_Page) { return static_cast<int32_t>(static_cast<uint32_t>(a_Page) + 1u); }
  const char* nextLayerName();

  // Replaces the extension of the name set (a_pExtension must outlive the
  // name); nothing before a name is set.
  void forceExtension(const char* a_pExtension) {
    if (isEnabled()) {
      m_pExtension = a_pExtension;
    }
  }
  bool isEnabled() const { return m_pPath != nullptr && m_pBaseName != nullptr; }
  int32_t page() const { return m_Page; }
  int32_t layer() const { return m_Layer; }
  void setPage(int32_t a_Page) { m_Page = a_Page; }
  void setLayer(int32_t a_Layer) { m_Layer = a_Layer; }
  const char* path() const { return m_pPath; }
  const char* baseName() const { return m_pBaseName; }
  const char* extension() const { return m_pExtension; }

 private:
  bool appendField(const char* a_pFlags, size_t a_FlagCount, const char* a_pName, size_t a_NameLength, int32_t a_Page,
                   int32_t a_Layer);
  bool appendFormatted(const char* a_pFlags, size_t a_FlagCount, char a_Conversion, const char* a_pText,
                       int32_t a_Number);

  int32_t m_Page = 0;
  int32_t m_Layer = 0;
  const char* m_pPath = nullptr;
  const char* m_pBaseName = nullptr;
  const char* m_pExtension = nullptr;
  const char* m_pPattern = nullptr;
  CEString m_Result;
  // The output name, cut in place into path, base name and extension.
  std::unique_ptr<char[]> m_pNameCopy;
  char m_Scratch[1024] = {};
  bool m_Dashed = false;
};
