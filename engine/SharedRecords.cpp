/*
 * Fills composition segments and candidates with their own heap copies of the caller's text, so a
 * record does not depend on the caller's buffer afterwards. CopyOwnedText does the copying, and
 * assigning its result frees the text held before.
 */
#include "engine/SharedRecords.h"

#include <algorithm>
#include <string>

#include "platform/WinString.h"

namespace {

constexpr size_t kLabelLimit = 9;  // units of a candidate label

std::u16string MakeLabel(int index, int labelStyle) {
  std::u16string label;
  if (labelStyle == 1) {
    // Index 3 gives 'c'. A zero unit would end the label early when it is copied through c_str(),
    // so it is left out.
    WCHAR letter = static_cast<WCHAR>(u'a' + index - 1);
    if (letter != 0) label.push_back(letter);
  } else {
    label = FormatInt(index);
  }
  label.push_back(u'.');
  if (label.size() > kLabelLimit) label.resize(kLabelLimit);
  return label;
}

}  // namespace

OwnedText CopyOwnedText(const WCHAR* text) {
  if (!text) return nullptr;
  size_t length = WcsLen(text);
  // The extra unit, zeroed by the trailing (), is the terminator.
  OwnedText copy(new WCHAR[length + 1]());
  std::copy(text, text + length, copy.get());
  return copy;
}

void FreeAndNull(OwnedText* text) {
  if (text) text->reset();
}

void CompSegment::Set(const WCHAR* textIn, int kindIn) {
  text.reset();
  hasText = 0;
  if (textIn && textIn[0] != 0) {
    text = CopyOwnedText(textIn);
    hasText = 1;
  }
  kind = kindIn;
}

void CandItem::Set(const WCHAR* textIn, int index, int labelStyle, int kindIn, int valueAIn, int valueBIn,
                   int iconIdIn) {
  // A null textIn leaves the candidate without text.
  text = CopyOwnedText(textIn);
  label = CopyOwnedText(MakeLabel(index, labelStyle).c_str());
  kind = kindIn;
  valueA = valueAIn;
  valueB = valueBIn;
  iconId = iconIdIn;
  laidOut = 0;
}

void CandItem::SetText(const WCHAR* textIn) {
  text = CopyOwnedText(textIn);
  kind = 0;
  valueA = 0;
  valueB = 0;
  iconId = 0;
}

BOOL IsInlineCandKind(int kind) { return kind == 1 || kind == 2 ? 1 : 0; }
