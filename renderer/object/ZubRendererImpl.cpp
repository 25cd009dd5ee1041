/*
 * Carries drawing calls either to the drawing context of the open document or to the recorder of a
 * panel being recorded. startDoc makes the context from the properties, startPage checks and opens
 * a page on it, and endPage and endDoc close them. startResource and endResource change the
 * current recorder by way of a stack, and a replayed panel sends its operations back through this
 * object. Fonts, images, panels and glyphs come from caches that ask the resource callback on a
 * miss. Busy guards count nested operations, so that a release from inside a callback waits for
 * the outermost one.
 */
#include "renderer/object/ZubRendererImpl.h"

#include <cairo.h>

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <new>

#include "base/CEPathS.h"
#include "base/CError.h"
#include "base/Property.h"
#include "renderer/context/DrawingContext.h"
#include "renderer/context/MultiPageDrawingContext.h"
#include "renderer/context/TextOperations.h"
#include "renderer/context/VectorDrawingContext.h"
#include "renderer/fonts/Glyphs.h"
#include "renderer/include/ZubRendererGlyphVector.h"
#include "renderer/include/ZubRendererResource.h"
#include "renderer/include/ZubRendererResourceCallback.h"
#include "renderer/object/MissingResources.h"
#include "renderer/object/DocumentFormat.h"
#include "renderer/object/ImageDrawing.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererPath.h"
#include "renderer/values/BlendMode.h"

namespace {

// Source and line values passed to CError::SetError for an invalid property name. They are fixed,
// so moving code in this file does not change the reported error.
constexpr const char* kSource = "..\\ZubRendererImpl";
constexpr int32_t kSetPropertyLine = 1195;
constexpr int32_t kGetPropertyLine = 1233;
constexpr int32_t kInvalidPropertyName = 99;
// cairo's largest image surface, in pixels along either side.
constexpr double kMaxSurfaceSide = 32767.0;
// cairo's coordinates are fixed-point numbers within about 2^23: a longer
// page side draws nothing right, and cairo's vector surfaces lose memory on
// such a page.
constexpr double kMaxPageSide = 8388608.0;
// Entries of the image, font, panel and glyph caches.
constexpr int32_t kImageCacheSize = 107;
// A 62nd distinct font puts the least recently used one out; text states that still hold it keep
// it alive.
constexpr int32_t kFontCacheSize = 61;
constexpr int32_t kPanelCacheSize = 97;
constexpr int32_t kGlyphCacheSize = 97;

// The copy rule of the status texts: at most size - 1 characters, the last
// byte of the buffer NUL.
void CopyCut(const char* a_pText, char* a_pBuffer, uint32_t a_Size) {
  // a_Size must be at least 1, since the unsigned a_Size - 1 wraps at 0; the caller turns 0 away.
  // With size 4, "error" becomes "err" and a NUL.
  strncpy(a_pBuffer, a_pText, a_Size - 1);
  a_pBuffer[a_Size - 1] = '\0';
}

// A current error left by an earlier call is moved to the last error and
// fails this one; otherwise the error state is cleared for it.
bool BeginPropertyCall() {
  CError* t_pError = CError::Get();
  // Without an error object there is no earlier error to find, and the call goes on.
  if (t_pError == nullptr) return true;
  if (t_pError->GetCurrentError() != 0) {
    CError::StoreLastError();
    return false;
  }
  CError::StoreLastError();
  CError::SetErrorText("");
  return true;
}

// The set belongs to the global object; callers copy its values at once and do not keep the
// pointer. Null when there is no global object.
const CPropertySet* ThreadDefaults() {
  const CRendererGlobal* t_pGlobal = CRendererGlobal::Get();
  return t_pGlobal != nullptr ? &t_pGlobal->GetDefaultProperties() : nullptr;
}

}  // namespace

