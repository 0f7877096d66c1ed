// Monitors and work areas. A provider answers what the system would: the monitors in
// enumeration order with their monitor and work rectangles, the monitor nearest a point and the
// primary work area. The default provider reports one 1920 x 1080 monitor at (0, 0) whose work
// area leaves out a 40-pixel band at the bottom; tests install their own.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

struct MonitorDesc {
  RECT monitor;
  RECT work;
};

class IDisplayProvider {
 public:
  virtual ~IDisplayProvider() = default;
  // Every monitor in the system's order; false when the enumeration fails.
  virtual bool EnumerateMonitors(std::vector<MonitorDesc>* monitors) = 0;
  // The monitor nearest to point; false when the system names none.
  virtual bool NearestMonitor(POINT point, MonitorDesc* monitor) = 0;
  // The primary monitor's work area; false when the system gives none.
  virtual bool PrimaryWorkArea(RECT* work) = 0;
};

// A fixed layout: nearest is the monitor holding the point, else the one at the smallest
// distance (the first of equals); the primary work area is that of the monitor holding (0, 0),
// else of the first monitor.
class StaticDisplayProvider : public IDisplayProvider {
 public:
  explicit StaticDisplayProvider(std::vector<MonitorDesc> monitors) : monitors_(std::move(monitors)) {}
  bool EnumerateMonitors(std::vector<MonitorDesc>* monitors) override;
  bool NearestMonitor(POINT point, MonitorDesc* monitor) override;
  bool PrimaryWorkArea(RECT* work) override;

 private:
  std::vector<MonitorDesc> monitors_;
};

// The provider the display calls below use. Installing null restores the default one; the caller
// keeps ownership and removes its provider before destroying it.
void SetDisplayProvider(IDisplayProvider* provider);
IDisplayProvider* GetDisplayProvider();
IDisplayProvider* GetDefaultDisplayProvider();

// The system-shaped calls over the installed provider.
typedef const MonitorDesc* HMONITOR;  // valid during the enumeration callback only
typedef intptr_t LPARAM;
typedef BOOL (*MONITORENUMPROC)(HMONITOR monitor, HDC dc, RECT* monitorRect, LPARAM data);

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
static_assert(sizeof(MONITORINFO) == 40);

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

// Calls proc for every monitor until it answers 0; 0 when the enumeration fails.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
// Fills info (cbSize must be 40) for a monitor handed to the enumeration callback.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// MonitorFromPoint followed by GetMonitorInfoW, flags MONITOR_DEFAULTTONEAREST or
// MONITOR_DEFAULTTONULL: 0 when no monitor is named (info unchanged).
BOOL GetMonitorInfoFromPoint(POINT point, DWORD flags, MONITORINFO* info);
// What SystemParametersInfoW(SPI_GETWORKAREA) answers: the primary work area.
BOOL GetPrimaryWorkArea(RECT* work);
