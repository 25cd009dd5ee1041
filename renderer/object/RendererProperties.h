// The renderer's named text properties: every renderer object's own set, and
// each thread's set of defaults from which a new renderer takes its values
// and to which setProperty with an empty name resets it.
#pragma once

#include "base/PropertySet.h"

class CRendererPropertySet : public CPropertyStore {
 public:
  // All twenty properties of a renderer, or with a_DefaultsOnly the
  // seventeen a thread's default set holds, each with its default text.
  explicit CRendererPropertySet(bool a_DefaultsOnly);
};