ZubRendererImpl::ZubRendererImpl()
    : m_GlyphCache(createMissingGlyph, kGlyphCacheSize),
      m_PanelCache(createMissingPanel, kPanelCacheSize),
      m_FontCache(createMissingFont, kFontCacheSize),
      m_ImageCache(createMissingImage, kImageCacheSize) {
  // Copied, so that setProperty changes this renderer alone and not the defaults.
  if (const CPropertySet* t_pDefaults = ThreadDefaults()) m_Properties.CopyValues(*t_pDefaults);
}

ZubRendererImpl::~ZubRendererImpl() {
  // endDoc takes a Busy guard of its own, which is why a pending delete is cleared before the
  // destructor is run from such a guard.
  if (m_pContext != nullptr) endDoc();
}

ZubRendererImpl::Busy::Busy(ZubRendererImpl& a_Renderer) : m_Renderer(a_Renderer) {
  // Only the step from 0 to 1 is an outermost operation and gets a fresh replay budget. Calls
  // nested in it, say from a callback, share what is left.
  if (m_Renderer.m_Busy++ == 0) {
    m_Renderer.m_ReplayLeft = kReplayBudget;
    m_Renderer.m_BudgetTraced = false;
  }
}

// May delete the renderer. An operation therefore declares its guard ahead of its other locals, so
// that it is destroyed after them, and touches no member once the outermost guard is gone.
ZubRendererImpl::Busy::~Busy() {
  if (--m_Renderer.m_Busy == 0 && m_Renderer.m_DeletePending) {
    // The destructor's own operations must not come here again.
    m_Renderer.m_DeletePending = false;
    delete &m_Renderer;
  }
}

void ZubRendererImpl::release() {
  // Above 0 an operation further up the stack is still using this object, and deleting it here
  // would free it under that operation. The outermost Busy does it later.
  if (m_Busy > 0) {
    CError::Warning("RENDERER %p: deleted inside its own operation; it goes when that operation returns", Self());
    m_DeletePending = true;
    return;
  }
  delete this;
}

void ZubRendererImpl::endRecordingsLeftOpen(size_t a_Depth, const char* a_pCallback) {
  // a_Depth is the number of recordings open before the callback ran; those belong to the caller
  // and stay open.
  if (openRecordings() <= a_Depth) return;
  CError::Warning("RENDERER %p: %zu recordings left open by the resource callback's %s are ended", Self(),
                  openRecordings() - a_Depth, a_pCallback);
  // Goes back one recording at a time, as endResource does. With depth 1 and three open, two are
  // taken off, and the recorder that was current before the second start is current again.
  while (openRecordings() > a_Depth) {
    m_pRecorder = static_cast<ZubRenderer*>(m_RecorderStack.GetAt(m_RecorderStack.GetSize() - 1));
    m_RecorderStack.RemoveLast();
  }
}

void ZubRendererImpl::ReplayWithinBudget(ZubRendererImplPanel& a_Panel) {
  // The remaining count is passed by pointer, so replays nested in one outer call use up the same
  // budget. The warning comes once per outermost operation, because Busy clears the flag.
  if (!a_Panel.replay(this, &m_ReplayLeft) && !m_BudgetTraced) {
    m_BudgetTraced = true;
    CError::Warning("RENDERER %p: replays beyond %" PRIu64 " recorded operations in one call are not drawn", Self(),
                    kReplayBudget);
  }
}

const char* ZubRendererImpl::PropertyText(const char* a_pName) const {
  const CProperty* t_pProperty = m_Properties.GetProperty(a_pName);
  // A missing property and one without text both read as "", so callers never have to test for
  // null.
  const char* t_pText = t_pProperty != nullptr ? static_cast<const char*>(t_pProperty->GetString()) : nullptr;
  return t_pText != nullptr ? t_pText : "";
}

int32_t ZubRendererImpl::PropertyLong(const char* a_pName) const {
  const CProperty* t_pProperty = m_Properties.GetProperty(a_pName);
  // A missing property reads as 0, which startDoc takes as no resolution given.
  return t_pProperty != nullptr ? t_pProperty->GetLong() : 0;
}

