/*
 * Lays out, places and draws the line of typed text with the caret, keypad picture, tip, inline
 * candidates, page buttons and the option button. UpdateData measures first, in content
 * coordinates that start at 0,0, sizes the window and saves the result. ArrangeToWidth then starts
 * from that saved layout, moves it inside border and margins and places the buttons from the right
 * edge. UpdateCanvas draws last: ground and border, from a cache when possible, then pictures,
 * then text. The passes share the rectangles in the data cache and the members here, so drawing
 * before ArrangeToWidth would use unplaced rectangles.
 */
#include "defaultskin/DefaultComp.h"

#include <algorithm>
#include <vector>

#include "controls/USprite.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/GroundCanvasCache.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "platform/Module.h"
#include "platform/WinString.h"

using defaultdraw::HasSize;
using defaultdraw::InnerLines;
using defaultdraw::MeasureText;
using defaultdraw::MoveRect;

namespace {

// A COLORREF keeps red in its lowest byte, so this is red 0x6B, green 0x7A, blue 0x8C.
constexpr COLORREF kOptionTextColor = 0x8C7A6B;

// Moves by the distance to the target corner, so the size is kept wherever the rectangle was
// before.
void MoveRectTo(RECT* rect, int left, int top) { MoveRect(rect, left - rect->left, top - rect->top); }

}  // namespace

CDefaultComp::CDefaultComp() = default;

// Only the bulb strip is released here; the page button sets are borrowed pointers and stay with
// their owner.
CDefaultComp::~CDefaultComp() { bulb_.FreeImages(); }

int CDefaultComp::Attach(CSkinEngine2* engine) {
  CDefaultDialog::Attach(engine);
  LoadButtonImages();
  return 1;
}

int CDefaultComp::LoadButtonImages() {
  CSkinEngGlobal* global = GetGlobal();
  return global != nullptr && defaultdraw::LoadStateStrip(global->GetModule(), kBulbButtonPng, &bulb_) ? 1 : 0;
}

BOOL CDefaultComp::HasComposition() const { return dataCache_ != nullptr && !dataCache_->compSegments.empty(); }

int CDefaultComp::BorderCount() const {
  return description_ != nullptr ? static_cast<int>(description_->compCand.compBorderColors.size()) : 0;
}

int CDefaultComp::HalfBorder() const { return defaultdraw::HalfBorder(BorderCount()); }

int CDefaultComp::SegmentLineCount() const {
  return description_ != nullptr ? static_cast<int>(description_->compCand.segmentLineColors.size()) : 0;
}

// The result covers the top border as well as the bottom edge, because UpdateData adds it once to
// the inner height to get the whole window height. With 4 border lines and 1 segment line it is 5
// when candidates show in a display style other than 1, and 8 when no candidates show. It depends
// on curPlacement_, so that must be current before the call.
int CDefaultComp::BottomBand() const {
  CSkinEngGlobal* global = GetGlobal();
  // Without a global the style counts as 2, which takes the same branch as style 0.
  const int flag = global != nullptr ? global->GetDisplayStyle() : 2;
  const bool candShown = dataCache_ != nullptr && dataCache_->candShown;
  const int m = BorderCount();
  if (candShown && flag != 1) return SegmentLineCount() + m;
  if (candShown && flag == 1 && (curPlacement_ == 0 || curPlacement_ == 2)) return HalfBorder() + m;
  return 2 * m;
}

// An odd remainder goes above the element: with height 40, border 2, band 4 and e 17, 19 pixels
// are free and the top is 2 + 10 = 12.
int CDefaultComp::CentredTop(int e) const {
  const int free = height_ - e - BottomBand();
  return BorderCount() + (free + 1) / 2;
}

// Gives 0 for a null set, so the layout sums can add a missing button without testing for it.
int CDefaultComp::FirstImageWidth(const StateImageSet* set) const {
  SIZE size{0, 0};
  if (set != nullptr) set->GetImageSize(&size);
  return size.cx;
}

int CDefaultComp::FirstImageHeight(const StateImageSet* set) const {
  SIZE size{0, 0};
  if (set != nullptr) set->GetImageSize(&size);
  return size.cy;
}

