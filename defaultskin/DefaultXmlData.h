// The parsed built-in skin description: the status-bar margins and the composition/candidate
// block (fonts, text margins, caret, ground and border colours, segmentation line, page
// buttons). The built-in windows draw from one such object.
#pragma once

#include <cstdint>

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CDefaultSkinXml;

struct DefaultCompCandData {
  DefaultCompCandData();
  ~DefaultCompCandData();
  DefaultCompCandData(const DefaultCompCandData&) = delete;
  DefaultCompCandData& operator=(const DefaultCompCandData&) = delete;

  // Deep copy into destination: fonts through ZV_DLG_FONT_T::Set, text margins raised to 0,
  // fresh colour entries without pen or brush, the remaining values as they are.
  void CopyTo(DefaultCompCandData* destination) const;

  ZV_DLG_FONT_T compFont;
  ZV_DLG_FONT_T candFont;
  ZV_DLG_FONT_T smallFont;
  int32_t compTextMargin[4];  // left, top, right, bottom
  int32_t candTextMargin[4];
  ColorList cursorColors;
  ColorItem compGroundColor;
  ColorItem candGroundColor;
  int32_t compFillet[4];  // left-top, right-top, left-bottom, right-bottom
  ColorList compBorderColors;  // outermost line first
  int32_t candFillet[4];
  ColorList candBorderColors;
  int32_t segmentLineLeftMargin = 0;
  int32_t segmentLineRightMargin = 0;
  ColorList segmentLineColors;
  int32_t pageButtonRightMargin = 0;
  int32_t pageButtonGap = 0;
};

class CDefaultXmlData {
 public:
  CDefaultXmlData() = default;
  virtual ~CDefaultXmlData() = default;
  CDefaultXmlData(const CDefaultXmlData&) = delete;
  CDefaultXmlData& operator=(const CDefaultXmlData&) = delete;

  // Fills this object from the reader's parsed data, parsing the resource first when the
  // reader has none. The result of that parse, or 1 when nothing was parsed.
  int LoadDefaultSkin(CDefaultSkinXml* reader);

  int32_t buttonLeftMargin = 0;
  int32_t buttonTopMargin = 0;
  int32_t buttonGap = 0;
  int32_t backgroundLeftMargin = 0;
  int32_t backgroundTopMargin = 0;
  int32_t backgroundRightMargin = 0;
  int32_t backgroundBottomMargin = 0;
  DefaultCompCandData compCand;
};
