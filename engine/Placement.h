// Window placement geometry: the composition and candidate windows around the caret inside the
// work area of the caret's monitor, the status window inside its work area, clamping, fitting a
// picture into a box and aligning a grid of candidates. Stateless; rectangles have inclusive
// left and top and exclusive right and bottom.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class MonitorWorkAreas;
struct CandItem;

// Where the candidate window lies relative to the composition window.
enum CandPlacement : int {
  CandPlacementBelow = 0,
  CandPlacementRight = 1,
  CandPlacementAbove = 2,
  CandPlacementLeft = 3,
  CandPlacementNone = 4,  // not yet placed
};

// Used when neither the work-area list nor the system gives a usable area.
constexpr RECT kPlacementFallbackArea{0, 0, 800, 600};

// The work area holding point: from the list (nearest monitor, then primary) or, without a list,
// the system's primary work area; an empty answer is asked of the system again, then replaced by
// kPlacementFallbackArea, and forces a refresh of the list.
RECT GetPlacementWorkArea(MonitorWorkAreas* areas, POINT point);

// Places the composition window at caret and the candidate window beside it by placement, both
// kept inside the work area at caret. displayStyle 1 places two windows, any other value one
// united window. caretLineHeight -1 or a non-zero keep switches the caret-line rule off.
// placement is updated when the candidate window flips to the other side. Answers 1.
BOOL PlaceCompCandNearCaret(MonitorWorkAreas* areas, POINT* compPoint, POINT* candPoint, int* placement,
                            int keep, POINT offset, POINT caret, SIZE compSize, SIZE candSize, int displayStyle,
                            int caretLineHeight, int caretLineBottom);

// Composition rect A at caret, candidate rect B beside it by placement, and their union U.
void InitialCompCandRects(RECT* cand, RECT* unionRect, POINT caret, RECT* comp, SIZE compSize, SIZE candSize,
                          int placement);

// The united style's step: moves A and B together so that U lies in work, then applies the
// caret-line rule.
void PlaceCompCandUnite(RECT* comp, RECT* cand, const RECT& unionRect, const RECT& work, int keep, int offsetY,
                        int caretLineHeight, int caretLineBottom);
// The divided style's step: clamps each window, may flip the candidate window (1 to 3, 0 to 2),
// then applies the caret-line rule.
void PlaceCompCandDivide(RECT* comp, RECT* cand, int* placement, const RECT& unionRect, const RECT& work,
                         int keep, int offsetY, int caretLineHeight, int caretLineBottom);

// Keeps a window of size at point inside the work area at its visible top-left; margins are the
// canvas's transparent margins (left, top, right, bottom), which may lie outside. Answers 1.
int PlaceWindowInWorkArea(const RECT& margins, MonitorWorkAreas* areas, POINT* out, POINT point, SIZE size);

// Moves rect into bounds (right, bottom, left, top in this order); moved (optional) tells
// whether it moved. A rect larger than bounds ends on bounds' left and top.
void ClampRectIntoRect(RECT* rect, int* moved, const RECT& bounds);

// Moves rect by (dx, dy).
void OffsetRect(RECT* rect, int dx, int dy);

// Fits content (contentWidth x contentHeight) into a box without enlarging it, centred; 1 when
// out has a non-zero width and height.
BOOL FitRectKeepAspect(RECT* out, int boxWidth, int boxHeight, int contentWidth, int contentHeight);

// Aligns the first nine items as a grid of three per row: common left edges per column, common
// bottoms per row.
void AlignGridColumns(const std::vector<CandItem*>& items, int labelsShown);
void AlignGridRows(const std::vector<CandItem*>& items, int labelsShown);
void AlignGridColumns(const std::vector<std::unique_ptr<CandItem>>& items, int labelsShown);
void AlignGridRows(const std::vector<std::unique_ptr<CandItem>>& items, int labelsShown);
