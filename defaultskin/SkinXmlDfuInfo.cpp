/*
 * Builds the record a loaded skin starts with, either from the built-in description or from a skin
 * file's united window. GetLoadedSkinInitialCfg prepares a Source and passes it to six part
 * functions, each of which picks its branch by fromSkinFile. For a skin file, the font and caret
 * parts go on to ReadFontMember and ReadCursorMember, which read attributes of the wrapper
 * element. The GUID is stored last, so a record that carries one was built completely.
 */
#include "defaultskin/SkinXmlDfuInfo.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>

#include "controls/ZvCtrlXmlMgr.h"
#include "controls/ZvCtrlXmlTemplate.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvXmlLookup.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/SkinEngGlobal.h"
#include "engine/StatusButtons.h"
#include "platform/WinString.h"

namespace {

// The status buttons the built-in skin does not show at start: simplified characters, skin
// change, minimise and menu.
bool IsHiddenAtStart(int id) { return id == 3 || id == 13 || id == 14 || id == 15; }

void SetFontFrom(ZV_DLG_FONT_T* destination, const ZV_DLG_FONT_T& source) {
  destination->Set(source.chineseFace.get(), source.latinFace.get(), source.chineseSize, source.latinSize,
                   source.chineseBold, source.latinBold, source.color1, source.color2);
}

}  // namespace

// ReadCursorMember allocates one entry per pixel column, so this limit also bounds how much memory
// a skin file's weight can claim.
const int CSkinXmlDfuInfo::kMaxCursorWeight = skinwin::kMaxWindowExtent;

SkinInitialCfg::SkinInitialCfg() = default;
SkinInitialCfg::~SkinInitialCfg() = default;

void SkinInitialCfg::Reset() {
  skinGuid.reset();
  compFont.Reset();
  candFont.Reset();
  cursorColors.clear();
  borderColors.clear();
  // This value survives when the build stops at the guid check or when the built-in source has no
  // description; the skin-file branch of GetBorderColors overwrites it with 0.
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
  if (record == nullptr) return 0;
  // The reset comes before the guid check, so a rejected guid leaves an empty record and not the
  // previous skin's values. It also frees the stored GUID, so guid must not point into
  // record->skinGuid.
  record->Reset();
  if (guid == nullptr || guid[0] == 0) return 0;

  Source source;
  source.fromSkinFile = fromSkinFile;
  source.manager = manager;
  // Source holds plain pointers, so these two owners must live until the last part has run.
  std::unique_ptr<TiXmlElement> wrapper;
  std::unique_ptr<CDefaultXmlData> description;
  BOOL ok = 0;
  if (fromSkinFile) {
    // The united window whatever the display style.
    source.xmlTemplate = manager != nullptr ? manager->GetTemplate() : nullptr;
    if (source.xmlTemplate != nullptr) {
      source.xmlTemplate->SetModule(module);
      wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(manager->FindDialogElement(kUniteDialogName));
      source.wrapper = wrapper.get();
      // A skin file is usable only with a manager, a template and a wrapper built from the united
      // window; if one is missing, ok stays 0.
      ok = source.wrapper != nullptr;
    }
  } else if (reader != nullptr) {
    description = std::make_unique<CDefaultXmlData>();
    description->LoadDefaultSkin(reader);
    source.description = description.get();
    // Having a reader makes the source usable. A description without caret colours still fails the
    // build later, in GetCursorColors.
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
  // The results are collected beforehand because calling the parts inside this chain would skip
  // the later ones after the first 0.
  ok = ok && border && cursor && compFont && candFont && defaults && shown;
  if (ok) SetOwnedText(guid, record);
  return ok ? 1 : 0;
}

// A skin file contributes no values here: the list is emptied, the ground becomes 0, and success
// depends only on the manager being present. The built-in branch takes the composition window's
// colours, not the candidate window's.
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
  if (source.fromSkinFile) {
    return ReadCursorMember(source.xmlTemplate, source.manager, source.wrapper, &record->cursorColors);
  }
  if (source.description == nullptr) return 0;
  CopyColorList(&record->cursorColors, source.description->compCand.cursorColors);
  // An empty caret list fails the whole build, whereas GetBorderColors accepts an empty border
  // list.
  return record->cursorColors.empty() ? 0 : 1;
}

