// Measuring and shrinking raster images against a cairo context's user-space
// matrix. The matrix maps the unit square onto an image, as in PDF image
// drawing, so the unit square's device size is the size an image is shown at.
#pragma once

#include <cairo.h>

#include <cstdint>

// The largest side of a cairo image surface, in pixels.
constexpr int32_t kMaxPixelSide = 32767;

// How many device pixels the unit square covers, compared with an image of
// a_pFirst by a_pSecond pixels: answers sqrt(W * H / (first * second)) and
// stores W and H (the covered pixels along the longer and shorter scale,
// matched to the larger extent). Answers 0.0 and changes nothing for missing
// arguments, extents that are not positive, or a matrix that covers more
// pixels than a 32-bit count holds.
double ctmScaledSize(cairo_t* a_pCairo, int32_t* a_pFirst, int32_t* a_pSecond);

// Coverage of each target pixel's first source pixel for a source length
// a_Source shrunk to a_Target, in 24-bit fixed point (1 << 24 is one whole
// source pixel); answers the weight of every further whole source pixel.
// Every entry lies between 0 and 1 << 24.
int64_t computeCoverage(int32_t a_Source, int32_t a_Target, int32_t* a_pCoverage);

// Box filter: the source image (a_SourceWidth x a_SourceHeight pixels of four
// 8-bit channels) shrunk to a_TargetWidth x a_TargetHeight; the window of
// a_Columns x a_Rows target pixels from (a_FirstColumn, a_FirstRow) is written
// to a_pTarget, one row per a_TargetStride bytes. Strides are in bytes and
// rounded down to whole pixels. Every channel is averaged on its own. Answers
// false, writing nothing, for missing buffers, sizes beyond kMaxPixelSide or
// below 1, strides too short for their rows, or a window outside the target.
bool resampleArea(const unsigned char* a_pSource, int32_t a_SourceStride, int32_t a_SourceWidth, int32_t a_SourceHeight,
                  int32_t a_TargetWidth, int32_t a_TargetHeight, uint16_t a_FirstColumn, uint16_t a_FirstRow,
                  uint16_t a_Columns, uint16_t a_Rows, unsigned char* a_pTarget, int32_t a_TargetStride);
