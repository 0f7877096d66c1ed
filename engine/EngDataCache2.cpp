/*
 * Holds the state the windows draw and turns changes into version bumps. The setters of drawn
 * state compare first, then store, then bump, so repeating the same write causes no redraw.
 * Composition, candidate, caret, page-button and picture-frame writes share compCandVersion, while
 * status buttons use statusVersion. Candidate texts pass from SetCandidates into ReplaceCandItems,
 * which numbers the items. AddHotButton only records a pointer and bumps nothing.
 */
#include "engine/EngDataCache2.h"

#include <algorithm>

#include "controls/ZvButton.h"
#include "platform/WinString.h"

CEngDataCache2::CEngDataCache2() = default;

CEngDataCache2::~CEngDataCache2() = default;

// A null source entry is compared as kind 1 without text. This must agree with the default
// CompSegment that SetCompSegments stores for a null entry, or a list with nulls would look
// changed on every call. The stored list itself must hold no null, as its entries are dereferenced
// unchecked.
bool CEngDataCache2::SegmentsEqual(const std::vector<const CompSegment*>& source) const {
  if (source.size() != compSegments.size()) return false;
  for (size_t i = 0; i < source.size(); ++i) {
    const CompSegment* theirs = source[i];
    const CompSegment& ours = *compSegments[i];
    int theirKind = theirs ? theirs->kind : 1;
    const WCHAR* theirText = theirs ? theirs->text.get() : nullptr;
    if (theirKind != ours.kind || !WcsEqual(theirText, ours.text.get())) return false;
  }
  return true;
}

int CEngDataCache2::SetCompSegments(const std::vector<const CompSegment*>& source) {
  if (SegmentsEqual(source)) return 1;
  // This deletes the old segments before the loop reads the source, so a differing source must not
  // point at the cache's own segments.
  compSegments.clear();
  for (const CompSegment* from : source) {
    auto segment = std::make_unique<CompSegment>();
    if (from) segment->Set(from->text.get(), from->kind);
    compSegments.push_back(std::move(segment));
  }
  BumpCompCandVersion();
  return 1;
}

int CEngDataCache2::SetCandidates(const std::vector<const WCHAR*>& texts) {
  // An empty list is refused here, so candidates are emptied through ReplaceCandItems with an
  // empty source.
  if (texts.empty()) return 0;
  std::vector<std::unique_ptr<CandItem>> items;
  std::vector<const CandItem*> source;
  items.reserve(texts.size());
  source.reserve(texts.size());
  for (const WCHAR* text : texts) {
    // The temporary items own the texts for the length of this call. Each is allocated separately,
    // so the pointers collected in source stay valid while the vector is filled.
    items.push_back(std::make_unique<CandItem>());
    items.back()->SetText(text);
    source.push_back(items.back().get());
  }
  return ReplaceCandItems(source);
}

// Number and label are not compared, so a changed labelStyle alone goes unnoticed; candForced is
// what makes ReplaceCandItems rebuild equal items.
bool CEngDataCache2::CandItemsEqual(const std::vector<const CandItem*>& source) const {
  if (source.size() != candItems.size()) return false;
  static const CandItem kEmpty;
  for (size_t i = 0; i < source.size(); ++i) {
    const CandItem& theirs = source[i] ? *source[i] : kEmpty;
    const CandItem& ours = *candItems[i];
    if (!WcsEqual(theirs.text.get(), ours.text.get()) || theirs.kind != ours.kind || theirs.valueA != ours.valueA ||
        theirs.valueB != ours.valueB || theirs.iconId != ours.iconId) {
      return false;
    }
  }
  return true;
}

int CEngDataCache2::ReplaceCandItems(const std::vector<const CandItem*>& source) {
  // candForced starts at 1, so the first call rebuilds and bumps even when both lists are empty.
  // The rebuild then clears it.
  if (candForced == 0 && CandItemsEqual(source)) return 1;
  candItems.clear();
  static const CandItem kEmpty;
  for (size_t i = 0; i < source.size(); ++i) {
    const CandItem& from = source[i] ? *source[i] : kEmpty;
    auto item = std::make_unique<CandItem>();
    // Items are numbered from 1: index 0 is passed as 1, index 4 as 5.
    item->Set(from.text.get(), static_cast<int>(i + 1), labelStyle, from.kind, from.valueA, from.valueB,
              from.iconId);
    candItems.push_back(std::move(item));
  }
  BumpCompCandVersion();
  candForced = 0;
  return 1;
}

int CEngDataCache2::SetPicFrameEntry(int index, const RECT* rect, int enabled, int visible) {
  // An index out of range also answers 1, so the result does not tell whether anything was stored.
  if (index < 0 || index >= kPicFrameEntryCount) return 1;
  ElementStateEntry& entry = picFrameEntries[index];
  bool sameRect = !rect || (rect->left == entry.rect.left && rect->top == entry.rect.top &&
                            rect->right == entry.rect.right && rect->bottom == entry.rect.bottom);
  if (entry.enabled == enabled && entry.visible == visible && sameRect) return 1;
  entry.enabled = enabled;
  entry.visible = visible;
  if (rect) entry.rect = *rect;
  BumpCompCandVersion();
  return 1;
}

int CEngDataCache2::AddHotButton(CZvCtrlBase* control) {
  // The cast gives null both for a null control and for one that is not a button. Listed buttons
  // are not owned, so a button must leave the list before it is deleted.
  auto* button = dynamic_cast<CZvButton*>(control);
  if (!button) return 1;
  if (std::find(hotButtons.begin(), hotButtons.end(), button) == hotButtons.end()) hotButtons.push_back(button);
  return 1;
}

BOOL CEngDataCache2::IsTipTextLink() const {
  return tipText && tipText[0] != 0 && tipStyle == 4 ? 1 : 0;
}

int CEngDataCache2::SetStatusButton(int index, int enabled, int visible) {
  if (index < 0 || index >= kStatusButtonCount) return 1;
  ElementStateEntry& entry = statusButtons[index];
  if (entry.enabled == enabled && entry.visible == visible) return 1;
  entry.enabled = enabled;
  entry.visible = visible;
  BumpStatusVersion();
  return 1;
}

int CEngDataCache2::SetCaret(int index) {
  // Both values count: with index 3 stored but the caret hidden, SetCaret(3) still shows it and
  // bumps the version.
  if (caretIndex == index && caretShown == 1) return 1;
  caretIndex = index;
  caretShown = 1;
  BumpCompCandVersion();
  return 1;
}

// field must point to a member drawn by the composition or candidate windows, because this bumps
// their counter. Values are compared as plain integers, so going from 1 to 2 counts as a change
// even for a flag.
int CEngDataCache2::SetCompCandFlag(int* field, int value) {
  if (*field == value) return 1;
  *field = value;
  BumpCompCandVersion();
  return 1;
}

int CEngDataCache2::SetHighlightIndex(int index) { return SetCompCandFlag(&highlightIndex, index); }
int CEngDataCache2::SetCompShown(int shown) { return SetCompCandFlag(&compShown, shown); }
int CEngDataCache2::SetCandShown(int shown) { return SetCompCandFlag(&candShown, shown); }
int CEngDataCache2::SetPageUpDisabled(int disabled) { return SetCompCandFlag(&pageUpDisabled, disabled); }
int CEngDataCache2::SetPageDownDisabled(int disabled) { return SetCompCandFlag(&pageDownDisabled, disabled); }
