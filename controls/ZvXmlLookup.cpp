/*
 * Finds elements in a TinyXML tree by tag and by their "name" attribute, and reads attributes as
 * UTF-16 text or integers. FindAttributeElement chains the sibling searches down the levels of a
 * control, and GetAttributeIntValue builds on it. A null element is accepted throughout and counts
 * as nothing found, so one lookup's result can go straight into the next. Returned elements still
 * belong to the tree and are valid only while it lives.
 */
#include "controls/ZvXmlLookup.h"

#include <tinyxml.h>

#include <cstring>

#include "platform/WinString.h"

namespace {

// The first element among element and its following siblings named tag whose "name"
// attribute equals name.
const TiXmlElement* FindNamedSibling(const TiXmlElement* element, const char* tag, const WCHAR* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  // NextSiblingElement steps over comments and text nodes, so these may stand between the
  // elements.
  for (const TiXmlElement* e = element; e != nullptr; e = e->NextSiblingElement()) {
    if (ElementNameIs(e, tag) && AttributeEquals(e, "name", name)) return e;
  }
  return nullptr;
}

}  // namespace

bool ElementNameIs(const TiXmlElement* element, const char* name) {
  return element != nullptr && name != nullptr && name[0] != 0 && std::strcmp(element->Value(), name) == 0;
}

std::u16string GetAttributeText(const TiXmlElement* element, const char* name, int maxLength) {
  const char* value = element ? element->Attribute(name) : nullptr;
  if (value == nullptr) return {};
  std::u16string text = Utf8ToUtf16(value);
  // The limit counts UTF-16 units after the conversion, not UTF-8 bytes: with maxLength 3 "abcde"
  // becomes "abc", with 0 the result is empty, and a negative limit cuts nothing.
  if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) text.resize(maxLength);
  return text;
}

bool AttributeEquals(const TiXmlElement* element, const char* name, const WCHAR* text) {
  if (text == nullptr || text[0] == 0) return false;
  const char* value = element ? element->Attribute(name) : nullptr;
  if (value == nullptr || value[0] == 0) return false;
  return Utf8ToUtf16(value) == std::u16string_view(text);
}

const TiXmlElement* FindSiblingElementByTag(const TiXmlElement* element, const char* name) {
  for (const TiXmlElement* e = element; e != nullptr; e = e->NextSiblingElement()) {
    if (ElementNameIs(e, name)) return e;
  }
  return nullptr;
}

const TiXmlElement* FindMemberByName(const TiXmlElement* element, const WCHAR* name) {
  return FindNamedSibling(element, "MEMBER", name);
}

const TiXmlElement* FindAttributeByName(const TiXmlElement* element, const WCHAR* name) {
  return FindNamedSibling(element, "ATTRIBUTE", name);
}

// Each level settles on its first match and never goes back: if the first member of that name
// lacks the attribute, a later member of the same name is not tried. The control is simply the
// wrapper's first child element; its tag is not checked.
const TiXmlElement* FindAttributeElement(const TiXmlElement* wrapper, const char* section, const WCHAR* member,
                                         const WCHAR* attribute) {
  const TiXmlElement* control = wrapper ? wrapper->FirstChildElement() : nullptr;
  const TiXmlElement* first = control ? control->FirstChildElement() : nullptr;
  const TiXmlElement* found = FindSiblingElementByTag(first, section);
  found = found ? FindMemberByName(found->FirstChildElement(), member) : nullptr;
  return found ? FindAttributeByName(found->FirstChildElement(), attribute) : nullptr;
}

int GetValueText(const TiXmlElement* element, OwnedText* out) {
  if (out == nullptr) return 1;
  const char* value = element ? element->Attribute("value") : nullptr;
  *out = value ? CopyOwnedText(Utf8ToUtf16(value).c_str()) : nullptr;
  return 1;
}

BOOL GetAttributeIntValue(const TiXmlElement* wrapper, const char* section, const WCHAR* member,
                          const WCHAR* attribute, int* out) {
  const TiXmlElement* element = FindAttributeElement(wrapper, section, member, attribute);
  // A stored value of -1 looks the same in *out as a missing element, so only the return value
  // tells them apart.
  int value = -1;
  if (element != nullptr) {
    OwnedText text;
    GetValueText(element, &text);
    value = text ? WcsToL10(text.get()) : 0;
  }
  if (out) *out = value;
  return element ? 1 : 0;
}
