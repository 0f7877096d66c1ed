// The engine's writes into the data cache, each under the library's lock.
#include "engine/EngDataCache2.h"
#include "engine/SkinEngine2.h"
#include "platform/CriticalSection.h"

int CSkinEngine2::SetStatusButtonState(int index, int enabled, int visible) {
  ScopedLock lock(GetLock());
  if (!dataCache_) return 0;
  return dataCache_->SetStatusButton(index, enabled, visible);
}

int CSkinEngine2::SetCompCaret(int index) {
  ScopedLock lock(GetLock());
  if (dataCache_) dataCache_->SetCaret(index);
  return 1;
}
