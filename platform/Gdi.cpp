// Device contexts, objects, selection and the layer's settings.
#include "platform/Gdi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/GdiInternal.h"

namespace {

// Keeps device contexts and drawing objects in plain memory, with no window system behind them. A
// context's state points at one bitmap, font, pen and brush, and every non-stock object counts the
// states, current or saved, that point at it. Selecting, saving, restoring and deleting contexts
// move those counts, and an object can be deleted only when its count is zero. Drawing code then
// reaches the selected bitmap's pixels through GdiSurfaceOf and the selected font's face through
// GdiFaceOf.
constexpr uint64_t kMaxSectionBytes = 268435456;

// These settings belong to the process, not to a context, so a change shows at the next query even
// on contexts that already exist.
std::atomic<int> g_logPixels{96};
std::atomic<UINT> g_fontSmoothing{FE_FONTSMOOTHINGSTANDARD};
std::atomic<int> g_screenWidth{1920};
std::atomic<int> g_screenHeight{1080};

// The objects a new context starts with. They are never written after construction: stock
// objects are not counted, and the stock font's face is realised per use, not cached in it.
GdiObject MakeStock(UINT kind, COLORREF colour) {
  GdiObject object;
  object.kind = kind;
  object.stock = true;
  object.colour = colour;
  return object;
}
GdiObject g_stockBitmap = MakeStock(OBJ_BITMAP, 0);
GdiObject g_stockFont = MakeStock(OBJ_FONT, 0);
GdiObject g_stockPen = MakeStock(OBJ_PEN, RGB(0, 0, 0));
GdiObject g_stockBrush = MakeStock(OBJ_BRUSH, RGB(255, 255, 255));

// Every slot gets a stock object, so no slot starts null, and no use has to be counted because
// Acquire and Release skip stock objects.
GdiDCState InitialState() {
  GdiDCState state;
  state.bitmap = &g_stockBitmap;
  state.font = &g_stockFont;
  state.pen = &g_stockPen;
  state.brush = &g_stockBrush;
  state.textColour = RGB(0, 0, 0);
  state.bkMode = OPAQUE;
  return state;
}

// A use is one state pointing at the object, so a bitmap selected once and then saved twice has
// three uses. Only bitmaps record a holder, because they alone are limited to one context at a
// time.
void Acquire(GdiObject* object, GdiDC* dc) {
  if (object->stock) return;
  ++object->uses;
  if (object->kind == OBJ_BITMAP) object->holder = dc;
}

void Release(GdiObject* object) {
  if (object->stock) return;
  // The holder stays until the last use goes: a bitmap replaced in the current state but still in
  // a saved level keeps belonging to its context.
  if (--object->uses == 0) object->holder = nullptr;
}

void AcquireState(const GdiDCState& state, GdiDC* dc) {
  Acquire(state.bitmap, dc);
  Acquire(state.font, dc);
  Acquire(state.pen, dc);
  Acquire(state.brush, dc);
}

void ReleaseState(const GdiDCState& state) {
  Release(state.bitmap);
  Release(state.font);
  Release(state.pen);
  Release(state.brush);
}

// The pointer leads into the given state, so writing through it changes the selection. Null means
// the kind cannot be selected.
GdiObject** SlotFor(GdiDCState& state, UINT kind) {
  switch (kind) {
    case OBJ_BITMAP:
      return &state.bitmap;
    case OBJ_FONT:
      return &state.font;
    case OBJ_PEN:
      return &state.pen;
    case OBJ_BRUSH:
      return &state.brush;
    default:
      return nullptr;
  }
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing and 0 is
// returned, never a partial record.
template <class Record>
int CopyOut(const Record& record, int size, void* out) {
  if (out == nullptr) return static_cast<int>(sizeof(Record));
  if (size < static_cast<int>(sizeof(Record))) return 0;
  std::memcpy(out, &record, sizeof(Record));
  return static_cast<int>(sizeof(Record));
}

}  // namespace

// ---- Settings ----

void GdiSetLogPixels(int dpi) { g_logPixels = dpi > 0 ? dpi : 96; }
int GdiGetLogPixels() { return g_logPixels; }
void GdiSetFontSmoothingType(UINT type) { g_fontSmoothing = type; }
void GdiSetScreenSize(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}

// ---- Contexts ----

HDC CreateCompatibleDC(HDC) {
  auto* dc = new (std::nothrow) GdiDC;
  if (dc == nullptr) return nullptr;
  dc->state = InitialState();
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc->screen) return FALSE;
  ReleaseState(dc->state);
  // Saved levels hold uses of their own. Without this loop their objects would stay counted and
  // DeleteObject would refuse them for good.
  for (const GdiDCState& state : dc->saved) ReleaseState(state);
  delete dc;
  return TRUE;
}

HDC GetDC(const void* window) {
  // Only the whole screen, given as a null window, is available. Its context must be given back
  // with ReleaseDC, since DeleteDC refuses it.
  if (window != nullptr) return nullptr;
  auto* dc = new (std::nothrow) GdiDC;
  if (dc == nullptr) return nullptr;
  dc->screen = true;
  dc->state = InitialState();
  return dc;
}

