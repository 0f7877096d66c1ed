/*
 * Turns skin XML texts into control trees in two stages. Loading measures a text against the
 * limits, parses it, indexes its named dialogs and keeps the document; building later looks a
 * dialog up by name and creates its controls recursively, linking each to its parent before
 * reading its properties. The index points into the kept documents, so the two must be filled and
 * dropped together. Byte and control totals run across all kept documents, and exceeding a limit
 * leaves a message instead of a partly loaded document.
 */
#include "controls/ZvCtrlXmlMgr.h"

#include <tinyxml.h>

#include "controls/ZvCtrlBase.h"
#include "controls/ZvCtrlXmlTemplate.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvMappingTable.h"
#include "controls/ZvXmlLookup.h"
#include "platform/WinString.h"
#include "storage/XmlDepthGuard.h"

namespace {

constexpr const WCHAR* kDialogClasses[] = {u"Dialog",      u"CompDialog",  u"CandDialog",
                                           u"StatusDialog", u"UniteDialog", u"DivideDialog"};

bool IsDialogClass(const std::u16string& className) {
  // The comparison is exact and case-sensitive; a class not listed here is counted and walked but
  // gets no index entry.
  for (const WCHAR* name : kDialogClasses) {
    if (className == name) return true;
  }
  return false;
}

// Control nesting is bounded by the document nesting (each level takes a "CONTROL" and a
// "CTRL_CHILD" element); this keeps the walks' recursion bounded whatever the caller hands in.
constexpr int kMaxCtrlDepth = kMaxXmlDepth;

// The skin-check text of a document the guard refused; empty for one that merely cannot be read.
std::u16string LimitText(const XmlTextShape& shape) {
  switch (shape.check) {
    case XmlTextCheck::kTooLarge:
      return u"文档大小超过上限{" + FormatInt(static_cast<int32_t>(kMaxXmlBytes)) + u"}字节";
    case XmlTextCheck::kTooDeep:
      return u"元素嵌套超过上限{" + FormatInt(kMaxXmlDepth) + u"}层";
    case XmlTextCheck::kTooManyAttributes:
      return u"元素属性超过上限{" + FormatInt(kMaxXmlAttributes) + u"}个";
    default:
      return {};
  }
}

}  // namespace

CZvCtrlXmlMgr::CZvCtrlXmlMgr() : template_(std::make_unique<CZvCtrlXmlTemplate>()) {}

CZvCtrlXmlMgr::~CZvCtrlXmlMgr() {
  template_.reset();
  // Index entries point at elements owned by the documents, so they go first.
  index_.clear();
  documents_.clear();
  messages_.clear();
}

int CZvCtrlXmlMgr::Reset(HMODULE module) {
  // Dialogs and messages from earlier loads are dropped before the new module takes effect.
  Clear();
  module_ = module;
  if (template_) template_->SetModule(module);
  return 1;
}

void CZvCtrlXmlMgr::Clear() {
  index_.clear();
  documents_.clear();
  messages_.clear();
  // The totals must fall with the documents, or discarded texts would still count against the
  // limits.
  keptBytes_ = 0;
  keptControls_ = 0;
}

void CZvCtrlXmlMgr::LoadDialogXmlDataToBuf(const char* text) {
  if (text == nullptr) return;
  // The shape is measured before parsing because TinyXML's parser recurses with the nesting of the
  // elements.
  XmlTextShape shape = MeasureXmlText(text);
  // keptBytes_ never exceeds the limit, so the subtraction cannot go below zero. With a limit of
  // 100 and 70 kept, 30 more bytes pass and 31 are refused.
  if (shape.check == XmlTextCheck::kAccepted && shape.bytes > kMaxXmlBytes - keptBytes_) {
    shape.check = XmlTextCheck::kTooLarge;
  }
  if (shape.check != XmlTextCheck::kAccepted) {
    const std::u16string limit = LimitText(shape);
    if (!limit.empty()) ReportLimit(limit);
    return;
  }
  auto document = std::make_unique<TiXmlDocument>();
  document->Parse(text, nullptr, TIXML_ENCODING_UTF8);
  // A text that does not parse is dropped without a message and changes no totals.
  if (document->Error()) return;
  const TiXmlElement* root = document->RootElement();
  // When indexing fails the document is destroyed on return, so IndexDialogs must already have
  // removed the entries pointing into it.
  if (root != nullptr && root->FirstChildElement() != nullptr && !IndexDialogs(root->FirstChildElement())) {
    ReportLimit(u"控件数超过上限{" + FormatInt(kMaxSkinControls) + u"}个");
    return;
  }
  keptBytes_ += shape.bytes;
  // Moving the unique_ptr leaves the document at its address, so the element pointers just indexed
  // stay valid.
  documents_.push_back(std::move(document));
}

void CZvCtrlXmlMgr::ReportLimit(const std::u16string& text) {
  auto message = std::make_unique<SkinCheckMessage>();
  message->text = text;
  message->colour = kCheckErrorColor;
  message->level = kCheckLevelError;
  messages_.push_back(std::move(message));
}

BOOL CZvCtrlXmlMgr::HasDialog(const WCHAR* name) const { return FindDialogElement(name) != nullptr ? 1 : 0; }

