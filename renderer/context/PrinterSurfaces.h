// The printer surfaces that callers registered, by id.
#pragma once

#include <cairo.h>

#include <cstdint>

// A new reference to the surface registered under a_Id, for the caller to
// destroy; null when the id names none.
cairo_surface_t* AcquirePrinterSurface(uint32_t a_Id);