int ReleaseDC(const void*, HDC dc) {
  if (dc == nullptr || !dc->screen) return 0;
  ReleaseState(dc->state);
  for (const GdiDCState& state : dc->saved) ReleaseState(state);
  delete dc;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return g_logPixels;
    case BITSPIXEL:
      return 32;
    case HORZRES:
      return g_screenWidth;
    case VERTRES:
      return g_screenHeight;
    default:
      return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || object == nullptr) return nullptr;
  GdiObject** slot = SlotFor(dc->state, object->kind);
  if (slot == nullptr) return nullptr;
  if (object->kind == OBJ_BITMAP) {
    if (dc->screen) return nullptr;
    // A bitmap used by another context is refused. One that this context already holds is
    // accepted, because it may be in a saved level and come back to the current state.
    if (!object->stock && object->uses > 0 && object->holder != dc) return nullptr;
  }
  GdiObject* previous = *slot;
  // Selecting the current object again leaves its count alone and still reports success.
  if (previous == object) return previous;
  Acquire(object, dc);
  *slot = object;
  // The caller may delete the returned object from here on, unless a saved level still uses it.
  Release(previous);
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  if (dc == nullptr) return nullptr;
  GdiObject** slot = SlotFor(dc->state, kind);
  return slot ? *slot : nullptr;
}

int SaveDC(HDC dc) {
  if (dc == nullptr) return 0;
  dc->saved.push_back(dc->state);
  // The copy and the current state each count as a use. Counting comes after push_back, so an
  // exception there leaves the counts unchanged.
  AcquireState(dc->state, dc);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  if (dc == nullptr || saved == 0) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Positive numbers are levels as SaveDC returned them, negative ones count back from the newest.
  // With three saved levels, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused below.
  const int target = saved > 0 ? saved : depth + saved + 1;  // the level to restore
  if (target < 1 || target > depth) return FALSE;
  // Levels above the target are dropped together with their uses, which leaves the target at the
  // back.
  while (static_cast<int>(dc->saved.size()) > target) {
    ReleaseState(dc->saved.back());
    dc->saved.pop_back();
  }
  ReleaseState(dc->state);
  dc->state = dc->saved.back();  // its uses move from the saved level to the current state
  dc->saved.pop_back();
  return TRUE;
}

// ---- Objects ----

namespace {

// Accepts only 32-bit uncompressed images with one plane and no file mapping. The caller's pointer
// is cleared first, so it is null after any failure.
HBITMAP MakeSection(const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset, bool zeroed) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1) return nullptr;
  const int64_t width = header.biWidth;
  // A negative height means the top row is stored first. It is widened before the sign change
  // because the lowest 32-bit value has no positive counterpart.
  const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  if (width <= 0 || height <= 0) return nullptr;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
  // The limit is inclusive: 8192 x 8192 pixels at 4 bytes come to exactly 268435456 and pass.
  if (bytes > kMaxSectionBytes) return nullptr;
  auto* object = new (std::nothrow) GdiObject;
  if (object == nullptr) return nullptr;
  object->kind = OBJ_BITMAP;
  object->width = static_cast<int32_t>(width);
  object->height = static_cast<int32_t>(height);
  object->bottomUp = header.biHeight > 0;
  PixelBlockPool& pool = PixelBlockPool::Instance();
  object->pixels = zeroed ? pool.Take(static_cast<size_t>(bytes)) : pool.TakeToOverwrite(static_cast<size_t>(bytes));
  if (!object->pixels) {
    delete object;
    return nullptr;
  }
  // The block belongs to the bitmap object, so the caller must not free this pointer or use it
  // after deleting the bitmap.
  if (bits != nullptr) *bits = object->pixels.get();
  return object;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
  return MakeSection(info, usage, bits, section, offset, true);
}

// Passes false for zeroed, so callers must not rely on what the pixels hold before they write
// them.
HBITMAP CreateDIBSectionToOverwrite(HDC, const BITMAPINFO* info, UINT usage, void** bits) {
  return MakeSection(info, usage, bits, nullptr, 0, false);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) return nullptr;
  auto* object = new (std::nothrow) GdiObject;
  if (object == nullptr) return nullptr;
  object->kind = OBJ_FONT;
  object->logFont = *font;
  // Whatever the caller passed, the name now ends inside the array, which code measuring its
  // length relies on. The face itself is opened later, by GdiFaceOf.
  object->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return object;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto* object = new (std::nothrow) GdiObject;
  if (object == nullptr) return nullptr;
  object->kind = OBJ_PEN;
  // Any style but PS_NULL draws solid, and a width of zero or less becomes 1.
  object->penStyle = style == PS_NULL ? PS_NULL : PS_SOLID;
  object->penWidth = std::max(width, 1);
  object->colour = colour;
  return object;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* object = new (std::nothrow) GdiObject;
  if (object == nullptr) return nullptr;
  object->kind = OBJ_BRUSH;
  object->colour = colour;
  return object;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Uses in saved levels count too, so an object no longer current may still be refused until its
  // context is restored or deleted.
  if (object == nullptr || object->stock || object->uses > 0) return FALSE;
  delete object;
  return TRUE;
}