int32_t ZubRendererImpl::setProperty(const char* a_pName, const char* a_pValue) {
  CError::Info("RENDERER %p: setProperty(\"%s\",\"%s\")", Self(), Name(a_pName), Name(a_pValue));
  // When an earlier call left an error, this one answers 0 and sets nothing, even for a valid name
  // and value.
  if (!BeginPropertyCall()) return 0;
  CError::Info("SetProperty %s", Name(a_pName));
  // A null or empty name means all properties: they take the default values again. Without
  // defaults nothing changes and the answer is 1.
  if (a_pName == nullptr || a_pName[0] == '\0') {
    const CPropertySet* t_pDefaults = ThreadDefaults();
    return t_pDefaults != nullptr ? m_Properties.CopyValues(*t_pDefaults) : 1;
  }
  if (CProperty* t_pProperty = m_Properties.GetProperty(a_pName)) {
    const int32_t t_Result = t_pProperty->SetValue(a_pValue);
    // Moved to the last error at once; left as the current error it would make the next property
    // call fail.
    if (t_Result == 0) CError::StoreLastError();
    return t_Result;
  }
  CError::Error("SetProperty %s failed", a_pName);
  CError::SetErrorText(a_pName);
  CError::SetError(kInvalidPropertyName, kSource, kSetPropertyLine, nullptr);
  CError::StoreLastError();
  return 0;
}

int32_t ZubRendererImpl::getProperty(const char* a_pName, char* a_pBuffer, int32_t a_Size) {
  CError::Info("RENDERER %p: getProperty(\"%s\",0x%" PRIxPTR ",%d)", Self(), Name(a_pName),
               reinterpret_cast<uintptr_t>(a_pBuffer), a_Size);
  if (!BeginPropertyCall()) return 0;
  CError::Info("Getting Property \"%s\"", Name(a_pName));
  if (a_pName != nullptr) {
    if (const CProperty* t_pProperty = m_Properties.GetProperty(a_pName)) {
      const int32_t t_Result = t_pProperty->GetValue(a_pBuffer, a_Size);
      if (t_Result == 0) CError::StoreLastError();
      return t_Result;
    }
    CError::Error("GetProperty %s failed", a_pName);
    // The name as plain text, so that a percent sign in it stays.
    CError::Error("%s", a_pName);
  } else {
    CError::Info("<null> GetProperty failed");
  }
  // Reached by a null name and by an unknown one; both fail with the same error.
  CError::SetError(kInvalidPropertyName, kSource, kGetPropertyLine, nullptr);
  CError::StoreLastError();
  return 0;
}

// Reports the drawing context's status, not the errors of the property calls. Without a document
// it is 0.
void ZubRendererImpl::getLastError(int32_t* a_pStatus) {
  if (a_pStatus == nullptr) return;
  *a_pStatus = m_pContext != nullptr ? m_pContext->status() : 0;
}

void ZubRendererImpl::getLastErrorText(char* a_pBuffer, uint32_t a_Size) {
  // Size 0 has to be turned away here, because CopyCut writes at least the closing NUL.
  if (a_pBuffer == nullptr || a_Size == 0) return;
  const char* t_pText = m_pContext != nullptr ? m_pContext->statusText() : nullptr;
  CopyCut(t_pText != nullptr ? t_pText : "", a_pBuffer, a_Size);
}

ZubRendererResource* ZubRendererImpl::createResource(int32_t a_Type) {
  CError::Info("RENDERER %p: createResource(%d)", Self(), a_Type);
  // The caller owns the result and deletes it. A type other than panel or image gives null.
  if (a_Type == ZubRendererResource::kPanel) return new ZubRendererImplPanel();
  // The caller's image survives being drawn.
  if (a_Type == ZubRendererResource::kImage) return new ZubRendererImplImage(true);
  return nullptr;
}

