// A document drawn from bytes: the renderer's graphics, colour, path and
// transparency operations with arguments chosen by the bytes (NaN,
// infinities, huge and tiny values among them), saves and groups left
// unbalanced as the bytes fall. The graphics fuzzer and the test of its
// saved inputs share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "renderer/include/ZubRenderer.h"
#include "renderer/object/testing/ScriptBytes.h"

namespace testing_graphics {

// One graphics, colour, path, transparency or page operation on the
// renderer, chosen and fed by the bytes; answers its name. The renderer
// script draws its graphics with it.
const char* RunGraphicsOperation(ScriptBytes& a_Bytes, ZubRenderer& a_Renderer);

// The first byte chooses the output (even: PNG pages, odd: PDF) unless
// a_ForcePdf; the second whether "ImageAlign" is on. Answers an empty text
// when every operation left the drawing context without a cairo error,
// else the operation after which the error came.
std::string RunGraphicsScript(const uint8_t* a_pData, size_t a_Size, const std::string& a_OutputFile, bool a_ForcePdf);

// Sets the calling thread up as the renderer library would (its renderer
// globals), once.
void SetUpRendererThread();

}  // namespace testing_graphics