// Measures from left to right, each part starting where contentWidth_ ends, so the order segments,
// keypad, inline items, tip decides what stands where. On failure all sizes become 0, but the
// rectangles from an earlier layout are left as they were.
int CDefaultComp::UpdateData() {
  opaque_ = 1;
  CSkinEngGlobal* global = GetGlobal();
  ZV_DLG_FONT_T* compFont = description_ != nullptr ? &description_->compCand.compFont : nullptr;
  HFONT cn = compFont != nullptr ? compFont->GetChineseFont() : nullptr;
  HFONT en = compFont != nullptr ? compFont->GetEnglishFont() : nullptr;
  if (global == nullptr || !HasComposition() || cn == nullptr || en == nullptr) {
    width_ = height_ = contentWidth_ = contentHeight_ = 0;
    return 0;
  }
  DefaultCompCandData& data = description_->compCand;
  const int m = BorderCount();
  const int left = data.compTextMargin[0];
  const int top = data.compTextMargin[1];
  const int right = data.compTextMargin[2];
  const int bottom = data.compTextMargin[3];
  HDC dc = GetMeasureDC();

  prevPlacement_ = curPlacement_;
  // Has to be read before BottomBand is used for the height below, since the band depends on the
  // placement.
  curPlacement_ = global->GetCandPlacement();
  caretX_ = caretTop_ = caretBottom_ = 0;
  int x = 0;
  // Counts the characters still to pass before the caret. An index of 0 or less leaves the caret
  // at x = 0.
  int remaining = std::max(0, dataCache_->caretIndex);
  bool seeking = remaining > 0;
  // Taken from sample strings in both fonts, so the line height does not change with the
  // characters typed.
  const int lineHeight = std::max(MeasureText(dc, defaultdraw::kChineseSample, cn).cy, MeasureText(dc, defaultdraw::kLatinSample, en).cy);

  for (auto& segment : dataCache_->compSegments) {
    // Kinds 1 and 2 use the Chinese font, the rest the English one. DrawForeground makes the same
    // choice; if the two differed, the text would not fit its measured rectangle.
    HFONT font = segment->kind == 1 || segment->kind == 2 ? cn : en;
    const WCHAR* text = segment->text.get();
    const SIZE size = text != nullptr ? MeasureText(dc, text, font) : SIZE{0, 0};
    segment->rect = RECT{x, 0, x + size.cx, size.cy};
    x += size.cx;
    // Walks the caret index through the segments. For "ab" and "cde" with index 4, the first
    // leaves 2 to go, and the second is longer than that, so the caret stands after the measured
    // width of "cd". An index that ends exactly on a segment's end takes that segment's right
    // edge.
    if (seeking && remaining > 0) {
      const int n = static_cast<int>(WcsLen(text));
      if (n < remaining) {
        remaining -= n;
      } else if (n == remaining) {
        seeking = false;
        caretX_ = x;
      } else {
        const std::u16string prefix(text, static_cast<size_t>(remaining));
        caretX_ = segment->rect.left + MeasureText(dc, prefix.c_str(), font).cx;
        remaining = 0;
      }
    }
  }
  // Centring is a second pass over rectangles that all start at top 0; a text 15 high in a line of
  // 20 moves down by 3.
  for (auto& segment : dataCache_->compSegments) {
    const int shift = (lineHeight - (segment->rect.bottom - segment->rect.top) + 1) / 2;
    MoveRect(&segment->rect, 0, shift);
  }
  caretTop_ = 0;
  caretBottom_ = lineHeight;
  contentWidth_ = x;
  contentHeight_ = lineHeight;

  CUSprite* keypad = GetUSprite();
  keypadRect_ = RECT{};
  // The keypad keeps 30 pixels from the text, and both gap and picture count as content width. Its
  // top stays 0 here because ArrangeToWidth centres it in the final height.
  if (dataCache_->keypadShown && !IsUSpriteEmpty(keypad)) {
    keypadRect_ = RECT{contentWidth_ + 30, 0, contentWidth_ + 30 + keypad->GetWidth(), keypad->GetHeight()};
    contentWidth_ += keypad->GetWidth() + 30;
  }
  // Starts from contentWidth_, so it must run after the keypad has been added and before the tip
  // is placed.
  PlaceInlineItems();

  HFONT small = data.smallFont.GetChineseFont();
  // The tip takes part in this line only in style 0. Its room is reserved even when tipShown is
  // off, as that flag is tested only on drawing.
  if (QueryStyle() == 0 && !IsEmptyText(dataCache_->tipText.get()) && small != nullptr) {
    SIZE tip{0, 0};
    if (CMemDIBSprite::GetStrSize(dc, &tip, dataCache_->tipText.get(), small) != 0) {
      dataCache_->tipRect = RECT{contentWidth_ + 20, 0, contentWidth_ + 20 + tip.cx, tip.cy};
      MoveRect(&dataCache_->tipRect, 0, (contentHeight_ - tip.cy + 1) / 2);
      contentWidth_ += tip.cx + 20;
    }
  }

  // Both stay 0 without a visible option, which also drops the 10 and 5 pixel gaps around the
  // button from the width.
  int bw = 0;
  int bh = 0;
  if (dataCache_->optionShown && !IsEmptyText(dataCache_->optionText.get())) {
    CalcButtonArea();
    bw = bulb_.position.right - bulb_.position.left;
    bh = bulb_.position.bottom - bulb_.position.top;
  }
  // With margins of 8 and 8, 2 border lines, content 120 and a button of 62, this gives 10 + 16 +
  // 8 + 120 + 62 = 216.
  width_ = (bw != 0 ? 10 : 0) + right + left + 4 * m + contentWidth_ + bw;
  int inner = contentHeight_ + top + bottom;
  // A button 27 high against an inner height of 24 moves the line down by 1 and makes the inner
  // height 27. The inline items and keypad are not moved, because ArrangeToWidth sets their
  // vertical place afresh.
  if (bh > inner) {
    // The line moves down as one: the segments, the caret band and the tip beside them.
    const int down = (bh - inner) / 2;
    for (auto& segment : dataCache_->compSegments) MoveRect(&segment->rect, 0, down);
    caretTop_ += down;
    caretBottom_ += down;
    if (InOneWindowStyle() && !IsEmptyText(dataCache_->tipText.get())) MoveRect(&dataCache_->tipRect, 0, down);
    inner = bh;
  }
  height_ = inner + BottomBand();

  if (pageUp_ != nullptr || pageDown_ != nullptr) {
    if (bw != 0) width_ += 5;
    // Tall page buttons may raise the window beyond the text line; the line itself is not moved
    // for them.
    height_ = std::max({height_, FirstImageHeight(pageUp_), FirstImageHeight(pageDown_)});
  }
  width_ += data.pageButtonRightMargin + data.pageButtonGap + FirstImageWidth(pageUp_) + FirstImageWidth(pageDown_);
  // The minimum of 160 is applied before the rounding, so the rounding works on the final width.
  width_ = defaultdraw::RoundUpTo8(std::max(width_, 160));
  // Must come last, once no content rectangle changes any more, since ArrangeToWidth restores
  // exactly what is saved here.
  SaveContentLayout();
  return 1;
}