void ZubRendererImpl::startResource(ZubRendererResource* a_pResource) {
  CError::Info("RENDERER %p: startResource(%p)", Self(), static_cast<void*>(a_pResource));
  if (a_pResource == nullptr || a_pResource->type() != ZubRendererResource::kPanel) return;
  // Pushed even when it is null, so that each start has an entry for its end to take off.
  m_RecorderStack.Add(m_pRecorder);
  // A panel of the caller's own class, or one without a recording yet,
  // records nothing: its operations draw at once.
  auto* t_pPanel = dynamic_cast<ZubRendererImplPanel*>(a_pResource);
  m_pRecorder = t_pPanel != nullptr ? t_pPanel->recorder() : nullptr;
}

// Takes off the newest recording whichever panel is passed, so starts and ends must nest properly.
void ZubRendererImpl::endResource(ZubRendererResource* a_pResource) {
  CError::Info("RENDERER %p: endResource(%p)", Self(), static_cast<void*>(a_pResource));
  if (a_pResource == nullptr || a_pResource->type() != ZubRendererResource::kPanel) return;
  // An end without a start changes nothing.
  if (m_RecorderStack.IsEmpty()) return;
  m_pRecorder = static_cast<ZubRenderer*>(m_RecorderStack.GetAt(m_RecorderStack.GetSize() - 1));
  m_RecorderStack.RemoveLast();
}

void ZubRendererImpl::setResourceCallback(ZubRendererResourceCallback* a_pCallback) {
  CError::Info("RENDERER %p: setResourceCallback(0x%" PRIxPTR ")", Self(), reinterpret_cast<uintptr_t>(a_pCallback));
  m_Relay.setTarget(a_pCallback);
  // The caches and the drawing code see the relay, never the caller's object; null here means that
  // no callback is set, which is what they test for.
  m_pCallback = a_pCallback != nullptr ? &m_Relay : nullptr;
  // The caches keep their entries: a handle that was missed without a callback stays unresolved
  // after one is set.
  m_ImageCache.setCallback(m_pCallback);
  m_FontCache.setCallback(m_pCallback);
  m_FontCache.setOwner(this);
  m_PanelCache.setCallback(m_pCallback);
  m_GlyphCache.setCallback(m_pCallback);
}

void ZubRendererImpl::setResources(uintptr_t a_Resources) {
  CError::Info("RENDERER %p: setResources(%p)", Self(), Handle(a_Resources));
  // While recording, the handle goes into the recording and takes effect at replay; the renderer's
  // own handle stays as it is.
  if (m_pRecorder != nullptr) {
    m_pRecorder->setResources(a_Resources);
    return;
  }
  m_Resources = a_Resources;
}

