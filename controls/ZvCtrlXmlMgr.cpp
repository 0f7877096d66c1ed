#include "controls/ZvCtrlXmlMgr.h"

int CZvCtrlXmlMgr::Reset(HMODULE module) {
  Clear();
  module_ = module;
  return 1;
}

void CZvCtrlXmlMgr::Clear() {}

void CZvCtrlXmlMgr::LoadDialogXmlDataToBuf(const char* text) { (void)text; }

BOOL CZvCtrlXmlMgr::HasDialog(const WCHAR* name) const {
  (void)name;
  return 0;
}

const TiXmlElement* CZvCtrlXmlMgr::FindDialogElement(const WCHAR* name) const {
  (void)name;
  return nullptr;
}

CZvDialog* CZvCtrlXmlMgr::CteateDialog(const WCHAR* name, CZvCtrlBase* parent) {
  (void)name;
  (void)parent;
  return nullptr;
}
