/*
 * Answers monitor and work-area queries through whichever provider is installed, with a built-in
 * single-monitor layout as the fallback. The enumeration, nearest-point and work-area calls check
 * their arguments, fetch the current provider and reduce its answer to 0 or 1. The installed
 * pointer is shared and atomic, but nothing here owns the provider behind it, so that provider
 * must outlive any call that has loaded it.
 */
#include "platform/Display.h"

#include <atomic>
#include <cstdint>

namespace {

// The right and bottom edges lie outside: with right at 1920, x = 1919 is held and 1920 is not, so
// adjoining monitors never both hold a point.
bool Holds(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Squared distance from point to the nearest pixel of rect (0 inside).
int64_t DistanceSquared(const RECT& rect, POINT point) {
  int64_t dx = 0;
  int64_t dy = 0;
  // The last column is right - 1, so x = 1920 against right = 1920 gives a distance of 1, not 0.
  if (point.x < rect.left) dx = int64_t{rect.left} - point.x;
  else if (point.x >= rect.right) dx = int64_t{point.x} - (int64_t{rect.right} - 1);
  if (point.y < rect.top) dy = int64_t{rect.top} - point.y;
  else if (point.y >= rect.bottom) dy = int64_t{point.y} - (int64_t{rect.bottom} - 1);
  return dx * dx + dy * dy;
}

StaticDisplayProvider& DefaultProvider() {
  static StaticDisplayProvider provider({MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}});
  return provider;
}

std::atomic<IDisplayProvider*> g_installedProvider{nullptr};

void FillInfo(const MonitorDesc& monitor, MONITORINFO* info) {
  info->rcMonitor = monitor.monitor;
  info->rcWork = monitor.work;
  info->dwFlags = Holds(monitor.monitor, POINT{0, 0}) ? MONITORINFOF_PRIMARY : 0;
}

}  // namespace

bool StaticDisplayProvider::EnumerateMonitors(std::vector<MonitorDesc>* monitors) {
  *monitors = monitors_;
  return true;
}

bool StaticDisplayProvider::NearestMonitor(POINT point, MonitorDesc* monitor) {
  const MonitorDesc* best = nullptr;
  int64_t bestDistance = 0;
  for (const MonitorDesc& candidate : monitors_) {
    int64_t distance = DistanceSquared(candidate.monitor, point);
    // Skipping equal distances keeps the earlier monitor on a tie.
    if (best && distance >= bestDistance) continue;
    best = &candidate;
    bestDistance = distance;
  }
  if (!best) return false;
  *monitor = *best;
  return true;
}

bool StaticDisplayProvider::PrimaryWorkArea(RECT* work) {
  if (monitors_.empty()) return false;
  for (const MonitorDesc& monitor : monitors_) {
    if (!Holds(monitor.monitor, POINT{0, 0})) continue;
    *work = monitor.work;
    return true;
  }
  *work = monitors_.front().work;
  return true;
}

void SetDisplayProvider(IDisplayProvider* provider) { g_installedProvider.store(provider); }

IDisplayProvider* GetDefaultDisplayProvider() { return &DefaultProvider(); }

IDisplayProvider* GetDisplayProvider() {
  IDisplayProvider* provider = g_installedProvider.load();
  return provider ? provider : GetDefaultDisplayProvider();
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* /*clip*/, MONITORENUMPROC proc, LPARAM data) {
  // The HMONITOR passed to proc points into this local vector, which is why it dies when the call
  // returns.
  std::vector<MonitorDesc> monitors;
  if (!proc || !GetDisplayProvider()->EnumerateMonitors(&monitors)) return 0;
  for (const MonitorDesc& monitor : monitors) {
    RECT rect = monitor.monitor;
    // Stopping early still counts as success.
    if (!proc(&monitor, dc, &rect, data)) break;
  }
  return 1;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  if (!monitor || !info || info->cbSize < sizeof(MONITORINFO)) return 0;
  FillInfo(*monitor, info);
  return 1;
}

BOOL GetMonitorInfoFromPoint(POINT point, DWORD flags, MONITORINFO* info) {
  if (!info || info->cbSize < sizeof(MONITORINFO)) return 0;
  MonitorDesc monitor{};
  if (!GetDisplayProvider()->NearestMonitor(point, &monitor)) return 0;
  // On the default layout, (2000, 500) passes with MONITOR_DEFAULTTONEAREST but gives 0 otherwise.
  if (flags != MONITOR_DEFAULTTONEAREST && !Holds(monitor.monitor, point)) return 0;
  FillInfo(monitor, info);
  return 1;
}

BOOL GetPrimaryWorkArea(RECT* work) {
  if (!work) return 0;
  return GetDisplayProvider()->PrimaryWorkArea(work) ? 1 : 0;
}
