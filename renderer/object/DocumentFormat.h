// The output formats of a document: the "OutputFormat" value parsed into a
// format token and a version, the token looked up in the table of formats
// (each row compared without or with regard to letter case), and the
// drawing context the row makes.
#pragma once

#include <cstdint>
#include <string>

class DrawingContext;

struct FormatChoice {
  // The first non-empty item of the value, cut before a ":".
  std::string token;
  // What follows the ":" as a number times 100, truncated; 0 without one.
  int32_t version = 0;
};

// At most the first 1023 characters of the value count; items are split at
// "," with empty ones skipped.
FormatChoice ParseOutputFormat(const char* a_pValue);

struct DocumentSetup {
  // The output file, its extension already replaced by the format's.
  const char* fileName;
  double dpi;
  // startDoc's page size in points.
  double width;
  double height;
  int32_t version;
  // The number of "PrinterHDC".
  uint32_t printerId;
};

struct FormatRow;

// The first row that matches the token, or null.
const FormatRow* FindFormat(const std::string& a_Token);
// The extension the row gives the output file; null to leave the name.
const char* FormatExtension(const FormatRow& a_Row);
// Whether the row's context takes startDoc's page size (PDF and PostScript).
bool FormatTakesPageSize(const FormatRow& a_Row);
// The row's drawing context, owned by the caller; null when it cannot be
// made.
DrawingContext* CreateFormatContext(const FormatRow& a_Row, const DocumentSetup& a_Setup);