const TiXmlElement* CZvCtrlXmlMgr::FindDialogElement(const WCHAR* name) const {
  if (name == nullptr || name[0] == 0) return nullptr;
  // Entries are searched in loading order, so the first of several dialogs with the same name
  // wins.
  for (const auto& entry : index_) {
    if (WcsEqual(entry->name.get(), name)) return entry->element;
  }
  return nullptr;
}

CZvDialog* CZvCtrlXmlMgr::CteateDialog(const WCHAR* name, CZvCtrlBase* parent) {
  const TiXmlElement* element = FindDialogElement(name);
  if (element == nullptr || parent == nullptr) return nullptr;
  // The 0 builds this dialog alone, without the controls that follow it in the document.
  return dynamic_cast<CZvDialog*>(CteateCtrl(element, parent, 0));
}

CZvCtrlBase* CZvCtrlXmlMgr::CteateCtrl(const TiXmlElement* element, CZvCtrlBase* parent, BOOL withSiblings) {
  // CteateCtrlAt uses the parent unchecked; this test covers the outermost call, and the recursion
  // passes a control it has just created.
  if (parent == nullptr) return nullptr;
  return CteateCtrlAt(element, parent, withSiblings, 0);
}

CZvCtrlBase* CZvCtrlXmlMgr::CteateCtrlAt(const TiXmlElement* element, CZvCtrlBase* parent, BOOL withSiblings,
                                         int depth) {
  CZvCtrlBase* result = nullptr;
  if (depth > kMaxCtrlDepth) return nullptr;
  for (const TiXmlElement* e = element; e != nullptr && template_; e = withSiblings ? e->NextSiblingElement() : nullptr) {
    if (!ElementNameIs(e, "CONTROL")) continue;
    const char* className = e->Attribute("class");
    if (className == nullptr) continue;
    const std::u16string type = Utf8ToUtf16(className);
    CZvCtrlBase* control = CZvMappingTable::CreateCtrlByClassName(type.c_str());
    // Overwritten for each CONTROL that has a class, so a walk over siblings returns the last one,
    // or null if that one could not be created.
    result = control;
    if (control == nullptr) continue;
    // Linked into the tree before its properties, so that its name registers with the desktop.
    control->SetParent(parent);
    parent->AddChild(control);
    std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(e);
    template_->ReadXmlInfoToCtrl(control, wrapper.get());
    // Children come after the control's own properties, because their rectangles are computed from
    // its rect_ as it stands then.
    const TiXmlElement* child = FindCtrlChild(e);
    if (child != nullptr && child->FirstChildElement() != nullptr) {
      CteateCtrlAt(child->FirstChildElement(), control, 1, depth + 1);
    }
  }
  return result;
}

BOOL CZvCtrlXmlMgr::IndexDialogs(const TiXmlElement* element) {
  const size_t indexed = index_.size();
  int controls = keptControls_;
  if (!IndexDialogsAt(element, 0, &controls)) {
    // Indexing is all or nothing: with 5 entries before and 3 added when the limit is hit, the
    // index shrinks back to 5 and keptControls_ keeps its old value.
    index_.resize(indexed);
    return 0;
  }
  keptControls_ = controls;
  return 1;
}

bool CZvCtrlXmlMgr::IndexDialogsAt(const TiXmlElement* element, int depth, int* controls) {
  // Excess depth is no failure: the branch is skipped and the result stays true. A false result
  // means the control limit was passed.
  if (depth > kMaxCtrlDepth) return true;
  for (const TiXmlElement* e = element; e != nullptr && template_; e = e->NextSiblingElement()) {
    if (!ElementNameIs(e, "CONTROL")) continue;
    const std::u16string className = GetAttributeText(e, "class");
    if (className.empty()) continue;
    // Every control the builder can make is met here, so the count bounds what a build makes.
    if (++*controls > kMaxSkinControls) return false;
    if (IsDialogClass(className)) {
      std::unique_ptr<TiXmlElement> wrapper = CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(e);
      OwnedText name;
      GetValueText(FindAttributeElement(wrapper.get(), "CTRL_PROPE", u"Name", u"name"), &name);
      // The entry refers to e in the document, not to the wrapper, which is freed at the end of
      // this block. An unnamed dialog is not indexed, but its children are still walked.
      if (name && name[0] != 0) AddDialogIndexEntry(name.get(), e);
    }
    const TiXmlElement* child = FindCtrlChild(e);
    if (child != nullptr && child->FirstChildElement() != nullptr &&
        !IndexDialogsAt(child->FirstChildElement(), depth + 1, controls)) {
      return false;
    }
  }
  return true;
}

// Building and indexing both descend through this lookup, so they agree on where nested controls
// are found.
const TiXmlElement* CZvCtrlXmlMgr::FindCtrlChild(const TiXmlElement* element) {
  return element ? FindSiblingElementByTag(element->FirstChildElement(), "CTRL_CHILD") : nullptr;
}

void CZvCtrlXmlMgr::AddDialogIndexEntry(const WCHAR* name, const TiXmlElement* element) {
  if (element == nullptr || name == nullptr || name[0] == 0) return;
  auto entry = std::make_unique<DialogIndexEntry>();
  entry->element = element;
  // The name is copied because the caller's text is a local that ends with its block, while the
  // element is just borrowed from the document.
  entry->name = CopyOwnedText(name);
  index_.push_back(std::move(entry));
}
