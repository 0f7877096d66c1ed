// The control XML's class table, the control factory and the property dispatcher with one
// reader per property ("MEMBER" of a "CTRL_PROPE" section).
#pragma once

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CZvCtrlBase;
class CZvCtrlXmlTemplate;
class CZvPropeIndex;
class TiXmlElement;

// The factories of the class table: () -> a new control of the row's class.
CZvCtrlBase* CreateDialogCtrl();
CZvCtrlBase* CreateImageBoxCtrl();
CZvCtrlBase* CreateButtonCtrl();
CZvCtrlBase* CreatePicFrameCtrl();
// The skin windows' factories live with the windows.
CZvCtrlBase* CreateCompDialogCtrl();
CZvCtrlBase* CreateCandDialogCtrl();
CZvCtrlBase* CreateDivideDialogCtrl();
CZvCtrlBase* CreateUniteDialogCtrl();
CZvCtrlBase* CreateStatusDialogCtrl();

// Where a reader looks its values up: the wrapper of a "CONTROL" copy, and optionally an index
// of that copy that answers the same lookups without walking the siblings again.
struct PropeSource {
  const TiXmlElement* wrapper = nullptr;
  const CZvPropeIndex* index = nullptr;

  // FindAttributeElement(wrapper, "CTRL_PROPE", member, attribute).
  const TiXmlElement* Find(const WCHAR* member, const WCHAR* attribute) const;
  // GetValueText of that element; null when missing.
  OwnedText Text(const WCHAR* member, const WCHAR* attribute) const;
  // The decimal value; fallback when missing.
  int Int(const WCHAR* member, const WCHAR* attribute, int fallback) const;
  // The hexadecimal colour; fallback when missing.
  COLORREF Color(const WCHAR* member, const WCHAR* attribute, COLORREF fallback) const;
  // GetAttributeIntValue.
  BOOL IntValue(const WCHAR* member, const WCHAR* attribute, int* out) const;
};

class CZvMappingTable {
 public:
  CZvMappingTable() = delete;

  // The CtrlType of a class text, -1 for any other (an empty or null text included).
  static int CtrlClassMappedToCtrlType(const WCHAR* className);
  // A new control of the class, or null for a null, empty or unknown class.
  static CZvCtrlBase* CreateCtrlByClassName(const WCHAR* className);

  // 0 when anything is missing or the section is not "CTRL_PROPE"; else SetMemberPrope and 1.
  static int SetCtrlPrope(const WCHAR* attribute, CZvCtrlXmlTemplate* xmlTemplate, CZvCtrlBase* control,
                          const TiXmlElement* wrapper, const WCHAR* section, const WCHAR* member,
                          const CZvPropeIndex* index = nullptr);
  // Runs the reader of the member's row (the first exact match); other names are ignored.
  static void SetMemberPrope(const WCHAR* section, const WCHAR* member, CZvCtrlBase* control,
                             const PropeSource& source, const WCHAR* attribute);

  // The readers, one per row of the member table.
  static void ReadName(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadLocation(CZvCtrlBase* control, const PropeSource& source);
  static void ReadSize(CZvCtrlBase* control, const PropeSource& source);
  static void ReadVisible(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadTips(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadStretch(CZvCtrlBase* control, const PropeSource& source);
  static void ReadColorize(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadVisibleGroup(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadTextOutMargin(CZvCtrlBase* control, const PropeSource& source);
  static void ReadStateImage(CZvCtrlBase* control, const PropeSource& source, const WCHAR* member,
                             const WCHAR* attribute);
  static void ReadCursor(CZvCtrlBase* control, const PropeSource& source);
  static void ReadPageBtnRefer(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadFixPageButtonPositon(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadFixHelpButtonPositon(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
  static void ReadCompOffset(CZvCtrlBase* control, const PropeSource& source);
  static void ReadCompFont(CZvCtrlBase* control, const PropeSource& source);
  static void ReadCandFont(CZvCtrlBase* control, const PropeSource& source);
  static void ReadDividerLine(CZvCtrlBase* control, const PropeSource& source);
  static void ReadEventScript(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute);
};