// Fresh rectangles carry no placement shift, hence the reset to 0. Null candidates get an empty
// pair so that the saved entries keep the same indexes as candItems.
void CDefaultComp::SaveContentLayout() {
  appliedShift_ = 0;
  content_.segments.clear();
  for (const auto& segment : dataCache_->compSegments) content_.segments.push_back(segment->rect);
  content_.caretX = caretX_;
  content_.caretTop = caretTop_;
  content_.caretBottom = caretBottom_;
  content_.keypad = keypadRect_;
  content_.tip = dataCache_->tipRect;
  content_.option = dataCache_->optionRect;
  content_.items.clear();
  for (const auto& item : dataCache_->candItems) {
    content_.items.emplace_back(item != nullptr ? item->labelRect : RECT{}, item != nullptr ? item->textRect : RECT{});
  }
}

// Only the number of segments is compared, and a mismatch returns before anything is overwritten.
// The button positions are not restored: ArrangeToWidth needs only the bulb's size and computes
// the page buttons anew.
bool CDefaultComp::RestoreContentLayout() {
  if (content_.segments.size() != dataCache_->compSegments.size()) return false;
  for (size_t i = 0; i < content_.segments.size(); ++i) dataCache_->compSegments[i]->rect = content_.segments[i];
  caretX_ = content_.caretX;
  caretTop_ = content_.caretTop;
  caretBottom_ = content_.caretBottom;
  keypadRect_ = content_.keypad;
  dataCache_->optionRect = content_.option;
  // The tip and the inline items belong to the line only in the one-window style; in the
  // two-window style the candidate window lays them out.
  if (!InOneWindowStyle()) return true;
  dataCache_->tipRect = content_.tip;
  const size_t count = std::min(content_.items.size(), dataCache_->candItems.size());
  for (size_t i = 0; i < count; ++i) {
    CandItem* item = dataCache_->candItems[i].get();
    if (item == nullptr || !item->laidOut || !IsInlineCandKind(item->kind)) continue;
    item->labelRect = content_.items[i].first;
    item->textRect = content_.items[i].second;
  }
  return true;
}

