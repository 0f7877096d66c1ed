/*
 * Turns the default skin description from XML into the values held by parsed_. LoadDefaultXml
 * fetches the resource text, ParseXmlText builds the document, and ParseSkin walks it from the
 * root down, handing each element to the method for its section. Elements directly under the root
 * are told apart by tag, deeper ones by their "name" attribute, and unknown ones are passed over.
 * The section methods write straight into parsed_ without checking it, so it must exist before
 * they run; ParseXmlText sees to that. Parsing again writes over the earlier values, and sections
 * absent from the new text keep what they had.
 */
#include "defaultskin/DefaultSkinXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "defaultskin/DefaultXmlData.h"
#include "platform/Module.h"
#include "platform/WinString.h"

namespace {

constexpr char kName[] = "name";

// The attribute as a decimal integer (as wcstol reads base 10), or fallback when missing.
int32_t ReadInt(const TiXmlElement* element, const char* name, int32_t fallback) {
  // The fallback covers a missing attribute, not a malformed one: with fallback 12, no attribute
  // gives 12 but "abc" gives 0.
  std::u16string text;
  if (!GetXmlAttributeW(name, &text, element)) return fallback;
  return WcsToL10(text.c_str());
}

// The attribute as hexadecimal (as "%x" reads it), 0 when missing or unreadable.
COLORREF ReadHex(const TiXmlElement* element, const char* name) {
  // A result of 0 may mean black, a missing attribute or unreadable text; callers cannot tell
  // these apart. "1F" gives 31.
  std::u16string text;
  uint32_t value = 0;
  if (!GetXmlAttributeW(name, &text, element) || !ScanHex(text.c_str(), &value)) return 0;
  return value;
}

// The attribute as text; false when missing.
bool ReadText(const TiXmlElement* element, const char* name, std::u16string* out) {
  return GetXmlAttributeW(name, out, element) != 0;
}

// Compares the value of the "name" attribute, not the tag, and is case-sensitive.
bool HasName(const TiXmlElement* element, const char16_t* name) {
  std::u16string text;
  return GetXmlAttributeW(kName, &text, element) && text == name;
}

// The returned pointer belongs to face, so that string must stay alive and unchanged while the
// pointer is in use. An attribute that is present but empty gives an empty string, not null.
const WCHAR* FaceOrNull(bool present, const std::u16string& face) { return present ? face.c_str() : nullptr; }

}  // namespace

BOOL GetXmlAttributeW(const char* name, std::u16string* out, const TiXmlElement* element) {
  if (!element || !name || !out) return 0;
  const char* value = element->Attribute(name);
  // An attribute with an empty value passes this test, so it returns 1 with empty text.
  if (!value) return 0;
  *out = Utf8ToUtf16(value);
  return 1;
}

// Constructor and destructor are defined here because the header merely declares the document and
// data classes, and unique_ptr needs the complete types to delete them.
CDefaultSkinXml::CDefaultSkinXml() = default;

CDefaultSkinXml::~CDefaultSkinXml() = default;

// The returned pointer is still owned by parsed_. Pointers obtained earlier from GetParsedData
// dangle after this call. With the document gone, ParseSkin does nothing until new text is parsed.
CDefaultXmlData* CDefaultSkinXml::ResetParsedData() {
  document_.reset();
  parsed_ = std::make_unique<CDefaultXmlData>();
  return parsed_.get();
}

// Each failure returns before parsed_ is touched, so earlier parsed values survive while the
// document is already dropped. The result 1 means that the text was found and handed to the
// parser, not that it was well formed.
BOOL CDefaultSkinXml::LoadDefaultXml(HMODULE module) {
  document_.reset();
  HRSRC resource = FindResource(module, kDefaultSkinXmlId, "XML_FILE");
  if (!resource) return 0;
  const DWORD size = SizeofResource(module, resource);
  if (size == 0) return 0;
  const void* bytes = LoadResource(module, resource);
  if (!bytes) return 0;
  // The resource carries no terminator: parse a terminated copy.
  const std::string text(static_cast<const char*>(bytes), size);
  ParseXmlText(text.c_str());
  return 1;
}

void CDefaultSkinXml::ParseXmlText(const char* text) {
  document_ = std::make_unique<TiXmlDocument>();
  // Existing data is kept and written over, so constructor values remain for sections that the
  // text lacks. Call ResetParsedData first for a fresh start.
  if (!parsed_) parsed_ = std::make_unique<CDefaultXmlData>();
  // UTF-8 is stated outright to agree with GetXmlAttributeW, which decodes the values as UTF-8.
  // Null text leaves an empty document, for which ParseSkin finds no root and changes nothing.
  if (text) document_->Parse(text, nullptr, TIXML_ENCODING_UTF8);
  ParseSkin();
}

