#include "renderer/context/PatternHolder.h"

#include "renderer/context/SurfaceHolder.h"

// A holder without surface gives cairo's null-pointer error pattern, which a
// drawing context refuses to draw with.
PatternHolder::PatternHolder(const SurfaceHolder& a_Holder)
    : m_pPattern(cairo_pattern_create_for_surface(a_Holder.effectiveSurface())) {}

PatternHolder::~PatternHolder() { cairo_pattern_destroy(m_pPattern); }
