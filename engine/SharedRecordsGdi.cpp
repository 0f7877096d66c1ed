// The records that own graphics objects: the text-window font record, the control text font
// and the colour entries.
#include "engine/SharedRecords.h"

#include "graphics/Fonts.h"
#include "platform/Gdi.h"

namespace {

constexpr WCHAR kDefaultChineseFace[] = u"宋体";
constexpr WCHAR kDefaultLatinFace[] = u"Arial";
constexpr int kDefaultFontSize = 12;
constexpr int kMaxFontSize = 64;

// An empty name counts as missing, just like null, so a record never ends up with a blank face.
OwnedText FaceOrDefault(const WCHAR* face, const WCHAR* fallback) {
  return CopyOwnedText(face && face[0] != 0 ? face : fallback);
}

// At most 64; 0 stands for the default size. Negative sizes are kept as given.
int FontSize(int size) {
  // For example, 100 becomes 64, 0 becomes 12 and -16 passes through unchanged.
  if (size > kMaxFontSize) size = kMaxFontSize;
  return size == 0 ? kDefaultFontSize : size;
}

// Nulling the handle makes a second call harmless and tells the lazy getters to create the object
// again.
void DeleteHandle(HGDIOBJ* handle) {
  if (*handle) DeleteObject(*handle);
  *handle = nullptr;
}

}  // namespace

ZV_DLG_FONT_T::ZV_DLG_FONT_T()
    : chineseFace(CopyOwnedText(kDefaultChineseFace)), latinFace(CopyOwnedText(kDefaultLatinFace)) {}

ZV_DLG_FONT_T::~ZV_DLG_FONT_T() { DeleteFonts(); }

// Handles handed out earlier by the two font getters die here, so callers must not keep them
// across Set, Reset or the record's destruction.
void ZV_DLG_FONT_T::DeleteFonts() {
  DeleteHandle(&chineseFont);
  DeleteHandle(&latinFont);
}

void ZV_DLG_FONT_T::Reset() {
  DeleteFonts();
  chineseFace = CopyOwnedText(kDefaultChineseFace);
  latinFace = CopyOwnedText(kDefaultLatinFace);
  chineseSize = kDefaultFontSize;
  latinSize = kDefaultFontSize;
  chineseBold = 0;
  latinBold = 0;
  color1 = kDefaultColor1;
  color2 = kDefaultColor2;
}

void ZV_DLG_FONT_T::Set(const WCHAR* chineseFaceIn, const WCHAR* latinFaceIn, int chineseSizeIn, int latinSizeIn,
                        int chineseBoldIn, int latinBoldIn, COLORREF color1In, COLORREF color2In) {
  // The inputs may be this record's own faces: copy before replacing.
  OwnedText chinese = FaceOrDefault(chineseFaceIn, kDefaultChineseFace);
  OwnedText latin = FaceOrDefault(latinFaceIn, kDefaultLatinFace);
  chineseFace = std::move(chinese);
  latinFace = std::move(latin);
  chineseSize = FontSize(chineseSizeIn);
  latinSize = FontSize(latinSizeIn);
  chineseBold = chineseBoldIn;
  latinBold = latinBoldIn;
  color1 = color1In;
  color2 = color2In;
  // The cached fonts were built from the old face, size and weight. Dropping them makes the next
  // getter call build from the new values.
  DeleteFonts();
}

// Any output may be null and is then skipped. The faces go out as copies, so they outlive later
// changes to this record.
void ZV_DLG_FONT_T::Get(OwnedText* chineseFaceOut, OwnedText* latinFaceOut, int* chineseSizeOut, int* latinSizeOut,
                        int* chineseBoldOut, int* latinBoldOut, COLORREF* color1Out, COLORREF* color2Out) const {
  if (chineseFaceOut) *chineseFaceOut = CopyOwnedText(chineseFace.get());
  if (latinFaceOut) *latinFaceOut = CopyOwnedText(latinFace.get());
  if (chineseSizeOut) *chineseSizeOut = chineseSize;
  if (latinSizeOut) *latinSizeOut = latinSize;
  if (chineseBoldOut) *chineseBoldOut = chineseBold;
  if (latinBoldOut) *latinBoldOut = latinBold;
  if (color1Out) *color1Out = color1;
  if (color2Out) *color2Out = color2;
}

// The font is created on first use and cached. The record keeps ownership, so callers must not
// delete the handle; if creation gives null, the next call tries again.
HFONT ZV_DLG_FONT_T::GetChineseFont() {
  if (!chineseFont) chineseFont = CreateFontEx(chineseSize, chineseFace.get(), 0, chineseBold);
  return chineseFont;
}

HFONT ZV_DLG_FONT_T::GetEnglishFont() {
  if (!latinFont) latinFont = CreateFontEx(latinSize, latinFace.get(), 0, latinBold);
  return latinFont;
}

CtrlTextFont::CtrlTextFont() : face(CopyOwnedText(kDefaultChineseFace)) {}

CtrlTextFont::~CtrlTextFont() { DeleteHandle(&font); }

// The pen takes the colour it finds on the first call. A later change of colour shows only after
// FreeGdiObjects has dropped the cached pen; the brush works the same way.
HPEN ColorItem::GetPen() {
  if (!pen) pen = CreatePen(PS_SOLID, 1, color);
  return pen;
}

HBRUSH ColorItem::GetBrush() {
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

void ColorItem::FreeGdiObjects() {
  DeleteHandle(&pen);
  DeleteHandle(&brush);
}

void CopyColorList(ColorList* destination, const ColorList& source) {
  // Copying a list onto itself must stop here, because the clear below would empty the source
  // before it is read.
  if (!destination || destination == &source) return;
  destination->clear();
  destination->reserve(source.size());
  for (const auto& item : source) {
    // Only colour and alpha are copied. Each copy creates its own pen and brush, so no handle has
    // two owners. Null entries are dropped, which can make the result shorter than the source.
    if (item) destination->push_back(std::make_unique<ColorItem>(item->color, item->alpha));
  }
}