void ZubRendererImpl::startDoc(double a_Width, double a_Height) {
  int32_t t_Dpi = PropertyLong("TiffResolution");
  // Missing or 0 means 72 dpi, where one point is one pixel.
  if (t_Dpi == 0) t_Dpi = 72;
  const double t_DpiValue = t_Dpi;
  CError::Info("RENDERER %p: startDoc() %f dpi", Self(), t_DpiValue);
  delete m_pContext;
  // Cleared at once, because an unsupported format makes no new context and the code below tests
  // this pointer.
  m_pContext = nullptr;
  // A path left unpainted belongs to the document that ends here.
  discardPath();

  CEPathString t_File(PropertyText("OutputFilename"));
  // Both separators are read; the files are named with '/'.
  t_File.Replace('\\', '/');
  const FormatChoice t_Format = ParseOutputFormat(PropertyText("OutputFormat"));
  if (t_File.GetLength() == 0) t_File = "output.png";
  CError::Info("RENDERER %p: startDoc() %s/%d @%f dpi", Self(), t_Format.token.c_str(), t_Format.version,
               t_DpiValue);
  if (const FormatRow* t_pRow = FindFormat(t_Format.token)) {
    // The format decides the extension when it has one, whatever the file name said.
    if (const char* t_pExtension = FormatExtension(*t_pRow)) t_File.SetExtension(t_pExtension);
    const DocumentSetup t_Setup{t_File, t_DpiValue, a_Width, a_Height, t_Format.version,
                                static_cast<uint32_t>(PropertyLong("PrinterHDC"))};
    // Only formats that need the page size at the start of the document are checked here; the
    // others have their pages checked in startPage.
    if (FormatTakesPageSize(*t_pRow) && !DocumentSizeFits(a_Width, a_Height)) {
      // Takes the place of a real context, so the calls that follow still find one although no
      // file is written. If memory runs out the pointer is null and startDoc stops below.
      m_pContext = new (std::nothrow) RefusedDrawingContext();
    } else {
      m_pContext = CreateFormatContext(*t_pRow, t_Setup);
    }
  } else {
    // The context stays null, and startPage, endPage and endDoc then return without drawing.
    CError::Info("Unsupported format string \"%s\"", t_Format.token.c_str());
  }

  const CProperty* t_pAlign = m_Properties.GetProperty("ImageAlign");
  // One property switches both flags; a missing property leaves them off.
  m_SnapClips = m_BufferPaths = (t_pAlign != nullptr && t_pAlign->GetBool() != 0) ? 1 : 0;
  if (m_pContext == nullptr) return;
  // Off unless the property names a mode, which then replaces this setting.
  m_pContext->setAntialias(CAIRO_ANTIALIAS_NONE);
  const char* t_pVector = PropertyText("AntiAliasingVector");
  if (t_pVector[0] != '\0') m_pContext->applyAntialias(DrawingContext::parseAntialias(t_pVector));
  m_pContext->setResolution(t_DpiValue, t_DpiValue);
  m_pContext->restrictOutputVersion();
}

bool ZubRendererImpl::DocumentSizeFits(double a_Width, double a_Height) {
  // Written as conditions that must hold, so a NaN fails its comparison and is refused; infinity
  // fails the upper bound.
  if (a_Width > 0.0 && a_Height > 0.0 && a_Width <= kMaxPageSide && a_Height <= kMaxPageSide) return true;
  CError::Warning("RENDERER %p: startDoc: page size %f x %f refused, no file is written", Self(), a_Width, a_Height);
  return false;
}

bool ZubRendererImpl::PageFits(double a_Width, double a_Height, double a_XDpi, double a_YDpi) {
  // The negated form also refuses NaN, which a test for <= 0 would let through.
  if (!(a_Width > 0.0 && a_Height > 0.0)) {
    CError::Warning("RENDERER %p Context %p: startPage: empty page box %4.3f x %4.3f refused", Self(), Ctx(), a_Width,
                 a_Height);
    return false;
  }
  if (a_Width > kMaxPageSide || a_Height > kMaxPageSide) {
    CError::Warning("RENDERER %p Context %p: startPage: page box %4.3f x %4.3f beyond cairo's coordinates refused",
                 Self(), Ctx(), a_Width, a_Height);
    return false;
  }
  // Zero, negative, infinite and NaN resolutions are refused before they enter the pixel count
  // below.
  if (!(std::isfinite(a_XDpi) && a_XDpi > 0.0 && std::isfinite(a_YDpi) && a_YDpi > 0.0)) {
    CError::Warning("RENDERER %p Context %p: startPage: resolution %f x %f dpi refused", Self(), Ctx(), a_XDpi, a_YDpi);
    return false;
  }
  // Only raster pages are images of their own at the context's resolution.
  auto* t_pPages = dynamic_cast<MultiPage_DrawingContext*>(m_pContext);
  if (t_pPages == nullptr || !t_pPages->isRaster()) return true;
  // Points to pixels, with a partial pixel counted as a whole one: 595 points at 300 dpi give
  // 2479.17, so 2480 columns.
  const double t_Columns = std::ceil(a_Width * a_XDpi / 72.0);
  const double t_Rows = std::ceil(a_Height * a_YDpi / 72.0);
  // At 72 dpi a side of 32767 points still fits; at 300 dpi the limit is already reached near 7864
  // points.
  if (t_Columns <= kMaxSurfaceSide && t_Rows <= kMaxSurfaceSide) return true;
  CError::Warning("RENDERER %p Context %p: startPage: page of %.0f x %.0f pixels refused", Self(), Ctx(), t_Columns,
               t_Rows);
  return false;
}

