/*
 * Owns the buffered segments of a path and replays them through a renderer in the order they were
 * added. Replaying removes nothing, so a path can be measured with getExtents and still be
 * executed afterwards.
 */
#include "renderer/object/ZubRendererPath.h"

ZubRendererPath::~ZubRendererPath() {
  for (int32_t t_Index = 0; t_Index < m_Commands.GetSize(); ++t_Index) {
    // The array holds untyped pointers; the cast is what lets the virtual destructor run.
    delete static_cast<ZubRendererPathCommand*>(m_Commands.GetAt(t_Index));
  }
  m_Commands.RemoveAll();
}

void ZubRendererPath::Append(ZubRendererPathCommand* a_pCommand) {
  // A slot that cannot be had loses the segment, not the command's memory.
  if (m_Commands.Add(a_pCommand) < 0) {
    delete a_pCommand;
  }
}

void ZubRendererPath::execute(ZubRendererImpl* a_pRenderer) {
  if (a_pRenderer == nullptr) {
    return;
  }
  for (int32_t t_Index = 0; t_Index < m_Commands.GetSize(); ++t_Index) {
    static_cast<ZubRendererPathCommand*>(m_Commands.GetAt(t_Index))->execute(a_pRenderer);
  }
}

bool ZubRendererPath::getExtents(ZubRendererImpl* a_pRenderer, double* a_pX0, double* a_pY0, double* a_pX1,
                                 double* a_pY1) {
  if (a_pRenderer == nullptr) {
    return false;
  }
  a_pRenderer->doSaveGraphicsState();
  execute(a_pRenderer);
  const bool t_Measured = a_pRenderer->getPathExtents(a_pX0, a_pY0, a_pX1, a_pY1);
  a_pRenderer->doRestoreGraphicsState();
  return t_Measured;
}
