// The work area (monitor rectangle less task bar and docked bars, in virtual-screen
// coordinates) of every monitor, filled lazily from the display and refreshed on request.
#pragma once

#include <vector>

#include "platform/Display.h"
#include "platform/WinTypes.h"

class MonitorWorkAreas {
 public:
  // Used when neither the enumeration nor the system's primary work area gives anything.
  static constexpr RECT kFallbackArea{0, 0, 1440, 1080};

  // Re-enumerates when force is set, the list is empty or the last enumeration failed; the list
  // is never empty afterwards.
  void Refresh(int force);
  // The first work area holding point (right and bottom exclusive). When none holds it:
  // fallback 0 empties out and answers 0, 1 answers GetPrimary, 2 the work area of the monitor
  // nearest the point (0 and out unchanged when there is none); any other value answers 0.
  BOOL FromPoint(RECT* out, int fallback, POINT point);
  // The last area whose left or top edge is 0; 0 and out unchanged when there is none.
  BOOL GetPrimary(RECT* out);
  // Empties the list and clears the failed flag; the next query enumerates again.
  void Clear();

  const std::vector<RECT>& Areas() const { return areas_; }
  int Failed() const { return failed_; }

 private:
  std::vector<RECT> areas_;
  int failed_ = 0;
};

// The enumeration callback: data is the std::vector<RECT> that receives each work area.
BOOL MonitorEnumProc(HMONITOR monitor, HDC dc, RECT* monitorRect, LPARAM data);
