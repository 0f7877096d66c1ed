// Reading a "CONTROL" element into a control: the element is copied (without its child controls)
// under a "CTRL_TEMPLATE" wrapper, and every "ATTRIBUTE" of every "MEMBER" of its "CTRL_PROPE" sections is handed to
// the property dispatcher (CZvMappingTable).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/WinTypes.h"

class CZvCtrlBase;
class TiXmlElement;

// Present while properties may be applied; only its presence is tested.
class CZvCtrlFram {
 public:
  virtual ~CZvCtrlFram() = default;
};

// The answers of FindAttributeElement(wrapper, "CTRL_PROPE", member, attribute) for one wrapper,
// gathered in one pass: the first "MEMBER" of each name in the first "CTRL_PROPE" section and
// the first "ATTRIBUTE" of each name in each of those members.
class CZvPropeIndex {
 public:
  explicit CZvPropeIndex(const TiXmlElement* wrapper);
  const TiXmlElement* Find(const WCHAR* member, const WCHAR* attribute) const;

 private:
  using NameMap = std::unordered_map<std::u16string, const TiXmlElement*>;
  struct Member {
    NameMap attributes;
  };
  std::unordered_map<std::u16string, Member> members_;
};

class CZvCtrlXmlTemplate {
 public:
  CZvCtrlXmlTemplate();
  virtual ~CZvCtrlXmlTemplate();
  CZvCtrlXmlTemplate(const CZvCtrlXmlTemplate&) = delete;
  CZvCtrlXmlTemplate& operator=(const CZvCtrlXmlTemplate&) = delete;

  // A new "CTRL_TEMPLATE" element holding a copy of element without its "CTRL_CHILD" children
  // (the properties, whole); null without one.
  static std::unique_ptr<TiXmlElement> ConstructCtrlTypeRootElement(const TiXmlElement* element);
  // Applies every property of the wrapped "CONTROL" to control.
  void ReadXmlInfoToCtrl(CZvCtrlBase* control, const TiXmlElement* wrapper);

  void SetModule(HMODULE module) { module_ = module; }
  HMODULE GetModule() const { return module_; }
  CZvCtrlFram* GetFrame() const { return frame_.get(); }

 private:
  void ReadCtrlProperties(CZvCtrlBase* control, const TiXmlElement* wrapper, const TiXmlElement* ctrl,
                          const CZvPropeIndex& index);
  void ReadCtrlMembers(CZvCtrlBase* control, const TiXmlElement* wrapper, const TiXmlElement* section,
                       const WCHAR* sectionName, const CZvPropeIndex& index);
  void ReadCtrlAttributes(CZvCtrlBase* control, const TiXmlElement* wrapper, const TiXmlElement* member,
                          const WCHAR* sectionName, const WCHAR* memberName, const CZvPropeIndex& index);

  std::unique_ptr<CZvCtrlFram> frame_;
  HMODULE module_ = nullptr;
};
