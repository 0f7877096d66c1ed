// Element lookups of the skin's control XML. Names compare exactly, case-sensitive; an empty
// text counts as absent; every "first" is in document order.
#pragma once

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class TiXmlElement;

// The first element among element and its following siblings named name; null otherwise.
const TiXmlElement* FindSiblingElementByTag(const TiXmlElement* element, const char* name);
// The first "MEMBER" among element and its following siblings whose "name" equals name.
const TiXmlElement* FindMemberByName(const TiXmlElement* element, const WCHAR* name);
// The first "ATTRIBUTE" among element and its following siblings whose "name" equals name.
const TiXmlElement* FindAttributeByName(const TiXmlElement* element, const WCHAR* name);
// wrapper -> the copied "CONTROL" -> its first section named section -> its first "MEMBER"
// named member -> that member's first "ATTRIBUTE" named attribute; null when a step finds
// nothing.
const TiXmlElement* FindAttributeElement(const TiXmlElement* wrapper, const char* section, const WCHAR* member,
                                         const WCHAR* attribute);
// The element's "value" as new UTF-16 text (null without one). -> 1
int GetValueText(const TiXmlElement* element, OwnedText* out);
// FindAttributeElement; not found: *out -1 and 0; found: 1 and the decimal value (0 without a
// "value").
BOOL GetAttributeIntValue(const TiXmlElement* wrapper, const char* section, const WCHAR* member,
                          const WCHAR* attribute, int* out);

// The UTF-16 text of an element's attribute, cut to at most maxLength characters when
// maxLength >= 0; empty when missing.
std::u16string GetAttributeText(const TiXmlElement* element, const char* name, int maxLength = -1);
// Whether the element's attribute, as UTF-16, equals text exactly (a missing or empty attribute
// never equals).
bool AttributeEquals(const TiXmlElement* element, const char* name, const WCHAR* text);
// Whether the element's name is exactly name.
bool ElementNameIs(const TiXmlElement* element, const char* name);
