#include "controls/ZvCompLine.h"

#include <algorithm>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvDialogEx.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvSuEnMap.h"
#include "defaultskin/DefaultDialog.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"

namespace {



constexpr int kInlineGap = 30;
constexpr int kTipGap = 20;
constexpr int kHelpMargin = 27;
constexpr COLORREF kOptionTextColour = 0x8C7A6B;

bool IsInline(const CandItem* item) { return item != nullptr && (item->kind == 1 || item->kind == 2); }

using skinwin::HasText;

CUSprite* Keypad(CZvDialogEx* window) {
  CSkinEngine2* engine = window->GetSkinEngine();
  return engine != nullptr ? engine->GetUSprite() : nullptr;
}

HFONT SegmentFont(CZvDialogEx* window, const CompSegment& segment) {
  ZV_DLG_FONT_T* record = window->GetCompFontRecord();
  return segment.kind == 1 || segment.kind == 2 ? record->GetChineseFont() : record->GetEnglishFont();
}

}  // namespace

void CZvCompLine::Clear() {
  contentWidth = 0;
  lineHeight = 0;
  caretRect = RECT{};
  keypadRect = RECT{};
  laidOutSegments = 0;
  offset_ = POINT{};
  keypadRoom_ = RECT{};
  keypadPlaced = false;
  tipPlaced = false;
}

int CZvCompLine::Measure(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton, int* lastMeasure) {
  Clear();
  if (lastMeasure != nullptr) *lastMeasure = 0;
  CEngDataCache2* cache = window->GetDataCache();
  ZV_DLG_FONT_T* comp = window->GetCompFontRecord();
  if (window->GetSkinEngine() == nullptr || window->GetGlobal() == nullptr || cache == nullptr ||
      cache->compSegments.empty()) {
    return 0;
  }
  HFONT chinese = comp->GetChineseFont();
  HFONT latin = comp->GetEnglishFont();
  if (chinese == nullptr || latin == nullptr) return 0;
  HDC dc = window->GetMeasureDC();
  lineHeight = std::max(skinwin::Measure(dc, skinwin::kLineSample, chinese).cy,
                        skinwin::Measure(dc, skinwin::kLatinSample, latin).cy);

  int remaining = std::max(cache->caretIndex, 0);
  bool searching = remaining > 0;
  int caretX = 0;
  int x = 0;
  for (auto& owned : cache->compSegments) {
    CompSegment* segment = owned.get();
    if (segment == nullptr) break;
    HFONT font = SegmentFont(window, *segment);
    SIZE size{0, 0};
    const int measured = HasText(segment->text.get()) && font != nullptr
                             ? CMemDIBSprite::GetStrSize(dc, &size, segment->text.get(), font)
                             : 0;
    if (lastMeasure != nullptr) *lastMeasure = measured;
    segment->rect = RECT{x, 0, x + size.cx, size.cy};
    x += size.cx;
    ++laidOutSegments;
    if (!searching || remaining <= 0) continue;
    const int n = skinwin::TextLength(segment->text.get());
    if (n < remaining) {
      remaining -= n;
    } else if (n == remaining) {
      caretX = x;
      searching = false;
    } else {
      const OwnedText prefix = skinwin::CopyPrefix(segment->text.get(), remaining);
      SIZE prefixSize{0, 0};
      const int result = font != nullptr ? CMemDIBSprite::GetStrSize(dc, &prefixSize, prefix.get(), font) : 0;
      if (lastMeasure != nullptr) *lastMeasure = result;
      caretX = segment->rect.left + prefixSize.cx;
      remaining = 0;
    }
  }
  for (int i = 0; i < laidOutSegments; ++i) {
    RECT& rect = cache->compSegments[static_cast<size_t>(i)]->rect;
    OffsetRect(&rect, 0, (lineHeight - (rect.bottom - rect.top) + 1) / 2);
  }
  caretRect = RECT{caretX, 0, caretX + static_cast<int>(window->GetCaretPens().size()), lineHeight};
  contentWidth = x;

  CUSprite* keypad = Keypad(window);
  if (cache->keypadShown && keypad != nullptr && keypad->GetWidth() > 0 && keypad->GetHeight() > 0) {
    keypadRect = RECT{contentWidth + kInlineGap, 0, contentWidth + kInlineGap + keypad->GetWidth(),
                      keypad->GetHeight()};
    contentWidth = keypadRect.right;
  }
  keypadRoom_ = keypadRect;

  const bool oneWindow = window->ReadDisplayStyle() == 0;
  if (oneWindow) LayoutInlineItems(window);
  HFONT small = window->GetSmallFontRecord()->GetChineseFont();
  if (oneWindow && HasText(cache->tipText.get()) && small != nullptr) {
    const SIZE tip = skinwin::Measure(dc, cache->tipText.get(), small);
    cache->tipRect = RECT{contentWidth + kTipGap, 0, contentWidth + kTipGap + tip.cx, tip.cy};
    OffsetRect(&cache->tipRect, 0, (lineHeight - tip.cy + 1) / 2);
    contentWidth += tip.cx + kTipGap;
  }
  int helpWidth = 0;
  if (cache->optionShown && HasText(cache->optionText.get())) {
    MeasureHelpButton(window, help, helpButton);
    helpWidth = help->position.right - help->position.left;
  }
  const RECT margins = window->GetMargins();
  return contentWidth + margins.left + margins.right + helpWidth + (helpWidth > 0 ? 10 : 0);
}

