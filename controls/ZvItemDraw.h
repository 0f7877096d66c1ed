// Small shared pieces of the skin windows' drawing and layout: which candidates a display style
// shows, sprite sizes, name comparison and the font and colour of one candidate.
#pragma once

#include <cstdint>

#include "engine/SharedRecords.h"
#include "platform/WinTypes.h"

class CZvCtrlBase;
class CZvDialogEx;
class CxImageSprite;
class CEngDataCache2;
struct CtrlLocation;

namespace skinwin {

// Largest size, margin or offset a skin value may give a window (larger values are limited so
// that the window arithmetic cannot overflow; no screen is this large).
constexpr int kMaxWindowExtent = 16384;
// v limited to 0 .. kMaxWindowExtent.
int ClampExtent(int64_t v);
// v limited to -kMaxWindowExtent .. kMaxWindowExtent.
int ClampOffset(int64_t v);

// The sample whose height is one text line.
constexpr WCHAR kLineSample[] = u"Havrel中文字型示范";
constexpr WCHAR kLatinSample[] = u"ABCabc+-=123*~";

// Whether the candidate takes part in a layout in the display style (1: all; 0: kinds 0, 3,
// 4, 5; any other style: none). Null items are never shown.
bool IsShownInStyle(const CandItem* item, int style);
// Width and height of a sprite's picture; (0, 0) for none or an empty one.
SIZE SpriteSize(CxImageSprite* sprite);
// The skin picture of a control's (member, state), without falling back to state 0, from the
// window's skin image cache; null when it is missing.
CxImageSprite* StateSprite(CZvDialogEx* window, const CZvCtrlBase* control, int member, int state);
// The w x h rectangle at (left, top), each edge limited to the int range.
RECT RectAt(int64_t left, int64_t top, int64_t w, int64_t h);
// Moves rect by (dx, dy), each edge limited to the int range.
void MoveRect(RECT* rect, int64_t dx, int64_t dy);
// a + b limited to the int range.
int AddSaturated(int a, int b);
// A control's text margins (left, top, right, bottom), each limited by ClampExtent.
RECT MarginsOf(CZvCtrlBase* control);
// Whether a control's name equals name exactly (both non-null).
bool NameIs(const CZvCtrlBase* control, const WCHAR* name);
// The candidate's rectangle for hit tests: the drawn picture for kind 3, else the text, widened
// by the label when labels are shown.
RECT ItemHitRect(const CandItem& item, int labelsShown);
// Text measured on dc; (0, 0) without text or font or when measuring fails.
SIZE Measure(HDC dc, const WCHAR* text, HFONT font);
// Whether text is neither null nor empty.
bool HasText(const WCHAR* text);
// Whether the rectangle holds the point (left and top inclusive); false for a null point.
bool Holds(const RECT& rect, const POINT* point);
// The control's skin location as a record (an alignment of 9 or more as 0).
CtrlLocation SkinLocationOf(const CZvCtrlBase* control);
// Number of characters of a text (0 for null).
int TextLength(const WCHAR* text);
// A new text of the first count characters of text (count limited to its length).
OwnedText CopyPrefix(const WCHAR* text, int count);

}  // namespace skinwin
