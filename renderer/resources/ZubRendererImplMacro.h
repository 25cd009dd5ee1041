// The recorder of a panel: a renderer that keeps each drawing call as a
// command holding copies of its arguments, and replays them, in order, as
// the same calls on a target renderer. Lookups (fonts, colour spaces, named
// objects, text) therefore happen at replay, against the resources then in
// force.
//
// The commands of the routed operations are generated from their list
// (renderer/resources/RendererOperations.h); each stores the operation's member
// and its arguments. Document, page, property, resource and query
// operations, glyph drawing and the two-value drawImage are not recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/include/ZubRenderer.h"
#include "renderer/resources/RendererOperations.h"

class ZubRendererMacroCommand {
 public:
  virtual ~ZubRendererMacroCommand() = default;
  // Calls on the target the operation the command was made from.
  virtual void replay(ZubRenderer* a_pTarget) = 0;
};

class ZubRendererImplMacro : public ZubRenderer {
 public:
  ZubRendererImplMacro() = default;
  ZubRendererImplMacro(const ZubRendererImplMacro&) = delete;
  ZubRendererImplMacro& operator=(const ZubRendererImplMacro&) = delete;
  ~ZubRendererImplMacro() override;

  // Every command onto the target, first to last; the recording stays.
  // With a budget, each command replayed takes one from it, and the replay
  // stops where it is spent: false then.
  bool replay(ZubRenderer* a_pTarget, uint64_t* a_pBudget = nullptr);
  // The resources handle that setResources gave while recording; 0 for none.
  uintptr_t resources() const { return m_Resources; }
  size_t commandCount() const { return m_Commands.size(); }

  int32_t setProperty(const char*, const char*) override { return 0; }
  int32_t getProperty(const char*, char*, int32_t) override { return 0; }
  void getLastError(int32_t*) override {}
  void getLastErrorText(char*, uint32_t) override {}
  void reset() override {}
  ZubRendererResource* createResource(int32_t) override { return nullptr; }
  void startResource(ZubRendererResource*) override {}
  void endResource(ZubRendererResource*) override {}
  void setResourceCallback(ZubRendererResourceCallback*) override {}
  void startDoc(double, double) override {}
  void startPage(int32_t, double, double, double, double, int32_t, int32_t) override {}
  void endPage() override {}
  void setImageWriter(ZubRendererImageWriter*) override {}
  void setResources(uintptr_t a_Resources) override { m_Resources = a_Resources; }
  void endDoc() override {}
  void discardPath() override {}
  void doEndText() override;
  void doMoveTextPositionSetLeading(double a_Tx, double a_Ty) override;
  ZubRendererGlyphVector* createGlyphVector(int32_t) override { return nullptr; }
  int32_t getGlyphBoxes(ZubRendererGlyphVector*, int32_t, double*) override { return 0; }
  // Recorded with a copy of the bytes; 0.
  int32_t doDrawText(const char* a_pText, int32_t a_Length) override;
  // Glyphs draw at once, never inside a panel; the vector is the caller's.
  void doDrawGlyphs(ZubRendererGlyphVector*, int32_t) override {}
  void doDrawGlyphsWithKernings(ZubRendererGlyphVector*, int32_t) override {}
  int32_t mapCharacter(const char*, int32_t, uint16_t*, uint16_t*) override { return 0; }
  // Takes the image: an inline image that the renderer loaded while this
  // panel was recorded, drawn at every replay and deleted with the recording.
  void drawImage(ZubRendererImageResource* a_pImage) override;
  void drawImage(uintptr_t, uintptr_t) override {}

#define ZUB_DECLARE_RECORDED(a_Kind, a_Name, a_Parameters, ...) void a_Name a_Parameters override;
  ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DECLARE_RECORDED)
#undef ZUB_DECLARE_RECORDED

 private:
  template <typename Member, typename... Arguments>
  void record(Member a_Member, Arguments... a_Arguments);

  std::vector<std::unique_ptr<ZubRendererMacroCommand>> m_Commands;
  uintptr_t m_Resources = 0;
  // The knockout flag of the group being recorded: inside a knockout group
  // the content draws with cairo's SOURCE operator, and blend modes are
  // not recorded.
  int32_t m_Group = 0;
};
