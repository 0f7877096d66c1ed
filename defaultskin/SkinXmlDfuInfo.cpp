#include "defaultskin/SkinXmlDfuInfo.h"

#include <memory>

#include "defaultskin/DefaultXmlData.h"
#include "engine/StatusButtons.h"

namespace {

// The status buttons the built-in skin does not show at start: simplified characters, skin
// change, minimise and menu.
bool IsHiddenAtStart(int id) { return id == 3 || id == 13 || id == 14 || id == 15; }

void SetFontFrom(ZV_DLG_FONT_T* destination, const ZV_DLG_FONT_T& source) {
  destination->Set(source.chineseFace.get(), source.latinFace.get(), source.chineseSize, source.latinSize,
                   source.chineseBold, source.latinBold, source.color1, source.color2);
}

}  // namespace

SkinInitialCfg::SkinInitialCfg() = default;
SkinInitialCfg::~SkinInitialCfg() = default;

void SkinInitialCfg::Reset() {
  skinGuid.reset();
  compFont.Reset();
  candFont.Reset();
  cursorColors.clear();
  borderColors.clear();
  groundColor = 0xff00ff;
  defaultButtons.clear();
  shownButtons.clear();
  colorAdjust.Clear();
}

void SetOwnedText(const WCHAR* text, OwnedText* field) {
  if (field == nullptr) return;
  *field = CopyOwnedText(text);
}

void SetOwnedText(const WCHAR* text, SkinInitialCfg* record) {
  if (record != nullptr) SetOwnedText(text, &record->skinGuid);
}

BOOL CSkinXmlDfuInfo::GetLoadedSkinInitialCfg(SkinInitialCfg* record, HMODULE module, BOOL fromSkinFile,
                                             const WCHAR* guid, CZvCtrlXmlMgr* manager, CDefaultSkinXml* reader) {
  (void)module;  // stored in the control XML's templates, which this build does not carry
  if (record == nullptr) return 0;
  record->Reset();
  if (guid == nullptr || guid[0] == 0) return 0;

  Source source;
  source.fromSkinFile = fromSkinFile;
  source.manager = manager;
  std::unique_ptr<CDefaultXmlData> description;
  BOOL ok = 0;
  if (fromSkinFile) {
    // The united window's wrapper comes from the control XML's property templates; without
    // them there is no wrapper and the build fails.
    ok = source.wrapper != nullptr;
  } else if (reader != nullptr) {
    description = std::make_unique<CDefaultXmlData>();
    description->LoadDefaultSkin(reader);
    source.description = description.get();
    ok = 1;
  }
  record->colorAdjust.Clear();

  // Every part runs, whatever the earlier ones gave.
  const BOOL border = GetBorderColors(record, source);
  const BOOL cursor = GetCursorColors(record, source);
  const BOOL compFont = GetCompFont(record, source);
  const BOOL candFont = GetCandFont(record, source);
  const BOOL defaults = GetDefaultButtons(record, source);
  const BOOL shown = GetShownButtons(record, source);
  ok = ok && border && cursor && compFont && candFont && defaults && shown;
  if (ok) SetOwnedText(guid, record);
  return ok ? 1 : 0;
}

BOOL CSkinXmlDfuInfo::GetBorderColors(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) {
    record->borderColors.clear();
    record->groundColor = 0;
    return source.manager != nullptr;
  }
  if (source.description == nullptr) return 0;
  CopyColorList(&record->borderColors, source.description->compCand.compBorderColors);
  record->groundColor = source.description->compCand.compGroundColor.color;
  return 1;
}

BOOL CSkinXmlDfuInfo::GetCursorColors(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) return ReadCursorMember(source.manager, source.wrapper, &record->cursorColors);
  if (source.description == nullptr) return 0;
  CopyColorList(&record->cursorColors, source.description->compCand.cursorColors);
  return record->cursorColors.empty() ? 0 : 1;
}

BOOL CSkinXmlDfuInfo::GetCompFont(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) return ReadFontMember(&record->compFont, "CompFont", source.wrapper);
  if (source.description == nullptr) return 0;
  SetFontFrom(&record->compFont, source.description->compCand.compFont);
  return 1;
}

BOOL CSkinXmlDfuInfo::GetCandFont(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) return ReadFontMember(&record->candFont, "CandFont", source.wrapper);
  if (source.description == nullptr) return 0;
  SetFontFrom(&record->candFont, source.description->compCand.candFont);
  return 1;
}

BOOL CSkinXmlDfuInfo::GetDefaultButtons(SkinInitialCfg* record, const Source& source) {
  record->defaultButtons.clear();
  if (!source.fromSkinFile) GetDefaultStatusButtons(&record->defaultButtons);
  return 1;
}

BOOL CSkinXmlDfuInfo::GetShownButtons(SkinInitialCfg* record, const Source& source) {
  record->shownButtons.clear();
  if (source.fromSkinFile) return 1;
  std::vector<int> defaults;
  GetDefaultStatusButtons(&defaults);
  for (int id : defaults) {
    if (!IsHiddenAtStart(id)) record->shownButtons.push_back(id);
  }
  return 1;
}

// The two readers below need the control XML schema's property lookups (the first
// "CTRL_PROPE" member of a name and its "ATTRIBUTE" values), which this build does not carry:
// they read nothing and fail, so a skin file's initial configuration is never applied.
BOOL CSkinXmlDfuInfo::ReadFontMember(ZV_DLG_FONT_T* font, const char* member, const TiXmlElement* wrapper) {
  (void)font;
  (void)member;
  (void)wrapper;
  return 0;
}

BOOL CSkinXmlDfuInfo::ReadCursorMember(CZvCtrlXmlMgr* manager, const TiXmlElement* wrapper, ColorList* list) {
  (void)manager;
  (void)wrapper;
  if (list != nullptr) list->clear();
  return 0;
}
