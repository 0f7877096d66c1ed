// The skin information document "skininfo-ver2.0.xml" at the top of every skin, read into a
// SkinFileInfo record.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CSkinFileMgr;
class TiXmlDocument;
class TiXmlElement;

// Every text is an owned zero-terminated copy, null when absent or empty.
struct SkinFileInfo {
  int major = 0;
  int minor = 0;
  int type = 0;
  std::unique_ptr<WCHAR[]> guid;
  std::unique_ptr<WCHAR[]> name;
  std::unique_ptr<WCHAR[]> description;
  std::unique_ptr<WCHAR[]> style;
  std::unique_ptr<WCHAR[]> time;
  int frameskin = 0;
  std::unique_ptr<WCHAR[]> author;
  std::unique_ptr<WCHAR[]> account;
  std::unique_ptr<WCHAR[]> email;
  std::unique_ptr<WCHAR[]> blog;

  // Numbers to 0 and every text freed.
  void Clear();
  // Every text freed, numbers untouched.
  void FreeTexts();
};

// field := a copy of text, or null when text is null or empty.
void ReplaceWideText(const WCHAR* text, std::unique_ptr<WCHAR[]>* field);

class CSkinFileInfoXml {
 public:
  virtual ~CSkinFileInfoXml() = default;

  // Reads the document of the skin that files has open. 0 when it is missing, empty or not
  // well-formed (the record then stays cleared).
  BOOL GetSkinFileInformation(SkinFileInfo* info, CSkinFileMgr* files);
  // Reads a parsed document; 1 also when it has no "FILE" element.
  BOOL GetSkinFileInformation(const TiXmlDocument* document, SkinFileInfo* info);
  BOOL ReadFileElement(SkinFileInfo* info, const TiXmlElement* element);
  void ReadAuthorElement(SkinFileInfo* info, const TiXmlElement* element);
};
