// A cairo surface pattern over a holder's effective surface.
#pragma once

#include <cairo.h>

class SurfaceHolder;

class PatternHolder {
 public:
  explicit PatternHolder(const SurfaceHolder& a_Holder);
  PatternHolder(const PatternHolder&) = delete;
  PatternHolder& operator=(const PatternHolder&) = delete;
  ~PatternHolder();

  cairo_pattern_t* pattern() const { return m_pPattern; }

 private:
  cairo_pattern_t* m_pPattern;
};