void CZvCompLine::MeasureHelpButton(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton) {
  CEngDataCache2* cache = window->GetDataCache();
  HFONT small = window->GetSmallFontRecord()->GetChineseFont();
  if (window->GetSkinEngine() == nullptr || window->GetGlobal() == nullptr || cache == nullptr ||
      small == nullptr || help == nullptr) {
    return;
  }
  RECT margins{kHelpMargin, 0, kHelpMargin, 0};
  if (helpButton != nullptr) margins = skinwin::MarginsOf(helpButton);
  SIZE needed{0, 0};
  if (HasText(cache->optionText.get())) {
    SIZE text{0, 0};
    if (CMemDIBSprite::GetStrSize(window->GetMeasureDC(), &text, cache->optionText.get(), small) != 0) {
      needed = SIZE{text.cx + margins.left + margins.right, text.cy + margins.top + margins.bottom};
    } else {
      text = SIZE{0, 0};
    }
    cache->optionRect = RECT{0, 0, text.cx, text.cy};
  }
  SIZE picture{0, 0};
  if (helpButton != nullptr) {
    const SIZE strip = skinwin::SpriteSize(skinwin::StateSprite(window, helpButton, 0, ZVCS_UNDIFINE));
    picture = SIZE{strip.cx / 4, strip.cy};
  } else if (!help->GetImageSize(&picture)) {
    picture = SIZE{0, 0};
  }
  help->position = RECT{0, 0, std::max(needed.cx, picture.cx), std::max(needed.cy, picture.cy)};
}

void CZvCompLine::LayoutInlineItems(CZvDialogEx* window) {
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr) return;
  HDC dc = window->GetMeasureDC();
  HFONT small = window->GetSmallFontRecord()->GetChineseFont();
  HFONT cand = window->GetCandFontRecord()->GetChineseFont();
  int x = contentWidth + kInlineGap;
  for (auto& owned : cache->candItems) {
    CandItem* item = owned.get();
    if (!IsInline(item)) continue;
    HFONT font = item->kind == 1 ? small : cand;
    SIZE label{0, 0};
    if (cache->labelsShown) label = skinwin::Measure(dc, item->label.get(), font);
    item->labelRect = RECT{x, 0, x + label.cx, label.cy};
    x += label.cx;
    const SIZE text = skinwin::Measure(dc, item->text.get(), font);
    item->textRect = RECT{x, 0, x + text.cx, text.cy};
    item->laidOut = 1;
    x += text.cx + 10;
  }
  contentWidth = x;
}

void CZvCompLine::Offset(CZvDialogEx* window) {
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr) return;
  const RECT margins = window->GetMargins();
  const int dx = margins.left - offset_.x;
  const int dy = margins.top + verticalOffset - offset_.y;
  offset_ = POINT{margins.left, margins.top + verticalOffset};
  for (int i = 0; i < laidOutSegments && i < static_cast<int>(cache->compSegments.size()); ++i) {
    OffsetRect(&cache->compSegments[static_cast<size_t>(i)]->rect, dx, dy);
  }
  OffsetRect(&caretRect, dx, dy);
  if (window->ReadDisplayStyle() != 0) return;
  OffsetRect(&cache->tipRect, dx, dy);
  for (auto& owned : cache->candItems) {
    CandItem* item = owned.get();
    if (!IsInline(item) || !item->laidOut) continue;
    if (cache->labelsShown) OffsetRect(&item->labelRect, dx, dy);
    OffsetRect(&item->textRect, dx, dy);
    if (variant_ == Variant::United && cache->candLayout == 2) OffsetRect(&item->iconRect, dx, dy);
  }
}

