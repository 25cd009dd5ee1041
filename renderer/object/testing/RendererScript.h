// A document drawn from bytes through the whole renderer interface: the
// graphics script's operations, and the graphics state, text, glyph runs,
// fonts, colours, images, panels, named objects, documents, pages,
// properties and the caller's own resources, each with arguments the bytes
// choose. The resource callback answers from the same bytes: the handles
// its lookups find, the fonts, images, panels and glyphs its loads fill
// (ScriptResources.h), and the operations it runs while it records a panel
// or draws a text, a colour or a graphics state, as a caller does that
// calls back into the renderer. The renderer fuzzer and the test of its
// saved inputs share it.
//
// The first bytes choose the output format, "ImageAlign", the resolution
// and the font antialiasing; then every operation is a group byte, the
// group's operation byte and the operation's arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_graphics {

// The documents go to a_OutputFile with the format's extension (raster
// pages numbered). Answers an empty text when no operation left the drawing
// context in a cairo error state that the thread's trace does not explain
// by an error or a warning, else the operation after which it came. The
// calling thread is set up by SetUpRendererThread; without an error state
// of the thread's, every cairo error state fails.
std::string RunRendererScript(const uint8_t* a_pData, size_t a_Size, const std::string& a_OutputFile);

}  // namespace testing_graphics
