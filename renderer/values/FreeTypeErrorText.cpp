#include "renderer/values/FreeTypeErrorText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct FreeTypeError {
  int code;
  const char* text;
};

// FreeType's error list, expanded from its own error-definition header as
// fterrors.h documents.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST constexpr FreeTypeError kFreeTypeErrors[] = {
#define FT_ERROR_END_LIST };
#include FT_ERRORS_H

}  // namespace

const char* freeTypeErrorText(int a_Error) {
  for (const FreeTypeError& t_Row : kFreeTypeErrors) {
    if (t_Row.code == a_Error) {
      return t_Row.text;
    }
  }
  return "Unspecified FREETYPE2 error";
}
