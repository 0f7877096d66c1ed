/*
 * Turns the texts of a control XML into controls and their settings. A class text is looked up in
 * one table that yields both the type number and the factory. A property enters at SetCtrlPrope,
 * passes to SetMemberPrope, which picks a reader by the member name, and ends in a setter of the
 * control. The readers fetch their values through PropeSource, so they need not know whether an
 * index or a search below the wrapper answered. Nothing is remembered between calls; the result
 * lives in the control alone.
 */
#include "controls/ZvMappingTable.h"

#include "controls/ZvButton.h"
#include "controls/ZvCtrlXmlTemplate.h"
#include "controls/ZvDialog.h"
#include "controls/ZvDialogEx.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvPicFrame.h"
#include "controls/ZvSuEnMap.h"
#include "controls/ZvXmlLookup.h"
#include "platform/WinString.h"

namespace {

// Type number and factory share a row, so the two public class lookups accept exactly the same
// names.
struct ClassRow {
  const WCHAR* name;
  int type;
  CZvCtrlBase* (*create)();
};

// Compared in this order, exactly.
const ClassRow kClassTable[] = {
    {u"Dialog", CTRL_TYPE_DIALOG, CreateDialogCtrl},
    {u"ImageBox", CTRL_TYPE_IMAGEBOX, CreateImageBoxCtrl},
    {u"Button", CTRL_TYPE_BUTTON, CreateButtonCtrl},
    {u"PicFrame", CTRL_TYPE_PICFRAME, CreatePicFrameCtrl},
    {u"CompDialog", CTRL_TYPE_COMPDIALOG, CreateCompDialogCtrl},
    {u"CandDialog", CTRL_TYPE_CANDDIALOG, CreateCandDialogCtrl},
    {u"DivideDialog", CTRL_TYPE_DIVIDEDIALOG, CreateDivideDialogCtrl},
    {u"UniteDialog", CTRL_TYPE_UNITEDIALOG, CreateUniteDialogCtrl},
    {u"StatusDialog", CTRL_TYPE_STATUSDIALOG, CreateStatusDialogCtrl},
};

// The returned row belongs to the constant table, so it stays valid and must not be freed.
// "Button", for example, fails against the first two rows and returns the third.
const ClassRow* FindClassRow(const WCHAR* className) {
  if (className == nullptr || className[0] == 0) return nullptr;
  for (const ClassRow& row : kClassTable) {
    if (WcsEqual(row.name, className)) return &row;
  }
  return nullptr;
}

bool Is(const WCHAR* a, const WCHAR* b) { return a != nullptr && WcsEqual(a, b); }

// Gives null for a null control and for one that is not a CZvDialogEx. The window-only readers
// then return without setting anything, so such a member on another control is ignored.
CZvDialogEx* AsDialogEx(CZvCtrlBase* control) { return dynamic_cast<CZvDialogEx*>(control); }

// 1 when the integer is not 0; 0 for an attribute without "value"; 1 when none is found.
BOOL ReadFixFlag(const PropeSource& source, const WCHAR* member, const WCHAR* attribute) {
  int value = 0;
  // The return value, not the number, separates a missing element from one without a value.
  // Missing gives 1, while "0" gives 0 and "2" gives 1.
  if (!source.IntValue(member, attribute, &value)) return 1;
  return value != 0 ? 1 : 0;
}

// Owns both font names, so pointers taken from it are good only while the struct lives. The
// readers therefore keep it in a local until the setter has returned.
struct FontValues {
  OwnedText chineseName;
  OwnedText latinName;
  int chineseSize = 0;
  int latinSize = 0;
  int chineseBold = 0;
  int latinBold = 0;
  COLORREF color1 = 0;
  COLORREF color2 = 0;
};

// The colour attributes differ between the two fonts, so the caller names them, and their order
// decides which one lands in color1. A missing name stays null and a missing number or colour
// becomes 0.
FontValues ReadFont(const PropeSource& source, const WCHAR* member, const WCHAR* color1, const WCHAR* color2) {
  FontValues font;
  font.chineseName = source.Text(member, u"chfont_name");
  font.latinName = source.Text(member, u"enfont_name");
  font.chineseSize = source.Int(member, u"chfont_size", 0);
  font.latinSize = source.Int(member, u"enfont_size", 0);
  font.chineseBold = source.Int(member, u"chfont_bold", 0);
  font.latinBold = source.Int(member, u"enfont_bold", 0);
  font.color1 = source.Color(member, color1, 0);
  font.color2 = source.Color(member, color2, 0);
  return font;
}

}  // namespace

