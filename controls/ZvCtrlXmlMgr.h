// Keeper of a loaded skin's dialog documents: parses each document it is handed, keeps it,
// indexes the dialog elements of every document by name, and builds the control tree of a named
// dialog under a parent control. A document over the size, nesting, attribute or control limits
// is refused before it is kept, with a skin-check message; the size and control limits hold for
// the kept documents together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CZvCtrlBase;
class CZvDialog;
class CZvCtrlXmlTemplate;
struct SkinCheckMessage;
class TiXmlDocument;
class TiXmlElement;

// The most controls ("CONTROL" elements with a class) the documents of one skin may hold
// together; together they hold at most kMaxXmlBytes too.
constexpr int kMaxSkinControls = 2048;

struct DialogIndexEntry {
  const TiXmlElement* element = nullptr;  // inside a kept document
  OwnedText name;                         // never empty
};

class CZvCtrlXmlMgr {
 public:
  CZvCtrlXmlMgr();
  virtual ~CZvCtrlXmlMgr();
  CZvCtrlXmlMgr(const CZvCtrlXmlMgr&) = delete;
  CZvCtrlXmlMgr& operator=(const CZvCtrlXmlMgr&) = delete;

  // Drops every document, index entry and message and keeps the module for the template. -> 1
  int Reset(HMODULE module);
  // Drops every document, index entry and message.
  void Clear();
  // Parses one dialog document (UTF-8, zero-terminated, possibly behind a byte-order mark) and
  // keeps it with its dialogs indexed; a document that does not parse is dropped, one over a
  // limit is dropped with a message. The text stays the caller's.
  void LoadDialogXmlDataToBuf(const char* text);
  // 1 when a dialog of that name is indexed; 0 for a null or empty name.
  BOOL HasDialog(const WCHAR* name) const;
  // The "CONTROL" element of the first dialog of that name, or null.
  const TiXmlElement* FindDialogElement(const WCHAR* name) const;
  // Builds the named dialog's control tree under parent; null when it is not indexed.
  CZvDialog* CteateDialog(const WCHAR* name, CZvCtrlBase* parent);
  // Builds the control of a "CONTROL" element (and its following siblings when withSiblings)
  // under parent; the control of the last element handled, or null.
  CZvCtrlBase* CteateCtrl(const TiXmlElement* element, CZvCtrlBase* parent, BOOL withSiblings);
  // Indexes the dialogs among element, its following siblings and their descendants. 0, and
  // nothing indexed, when they would bring the controls indexed so far above kMaxSkinControls.
  BOOL IndexDialogs(const TiXmlElement* element);
  // The first child element named "CTRL_CHILD", or null.
  static const TiXmlElement* FindCtrlChild(const TiXmlElement* element);
  void AddDialogIndexEntry(const WCHAR* name, const TiXmlElement* element);

  HMODULE GetModule() const { return module_; }
  CZvCtrlXmlTemplate* GetTemplate() const { return template_.get(); }
  const std::vector<std::unique_ptr<DialogIndexEntry>>& GetDialogIndex() const { return index_; }
  size_t GetDocumentCount() const { return documents_.size(); }
  // The messages of the documents refused for a limit, in the order refused.
  const std::vector<std::unique_ptr<SkinCheckMessage>>& GetCheckMessages() const { return messages_; }

 private:
  // Indexes as IndexDialogs, counting the controls met in *controls; false once over the limit.
  bool IndexDialogsAt(const TiXmlElement* element, int depth, int* controls);
  void ReportLimit(const std::u16string& text);
  CZvCtrlBase* CteateCtrlAt(const TiXmlElement* element, CZvCtrlBase* parent, BOOL withSiblings, int depth);

  std::unique_ptr<CZvCtrlXmlTemplate> template_;
  std::vector<std::unique_ptr<DialogIndexEntry>> index_;
  std::vector<std::unique_ptr<TiXmlDocument>> documents_;
  std::vector<std::unique_ptr<SkinCheckMessage>> messages_;
  size_t keptBytes_ = 0;   // the texts of the kept documents
  int keptControls_ = 0;   // the controls indexed from them
  HMODULE module_ = nullptr;
};