BOOL CSkinXmlDfuInfo::GetCompFont(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) {
    if (source.manager == nullptr) return 0;
    // With a manager but no template or wrapper, ReadFontMember returns 0 and the font stays as
    // Reset left it.
    return ReadFontMember(source.xmlTemplate, &record->compFont, u"CompFont", source.wrapper);
  }
  if (source.description == nullptr) return 0;
  SetFontFrom(&record->compFont, source.description->compCand.compFont);
  return 1;
}

BOOL CSkinXmlDfuInfo::GetCandFont(SkinInitialCfg* record, const Source& source) {
  if (source.fromSkinFile) {
    if (source.manager == nullptr) return 0;
    return ReadFontMember(source.xmlTemplate, &record->candFont, u"CandFont", source.wrapper);
  }
  if (source.description == nullptr) return 0;
  SetFontFrom(&record->candFont, source.description->compCand.candFont);
  return 1;
}

// A skin file leaves the list empty and still succeeds, so empty button lists do not stop the GUID
// from being stored.
BOOL CSkinXmlDfuInfo::GetDefaultButtons(SkinInitialCfg* record, const Source& source) {
  record->defaultButtons.clear();
  if (!source.fromSkinFile) GetDefaultStatusButtons(&record->defaultButtons);
  return 1;
}

BOOL CSkinXmlDfuInfo::GetShownButtons(SkinInitialCfg* record, const Source& source) {
  record->shownButtons.clear();
  if (source.fromSkinFile) return 1;
  std::vector<int> defaults;
  // The list is fetched again and not taken from record->defaultButtons, so this part does not
  // depend on running after GetDefaultButtons. Order is kept: defaults 1, 3, 4, 13 would give 1,
  // 4.
  GetDefaultStatusButtons(&defaults);
  for (int id : defaults) {
    if (!IsHiddenAtStart(id)) record->shownButtons.push_back(id);
  }
  return 1;
}

BOOL CSkinXmlDfuInfo::ReadFontMember(CZvCtrlXmlTemplate* xmlTemplate, ZV_DLG_FONT_T* font, const WCHAR* member,
                                     const TiXmlElement* wrapper) {
  if (xmlTemplate == nullptr || wrapper == nullptr || font == nullptr || member == nullptr) return 0;
  // Any member name other than "CompFont" gets the normal/hot colour pair, so a third font member
  // would need its own case here.
  const bool comp = WcsEqual(member, u"CompFont");
  const WCHAR* color1Name = comp ? u"english_color" : u"normal_color";
  const WCHAR* color2Name = comp ? u"chinese_color" : u"hot_color";
  const PropeSource source{wrapper, nullptr};
  // The locals own the face names, which keeps the plain pointers passed to Set valid during the
  // call.
  const OwnedText chineseFace = source.Text(member, u"chfont_name");
  const OwnedText latinFace = source.Text(member, u"enfont_name");
  font->Set(chineseFace.get(), latinFace.get(), source.Int(member, u"chfont_size", 12),
            source.Int(member, u"enfont_size", 12), source.Int(member, u"chfont_bold", 0),
            source.Int(member, u"enfont_bold", 1), source.Color(member, color1Name, 0),
            source.Color(member, color2Name, 0));
  return 1;
}

BOOL CSkinXmlDfuInfo::ReadCursorMember(CZvCtrlXmlTemplate* xmlTemplate, CZvCtrlXmlMgr* manager,
                                       const TiXmlElement* wrapper, ColorList* list) {
  if (list == nullptr) return 0;
  // Clearing before the checks means a failed read leaves an empty list, never stale colours.
  list->clear();
  if (manager == nullptr || xmlTemplate == nullptr || wrapper == nullptr) return 0;
  const COLORREF color = PropeSource{wrapper, nullptr}.Color(u"Cursor", u"color", 0);
  // Starting at -1 means that a read which stores nothing leads to no entries and a result of 0. A
  // weight of 0 or below ends the same way.
  int weight = -1;
  GetAttributeIntValue(wrapper, "CTRL_PROPE", u"Cursor", u"weight", &weight);
  // Only the upper end needs a limit, since the loop ignores values below 1. A weight of 2 gives
  // two equal opaque entries.
  weight = std::min(weight, kMaxCursorWeight);
  for (int i = 0; i < weight; ++i) list->push_back(std::make_unique<ColorItem>(color, 255));
  return list->empty() ? 0 : 1;
}
