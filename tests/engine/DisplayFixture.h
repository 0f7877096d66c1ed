// Display layouts installed by the engine tests in place of the default display.
#pragma once

#include <string>
#include <vector>

#include "platform/Display.h"

namespace engine_test {

// A display whose answers the test chooses; counts the enumerations.
class TestDisplay : public IDisplayProvider {
 public:
  TestDisplay() = default;
  explicit TestDisplay(std::vector<MonitorDesc> layout) : monitors(std::move(layout)) {}

  bool EnumerateMonitors(std::vector<MonitorDesc>* out) override {
    ++enumerations;
    if (enumerationFails) return false;
    *out = monitors;
    return true;
  }
  bool NearestMonitor(POINT point, MonitorDesc* out) override {
    if (!nearestAvailable) return false;
    return StaticDisplayProvider(monitors).NearestMonitor(point, out);
  }
  bool PrimaryWorkArea(RECT* out) override {
    if (!hasPrimary) return false;
    *out = primary;
    return true;
  }

  std::vector<MonitorDesc> monitors;
  bool enumerationFails = false;
  bool nearestAvailable = true;
  bool hasPrimary = true;
  RECT primary{0, 0, 1920, 1040};
  int enumerations = 0;
};

// Installs a display for the scope of a test.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(IDisplayProvider* provider) { SetDisplayProvider(provider); }
  ~ScopedDisplay() { SetDisplayProvider(nullptr); }
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;
};

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

}  // namespace engine_test