void CDefaultSkinXml::ParseSkin() {
  if (!document_) return;
  const TiXmlElement* root = document_->RootElement();
  if (!root) return;
  // The root's own tag is not checked. If a section occurs twice, both are parsed in document
  // order and the later values win.
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string name = child->ValueStr();
    if (name == "STATUS_BAR") {
      ParseStatusBar(child);
    } else if (name == "COMP_CAND") {
      ParseCompCand(child);
    }
  }
}

void CDefaultSkinXml::ParseStatusBar(const TiXmlElement* element) {
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (HasName(child, u"button_layout")) ParseButtonLayout(child);
  }
}

// A missing attribute stores 0 rather than keeping the old value. Keys must match the XML letter
// for letter, "mrgin" included, since a key that does not match reads as missing.
void CDefaultSkinXml::ParseButtonLayout(const TiXmlElement* element) {
  CDefaultXmlData* data = parsed_.get();
  data->buttonLeftMargin = ReadInt(element, "btnleftmrgin", 0);
  data->buttonTopMargin = ReadInt(element, "btntopmargin", 0);
  data->buttonGap = ReadInt(element, "btnbetweenMargin", 0);
  data->backgroundLeftMargin = ReadInt(element, "bkleftmrgin", 0);
  data->backgroundTopMargin = ReadInt(element, "bktopmrgin", 0);
  data->backgroundRightMargin = ReadInt(element, "bkrightmargin", 0);
  data->backgroundBottomMargin = ReadInt(element, "bkbottommrgin", 0);
}

void CDefaultSkinXml::ParseCompCand(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::u16string name;
    // An entry without a name cannot be assigned to a section and is skipped.
    if (!GetXmlAttributeW(kName, &name, child)) continue;
    if (name == u"comp_font") {
      ParseCompFont(child);
    } else if (name == u"cand_font") {
      ParseCandFont(child);
    } else if (name == u"comp_text_margin") {
      ParseTextMargin(child, data.compTextMargin);
    } else if (name == u"cand_text_margin") {
      ParseTextMargin(child, data.candTextMargin);
    } else if (name == u"cursor") {
      ParseCursor(child);
    } else if (name == u"comp_ground_color") {
      ParseCompGroundColor(child);
    } else if (name == u"cand_ground_color") {
      ParseCandGroundColor(child);
    } else if (name == u"comp_border") {
      ParseCompBorder(child);
    } else if (name == u"cand_border") {
      ParseCandBorder(child);
    } else if (name == u"segmentation_line") {
      ParseSegmentationLine(child);
    } else if (name == u"page_button") {
      ParsePageButton(child);
    }
  }
}

void CDefaultSkinXml::ParseCompFont(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  std::u16string chineseFace;
  std::u16string latinFace;
  const bool hasChinese = ReadText(element, "chfont_name", &chineseFace);
  const bool hasLatin = ReadText(element, "enfont_name", &latinFace);
  ZV_DLG_FONT_T& font = data.compFont;
  // The defaults differ by script: without attributes both sizes are 12, the Chinese face is not
  // bold and the Latin one is.
  font.Set(FaceOrNull(hasChinese, chineseFace), FaceOrNull(hasLatin, latinFace),
           ReadInt(element, "chfont_size", 12), ReadInt(element, "enfont_size", 12),
           ReadInt(element, "chfont_bold", 0), ReadInt(element, "enfont_bold", 1),
           ReadHex(element, "normal_color"), ReadHex(element, "halfselect_color"));
  // The small font takes its size for both scripts from the Chinese size: 12 gives 6, raised to 9,
  // while 30 gives 15. It reads font back, so Set must come first.
  const int smallSize = std::max(static_cast<int>(font.chineseSize * 0.5), 9);
  data.smallFont.Set(font.chineseFace.get(), font.latinFace.get(), smallSize, smallSize, font.chineseBold,
                     font.latinBold, font.color1, font.color2);
}

