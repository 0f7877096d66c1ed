/*
 * Caches the monitors' work areas and answers which one holds a point or is primary. Both queries
 * start with Refresh(0), which enumerates only when the list is empty or the last attempt failed.
 * A changed monitor layout is therefore picked up only after Clear or a forced Refresh.
 */
#include "engine/MonitorWorkAreas.h"

namespace {

// Right and bottom are exclusive: with areas meeting at x = 1920, that column belongs to the right
// one alone.
bool Holds(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

BOOL MonitorEnumProc(HMONITOR monitor, HDC /*dc*/, RECT* /*monitorRect*/, LPARAM data) {
  auto* areas = reinterpret_cast<std::vector<RECT>*>(data);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set beforehand.
  info.cbSize = sizeof(MONITORINFO);
  if (areas && GetMonitorInfoW(monitor, &info)) areas->push_back(info.rcWork);
  return 1;  // always ask for the next monitor
}

void MonitorWorkAreas::Refresh(int force) {
  if (force == 0 && !areas_.empty() && failed_ == 0) return;
  areas_.clear();
  BOOL enumerated = EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&areas_));
  bool failed = !enumerated || areas_.empty();
  failed_ = failed ? 1 : 0;
  if (failed) {
    // The next query enumerates again, since failed stays set.
    areas_.clear();
    RECT work{};
    // An empty or inverted rectangle is refused, since no point could lie in it.
    if (GetPrimaryWorkArea(&work) && work.right - work.left > 0 && work.bottom - work.top > 0) {
      areas_.push_back(work);
    }
  }
  // After a refresh the list thus holds at least one area, even when every system query failed.
  if (areas_.empty()) areas_.push_back(kFallbackArea);
}

BOOL MonitorWorkAreas::FromPoint(RECT* out, int fallback, POINT point) {
  Refresh(0);
  for (const RECT& area : areas_) {
    if (!Holds(area, point)) continue;
    if (out) *out = area;
    return 1;
  }
  switch (fallback) {
    case 0:
      // Only this fallback clears out; an unknown fallback value or a failed nearest-monitor query
      // leaves it untouched.
      if (out) *out = RECT{0, 0, 0, 0};
      return 0;
    case 1:
      return GetPrimary(out);
    case 2: {
      MONITORINFO info{};
      info.cbSize = sizeof(MONITORINFO);
      if (!GetMonitorInfoFromPoint(point, MONITOR_DEFAULTTONEAREST, &info)) return 0;
      if (out) *out = info.rcWork;
      return 1;
    }
    default:
      return 0;
  }
}

BOOL MonitorWorkAreas::GetPrimary(RECT* out) {
  Refresh(0);
  BOOL found = 0;
  for (const RECT& area : areas_) {
    if (area.left != 0 && area.top != 0) continue;
    if (out) *out = area;
    found = 1;
  }
  return found;
}

void MonitorWorkAreas::Clear() {
  // The emptied list alone makes the next query enumerate again.
  areas_.clear();
  failed_ = 0;
}