void ZubRendererImpl::startPage(int32_t a_Page, double a_X0, double a_Y0, double a_X1, double a_Y1,
                                int32_t a_PixelWidth, int32_t a_PixelHeight) {
  CError::Info("RENDERER %p Context %p: startPage(%d, %4.3f, %4.3f, %4.3f, %4.3f, %d, %d)", Self(), Ctx(), a_Page,
               a_X0, a_Y0, a_X1, a_Y1, a_PixelWidth, a_PixelHeight);
  const Busy t_Busy(*this);
  if (m_pContext == nullptr) return;
  // The corners may come in any order: (40, 30) to (0, 0) gives left 0, top 0, width 40 and height
  // 30.
  const double t_Left = std::min(a_X0, a_X1);
  const double t_Top = std::min(a_Y0, a_Y1);
  const double t_Width = std::fabs(a_X1 - a_X0);
  const double t_Height = std::fabs(a_Y1 - a_Y0);
  // The pixel sizes' resolution is taken only with the page, so that a
  // refused page leaves the document's resolution to the pages after it.
  double t_XDpi = m_pContext->holder().xDpi();
  double t_YDpi = m_pContext->holder().yDpi();
  // A context with several pages keeps a resolution for its pages, which counts here instead of
  // the holder's.
  if (auto* t_pPages = dynamic_cast<MultiPage_DrawingContext*>(m_pContext)) {
    t_XDpi = t_pPages->pageXDpi();
    t_YDpi = t_pPages->pageYDpi();
  }
  bool t_NewDpi = false;
  if (a_PixelWidth > 0) {
    // One resolution serves both axes, and a given width wins over a height: 80 pixels over 40
    // points make 80 x 72 / 40 = 144 dpi. A width of 0 gives infinity here, and PageFits refuses
    // that box.
    t_XDpi = t_YDpi = a_PixelWidth * 72.0 / t_Width;
    t_NewDpi = true;
  } else if (a_PixelHeight > 0) {
    t_XDpi = t_YDpi = a_PixelHeight * 72.0 / t_Height;
    t_NewDpi = true;
  }
  if (!PageFits(t_Width, t_Height, t_XDpi, t_YDpi)) {
    m_pContext->refusePage();
    return;
  }
  if (t_NewDpi) m_pContext->setResolution(t_XDpi, t_YDpi);
  m_pContext->startPage(a_Page, 0.0, 0.0, t_Width, t_Height);
  // The page itself starts at (0, 0), so the box's corner is moved there: with a box from (10,
  // 20), the point (10, 20) lands on the origin.
  m_pContext->translateCtm(-t_Left, -t_Top);
  m_pContext->resetClip();
  static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
  m_pContext->clear(kWhite, 1.0);
  applyBlendMode(m_pContext->cairo(), "Normal");
}

void ZubRendererImpl::endPage() {
  CError::Info("RENDERER %p Context %p: endPage()", Self(), Ctx());
  const Busy t_Busy(*this);
  // Before the test for a context, so a path left unpainted never reaches the next page.
  discardPath();
  if (m_pContext == nullptr) return;
  // An error is only traced; the page is ended all the same.
  if (const int32_t t_Status = m_pContext->status(); t_Status != 0) {
    const char* t_pText = m_pContext->statusText();
    CError::Warning("EndPage: error %d: %s", t_Status, t_pText != nullptr ? t_pText : "(null)");
  }
  m_pContext->endPage();
}

void ZubRendererImpl::endDoc() {
  CError::Info("RENDERER %p Context %p: endDoc()", Self(), Ctx());
  const Busy t_Busy(*this);
  if (m_pContext == nullptr) return;
  m_pContext->endDoc();
  delete m_pContext;
  // A second endDoc, or the destructor after this one, then finds no document and does nothing.
  m_pContext = nullptr;
}

