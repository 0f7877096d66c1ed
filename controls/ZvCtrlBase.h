// Base of every skin control. The control tree of a skin is not built yet: this base carries
// only what the engine asks of a control (its name, the engine hand-over and the update).
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CSkinEngine2;

class CZvCtrlBase {
 public:
  CZvCtrlBase() = default;
  virtual ~CZvCtrlBase() = default;
  CZvCtrlBase(const CZvCtrlBase&) = delete;
  CZvCtrlBase& operator=(const CZvCtrlBase&) = delete;

  virtual int SetSkinEngine(CSkinEngine2* engine) {
    engine_ = engine;
    return 1;
  }
  // Brings the control up to date; noFlatten keeps its canvas unflattened. -> 1
  virtual int UpdateData(int noFlatten) {
    (void)noFlatten;
    return 1;
  }

  const std::u16string& GetName() const { return name_; }
  void SetName(const std::u16string& name) { name_ = name; }
  CSkinEngine2* GetSkinEngine() const { return engine_; }

 private:
  std::u16string name_;
  CSkinEngine2* engine_ = nullptr;
};
