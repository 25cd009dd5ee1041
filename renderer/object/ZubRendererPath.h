// The buffered path: the segments of the current path kept as commands
// until the path is painted, used as a clip or dropped, so that the whole
// path is known before it reaches the drawing context (a rectangular clip
// can then be aligned to device pixels). Each command replays its segment
// through the renderer object's doPath operation of the same segment.
#pragma once

#include <tuple>

#include "base/CPointerArray.h"
#include "renderer/object/RendererPathOperations.h"
#include "renderer/object/ZubRendererImpl.h"

class ZubRendererPathCommand {
 public:
  virtual ~ZubRendererPathCommand() = default;
  virtual void execute(ZubRendererImpl* a_pRenderer) = 0;
};

// The stored values of a replay operation's parameters.
template <typename Replay>
struct ZubRendererPathValues;
template <typename... Values>
struct ZubRendererPathValues<void (ZubRendererImpl::*)(Values...)> {
  using type = std::tuple<Values...>;
};

#define ZUB_DECLARE_PATH_COMMAND(a_Class, a_Operation, a_Replay, a_Opens, a_ContextOperation, a_Parameters,       \
                                 a_Arguments, ...)                                                                 \
  class a_Class final : public ZubRendererPathCommand {                                                            \
   public:                                                                                                         \
    explicit a_Class a_Parameters : m_Values a_Arguments {}                                                        \
    void execute(ZubRendererImpl* a_pRenderer) override {                                                          \
      std::apply([a_pRenderer](auto... a_Values) { a_pRenderer->a_Replay(a_Values...); }, m_Values);                \
    }                                                                                                              \
                                                                                                                   \
   private:                                                                                                        \
    ZubRendererPathValues<decltype(&ZubRendererImpl::a_Replay)>::type m_Values;                                     \
  };
ZUB_RENDERER_PATH_SEGMENTS(ZUB_DECLARE_PATH_COMMAND)
#undef ZUB_DECLARE_PATH_COMMAND

class ZubRendererPath {
 public:
  ZubRendererPath() = default;
  virtual ~ZubRendererPath();
  ZubRendererPath(const ZubRendererPath&) = delete;
  ZubRendererPath& operator=(const ZubRendererPath&) = delete;

  // One append operation per segment, named as the renderer's.
#define ZUB_DECLARE_PATH_APPEND(a_Class, a_Operation, a_Replay, a_Opens, a_ContextOperation, a_Parameters, \
                                a_Arguments, ...)                                                          \
  void a_Operation a_Parameters { Append(new a_Class a_Arguments); }
  ZUB_RENDERER_PATH_SEGMENTS(ZUB_DECLARE_PATH_APPEND)
#undef ZUB_DECLARE_PATH_APPEND

  // Replays the commands in their order; nothing for a null renderer.
  void execute(ZubRendererImpl* a_pRenderer);
  // Plays the path inside a saved graphics state and measures it in user
  // space; false (outputs untouched) for a null renderer or one without a
  // drawing context. The drawing context keeps the played segments.
  bool getExtents(ZubRendererImpl* a_pRenderer, double* a_pX0, double* a_pY0, double* a_pX1, double* a_pY1);
  int32_t commandCount() const { return m_Commands.GetSize(); }

 private:
  void Append(ZubRendererPathCommand* a_pCommand);

  CPointerArray m_Commands;
};