void ZubRendererImpl::setImageWriter(ZubRendererImageWriter* a_pWriter) {
  // Needs an open document; before startDoc the writer is dropped, and the next document has to be
  // given it again.
  if (m_pContext != nullptr) m_pContext->holder().setImageWriter(a_pWriter);
}

void ZubRendererImpl::doEndText() {
  CError::Info("RENDERER %p: doEndText()", Self());
  if (m_pRecorder != nullptr) m_pRecorder->doEndText();
  // Also while recording: the clip of the text object is the page's.
  if (m_pContext != nullptr) endTextObject(*m_pContext);
}

ZubRendererGlyphVector* ZubRendererImpl::createGlyphVector(int32_t a_Count) {
  return new ZubRendererImplGlyphVector(a_Count);
}

int32_t ZubRendererImpl::doDrawText(const char* a_pText, int32_t a_Length) {
  const Busy t_Busy(*this);
  if (m_pRecorder != nullptr) return m_pRecorder->doDrawText(a_pText, a_Length);
  // Held as a shared pointer through the callback, which may set other fonts and push this one out
  // of the cache.
  const std::shared_ptr<ZubRendererImplFont> t_pFont = currentFont();
  // 0 without a callback or a current font; while recording, the answer is the recorder's.
  if (m_pCallback == nullptr || t_pFont == nullptr) return 0;
  return m_pCallback->drawText(t_pFont->fontHandle(), a_pText, a_Length);
}

void ZubRendererImpl::drawImage(ZubRendererImageResource* a_pImage) {
  CError::Info("RENDERER %p Context %p: rendering image %p", Self(), Ctx(), static_cast<void*>(a_pImage));
  // Only the renderer's own images have pixels to draw; one whose keep flag
  // is clear (an inline image) is done afterwards.
  auto* t_pImage = dynamic_cast<ZubRendererImplImage*>(a_pImage);
  if (t_pImage == nullptr) return;
  drawImageBuffers(*this, t_pImage->image(), t_pImage->mask(), t_pImage->matrix());
  // An image with its keep flag clear is gone after this call, so the caller must not use the
  // pointer again.
  if (!t_pImage->keep()) delete t_pImage;
}

void ZubRendererImpl::drawImage(uintptr_t a_First, uintptr_t a_Second) {
  CError::Info("RENDERER %p: drawImage(%p,%p)", Self(), Handle(a_First), Handle(a_Second));
  const Busy t_Busy(*this);
  if (m_pCallback == nullptr) return;
  // Loaded now, also while recording: the recording keeps the image.
  const bool t_Recording = m_pRecorder != nullptr;
  // The keep flag follows the recording: a recorded image must survive its replays, an image drawn
  // at once is deleted by drawImage.
  auto* t_pImage = new ZubRendererImplImage(t_Recording);
  m_pCallback->loadInlineImage(a_First, a_Second, t_pImage);
  // The callback may have ended the recording meanwhile.
  if (m_pRecorder != nullptr && t_Recording) {
    m_pRecorder->drawImage(t_pImage);
    return;
  }
  drawImage(static_cast<ZubRendererImageResource*>(t_pImage));
  // Only for a recording that the callback ended: the image was made with keep set, so drawImage
  // left it and no recorder took it. In the other case drawImage has already deleted it.
  if (t_Recording) delete t_pImage;
}

// Each routed operation: its trace line, then the recorder of the panel
// being recorded, else the drawing context's part by its kind
// (RendererOperations.h).
#define ZUB_DEFINE_OPERATION(a_Kind, a_Name, a_Parameters, a_Arguments, a_Format, ...) \
  void ZubRendererImpl::a_Name a_Parameters {                                         \
    CError::Info(a_Format, __VA_ARGS__);                                              \
    const Busy t_Busy(*this);                                                         \
    if (m_pRecorder != nullptr) {                                                     \
      m_pRecorder->a_Name a_Arguments;                                                \
    }                                                                                 \
    ZUB_ROUTE_##a_Kind(a_Name, a_Arguments)                                           \
  }