// ---- Factories ----

CZvCtrlBase* CreateDialogCtrl() { return new CZvDialog(); }
CZvCtrlBase* CreateImageBoxCtrl() { return new CZvImageBox(); }
CZvCtrlBase* CreateButtonCtrl() { return new CZvButton(); }
CZvCtrlBase* CreatePicFrameCtrl() { return new CZvPicFrame(); }

// ---- Value lookups ----

const TiXmlElement* PropeSource::Find(const WCHAR* member, const WCHAR* attribute) const {
  // With an index the wrapper is not consulted, so an index built from another copy would silently
  // answer with that copy's values.
  if (index != nullptr) return index->Find(member, attribute);
  return FindAttributeElement(wrapper, "CTRL_PROPE", member, attribute);
}

OwnedText PropeSource::Text(const WCHAR* member, const WCHAR* attribute) const {
  OwnedText text;
  GetValueText(Find(member, attribute), &text);
  return text;
}

// The fallback replaces only a null text. Any other text is converted, so with fallback 1 a
// missing value gives 1 but "0" gives 0.
int PropeSource::Int(const WCHAR* member, const WCHAR* attribute, int fallback) const {
  const OwnedText text = Text(member, attribute);
  return text ? WcsToL10(text.get()) : fallback;
}

COLORREF PropeSource::Color(const WCHAR* member, const WCHAR* attribute, COLORREF fallback) const {
  const OwnedText text = Text(member, attribute);
  if (!text) return fallback;
  uint32_t value = 0;
  // A text that is no hexadecimal number gives 0, not the fallback. The number is taken as a
  // COLORREF without swapping bytes, so "0000FF" becomes 255, which is red.
  return ScanHex(text.get(), &value) ? value : 0;
}

// Has three outcomes: a missing element gives -1 and returns 0, an element without a value gives 0
// and returns 1, and otherwise the number is stored and 1 returned. out may be null when only the
// presence matters.
BOOL PropeSource::IntValue(const WCHAR* member, const WCHAR* attribute, int* out) const {
  const TiXmlElement* element = Find(member, attribute);
  if (element == nullptr) {
    if (out) *out = -1;
    return 0;
  }
  const OwnedText text = Text(member, attribute);
  if (out) *out = text ? WcsToL10(text.get()) : 0;
  return 1;
}

// ---- Class table ----

int CZvMappingTable::CtrlClassMappedToCtrlType(const WCHAR* className) {
  const ClassRow* row = FindClassRow(className);
  return row ? row->type : -1;
}

CZvCtrlBase* CZvMappingTable::CreateCtrlByClassName(const WCHAR* className) {
  const ClassRow* row = FindClassRow(className);
  // Nothing here keeps the new control, so the caller owns it until it hands it to a parent.
  return row ? row->create() : nullptr;
}

// ---- Property dispatch ----

int CZvMappingTable::SetCtrlPrope(const WCHAR* attribute, CZvCtrlXmlTemplate* xmlTemplate, CZvCtrlBase* control,
                                  const TiXmlElement* wrapper, const WCHAR* section, const WCHAR* member,
                                  const CZvPropeIndex* index) {
  // A null index is not refused, because it only means that lookups search the wrapper. The
  // wrapper is required even when an index is given.
  if (attribute == nullptr || xmlTemplate == nullptr || control == nullptr || wrapper == nullptr ||
      section == nullptr || member == nullptr) {
    return 0;
  }
  if (!WcsEqual(section, u"CTRL_PROPE")) return 0;
  SetMemberPrope(section, member, control, PropeSource{wrapper, index}, attribute);
  // 1 means only that the property was passed on. An unknown member name, or a window member on
  // another kind of control, also ends here.
  return 1;
}

