// Trace lines of the drawing contexts, at the levels of the thread's trace
// file. A thread without an error state writes nothing.
#pragma once

#define RENDERER_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

void RendererInfo(const char* a_pFormat, ...) RENDERER_PRINTF(1, 2);
void RendererWarning(const char* a_pFormat, ...) RENDERER_PRINTF(1, 2);
void RendererError(const char* a_pFormat, ...) RENDERER_PRINTF(1, 2);
