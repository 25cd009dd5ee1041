#include "renderer/context/StatusText.h"

#include <cairo.h>

const char* renderer_status_to_string(int a_Status) {
  // cairo answers its unknown-status text for a negative status as well; a
  // negative value is no cairo_status_t to convert.
  if (a_Status >= 0 && a_Status <= 38) {
    return cairo_status_to_string(static_cast<cairo_status_t>(a_Status));
  }
  if (a_Status == 40) {
    return "Incompat. renderer version";
  }
  return "<unknown error status>";
}