// Puts the inline candidates in a row, 30 pixels after the content and 10 apart. From content
// width 100, a label of 12 and a text of 40 take 130 to 142 and 142 to 182, and the new content
// width is 192, including the gap after the last item.
void CDefaultComp::PlaceInlineItems() {
  if (description_ == nullptr || dataCache_ == nullptr || dataCache_->candItems.empty()) return;
  if (QueryStyle() != 0) return;
  HDC dc = GetMeasureDC();
  DefaultCompCandData& data = description_->compCand;
  int x = contentWidth_ + 30;
  bool placed = false;
  for (auto& item : dataCache_->candItems) {
    if (item == nullptr || !IsInlineCandKind(item->kind)) continue;
    HFONT font = item->kind == 1 ? data.smallFont.GetChineseFont() : data.candFont.GetChineseFont();
    if (dataCache_->labelsShown) {
      const SIZE label = MeasureText(dc, item->label.get(), font);
      item->labelRect = RECT{x, 0, x + label.cx, label.cy};
      x += label.cx;
    } else {
      // With labels hidden the rectangle has no width, so the text starts directly at x.
      item->labelRect = RECT{x, 0, x, 0};
    }
    const SIZE text = MeasureText(dc, item->text.get(), font);
    item->textRect = RECT{x, 0, x + text.cx, text.cy};
    // Marks the rectangles as valid; the moving and drawing steps skip inline items without this
    // mark.
    item->laidOut = 1;
    x += text.cx + 10;
    placed = true;
  }
  // Without a placed item the width stays as it was, so the leading gap of 30 is not left over as
  // empty room.
  if (placed) contentWidth_ = x;
}

// Only the size of the button is settled here, at origin 0,0; ArrangeToWidth gives it its place.
void CDefaultComp::CalcButtonArea() {
  bulb_.position = RECT{};
  if (dataCache_ == nullptr || description_ == nullptr) return;
  int bw = 0;
  int bh = 0;
  HFONT small = description_->compCand.smallFont.GetChineseFont();
  if (small != nullptr && !IsEmptyText(dataCache_->optionText.get())) {
    SIZE size{0, 0};
    const int measured = CMemDIBSprite::GetStrSize(GetMeasureDC(), &size, dataCache_->optionText.get(), small);
    dataCache_->optionRect = RECT{0, 0, size.cx, size.cy};
    if (measured != 0) {
      // The 39 is 27 to the left of the label plus 12 to its right, the same margins DrawImages
      // uses for stretching, so a text 40 wide needs a button of 79. The three places have to
      // change together.
      bw = size.cx + 39;
      bh = size.cy;
    }
  }
  // The button is at least as large as its first image, also when the text is short or could not
  // be measured.
  bw = std::max(bw, FirstImageWidth(&bulb_));
  bh = std::max(bh, FirstImageHeight(&bulb_));
  bulb_.position = RECT{0, 0, bw, bh};
}

bool CDefaultComp::InOneWindowStyle() const { return QueryStyle() == 0; }

// Moves by an offset, so calling it twice would indent the line twice; ArrangeToWidth restores the
// content layout first. The keypad and the option label are left out because their caller places
// them separately.
void CDefaultComp::OffsetContent() {
  const DefaultCompCandData& data = description_->compCand;
  const int m = BorderCount();
  const int dx = m + data.compTextMargin[0];
  const int dy = m + data.compTextMargin[1];
  for (auto& segment : dataCache_->compSegments) MoveRect(&segment->rect, dx, dy);
  caretX_ += dx;
  caretTop_ += dy;
  caretBottom_ += dy;
  if (!InOneWindowStyle()) return;
  MoveRect(&dataCache_->tipRect, dx, dy);
  for (auto& item : dataCache_->candItems) {
    if (item == nullptr || !item->laidOut || !IsInlineCandKind(item->kind)) continue;
    if (dataCache_->labelsShown) MoveRect(&item->labelRect, dx, dy);
    MoveRect(&item->textRect, dx, dy);
  }
}

// Sets absolute tops, so the earlier vertical position of an item does not matter: around centre
// 20, a text 15 high starts at 13. The result is the rightmost text edge, or 0 when no item was
// placed, which the caller takes as "none".
int CDefaultComp::CenterItemsVertically(int centre) {
  int right = 0;
  if (dataCache_ == nullptr || !InOneWindowStyle()) return 0;
  for (auto& item : dataCache_->candItems) {
    if (item == nullptr || !item->laidOut || !IsInlineCandKind(item->kind)) continue;
    if (dataCache_->labelsShown) {
      RECT& label = item->labelRect;
      MoveRectTo(&label, label.left, centre - (label.bottom - label.top) / 2);
    }
    RECT& text = item->textRect;
    MoveRectTo(&text, text.left, centre - (text.bottom - text.top) / 2);
    right = std::max(right, static_cast<int>(text.right));
  }
  return right;
}

