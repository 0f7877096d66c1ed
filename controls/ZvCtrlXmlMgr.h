// Keeper of a loaded skin's dialog documents: indexes the dialogs by name and builds their
// control trees. Dialog documents are not read yet: nothing is indexed, so no dialog is ever
// found and every skin-file load falls back to the built-in skin.
#pragma once

#include "platform/WinTypes.h"

class CZvCtrlBase;
class CZvDialog;
class TiXmlElement;

class CZvCtrlXmlMgr {
 public:
  CZvCtrlXmlMgr() = default;
  virtual ~CZvCtrlXmlMgr() = default;
  CZvCtrlXmlMgr(const CZvCtrlXmlMgr&) = delete;
  CZvCtrlXmlMgr& operator=(const CZvCtrlXmlMgr&) = delete;

  // Drops every document and index entry and keeps the module for the control templates. -> 1
  int Reset(HMODULE module);
  // Drops every document and index entry.
  void Clear();
  // Hands over one dialog document (UTF-8, zero-terminated); the text stays the caller's.
  void LoadDialogXmlDataToBuf(const char* text);
  // 1 when a dialog of that name is indexed.
  BOOL HasDialog(const WCHAR* name) const;
  // The "CONTROL" element of the named dialog, or null.
  const TiXmlElement* FindDialogElement(const WCHAR* name) const;
  // Builds the named dialog's control tree under parent; null when the dialog is not indexed.
  CZvDialog* CteateDialog(const WCHAR* name, CZvCtrlBase* parent);

  HMODULE GetModule() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};
