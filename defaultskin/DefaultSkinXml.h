// The reader of the built-in default skin description (resource "XML_FILE" 8501). It parses
// the resource once, at the first request, into parsed data of its own and keeps it; every
// request copies that data into the requester's CDefaultXmlData.
#pragma once

#include <memory>
#include <string>

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class TiXmlDocument;
class TiXmlElement;
class CDefaultXmlData;

// The id of the default skin description among the module's "XML_FILE" resources.
constexpr int kDefaultSkinXmlId = 8501;

// 1 and the attribute's value (from UTF-8) when element exists and has the attribute;
// otherwise 0 and out untouched.
BOOL GetXmlAttributeW(const char* name, std::u16string* out, const TiXmlElement* element);

class CDefaultSkinXml {
 public:
  CDefaultSkinXml();
  virtual ~CDefaultSkinXml();
  CDefaultSkinXml(const CDefaultSkinXml&) = delete;
  CDefaultSkinXml& operator=(const CDefaultSkinXml&) = delete;

  void SetModuleHandle(HMODULE module) { module_ = module; }
  HMODULE GetModuleHandle() const { return module_; }

  // Finds, copies (with a terminator) and parses resource 8501 of module; 0 when it is
  // missing, empty or cannot be loaded.
  BOOL LoadDefaultXml(HMODULE module);
  // Parses zero-terminated UTF-8 text into the parsed data; a parse error keeps what was read.
  void ParseXmlText(const char* text);

  // The parsed data; null before the first CDefaultXmlData::LoadDefaultSkin.
  CDefaultXmlData* GetParsedData() const { return parsed_.get(); }
  // Replaces the parsed data with fresh constructor values and drops the document.
  CDefaultXmlData* ResetParsedData();

  void ParseSkin();
  void ParseStatusBar(const TiXmlElement* element);
  void ParseCompCand(const TiXmlElement* element);
  void ParseButtonLayout(const TiXmlElement* element);
  void ParseCompFont(const TiXmlElement* element);
  void ParseCandFont(const TiXmlElement* element);
  void ParseTextMargin(const TiXmlElement* element, int32_t margin[4]);
  void ParseCursor(const TiXmlElement* element);
  void ParseCompGroundColor(const TiXmlElement* element);
  void ParseCandGroundColor(const TiXmlElement* element);
  void ParseCompBorder(const TiXmlElement* element);
  void ParseCandBorder(const TiXmlElement* element);
  void ParseColor(const TiXmlElement* element, ColorItem* item);
  void ParseFillet(const TiXmlElement* element, int32_t fillet[4]);
  void ParseSegmentationLine(const TiXmlElement* element);
  void ParsePageButton(const TiXmlElement* element);

 private:
  // Empties list and appends one entry per child named "color"; with fillet, a child named
  // "fillet" sets the corner flags.
  void ParseColorList(const TiXmlElement* element, ColorList* list, int32_t fillet[4]);
  // Reads every child named "color" into item; the last one wins.
  void ParseGroundColor(const TiXmlElement* element, ColorItem* item);

  HMODULE module_ = nullptr;
  std::unique_ptr<TiXmlDocument> document_;
  std::unique_ptr<CDefaultXmlData> parsed_;
};
