// PDF's blend modes as cairo compositing operators, and the names of the text
// rendering modes. Names are compared ignoring ASCII letter case.
#pragma once

#include <cairo.h>

struct BlendModeEntry {
  const char* name;
  int number;
  cairo_operator_t cairoOperator;
};

// The sixteen rows, "Normal" (0) to "Luminosity" (15).
extern const BlendModeEntry g_BlendModes[16];

// 0 for a null or empty name and for exactly "Compatible"; -1 for a name that
// is not in the table. Later rows win, so "Color" is 14, not a prefix match.
int blendModeFromName(const char* a_pName);

// Sets the operator of a known name on the context; false (operator
// unchanged) for an unknown name or no context.
bool applyBlendMode(cairo_t* a_pCairo, const char* a_pName);

// The text rendering modes "TextFill" (0) to "TextStrokeFillClip" (9).
// Leading "Mode" prefixes and one "Text" prefix are skipped; -1 for no match.
int textRenderingModeFromName(const char* a_pName);
