/*
 * Fills a SkinFileInfo record from a skin's information document. The bytes come from
 * CSkinFileMgr, TinyXML parses them, and the direct children of the root element are handed to a
 * reader for "FILE" or "AUTHOR". The record is cleared before reading, so a failure leaves no
 * values from an earlier skin.
 */
#include "storage/SkinFileInfoXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <new>
#include <string>

#include "platform/WinString.h"
#include "storage/SkinFileMgr.h"
#include "storage/XmlDepthGuard.h"

namespace {

constexpr char16_t kSkinInfoName[] = u"skininfo-ver2.0.xml";
// The attribute's value in UTF-16; null when absent.
std::unique_ptr<std::u16string> Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  if (!value) return nullptr;
  return std::make_unique<std::u16string>(Utf8ToUtf16(value));
}

// An absent attribute is passed on as null, which empties the field instead of keeping its old
// text.
void ReadText(const TiXmlElement* element, const char* name, std::unique_ptr<WCHAR[]>* field) {
  std::unique_ptr<std::u16string> value = Attribute(element, name);
  ReplaceWideText(value ? value->c_str() : nullptr, field);
}

}  // namespace

// Clear relies on this list, so a text field added to the record must be added here too.
void SkinFileInfo::FreeTexts() {
  for (auto* field : {&guid, &name, &description, &style, &time, &author, &account, &email, &blog}) field->reset();
}

void SkinFileInfo::Clear() {
  major = 0;
  minor = 0;
  type = 0;
  frameskin = 0;
  FreeTexts();
}

// The old text is freed first, so text must not point into the field being replaced.
void ReplaceWideText(const WCHAR* text, std::unique_ptr<WCHAR[]>* field) {
  field->reset();
  size_t length = WcsLen(text);
  if (length == 0) return;
  // The parentheses zero the block, which supplies the terminator: "abc" takes 4 units, the last
  // one 0.
  field->reset(new WCHAR[length + 1]());
  std::copy(text, text + length, field->get());
}

BOOL CSkinFileInfoXml::GetSkinFileInformation(SkinFileInfo* info, CSkinFileMgr* files) {
  if (!info) return FALSE;
  info->Clear();
  if (!files) return FALSE;
  void* data = nullptr;
  int size = 0;
  // The result is not needed: data and size show whether there is content, and an empty file fails
  // the test below.
  files->AllocFile(nullptr, kSkinInfoName, &data, &size);
  BOOL result = FALSE;
  if (data && size > 0) {
    const char* text = static_cast<const char*>(data);  // two zero bytes follow the content
    if (IsXmlTextAcceptable(text)) {
      TiXmlDocument document;
      document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
      if (!document.Error()) result = GetSkinFileInformation(&document, info);
    }
  }
  // Reached on every path after AllocFile; with a null pointer FreeFile returns at once.
  files->FreeFile(&data);
  return result;
}

BOOL CSkinFileInfoXml::GetSkinFileInformation(const TiXmlDocument* document, SkinFileInfo* info) {
  BOOL result = TRUE;
  if (!info) return FALSE;
  info->Clear();
  const TiXmlElement* root = document ? document->RootElement() : nullptr;
  if (!root) return TRUE;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::u16string name = Utf8ToUtf16(child->Value());
    // The comparison is case-sensitive, and other elements are skipped. If "FILE" occurs twice,
    // the later one overwrites the earlier.
    if (name == u"FILE") {
      result = ReadFileElement(info, child);
    } else if (name == u"AUTHOR") {
      ReadAuthorElement(info, child);
    }
  }
  return result;
}

BOOL CSkinFileInfoXml::ReadFileElement(SkinFileInfo* info, const TiXmlElement* element) {
  std::unique_ptr<std::u16string> version = Attribute(element, "version");
  if (!version || version->empty()) {
    info->major = 0;
    info->minor = 0;
  } else {
    // The locals start from the record, so a number that ScanVersion does not set keeps its
    // previous value.
    int32_t major = info->major;
    int32_t minor = info->minor;
    ScanVersion(version->c_str(), &major, &minor);
    info->major = major;
    info->minor = minor;
  }
  ReadText(element, "guid", &info->guid);
  ReadText(element, "name", &info->name);
  ReadText(element, "description", &info->description);
  ReadText(element, "style", &info->style);
  ReadText(element, "time", &info->time);
  std::unique_ptr<std::u16string> frameskin = Attribute(element, "frameskin");
  info->frameskin = frameskin ? WcsToL10(frameskin->c_str()) : 0;
  std::unique_ptr<std::u16string> type = Attribute(element, "type");
  // Unlike frameskin, which falls back to 0, an absent type leaves the record's value alone.
  if (type) info->type = WcsToL10(type->c_str());
  return TRUE;
}

void CSkinFileInfoXml::ReadAuthorElement(SkinFileInfo* info, const TiXmlElement* element) {
  ReadText(element, "author", &info->author);
  // The one field here whose attribute has a different name; the lookup needs this exact string.
  ReadText(element, "Vukto", &info->account);
  ReadText(element, "email", &info->email);
  ReadText(element, "blog", &info->blog);
}