void CZvMappingTable::SetMemberPrope(const WCHAR* section, const WCHAR* member, CZvCtrlBase* control,
                                     const PropeSource& source, const WCHAR* attribute) {
  (void)section;
  // Checked again because this method is public and can be called without SetCtrlPrope.
  if (control == nullptr || member == nullptr || member[0] == 0) return;
  if (Is(member, u"Class")) {
    const OwnedText text = source.Text(member, attribute);
    control->SetCtrlClassName(text.get());
  } else if (Is(member, u"Name")) {
    ReadName(control, source, attribute);
  } else if (Is(member, u"Location")) {
    // Readers called without the attribute read a fixed set of attributes at once. A call for "x"
    // therefore also sets "y" and "Align", and a further call for "y" sets the same three values
    // again.
    ReadLocation(control, source);
  } else if (Is(member, u"Size")) {
    ReadSize(control, source);
  } else if (Is(member, u"Visible")) {
    ReadVisible(control, source, attribute);
  } else if (Is(member, u"Tips")) {
    ReadTips(control, source, attribute);
  } else if (Is(member, u"Stretch")) {
    ReadStretch(control, source);
  } else if (Is(member, u"Colorize")) {
    ReadColorize(control, source, attribute);
  } else if (Is(member, u"VisibleGroup")) {
    ReadVisibleGroup(control, source, attribute);
  } else if (Is(member, u"TextOutMargin")) {
    ReadTextOutMargin(control, source);
  } else if (Is(member, u"ZV_BTN_BKGROUND") || Is(member, u"ZV_IMAGEBOX_BKGROUND") ||
             Is(member, u"ZV_DIALOG_BKGROUND") || Is(member, u"ZV_PICFRAME_FRAME") ||
             Is(member, u"ZV_PICFRAME_MASK") || Is(member, u"ZV_PICFRAME_DEFAULTPIC")) {
    // The six picture members share a reader because the member name travels on to the control,
    // which tells the pictures apart by it.
    ReadStateImage(control, source, member, attribute);
  } else if (Is(member, u"Cursor")) {
    ReadCursor(control, source);
  } else if (Is(member, u"PageBtnRefer")) {
    ReadPageBtnRefer(control, source, attribute);
  } else if (Is(member, u"FixPageButtonPositon")) {
    ReadFixPageButtonPositon(control, source, attribute);
  } else if (Is(member, u"FixHelpButtonPositon")) {
    ReadFixHelpButtonPositon(control, source, attribute);
  } else if (Is(member, u"CompOffset")) {
    ReadCompOffset(control, source);
  } else if (Is(member, u"CompFont")) {
    ReadCompFont(control, source);
  } else if (Is(member, u"CandFont")) {
    ReadCandFont(control, source);
  } else if (Is(member, u"DividerLine")) {
    ReadDividerLine(control, source);
  } else if (Is(member, u"EventScript")) {
    ReadEventScript(control, source, attribute);
  }
}

// ---- Readers ----

void CZvMappingTable::ReadName(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  const OwnedText text = source.Text(u"Name", attribute);
  // The text is released when this reader returns, so the pointer is good only during the call. It
  // is null when the value is missing.
  control->SetName(text.get());
}

// The setter takes all three values together, so a missing one becomes 0 instead of keeping its
// earlier value: "x" of 10 alone gives (10, 0, 0).
void CZvMappingTable::ReadLocation(CZvCtrlBase* control, const PropeSource& source) {
  control->SetLocation(source.Int(u"Location", u"x", 0), source.Int(u"Location", u"y", 0),
                       source.Int(u"Location", u"Align", 0));
}

void CZvMappingTable::ReadSize(CZvCtrlBase* control, const PropeSource& source) {
  control->SetSize(source.Int(u"Size", u"w", 0), source.Int(u"Size", u"h", 0));
}

void CZvMappingTable::ReadVisible(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  // A missing value counts as 1, so a control is hidden only by an explicit value.
  control->SetVisible(source.Int(u"Visible", attribute, 1));
}

void CZvMappingTable::ReadTips(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  const OwnedText text = source.Text(u"Tips", attribute);
  control->SetTips(text.get());
}

void CZvMappingTable::ReadStretch(CZvCtrlBase* control, const PropeSource& source) {
  control->SetStretch(source.Int(u"Stretch", u"mode", 0), source.Int(u"Stretch", u"left", 0),
                      source.Int(u"Stretch", u"top", 0), source.Int(u"Stretch", u"right", 0),
                      source.Int(u"Stretch", u"bottom", 0));
}

void CZvMappingTable::ReadColorize(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  // Falls back to 1 like ReadVisible, unlike most numbers here, which fall back to 0.
  control->SetColorize(source.Int(u"Colorize", attribute, 1));
}

void CZvMappingTable::ReadVisibleGroup(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  int value = 0;
  source.IntValue(u"VisibleGroup", attribute, &value);
  // A missing element leaves -1 in value, which becomes group 0 just as any negative number does;
  // "2" stays 2.
  control->SetVisibleGroup(value > 0 ? value : 0);
}