// Centres a lone inline candidate in the free room between right and limit. With 100 and 200 and
// an item 40 wide the gap is 30, so it starts at 130. If the room is too small the gap is 0 and
// the item starts at right. With two or more such candidates the row stays as laid out.
void CDefaultComp::CenterSingleItem(int right, int limit) {
  if (dataCache_ == nullptr || !InOneWindowStyle()) return;
  CandItem* single = nullptr;
  int count = 0;
  for (auto& item : dataCache_->candItems) {
    if (item != nullptr && IsInlineCandKind(item->kind)) {
      single = item.get();
      ++count;
    }
  }
  if (count != 1) return;
  const int e = dataCache_->labelsShown ? single->labelRect.left : single->textRect.left;
  const int gap = std::max(0, (limit - right - (single->textRect.right - e)) / 2);
  const int dx = right + gap - e;
  if (dataCache_->labelsShown) MoveRect(&single->labelRect, dx, 0);
  MoveRect(&single->textRect, dx, 0);
}

// Can be called repeatedly after one UpdateData, because each call begins with the saved content
// layout. The window only grows: a width below the current width_ changes nothing, and later calls
// start from the widened value.
BOOL CDefaultComp::ArrangeToWidth(int width) {
  if (GetGlobal() == nullptr || description_ == nullptr || !HasComposition()) return 0;
  if (!RestoreContentLayout()) return 0;
  const DefaultCompCandData& data = description_->compCand;
  const int m = BorderCount();
  width_ = std::max(width_, width);
  OffsetContent();

  if (dataCache_->keypadShown && HasSize(keypadRect_)) {
    const int keypadHeight = keypadRect_.bottom - keypadRect_.top;
    // Horizontally this adds the offset to the content position, vertically it replaces the
    // position with a centred one.
    MoveRect(&keypadRect_, m + data.compTextMargin[0], CentredTop(keypadHeight) - keypadRect_.top);
  }
  const int r = CenterItemsVertically((caretTop_ + caretBottom_ + 1) / 2);

  // Placed from the right edge inwards. With width 264, right margin 4, gap 2 and images 17 wide,
  // the down button starts at 243 and the up button at 224. Missing sets count as 0 wide, but
  // margin and gap remain.
  const int downWidth = FirstImageWidth(pageDown_);
  const int downHeight = FirstImageHeight(pageDown_);
  const int downLeft = width_ - data.pageButtonRightMargin - downWidth;
  const int downTop = CentredTop(downHeight);
  if (pageDown_ != nullptr) pageDown_->position = RECT{downLeft, downTop, downLeft + downWidth, downTop + downHeight};
  const int upWidth = FirstImageWidth(pageUp_);
  const int upHeight = FirstImageHeight(pageUp_);
  const int upLeft = downLeft - data.pageButtonGap - upWidth;
  const int upTop = CentredTop(upHeight);
  if (pageUp_ != nullptr) pageUp_->position = RECT{upLeft, upTop, upLeft + upWidth, upTop + upHeight};
  int limit = std::min(upLeft, downLeft);

  if (dataCache_->optionShown) {
    const int bw = bulb_.position.right - bulb_.position.left;
    const int bh = bulb_.position.bottom - bulb_.position.top;
    // The bulb stands 5 pixels left of the up button and shares its vertical centre.
    const int bulbLeft = upLeft - 5 - bw;
    const int bulbTop = upTop + upHeight / 2 - bh / 2;
    bulb_.position = RECT{bulbLeft, bulbTop, bulbLeft + bw, bulbTop + bh};
    RECT& option = dataCache_->optionRect;
    const int optionHeight = option.bottom - option.top;
    // The label rectangle was measured at 0,0, so this offset is its final place. With the bulb at
    // top 6 and 27 high and a label 15 high, it is 6 + 14 - 8 + 1 = 13; state 2 draws the label
    // one pixel lower.
    int dy = bulbTop + (bh + 1) / 2 - (optionHeight + 1) / 2 + 1;
    if (dataCache_->optionState == 2) ++dy;
    MoveRect(&option, bulbLeft + 27, dy);
    limit = bulbLeft;
  }

  // The free room starts at the keypad if it is shown, else at the end of the last segment;
  // HasComposition above ensures that back() has an element.
  int right = dataCache_->keypadShown && HasSize(keypadRect_) ? keypadRect_.right
                                                               : dataCache_->compSegments.back()->rect.right;
  if (InOneWindowStyle() && !IsEmptyText(dataCache_->tipText.get())) {
    // Inline items may reach further than the text, and the tip must start after them. It is then
    // centred up to limit: with right 150, limit 210 and a tip 40 wide it starts at 160.
    if (r != 0 && r > right) right = r;
    RECT& tip = dataCache_->tipRect;
    const int gap = std::max(0, (limit - (tip.right - tip.left) - right) / 2);
    MoveRect(&tip, right + gap - tip.left, 0);
  } else {
    CenterSingleItem(right, limit);
  }
  // The restored rectangles carry no shift while appliedShift_ still records one, so it is put
  // back here; otherwise ShiftForPosition would see nothing to do and leave the content too low.
  MoveShifted(appliedShift_);
  SaveSize();
  return 1;
}