void CDefaultSkinXml::ParseCandFont(const TiXmlElement* element) {
  std::u16string face;
  // FaceOrNull takes face by reference and calls c_str() inside, after ReadText has filled the
  // string, so the order in which the arguments are evaluated does not matter.
  const WCHAR* faceOrNull = FaceOrNull(ReadText(element, "candfont_name", &face), face);
  const int size = ReadInt(element, "candfont_size", 12);
  std::u16string boldText;
  int chineseBold = 0;
  int latinBold = 1;
  // One attribute sets both bold values alike. Without it they differ: 0 for Chinese and 1 for
  // Latin.
  if (GetXmlAttributeW("candfont_bold", &boldText, element)) {
    chineseBold = latinBold = WcsToL10(boldText.c_str());
  }
  parsed_->compCand.candFont.Set(faceOrNull, faceOrNull, size, size, chineseBold, latinBold,
                                 ReadHex(element, "normal_color"), ReadHex(element, "halfselect_color"));
}

// The values sit on the first child element, not on element itself. Without a child the margins
// stay as they were; with one, a missing or negative side becomes 0. The order is left, top,
// right, bottom.
void CDefaultSkinXml::ParseTextMargin(const TiXmlElement* element, int32_t margin[4]) {
  const TiXmlElement* child = element->FirstChildElement();
  if (!child) return;
  const char* names[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) margin[i] = std::max<int32_t>(ReadInt(child, names[i], 0), 0);
}

void CDefaultSkinXml::ParseColorList(const TiXmlElement* element, ColorList* list, int32_t fillet[4]) {
  // Clearing first makes a second parse replace the list instead of lengthening it. Entries keep
  // document order, which matters for borders because InnerLines takes the last ones as the
  // innermost. The fillet array is left alone when no such child occurs.
  list->clear();
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (HasName(child, u"color")) {
      auto item = std::make_unique<ColorItem>();
      ParseColor(child, item.get());
      list->push_back(std::move(item));
    } else if (fillet && HasName(child, u"fillet")) {
      ParseFillet(child, fillet);
    }
  }
}

void CDefaultSkinXml::ParseCursor(const TiXmlElement* element) {
  ParseColorList(element, &parsed_->compCand.cursorColors, nullptr);
}

void CDefaultSkinXml::ParseGroundColor(const TiXmlElement* element, ColorItem* item) {
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (HasName(child, u"color")) ParseColor(child, item);
  }
}

void CDefaultSkinXml::ParseCompGroundColor(const TiXmlElement* element) {
  ParseGroundColor(element, &parsed_->compCand.compGroundColor);
}

void CDefaultSkinXml::ParseCandGroundColor(const TiXmlElement* element) {
  ParseGroundColor(element, &parsed_->compCand.candGroundColor);
}

void CDefaultSkinXml::ParseCompBorder(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  ParseColorList(element, &data.compBorderColors, data.compFillet);
}

void CDefaultSkinXml::ParseCandBorder(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  ParseColorList(element, &data.candBorderColors, data.candFillet);
}

void CDefaultSkinXml::ParseColor(const TiXmlElement* element, ColorItem* item) {
  item->color = ReadHex(element, "value");
  // Keeps the low eight bits instead of clamping: 256 becomes 0 and -1 becomes 255. A missing
  // alpha is 255.
  item->alpha = static_cast<BYTE>(ReadInt(element, "alpha", 255) & 0xFF);
  item->FreeGdiObjects();
}

// The corners go row by row, not clockwise: left top, right top, left bottom, right bottom. A
// missing corner becomes 0.
void CDefaultSkinXml::ParseFillet(const TiXmlElement* element, int32_t fillet[4]) {
  fillet[0] = ReadInt(element, "lefttopfillet", 0);
  fillet[1] = ReadInt(element, "righttopfillet", 0);
  fillet[2] = ReadInt(element, "leftbottomfillet", 0);
  fillet[3] = ReadInt(element, "rightbottomfillet", 0);
}

void CDefaultSkinXml::ParseSegmentationLine(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  data.segmentLineLeftMargin = ReadInt(element, "leftmargin", 0);
  data.segmentLineRightMargin = ReadInt(element, "rightmargin", 0);
  // The margins come from attributes of this element, the colours from its children. Null is
  // passed because a line has no corners.
  ParseColorList(element, &data.segmentLineColors, nullptr);
}

void CDefaultSkinXml::ParsePageButton(const TiXmlElement* element) {
  DefaultCompCandData& data = parsed_->compCand;
  data.pageButtonRightMargin = ReadInt(element, "right_margin", 0);
  data.pageButtonGap = ReadInt(element, "between_margin", 0);
}
