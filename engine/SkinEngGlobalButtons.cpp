// The global's status-button group flags.
#include "engine/SkinEngGlobal.h"
#include "engine/StatusButtons.h"

void CSkinEngGlobal::UpdateStatusButtonFlags(const std::vector<int>& shownButtons) {
  // A changed group makes the engine reapply fonts and colours and redraw.
  if (CopyStatusButtonFlags(&statusButtonFlags_, BuildStatusButtonFlags(shownButtons))) BumpStyleGeneration();
}

int CSkinEngGlobal::GetStatusButtonFlags(std::vector<int>* flags) {
  if (flags) *flags = statusButtonFlags_;
  return 1;
}