// Moves only by the change from the shift already applied. With 5 border lines the wanted shift is
// 3 - 5 = -2; a second call does nothing, and leaving that placement moves the content back by 2.
void CDefaultComp::ShiftForPosition() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || description_ == nullptr || dataCache_ == nullptr) return;
  // With the candidate window above, the shared top edge carries only the inner half of the
  // border and the content moves up by the difference. The shift is kept as a state of the
  // placement, so that drawing again never moves the content twice.
  const int m = BorderCount();
  const int c = (m + 1) / 2;
  const bool above = curPlacement_ == 2 && global->GetDisplayStyle() == 1 && dataCache_->candShown;
  const int wanted = above ? c - m : 0;
  if (wanted == appliedShift_) return;
  MoveShifted(wanted - appliedShift_);
  appliedShift_ = wanted;
}

// Leaves appliedShift_ untouched: ShiftForPosition updates it afterwards, while ArrangeToWidth
// passes the value already recorded.
void CDefaultComp::MoveShifted(int dy) {
  if (dy == 0) return;
  for (auto& segment : dataCache_->compSegments) MoveRect(&segment->rect, 0, dy);
  caretTop_ += dy;
  caretBottom_ += dy;
  if (dataCache_->keypadShown && HasSize(keypadRect_)) MoveRect(&keypadRect_, 0, dy);
  // The tip is left alone: in the two-window style it belongs to the candidate window, whose own
  // shift moves it with the candidates.
  if (!IsEmptyText(dataCache_->optionText.get())) MoveRect(&dataCache_->optionRect, 0, dy);
  if (dataCache_->optionShown) MoveRect(&bulb_.position, 0, dy);
  for (StateImageSet* set : {pageUp_, pageDown_}) {
    if (set != nullptr && set->visible) MoveRect(&set->position, 0, dy);
  }
}

// The old canvas is dropped first, so when there is nothing to show the window ends up without one
// and the result is still 1.
int CDefaultComp::UpdateCanvas() {
  DeleteCanvas();
  canvasUpdated_ = 1;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr || !dataCache_->compShown || !HasComposition() ||
      description_ == nullptr) {
    return 1;
  }
  CMemDIBSprite* canvas = NewCanvas();
  CGroundCanvasCache* cache = global->GetGroundCanvasCache();
  const int candShown = dataCache_->candShown;
  const int flag = global->GetDisplayStyle();
  // Only the ground and border are cached, for this style, placement, candidate state and size.
  // The store has to happen before pictures and text are drawn, or they would appear in later
  // copies.
  if (cache == nullptr ||
      !cache->GetCopyCompCanvas(0, canvas, candShown, 0, flag, curPlacement_, width_, height_, 0)) {
    canvas->CreateCanvas(width_, height_);
    CMemDIBSprite::ClearCanvas(canvas, 0);
    DrawBackground(canvas);
    if (cache != nullptr) cache->SetCacheCompCanvas(canvas, candShown, 0, flag, curPlacement_, 0, 0);
  }
  // Must precede both drawing steps below, as they read the rectangles it moves.
  ShiftForPosition();
  DrawImages(canvas);
  DrawForeground(canvas);
  if (opaque_) CMemDIBSprite::SetOpaque(canvas);
  return 1;
}

