// The calling thread set up for renderer objects, as the library does on a
// thread's first call, and released again at the end of a test.
#pragma once

#include <gtest/gtest.h>

#include "renderer/context/testing/Tools.h"
#include "renderer/object/RendererGlobal.h"

namespace testing_renderer {

class RendererThread {
 public:
  RendererThread() {
    g_RendererGlobalThreadVar.Init();
    EXPECT_EQ(g_RendererGlobalThreadVar.Alloc(), 1);
    g_RendererGlobalThreadVar.Set(new CRendererGlobal(reinterpret_cast<const void*>(&testing_tools::RunTool)));
  }
  ~RendererThread() {
    delete g_RendererGlobalThreadVar.Get();
    g_RendererGlobalThreadVar.Set(nullptr);
    g_RendererGlobalThreadVar.Free();
  }
  RendererThread(const RendererThread&) = delete;
  RendererThread& operator=(const RendererThread&) = delete;
};

}  // namespace testing_renderer
