/*
 * Turns a "CONTROL" element into property calls on a control. ConstructCtrlTypeRootElement makes
 * the wrapped copy, then ReadXmlInfoToCtrl builds one CZvPropeIndex over that wrapper and walks
 * its sections, members and attributes in document order. At the bottom of the walk each attribute
 * name goes to CZvMappingTable::SetCtrlPrope together with the wrapper and the index. The index
 * stores bare pointers into the wrapper's elements, so the wrapper must outlive it.
 */
#include "controls/ZvCtrlXmlTemplate.h"

#include <tinyxml.h>

#include "controls/ZvMappingTable.h"
#include "controls/ZvXmlLookup.h"

namespace {

// Section, member and attribute names are cut to this many characters before they are used.
constexpr int kMaxPropeNameLength = 63;
constexpr WCHAR kPropeSection[] = u"CTRL_PROPE";

}  // namespace

CZvPropeIndex::CZvPropeIndex(const TiXmlElement* wrapper) {
  const TiXmlElement* control = wrapper ? wrapper->FirstChildElement() : nullptr;
  const TiXmlElement* section =
      FindSiblingElementByTag(control ? control->FirstChildElement() : nullptr, "CTRL_PROPE");
  if (section == nullptr) return;
  for (const TiXmlElement* m = section->FirstChildElement(); m != nullptr; m = m->NextSiblingElement()) {
    if (!ElementNameIs(m, "MEMBER")) continue;
    const std::u16string name = GetAttributeText(m, "name");
    // The first member of a name wins whole: a later namesake is skipped, and its attributes are
    // not merged into the first one.
    if (name.empty() || members_.count(name) != 0) continue;
    Member& member = members_[name];
    for (const TiXmlElement* a = m->FirstChildElement(); a != nullptr; a = a->NextSiblingElement()) {
      if (!ElementNameIs(a, "ATTRIBUTE")) continue;
      const std::u16string attribute = GetAttributeText(a, "name");
      // emplace leaves an existing key alone, so of two attributes with the same name the first
      // stays.
      if (!attribute.empty()) member.attributes.emplace(attribute, a);
    }
  }
}

const TiXmlElement* CZvPropeIndex::Find(const WCHAR* member, const WCHAR* attribute) const {
  // The null tests must come before the lookups, because building a string key from a null pointer
  // is undefined.
  if (member == nullptr || member[0] == 0 || attribute == nullptr || attribute[0] == 0) return nullptr;
  auto m = members_.find(member);
  if (m == members_.end()) return nullptr;
  auto a = m->second.attributes.find(attribute);
  return a == m->second.attributes.end() ? nullptr : a->second;
}

CZvCtrlXmlTemplate::CZvCtrlXmlTemplate() : frame_(std::make_unique<CZvCtrlFram>()) {}

CZvCtrlXmlTemplate::~CZvCtrlXmlTemplate() = default;

// The source element is left unchanged. A "CONTROL" holding one "CTRL_PROPE" and one "CTRL_CHILD"
// gives "CTRL_TEMPLATE" > "CONTROL" > "CTRL_PROPE".
std::unique_ptr<TiXmlElement> CZvCtrlXmlTemplate::ConstructCtrlTypeRootElement(const TiXmlElement* element) {
  if (element == nullptr) return nullptr;
  auto wrapper = std::make_unique<TiXmlElement>("CTRL_TEMPLATE");
  auto copy = std::make_unique<TiXmlElement>(element->Value());
  for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    copy->SetAttribute(a->Name(), a->Value());
  }
  // The child controls are left out: no property is read from them, and copying them for every
  // control of a deep tree would copy the tree once per level.
  for (const TiXmlNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
    const TiXmlElement* childElement = child->ToElement();
    // InsertEndChild clones the node with everything below it, so the copy shares nothing with the
    // source document.
    if (childElement == nullptr || !ElementNameIs(childElement, "CTRL_CHILD")) copy->InsertEndChild(*child);
  }
  // LinkEndChild takes ownership of the pointer, hence the release; the wrapper deletes the copy
  // with itself.
  wrapper->LinkEndChild(copy.release());
  return wrapper;
}

void CZvCtrlXmlTemplate::ReadXmlInfoToCtrl(CZvCtrlBase* control, const TiXmlElement* wrapper) {
  if (control == nullptr || wrapper == nullptr) return;
  const TiXmlElement* ctrl = wrapper->FirstChildElement();
  if (ctrl == nullptr) return;
  // Built once per control, so a lookup during the walk costs two hash searches and no new scan of
  // the members.
  const CZvPropeIndex index(wrapper);
  ReadCtrlProperties(control, wrapper, ctrl, index);
}

void CZvCtrlXmlTemplate::ReadCtrlProperties(CZvCtrlBase* control, const TiXmlElement* wrapper,
                                            const TiXmlElement* ctrl, const CZvPropeIndex& index) {
  // Every "CTRL_PROPE" section is walked, while the index answers from the first one only.
  for (const TiXmlElement* s = ctrl->FirstChildElement(); s != nullptr; s = s->NextSiblingElement()) {
    if (ElementNameIs(s, "CTRL_PROPE")) ReadCtrlMembers(control, wrapper, s, kPropeSection, index);
  }
}

void CZvCtrlXmlTemplate::ReadCtrlMembers(CZvCtrlBase* control, const TiXmlElement* wrapper,
                                         const TiXmlElement* section, const WCHAR* sectionName,
                                         const CZvPropeIndex& index) {
  for (const TiXmlElement* m = section->FirstChildElement(); m != nullptr; m = m->NextSiblingElement()) {
    if (!ElementNameIs(m, "MEMBER")) continue;
    const std::u16string member = GetAttributeText(m, "name", kMaxPropeNameLength);
    ReadCtrlAttributes(control, wrapper, m, sectionName, member.c_str(), index);
  }
}

void CZvCtrlXmlTemplate::ReadCtrlAttributes(CZvCtrlBase* control, const TiXmlElement* wrapper,
                                            const TiXmlElement* member, const WCHAR* sectionName,
                                            const WCHAR* memberName, const CZvPropeIndex& index) {
  if (!frame_) return;
  for (const TiXmlElement* a = member->FirstChildElement(); a != nullptr; a = a->NextSiblingElement()) {
    if (!ElementNameIs(a, "ATTRIBUTE")) continue;
    const std::u16string attribute = GetAttributeText(a, "name", kMaxPropeNameLength);
    // The attribute's value is not passed on, only the names and the two places to look it up. The
    // name pointers last just for this call.
    CZvMappingTable::SetCtrlPrope(attribute.c_str(), this, control, wrapper, sectionName, memberName, &index);
  }
}