// Fills the ground first, then draws the edges over it. Where the candidate window adjoins, the
// shared edge gets a segment line or only the inner border lines in place of the full border.
void CDefaultComp::DrawBackground(CMemDIBSprite* canvas) {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || canvas == nullptr || description_ == nullptr) return;
  if (canvas->GetWidth() < width_ || canvas->GetHeight() < height_) return;
  DefaultCompCandData& data = description_->compCand;
  const ColorList& border = data.compBorderColors;
  const int m = BorderCount();
  const int h2 = HalfBorder();
  const int s = SegmentLineCount();
  const int flag = global->GetDisplayStyle();
  const bool candShown = dataCache_ != nullptr && dataCache_->candShown;
  const std::vector<ColorItem*> inner = InnerLines(border, h2);

  // The ground: its pen and brush are made on first use.
  CMemDIBSprite::DrawRectangle(canvas, 0, width_, height_, data.compGroundColor.GetPen(),
                               data.compGroundColor.GetBrush());

  // These let the side lines run on into the neighbouring window. If h2 is 3 of 5 border lines,
  // they end 2 pixels below height_ when the bottom edge is the shared one.
  int extension = 0;
  int sideShrinkEnd = 1;
  if (flag == 0 && candShown) {
    CMemDIBSprite::DrawAlphaLines(data.segmentLineColors, canvas, m + data.segmentLineLeftMargin, height_ - s,
                                  width_ - data.segmentLineRightMargin - m, height_ - s, 0, 0, 0, 0);
    sideShrinkEnd = 0;
  } else if (flag == 1 && candShown && curPlacement_ == 0) {
    CMemDIBSprite::DrawAlphaLines(inner, canvas, m - h2, height_ - h2, width_ - m + h2, height_ - h2, 1, 1, 1, 0);
    extension = m - h2;
  } else {
    CMemDIBSprite::DrawAlphaLines(border, canvas, 0, height_ - m, width_, height_ - m, 1, 1, 1, 0);
  }

  // With the top edge shared the side lines start above the canvas, at -2 for 5 border lines with
  // h2 3.
  const int t = curPlacement_ == 2 ? h2 - m : 0;
  if (flag == 1 && candShown && curPlacement_ == 2) {
    CMemDIBSprite::DrawAlphaLines(inner, canvas, 0, 0, width_, 0, 0, 1, 1, 0);
  } else {
    CMemDIBSprite::DrawAlphaLines(border, canvas, 0, 0, width_, 0, 0, 1, 1, 0);
  }
  CMemDIBSprite::DrawAlphaLines(border, canvas, 0, t, 0, height_ + extension, 0, 1, sideShrinkEnd, 0);
  CMemDIBSprite::DrawAlphaLines(border, canvas, width_ - m, t, width_ - m, height_ + extension, 1, 1, sideShrinkEnd,
                                0);
}

// The state is checked before it is used as an index into the images. The picture is drawn in its
// own size, unlike the bulb, which is stretched.
void CDefaultComp::DrawSet(CMemDIBSprite* canvas, StateImageSet* set) {
  if (set == nullptr || !set->visible || set->state < 0 || set->state >= StateImageSet::kImageCount) return;
  CxImageEx* image = set->images[set->state].get();
  if (image == nullptr) return;
  CMemDIBSprite::SetOpaqueRect(canvas, set->position);
  CMemDIBSprite::DrawAlpah(canvas, image, set->position.left, set->position.top, static_cast<int>(image->GetWidth()),
                           static_cast<int>(image->GetHeight()), nullptr, nullptr, 1, 0);
}

