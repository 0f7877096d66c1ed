/*
 * Fills one skin description from the reader's parsed one. LoadDefaultSkin has the reader parse
 * the built-in XML if it holds no data yet, copies the margins one by one, and leaves the
 * composition/candidate block to CopyTo. CopyTo in turn sends fonts and ground colours through the
 * two small helpers here and colour lists through CopyColorList.
 */
#include "defaultskin/DefaultXmlData.h"

#include <algorithm>

#include "defaultskin/DefaultSkinXml.h"

namespace {

constexpr int32_t kDefaultTextMargin = 3;

void CopyFont(const ZV_DLG_FONT_T& from, ZV_DLG_FONT_T* to) {
  to->Set(from.chineseFace.get(), from.latinFace.get(), from.chineseSize, from.latinSize, from.chineseBold,
          from.latinBold, from.color1, from.color2);
}

// Only colour and alpha travel. The target drops its own GDI objects, because ones made for its
// old colour would no longer match.
void CopyGroundColor(const ColorItem& from, ColorItem* to) {
  to->color = from.color;
  to->alpha = from.alpha;
  to->FreeGdiObjects();
}

}  // namespace

// The four arrays have no initialisers in the class, so without these fills they would hold
// indeterminate values until a copy or parse wrote them.
DefaultCompCandData::DefaultCompCandData() {
  std::fill(std::begin(compTextMargin), std::end(compTextMargin), kDefaultTextMargin);
  std::fill(std::begin(candTextMargin), std::end(candTextMargin), kDefaultTextMargin);
  std::fill(std::begin(compFillet), std::end(compFillet), 0);
  std::fill(std::begin(candFillet), std::end(candFillet), 0);
}

DefaultCompCandData::~DefaultCompCandData() = default;

void DefaultCompCandData::CopyTo(DefaultCompCandData* destination) const {
  // Copying onto itself would hand each font its own text pointers as the new value, so that case
  // ends here.
  if (!destination || destination == this) return;
  CopyFont(compFont, &destination->compFont);
  CopyFont(candFont, &destination->candFont);
  CopyFont(smallFont, &destination->smallFont);
  for (int i = 0; i < 4; ++i) {
    // The clamp touches only the copy: a source margin of -2 arrives as 0 and 3 stays 3, while the
    // source keeps its -2.
    destination->compTextMargin[i] = std::max<int32_t>(compTextMargin[i], 0);
    destination->candTextMargin[i] = std::max<int32_t>(candTextMargin[i], 0);
  }
  CopyColorList(&destination->cursorColors, cursorColors);
  CopyColorList(&destination->compBorderColors, compBorderColors);
  CopyColorList(&destination->candBorderColors, candBorderColors);
  CopyColorList(&destination->segmentLineColors, segmentLineColors);
  CopyGroundColor(compGroundColor, &destination->compGroundColor);
  CopyGroundColor(candGroundColor, &destination->candGroundColor);
  std::copy(std::begin(compFillet), std::end(compFillet), destination->compFillet);
  std::copy(std::begin(candFillet), std::end(candFillet), destination->candFillet);
  destination->segmentLineLeftMargin = segmentLineLeftMargin;
  destination->segmentLineRightMargin = segmentLineRightMargin;
  destination->pageButtonRightMargin = pageButtonRightMargin;
  destination->pageButtonGap = pageButtonGap;
}

int CDefaultXmlData::LoadDefaultSkin(CDefaultSkinXml* reader) {
  if (!reader) return 0;
  int result = 1;
  // The parse result is kept for the return value only; the copy below runs whether or not the
  // parse succeeded.
  if (!reader->GetParsedData()) {
    reader->ResetParsedData();
    result = reader->LoadDefaultXml(reader->GetModuleHandle());
  }
  const CDefaultXmlData* parsed = reader->GetParsedData();
  // When the reader's data is this very object, the values are already in place.
  if (parsed == this) return result;
  buttonLeftMargin = parsed->buttonLeftMargin;
  buttonTopMargin = parsed->buttonTopMargin;
  buttonGap = parsed->buttonGap;
  backgroundLeftMargin = parsed->backgroundLeftMargin;
  backgroundTopMargin = parsed->backgroundTopMargin;
  backgroundRightMargin = parsed->backgroundRightMargin;
  backgroundBottomMargin = parsed->backgroundBottomMargin;
  parsed->compCand.CopyTo(&compCand);
  return result;
}