void CZvMappingTable::ReadTextOutMargin(CZvCtrlBase* control, const PropeSource& source) {
  control->SetTextOutMargin(source.Int(u"TextOutMargin", u"left", 0), source.Int(u"TextOutMargin", u"top", 0),
                            source.Int(u"TextOutMargin", u"right", 0), source.Int(u"TextOutMargin", u"bottom", 0));
}

void CZvMappingTable::ReadStateImage(CZvCtrlBase* control, const PropeSource& source, const WCHAR* member,
                                     const WCHAR* attribute) {
  const OwnedText file = source.Text(member, attribute);
  // The value is the file text, while member and attribute say which picture of the control it is
  // for. A missing value is passed on as null.
  control->SetMemberImage(file.get(), member, attribute);
}

void CZvMappingTable::ReadCursor(CZvCtrlBase* control, const PropeSource& source) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  // The colour is read as hexadecimal but the weight as decimal, and a missing weight gives 1, not
  // 0.
  window->SetCursor(source.Color(u"Cursor", u"color", 0), source.Int(u"Cursor", u"weight", 1));
}

void CZvMappingTable::ReadPageBtnRefer(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  int value = -1;
  source.IntValue(u"PageBtnRefer", attribute, &value);
  // Unlike ReadVisibleGroup this does not limit the number, so the window receives -1 for a
  // missing element and 0 for one without a value.
  window->SetPageBtnRefer(value);
}

void CZvMappingTable::ReadFixPageButtonPositon(CZvCtrlBase* control, const PropeSource& source,
                                               const WCHAR* attribute) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window != nullptr) window->SetFixPageButtonPositon(ReadFixFlag(source, u"FixPageButtonPositon", attribute));
}

void CZvMappingTable::ReadFixHelpButtonPositon(CZvCtrlBase* control, const PropeSource& source,
                                               const WCHAR* attribute) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window != nullptr) window->SetFixHelpButtonPositon(ReadFixFlag(source, u"FixHelpButtonPositon", attribute));
}

void CZvMappingTable::ReadCompOffset(CZvCtrlBase* control, const PropeSource& source) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  window->SetCompOffset(source.Int(u"CompOffset", u"x", 0), source.Int(u"CompOffset", u"y", 0));
}

void CZvMappingTable::ReadCompFont(CZvCtrlBase* control, const PropeSource& source) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  // The colour order is the reverse of the name order: the setter takes the Chinese name before
  // the Latin one, but the English colour before the Chinese one. Swapping the two arguments would
  // exchange the colours unnoticed.
  const FontValues f = ReadFont(source, u"CompFont", u"english_color", u"chinese_color");
  window->SetCompFont(f.chineseName.get(), f.latinName.get(), f.chineseSize, f.latinSize, f.chineseBold, f.latinBold,
                      f.color1, f.color2);
}

void CZvMappingTable::ReadCandFont(CZvCtrlBase* control, const PropeSource& source) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  // Here color1 is the normal colour and color2 the hot one, matching the order of the setter's
  // last two arguments.
  const FontValues f = ReadFont(source, u"CandFont", u"normal_color", u"hot_color");
  window->SetCandFont(f.chineseName.get(), f.latinName.get(), f.chineseSize, f.latinSize, f.chineseBold, f.latinBold,
                      f.color1, f.color2);
}

void CZvMappingTable::ReadDividerLine(CZvCtrlBase* control, const PropeSource& source) {
  CZvDialogEx* window = AsDialogEx(control);
  if (window == nullptr) return;
  window->SetDividerLine(source.Int(u"DividerLine", u"left", 0), source.Int(u"DividerLine", u"top", 0),
                         source.Int(u"DividerLine", u"right", 0), source.Int(u"DividerLine", u"bottom", 0));
}

void CZvMappingTable::ReadEventScript(CZvCtrlBase* control, const PropeSource& source, const WCHAR* attribute) {
  const OwnedText script = source.Text(u"EventScript", attribute);
  // An empty script returns early, so it does not clear one set before. The null test must come
  // first because script[0] reads the text.
  if (!script || script[0] == 0 || control->GetSuEnMap() == nullptr) return;
  // For this member the attribute is the event's name and the value its script. A name the
  // control's map does not know gives -1 and is ignored.
  const int event = control->GetSuEnMap()->GetEventValue(attribute);
  if (event != -1) control->SetEventScript(event, script.get());
}
