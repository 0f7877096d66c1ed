// The initial configuration of a loaded skin: the fonts, caret colours, border and ground
// colours and status-button lists the windows start with, built from the built-in default
// description (for the built-in skin) or from a skin file's united window.
#pragma once

#include <vector>

#include "engine/SharedRecords.h"
#include "graphics/xImageSprite.h"
#include "platform/WinTypes.h"

class CZvCtrlXmlMgr;
class CZvCtrlXmlTemplate;
class CDefaultSkinXml;
class CDefaultXmlData;
class TiXmlElement;

struct SkinInitialCfg {
  SkinInitialCfg();
  ~SkinInitialCfg();
  SkinInitialCfg(const SkinInitialCfg&) = delete;
  SkinInitialCfg& operator=(const SkinInitialCfg&) = delete;

  // No GUID, default fonts, empty lists, ground colour 0xff00ff, zero colour adjustment.
  void Reset();

  OwnedText skinGuid;  // written last, only when a whole build succeeded
  ColorList cursorColors;
  ZV_DLG_FONT_T compFont;
  ZV_DLG_FONT_T candFont;
  ColorList borderColors;  // outermost line first
  COLORREF groundColor = 0xff00ff;
  std::vector<int> defaultButtons;  // StatusButtonId values
  std::vector<int> shownButtons;
  ColorAdjust colorAdjust;
};

// Frees the text held in *field and stores a fresh copy of text (null stays null).
void SetOwnedText(const WCHAR* text, OwnedText* field);
// The same on the record's GUID.
void SetOwnedText(const WCHAR* text, SkinInitialCfg* record);

class CSkinXmlDfuInfo {
 public:
  CSkinXmlDfuInfo() = default;
  virtual ~CSkinXmlDfuInfo() = default;
  CSkinXmlDfuInfo(const CSkinXmlDfuInfo&) = delete;
  CSkinXmlDfuInfo& operator=(const CSkinXmlDfuInfo&) = delete;

  // Resets record and builds it for the skin guid: from the united window of the skin file's
  // control XML when fromSkinFile (the module is stored in the manager's template), else from
  // the default description. 1 only when the source was usable and every part succeeded (the
  // GUID is then stored); 0 for a null or empty guid. The parts run even after a failed source
  // and leave what they could fill.
  BOOL GetLoadedSkinInitialCfg(SkinInitialCfg* record, HMODULE module, BOOL fromSkinFile, const WCHAR* guid,
                               CZvCtrlXmlMgr* manager, CDefaultSkinXml* reader);

  // Where the parts read from: the description for the built-in skin, the united window's
  // wrapper element for a skin file (null when there is none).
  struct Source {
    BOOL fromSkinFile = 0;
    CZvCtrlXmlMgr* manager = nullptr;
    CZvCtrlXmlTemplate* xmlTemplate = nullptr;  // the manager's
    const TiXmlElement* wrapper = nullptr;
    CDefaultXmlData* description = nullptr;
  };
  static BOOL GetBorderColors(SkinInitialCfg* record, const Source& source);
  static BOOL GetCursorColors(SkinInitialCfg* record, const Source& source);
  static BOOL GetCompFont(SkinInitialCfg* record, const Source& source);
  static BOOL GetCandFont(SkinInitialCfg* record, const Source& source);
  static BOOL GetDefaultButtons(SkinInitialCfg* record, const Source& source);
  static BOOL GetShownButtons(SkinInitialCfg* record, const Source& source);

  // Readers of the skin file's united window (values from its first "CTRL_PROPE" and the first
  // "MEMBER" of the name).
  // Sets font from member "CompFont" (colours "english_color", "chinese_color") or "CandFont"
  // (colours "normal_color", "hot_color"): faces as given, sizes 12, Chinese bold 0, Latin bold 1
  // and colours 0 when missing. 0 without template or wrapper (font untouched), else 1.
  static BOOL ReadFontMember(CZvCtrlXmlTemplate* xmlTemplate, ZV_DLG_FONT_T* font, const WCHAR* member,
                             const TiXmlElement* wrapper);
  // Empties list, then appends one entry (colour "color" of "Cursor", alpha 255) per pixel
  // column of the "weight" (at most kMaxCursorWeight). 1 when the list is then not empty.
  static BOOL ReadCursorMember(CZvCtrlXmlTemplate* xmlTemplate, CZvCtrlXmlMgr* manager, const TiXmlElement* wrapper,
                               ColorList* list);
  // The widest caret a skin may ask for: no window is wider.
  static const int kMaxCursorWeight;
};