UINT GetObjectType(HGDIOBJ object) { return object ? object->kind : 0; }

int GetObjectW(HGDIOBJ object, int size, void* out) {
  if (object == nullptr) return 0;
  switch (object->kind) {
    case OBJ_BITMAP: {
      BITMAP description{};
      description.bmPlanes = 1;
      if (object->stock) {  // the 1 x 1 monochrome bitmap a new memory context holds
        description.bmWidth = 1;
        description.bmHeight = 1;
        // One pixel of one bit takes a single byte, and bitmap rows are padded to 16 bits.
        description.bmWidthBytes = 2;
        description.bmBitsPixel = 1;
        return CopyOut(description, size, out);
      }
      description.bmWidth = object->width;
      description.bmHeight = object->height;
      // Rows of 4-byte pixels need no padding: a width of 100 gives 400 bytes.
      description.bmWidthBytes = object->width * 4;
      description.bmBitsPixel = 32;
      description.bmBits = object->pixels.get();
      return CopyOut(description, size, out);
    }
    case OBJ_FONT:
      return CopyOut(object->logFont, size, out);
    case OBJ_PEN: {
      LOGPEN pen{};
      pen.lopnStyle = static_cast<UINT>(object->penStyle);
      pen.lopnWidth.x = object->penWidth;
      pen.lopnColor = object->colour;
      return CopyOut(pen, size, out);
    }
    case OBJ_BRUSH: {
      LOGBRUSH brush{};
      brush.lbColor = object->colour;
      return CopyOut(brush, size, out);
    }
    default:
      return 0;
  }
}

// ---- System ----

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETFONTSMOOTHINGTYPE || param == nullptr) return FALSE;
  *static_cast<UINT*>(param) = g_fontSmoothing;
  return TRUE;
}

// Rounds to nearest with halves away from zero: 5 x 1 / 2 gives 3 and -5 x 1 / 2 gives -3. The
// result -1 also stands for a zero denominator or a quotient outside 32 bits.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t divisor = denominator;
  // Moving the sign to the product keeps the divisor positive, so the rounding below has only the
  // product's sign to consider.
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;
  }
  const int64_t half = divisor / 2;
  const int64_t rounded = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
  if (rounded > INT32_MAX || rounded < INT32_MIN) return -1;
  return static_cast<int>(rounded);
}

// ---- Inside the layer ----

GdiSurface GdiSurfaceOf(const GdiDC* dc) {
  GdiSurface surface;
  // The stock bitmap has no pixels to draw on, so a context without a selected section yields a
  // default surface.
  if (dc == nullptr || dc->state.bitmap == nullptr || dc->state.bitmap->stock) return surface;
  const GdiObject* bitmap = dc->state.bitmap;
  surface.bits = bitmap->pixels.get();
  surface.width = bitmap->width;
  surface.height = bitmap->height;
  surface.bottomUp = bitmap->bottomUp;
  return surface;
}

TextFace& GdiFaceOf(GdiDC* dc) {
  GdiObject* font = dc->state.font;
  // Read before any face is opened: if the generation moves on meanwhile, the face is stored under
  // the old number and the next call opens it again.
  const uint32_t generation = TextBackendGeneration();
  if (font->stock) {
    // The stock font is shared by every context; its face lives in the backend's cache only.
    thread_local std::shared_ptr<TextFace> stockFace;
    // Each thread keeps its own stock face and generation, so this cache needs no lock.
    thread_local uint32_t stockGeneration = 0;
    if (!stockFace || stockGeneration != generation) {
      stockFace = CurrentTextBackend().OpenFace(font->logFont);
      stockGeneration = generation;
    }
    return *stockFace;
  }
  // A new generation replaces the cached face, so callers should not keep the returned reference
  // across a backend change or the font's deletion.
  if (!font->face || font->faceGeneration != generation) {
    font->face = CurrentTextBackend().OpenFace(font->logFont);
    font->faceGeneration = generation;
  }
  return *font->face;
}

// Right and bottom are exclusive, and the rectangle is clipped to the surface: on one 100 pixels
// wide, left 90 and right 300 fill columns 90 to 99. An empty or reversed rectangle draws nothing.
void GdiFillSolid(const GdiSurface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom,
                  COLORREF colour) {
  if (!surface.Valid()) return;
  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(left, 0));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(top, 0));
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(right, surface.width));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(bottom, surface.height));
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  for (int32_t y = y0; y < y1; ++y) {
    uint8_t* p = surface.Row(y) + static_cast<size_t>(x0) * 4u;
    for (int32_t x = x0; x < x1; ++x, p += 4) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
      // Pixels are stored blue, green, red, then a byte that carries no colour. The fill clears
      // that byte, so any alpha kept there is lost.
      p[3] = 0;
    }
  }
}
