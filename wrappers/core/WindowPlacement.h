// Where the rec and pad wrappers put the engine's window: the rectangle a
// client gives is the window's inside, so the window's frame (and caption)
// lies above and left of it.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"

inline void PositionFramedWindow(int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  if (a_Window == 0) return;
  const platform::WindowHandle window = static_cast<uint32_t>(a_Window);
  const platform::WindowFrame frame = platform::FrameOf(window);
  platform::MoveWindow(window, a_X - frame.sizeFrameWidth, a_Y - (frame.sizeFrameHeight + frame.captionHeight),
                       a_Width, a_Height);
}