void CDefaultComp::DrawImages(CMemDIBSprite* canvas) {
  if (GetGlobal() == nullptr || canvas == nullptr || description_ == nullptr) return;
  if (canvas->GetWidth() < width_ || canvas->GetHeight() < height_) return;
  CUSprite* keypad = GetUSprite();
  if (dataCache_ != nullptr && dataCache_->keypadShown && keypad != nullptr && HasSize(keypadRect_)) {
    CMemDIBSprite::SetOpaqueRect(canvas, keypadRect_);
    CMemDIBSprite* picture = keypad->Render(keypadRect_.top, canvas, keypadRect_.left);
    if (picture != nullptr) CMemDIBSprite::AlphaBlendAt(canvas, picture, keypadRect_.left, keypadRect_.top);
  }
  DrawSet(canvas, pageUp_);
  DrawSet(canvas, pageDown_);
  // The bulb's frame comes from optionState in the data cache, not from the set's own state, so it
  // needs its own range check.
  const int state = dataCache_ != nullptr ? dataCache_->optionState : -1;
  if (dataCache_ == nullptr || !dataCache_->optionShown || state < 0 || state >= StateImageSet::kImageCount) return;
  CxImageEx* image = bulb_.images[state].get();
  if (image == nullptr) return;
  const RECT& area = bulb_.position;
  CMemDIBSprite::SetOpaqueRect(canvas, area);
  const RECT source{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
  // The margins 27 and 12 add up to the 39 that CalcButtonArea reserves beside the label, so the
  // part between them is as wide as the text when the text sets the width.
  StretchSettings stretch;
  stretch.mode = STRETCH_MODE_STRETCH;
  stretch.left = 27;
  stretch.top = 1;
  stretch.right = 12;
  stretch.bottom = 20;
  CMemDIBSprite::DrawAlpah(canvas, image, area.left, area.top, area.right - area.left, area.bottom - area.top, &source,
                           &stretch, 1, 0);
}

void CDefaultComp::DrawInlineItems(CMemDIBSprite* canvas) {
  if (!InOneWindowStyle()) return;
  DefaultCompCandData& data = description_->compCand;
  for (auto& item : dataCache_->candItems) {
    if (item == nullptr || !item->laidOut || !IsInlineCandKind(item->kind)) continue;
    // The same font choice as in PlaceInlineItems, so the drawn text matches its measured
    // rectangle. Kind 1 takes only the small font; its colours still come from candFont.
    ZV_DLG_FONT_T* record = item->kind == 1 ? &data.smallFont : &data.candFont;
    HFONT font = record->GetChineseFont();
    if (dataCache_->labelsShown) {
      const RECT& label = item->labelRect;
      CMemDIBSprite::DrawText2(canvas, label.left, label.top, label.right - label.left, label.bottom - label.top,
                               item->label.get(), font, data.candFont.color1, data.compGroundColor.color);
    }
    const POINT at{item->textRect.left, item->textRect.top};
    DrawCompositionText(item->text.get(), item->valueB, canvas, at, item->valueA, item->kind, record,
                        data.candFont.color1, data.candFont.color2, data.candGroundColor.color, GetMeasureDC());
  }
}

void CDefaultComp::DrawForeground(CMemDIBSprite* canvas) {
  if (GetGlobal() == nullptr || canvas == nullptr || description_ == nullptr || dataCache_ == nullptr) return;
  if (canvas->GetWidth() < width_ || canvas->GetHeight() < height_) return;
  DefaultCompCandData& data = description_->compCand;
  HFONT cn = data.compFont.GetChineseFont();
  HFONT en = data.compFont.GetEnglishFont();
  if (cn != nullptr && en != nullptr) {
    for (auto& segment : dataCache_->compSegments) {
      const int kind = segment->kind;
      // Kind 1 takes the second composition colour, kind 2 the second candidate colour, and other
      // kinds the first composition colour.
      const COLORREF colour = kind == 1 ? data.compFont.color2 : (kind == 2 ? data.candFont.color2 : data.compFont.color1);
      const RECT& r = segment->rect;
      CMemDIBSprite::DrawText2(canvas, r.left, r.top, r.right - r.left, r.bottom - r.top, segment->text.get(),
                               kind == 1 || kind == 2 ? cn : en, colour, data.compGroundColor.color);
    }
  }
  DrawInlineItems(canvas);
  HFONT small = data.smallFont.GetChineseFont();
  const WCHAR* tip = dataCache_->tipText.get();
  if (InOneWindowStyle() && !IsEmptyText(tip) && small != nullptr && dataCache_->tipShown) {
    const RECT& r = dataCache_->tipRect;
    DrawTextWithFont(tip, &data.smallFont, dataCache_->IsTipTextLink(), canvas, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, data.candFont.color1, data.compGroundColor.color);
  }
  // The label is placed only while the option is shown; hidden, it has no place to go.
  if (small != nullptr && dataCache_->optionShown && !IsEmptyText(dataCache_->optionText.get())) {
    CMemDIBSprite::DrawTextW(canvas, dataCache_->optionRect.left, dataCache_->optionRect.top,
                             dataCache_->optionText.get(), small, kOptionTextColor);
  }
  // The caret goes last: the text drawing lifts the colours of pixels near the text that are
  // neither text nor ground, which would recolour a caret drawn before it.
  if (dataCache_->caretShown && !data.cursorColors.empty()) {
    CMemDIBSprite::DrawAlphaLines(data.cursorColors, canvas, caretX_, caretTop_, caretX_, caretBottom_, 0, 0, 0, 0);
  }
}

// Answers only for part 0 in the one-window style, with an index into candItems or -1. Right and
// bottom edges are outside, so touching rectangles do not both match, and a point in the gap
// between two items hits neither.
int CDefaultComp::HitTestItem(const POINT* point, int* part) {
  if (dataCache_ == nullptr || point == nullptr) return -1;
  if (part == nullptr || *part != 0 || !InOneWindowStyle()) return -1;
  for (size_t i = 0; i < dataCache_->candItems.size(); ++i) {
    RECT rect{};
    if (GetItemRect(&rect, static_cast<int>(i), part) && point->x >= rect.left && point->x < rect.right &&
        point->y >= rect.top && point->y < rect.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The output is emptied before the checks, so a failed call leaves an empty rectangle, not old
// values. With labels shown, the result runs from the label's left to the text's right and covers
// the taller of the two, so a click on the label also counts.
int CDefaultComp::GetItemRect(RECT* out, int index, int* part) {
  if (out == nullptr) return 0;
  *out = RECT{};
  if (dataCache_ == nullptr || index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* item = dataCache_->candItems[static_cast<size_t>(index)].get();
  if (item == nullptr || !IsInlineCandKind(item->kind) || part == nullptr || *part != 0) return 0;
  if (!InOneWindowStyle()) return 0;
  *out = item->textRect;
  if (dataCache_->labelsShown) {
    *out = RECT{item->labelRect.left, std::min(item->labelRect.top, item->textRect.top), item->textRect.right,
                std::max(item->labelRect.bottom, item->textRect.bottom)};
  }
  return 1;
}
