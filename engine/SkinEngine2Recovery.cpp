// Recovery of the engine after an operation that threw part-way (a failed allocation while a
// skin loads or a window draws): whatever the operation had half-built is dropped so that the
// next call rebuilds it from a consistent state.
#include <memory>

#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "platform/CriticalSection.h"

void CSkinEngine2::DropWindowSet() noexcept {
  // The hot-button list points into the skin's controls.
  if (dataCache_) dataCache_->hotButtons.clear();
  DeleteWindows();
  composedCanvas_.reset();
  // The rebuilt windows redraw everything.
  compCandChanged_ = 1;
  statusChanged_ = 1;
}

BOOL CSkinEngine2::RecoverFromFailedLoad(BOOL updateNow) noexcept {
  ScopedLock guard(GetLock());
  DropWindowSet();
  if (global_ == nullptr) return 0;
  try {
    global_->FallBackToDefaultSkin();
    if (updateNow) UpdateSkin();
    return 1;
  } catch (...) {
    DropWindowSet();
    return 0;
  }
}

void CSkinEngine2::RecoverFromFailedPreview() noexcept {
  ScopedLock guard(GetLock());
  DropWindowSet();
  // The preview may have stopped half-way through writing its sample into the data cache (a
  // candidate list cut short, say); a new cache takes the sample afresh on the next preview.
  try {
    dataCache_ = std::make_unique<CEngDataCache2>();
  } catch (...) {
    // The old cache stays; the next preview overwrites what it can.
  }
}
