// Drawing contexts that write a whole document into one target: a PDF file,
// a PostScript file, or a printer's surface that the caller registered.
// They draw as DrawingContext does; they make the target at construction and
// fix the output version. The output name is used as it stands: no page
// numbers, no page files.
//
// Deleting a context ends a page still open, so the document it leaves is
// whole; the file is finished when the last reference to its surface goes.
#pragma once

#include <cstdint>

#include "renderer/context/DrawingContext.h"

class VectorDrawingContext : public DrawingContext {
 public:
  ~VectorDrawingContext() override;

 protected:
  // The surface of the holder's type code on that file (a file that cannot be
  // written leaves the context in cairo's error status).
  VectorDrawingContext(int32_t a_SurfaceType, const char* a_pFileName, double a_Height, double a_Width);
};

// PDF 1.5.
class PDF_DrawingContext : public VectorDrawingContext {
 public:
  PDF_DrawingContext(const char* a_pFileName, double a_Height, double a_Width);
  void restrictOutputVersion() override;
};

// PostScript level 3, or level 2 after setLevel2.
class PS_DrawingContext : public VectorDrawingContext {
 public:
  PS_DrawingContext(const char* a_pFileName, double a_Height, double a_Width);
  void restrictOutputVersion() override;
  void setLevel2() { m_Level3 = 0; }
  bool isLevel3() const { return m_Level3 != 0; }

 private:
  int32_t m_Level3 = 1;
};

// Draws into the surface registered for a printer under a_PrinterId (see
// ZubRendererPrinter.h). The context holds a reference of its own; the
// surface keeps its size at every page, and the print job around the pages
// is the caller's. An id that names no registered surface gives a context in
// error status, which ignores all drawing.
class PrintDrawingContext : public DrawingContext {
 public:
  PrintDrawingContext(uint32_t a_PrinterId, double a_Height, double a_Width);
  ~PrintDrawingContext() override;
};

// A document whose page size no vector surface can take: no file is made,
// every page is refused, and the status is cairo's invalid size throughout.
class RefusedDrawingContext : public DrawingContext {
 public:
  RefusedDrawingContext() { setPageRefused(); }
  void startPageRect(int32_t, const Rectangle&) override {}
};