int CZvCompLine::CentreInlineItems(CZvDialogEx* window, int y) {
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr || window->ReadDisplayStyle() != 0) return 0;
  int right = 0;
  auto centre = [y](RECT* rect) { OffsetRect(rect, 0, y - (rect->bottom - rect->top) / 2 - rect->top); };
  for (auto& owned : cache->candItems) {
    CandItem* item = owned.get();
    if (!IsInline(item) || !item->laidOut) continue;
    if (cache->labelsShown) centre(&item->labelRect);
    centre(&item->textRect);
    if (variant_ == Variant::United && cache->candLayout == 2) centre(&item->iconRect);
    right = std::max(right, static_cast<int>(item->textRect.right));
  }
  return right;
}

void CZvCompLine::PlaceKeypad(CZvDialogEx* window) {
  keypadPlaced = false;
  CEngDataCache2* cache = window->GetDataCache();
  CUSprite* keypad = Keypad(window);
  if (cache == nullptr || !cache->keypadShown || IsUSpriteEmpty(keypad)) return;
  const int caretHeight = caretRect.bottom - caretRect.top;
  keypadRect = keypadRoom_;
  OffsetRect(&keypadRect, window->GetMargins().left, caretRect.top + (caretHeight - keypad->GetHeight()) / 2);
  keypadPlaced = true;
}

void CZvCompLine::PlaceHelp(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton,
                            const CtrlLocation* skinLocation, int pageUpLeft, int* buttonsLeft) {
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr || !cache->optionShown || help == nullptr) return;
  const int w = help->position.right - help->position.left;
  const int h = help->position.bottom - help->position.top;
  const int caretHeight = caretRect.bottom - caretRect.top;
  const int y = caretRect.top + (caretHeight - h) / 2;
  // Children may stand anywhere the skin puts them: positions are summed in 64 bits and limited.
  const int x = SaturateToInt(int64_t{pageUpLeft} - w - 5);
  const int tw = cache->optionRect.right - cache->optionRect.left;
  const int th = cache->optionRect.bottom - cache->optionRect.top;
  if (helpButton == nullptr) {
    help->position = skinwin::RectAt(x, y, w, h);
    cache->optionRect = skinwin::RectAt(int64_t{x} + kHelpMargin, int64_t{y} + 1 + (h + 1) / 2 - (th + 1) / 2, tw, th);
  } else {
    if (!window->GetFixHelpButtonPositon()) {
      if (variant_ == Variant::United && skinLocation != nullptr) {
        helpButton->SetLocation(skinLocation->x, y, skinLocation->align);
      } else {
        helpButton->SetLocation(x, y, 0);
      }
    }
    helpButton->SetSize(w, h);
    const RECT r = helpButton->GetRect();
    help->position = r;
    const RECT m = skinwin::MarginsOf(helpButton);
    const int64_t left = int64_t{r.left} + m.left + (int64_t{r.right} - r.left - m.left - m.right - tw) / 2;
    const int64_t top = int64_t{r.top} + m.top + (int64_t{r.bottom} - r.top - m.top - m.bottom - th) / 2;
    cache->optionRect = skinwin::RectAt(left, top, tw, th);
  }
  if (buttonsLeft != nullptr) *buttonsLeft = std::min(*buttonsLeft, static_cast<int>(help->position.left));
}

int CZvCompLine::TextEnd(CZvDialogEx* window) {
  if (keypadPlaced) return keypadRect.right;
  CEngDataCache2* cache = window->GetDataCache();
  int last = 0;
  if (cache != nullptr && laidOutSegments > 0 && laidOutSegments <= static_cast<int>(cache->compSegments.size())) {
    last = cache->compSegments[static_cast<size_t>(laidOutSegments - 1)]->rect.right;
  }
  return last + window->GetMargins().left;
}

bool CZvCompLine::PlaceTip(CZvDialogEx* window, int inlineRight, int buttonsLeft, int* textEnd) {
  tipPlaced = false;
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr || window->ReadDisplayStyle() != 0 || cache->compSegments.empty() ||
      !HasText(cache->tipText.get())) {
    return false;
  }
  if (inlineRight != 0 && inlineRight > *textEnd) *textEnd = inlineRight;
  const int tipWidth = cache->tipRect.right - cache->tipRect.left;
  const int64_t d = std::max<int64_t>((int64_t{buttonsLeft} - *textEnd - tipWidth) / 2, 0);
  skinwin::MoveRect(&cache->tipRect, *textEnd + d - cache->tipRect.left, 0);
  tipPlaced = true;
  return true;
}

