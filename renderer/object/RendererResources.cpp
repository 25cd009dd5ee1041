// The renderer object's operations on resources named by handle or by name:
// the Draw_ parts of fonts, images, panels and named objects, found through
// the caches and the resource callback.
#include <algorithm>
#include <memory>
#include <utility>

#include "base/CError.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/ZubRendererImpl.h"
#include "renderer/object/ZubRendererPath.h"

std::shared_ptr<ZubRendererImplFont> ZubRendererImpl::currentFont() const {
  return m_pContext != nullptr ? m_pContext->textState().font : nullptr;
}

void ZubRendererImpl::Draw_drawObject(const char* a_pName) {
  if (m_Resources == 0 || m_pCallback == nullptr) return;
  int32_t t_Kind = -1;
  const uintptr_t t_Object = m_pCallback->findObject(m_Resources, a_pName, &t_Kind);
  if (t_Object == 0) return;
  if (t_Kind == 1) {
    drawContainer(t_Object);
  } else if (t_Kind == 2) {
    drawImage(t_Object);
  }
}

void ZubRendererImpl::Draw_drawContainer(uintptr_t a_Panel) {
  if (std::find(m_ReplayedPanels.begin(), m_ReplayedPanels.end(), a_Panel) != m_ReplayedPanels.end()) {
    CError::Warning("RENDERER %p: drawContainer(%p): a panel inside its own replay is not drawn", Self(),
                    Handle(a_Panel));
    return;
  }
  if (m_ReplayedPanels.size() >= static_cast<size_t>(kMaxPanelDepth)) {
    CError::Warning("RENDERER %p: drawContainer(%p): panels nested deeper than %d are not drawn", Self(),
                    Handle(a_Panel), kMaxPanelDepth);
    return;
  }
  // Held for the replay: the replay's own lookups may evict it.
  const std::shared_ptr<ZubRendererImplPanel> t_pPanel = m_PanelCache.get(a_Panel);
  if (t_pPanel == nullptr) {
    CError::Info("RENDERER PANEL NOT FOUND.\n");
    return;
  }
  // The callback that loaded the panel may have ended the document.
  if (m_pContext == nullptr) return;
  m_pContext->doSaveGraphicsState();
  if (const ZubRendererImplMacro* t_pContent = t_pPanel->recorder()) {
    const uintptr_t t_Outer = m_Resources;
    if (t_pContent->resources() != 0) m_Resources = t_pContent->resources();
    m_ReplayedPanels.push_back(a_Panel);
    ReplayWithinBudget(*t_pPanel);
    m_ReplayedPanels.pop_back();
    m_Resources = t_Outer;
  }
  if (m_pPath != nullptr) {
    CError::Warning("contentstream ends with open path");
    m_pPath.reset();
  }
  if (m_pContext != nullptr) m_pContext->doRestoreGraphicsState();
}

void ZubRendererImpl::Draw_drawImage(uintptr_t a_Image) {
  // Held while drawing, as the panels are.
  const std::shared_ptr<ZubRendererImplImage> t_pImage = m_ImageCache.get(a_Image);
  if (t_pImage == nullptr) {
    CError::Info("RENDERER IMAGE NOT FOUND.\n");
    return;
  }
  drawImage(static_cast<ZubRendererImageResource*>(t_pImage.get()));
}

void ZubRendererImpl::Draw_setFont(uintptr_t a_Font, double a_Size) {
  std::shared_ptr<ZubRendererImplFont> t_pFont;
  if (a_Font != 0) {
    t_pFont = m_FontCache.get(a_Font);
    if (t_pFont == nullptr) {
      CError::Info("RENDERER FONT NOT FOUND.\n");
      return;
    }
  }
  // The callback that loaded the font may have ended the document.
  if (m_pContext == nullptr) return;
  TextState& t_State = m_pContext->textState();
  t_State.font = std::move(t_pFont);
  t_State.fontSize = a_Size;
}

void ZubRendererImpl::Draw_setFont(const char* a_pName, double a_Size) {
  if (m_Resources == 0 || m_pCallback == nullptr) return;
  setFont(m_pCallback->findFont(m_Resources, a_pName), a_Size);
}