// Defines a method for each entry of the list. An entry with a new kind also needs a ZUB_ROUTE_
// macro of that name.
ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DEFINE_OPERATION)
#undef ZUB_DEFINE_OPERATION

int32_t ZubRendererImpl::getFontAntialias() { return DrawingContext::parseAntialias(PropertyText("AntiAliasingFont")); }

// Works out a matrix that puts the rectangle's device box on whole pixels, by stretching and
// moving the current matrix in device space. It is only returned; the context keeps its own.
Matrix ZubRendererImpl::snapToDevicePixels(double a_X0, double a_Y0, double a_X1, double a_Y1, double a_Tolerance) {
  if (m_pContext == nullptr) return Matrix();
  const Matrix t_Ctm = m_pContext->getCtm();
  const cairo_matrix_t t_Cairo = t_Ctm.toCairo();
  double t_Xs[4] = {a_X0, a_X1, a_X1, a_X0};
  double t_Ys[4] = {a_Y0, a_Y0, a_Y1, a_Y1};
  // All four corners are transformed, since under a rotation any of them can be the outermost one.
  for (int t_Corner = 0; t_Corner < 4; ++t_Corner) cairo_matrix_transform_point(&t_Cairo, &t_Xs[t_Corner], &t_Ys[t_Corner]);
  struct Axis {
    double min, max, newMin, newMax, scale;
  };
  auto t_Snap = [a_Tolerance](const double* a_pValues) {
    Axis t_Axis{};
    t_Axis.min = *std::min_element(a_pValues, a_pValues + 4);
    t_Axis.max = *std::max_element(a_pValues, a_pValues + 4);
    // The lower edge goes down to a whole pixel unless it lies within the tolerance below the next
    // one: with 0.1, 4.5 becomes 4 and 4.95 becomes 5.
    t_Axis.newMin = std::ceil(t_Axis.min) - t_Axis.min < a_Tolerance ? std::ceil(t_Axis.min) : std::floor(t_Axis.min);
    // The upper edge is the mirror case: with 0.1, 10.5 becomes 11 and 10.05 becomes 10.
    t_Axis.newMax = t_Axis.max - std::floor(t_Axis.max) < a_Tolerance ? std::floor(t_Axis.max) : std::ceil(t_Axis.max);
    // Both edges met on one pixel line, and the box would vanish. It grows by one pixel on the
    // side where it sticks out further: 4.95 to 5.08 snaps to 5 and 5, then becomes 5 to 6. A tie
    // grows the lower side.
    if (std::fabs(t_Axis.newMax - t_Axis.newMin) < DBL_EPSILON) {
      if (std::fabs(t_Axis.newMax - t_Axis.max) > std::fabs(t_Axis.min - t_Axis.newMin)) {
        t_Axis.newMax += 1.0;
      } else {
        t_Axis.newMin -= 1.0;
      }
    }
    const double t_Span = t_Axis.max - t_Axis.min;
    // A box without extent keeps scale 1, which avoids a division by zero.
    t_Axis.scale = std::fabs(t_Span) < DBL_EPSILON ? 1.0 : (t_Axis.newMax - t_Axis.newMin) / t_Span;
    return t_Axis;
  };
  const Axis t_X = t_Snap(t_Xs);
  const Axis t_Y = t_Snap(t_Ys);
  // The order matters: the lower edge goes to 0, the scale acts there, then the box moves to its
  // new edge. For 4.95 to 10.05 the scale is 5 / 5.1, and 10.05 becomes 5.1 x 5 / 5.1 + 5 = 10.
  Matrix t_Result = multiplyMatrix(t_Ctm, Matrix(1, 0, 0, 1, -t_X.min, -t_Y.min));
  t_Result = multiplyMatrix(t_Result, Matrix(t_X.scale, 0, 0, t_Y.scale, 0, 0));
  return multiplyMatrix(t_Result, Matrix(1, 0, 0, 1, t_X.newMin, t_Y.newMin));
}