void CZvCompLine::DrawKeypad(CZvDialogEx* window, CMemDIBSprite* canvas) {
  CEngDataCache2* cache = window->GetDataCache();
  CUSprite* keypad = Keypad(window);
  if (canvas == nullptr || cache == nullptr || !cache->keypadShown || IsUSpriteEmpty(keypad)) return;
  CMemDIBSprite* picture = keypad->Render(keypadRect.top, canvas, keypadRect.left);
  if (picture != nullptr) CMemDIBSprite::AlphaBlendAt(canvas, picture, keypadRect.left, keypadRect.top);
}

void CZvCompLine::DrawBuiltinHelp(CZvDialogEx* window, StateImageSet* help, CZvCtrlBase* helpButton,
                                  CMemDIBSprite* canvas) {
  CEngDataCache2* cache = window->GetDataCache();
  if (canvas == nullptr || cache == nullptr || help == nullptr || !cache->optionShown || helpButton != nullptr) {
    return;
  }
  const int state = cache->optionState;
  if (state < 0 || state >= StateImageSet::kImageCount) return;
  CxImageEx* image = help->images[state].get();
  if (image == nullptr) return;
  const RECT source{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
  StretchSettings stretch;
  stretch.mode = STRETCH_MODE_STRETCH;
  stretch.left = kHelpMargin;
  stretch.top = 1;
  stretch.right = 12;
  stretch.bottom = 20;
  const RECT& area = help->position;
  CMemDIBSprite::DrawAlpah(canvas, image, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           &source, &stretch, 1, 0);
}

void CZvCompLine::DrawCaret(CZvDialogEx* window, CMemDIBSprite* canvas) {
  CEngDataCache2* cache = window->GetDataCache();
  if (canvas == nullptr || cache == nullptr || !cache->caretShown || window->GetCaretPens().empty()) return;
  CMemDIBSprite::DrawAlphaLines(window->GetCaretPens(), canvas, caretRect.left, caretRect.top, caretRect.left,
                                caretRect.bottom, 0, 0, 0, 1);
}

void CZvCompLine::DrawSegments(CZvDialogEx* window, CMemDIBSprite* canvas) {
  CEngDataCache2* cache = window->GetDataCache();
  if (canvas == nullptr || cache == nullptr) return;
  ZV_DLG_FONT_T* comp = window->GetCompFontRecord();
  ZV_DLG_FONT_T* cand = window->GetCandFontRecord();
  const int count = std::min(laidOutSegments, static_cast<int>(cache->compSegments.size()));
  for (int i = 0; i < count; ++i) {
    const CompSegment& segment = *cache->compSegments[static_cast<size_t>(i)];
    HFONT font = SegmentFont(window, segment);
    if (font == nullptr || !HasText(segment.text.get())) continue;
    const COLORREF colour = segment.kind == 1 ? comp->color2 : segment.kind == 2 ? cand->color2 : comp->color1;
    CMemDIBSprite::DrawTextW(canvas, segment.rect.left, segment.rect.top, segment.text.get(), font, colour);
  }
}

void CZvCompLine::DrawOptionText(CZvDialogEx* window, CMemDIBSprite* canvas) {
  CEngDataCache2* cache = window->GetDataCache();
  HFONT small = window->GetSmallFontRecord()->GetChineseFont();
  if (canvas == nullptr || cache == nullptr || small == nullptr || !cache->optionShown ||
      !HasText(cache->optionText.get())) {
    return;
  }
  CMemDIBSprite::DrawTextW(canvas, cache->optionRect.left, cache->optionRect.top, cache->optionText.get(), small,
                           kOptionTextColour);
}

BOOL CZvCompLine::HitTestTip(CZvDialogEx* window, const POINT* point) {
  CEngDataCache2* cache = window->GetDataCache();
  if (cache == nullptr || !HasText(cache->tipText.get()) || !cache->tipShown) return 0;
  return skinwin::Holds(cache->tipRect, point) ? 1 : 0;
}

int CZvCompLine::HitTestKey(CZvDialogEx* window, int x, int y) {
  CEngDataCache2* cache = window->GetDataCache();
  CUSprite* keypad = Keypad(window);
  if (cache == nullptr || !cache->keypadShown || keypad == nullptr) return CUSprite::kNoKey;
  return keypad->HitTestKey(x - keypadRect.left, y - keypadRect.top);
}

BOOL CZvCompLine::KeyRect(CZvDialogEx* window, RECT* out, int key) {
  if (out == nullptr) return 0;
  *out = RECT{};
  CEngDataCache2* cache = window->GetDataCache();
  CUSprite* keypad = Keypad(window);
  if (cache == nullptr || !cache->keypadShown || keypad == nullptr) return 0;
  keypad->GetKeyRect(key, out);
  OffsetRect(out, keypadRect.left, keypadRect.top);
  return 1;
}
