// The logical font description that createGdiFont takes: the Windows record's
// fields in their order, with fixed-width types. The face name is UTF-16,
// ended by a zero unit unless it fills all 32.
#pragma once

#include <cstdint>

// Pitch, the low two bits of lfPitchAndFamily.
constexpr uint8_t kDefaultPitch = 0;
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;

struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  // 100 (thin) to 900 (black), 400 regular, 700 bold; 0 for any.
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[32];
};
