// FreeType's messages for its error codes; Debian's FreeType is built
// without its own FT_Error_String.
#pragma once

// "no error" for 0; "Unspecified FREETYPE2 error" for a code FreeType does
// not define. Static texts, never null.
const char* freeTypeErrorText(int a_Error);
