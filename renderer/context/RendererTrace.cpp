#include "renderer/context/RendererTrace.h"

#include <cstdarg>

// Until the base library's error state is linked in, lines are formatted
// nowhere; the calls stay where the lines belong.
void RendererInfo(const char*, ...) {}
void RendererWarning(const char*, ...) {}
void RendererError(const char*, ...) {}
