// The panel of a top-level dialog (XML class "Dialog") and the base of every skin window: it
// keeps a caption strip along its top edge and has one image member, its background
// "ZV_DIALOG_BKGROUND", which the skin windows draw; a plain dialog draws only its children.
#pragma once

#include "controls/ZvPanel.h"

class CZvDialog : public CZvPanel {
 public:
  static constexpr int kDefaultStripHeight = 18;

  CZvDialog();
  ~CZvDialog() override;

  void FlushPendingDeletes() override;
  int DispatchEvent(int a, int b, int c) override;
  int CountSubtree() override;
  // The panel's, then the caption strip {left, top, right, top + strip height}.
  void RecalcRect() override;
  BOOL CreatePreviewImage(CMemDIBSprite** out, int width, int height) override;
  int GetImageMemberIndex(const WCHAR* memberName) override;
  int DeferDelete() override;

  const RECT& GetCaptionStrip() const { return captionStrip_; }

 protected:
  RECT captionStrip_{};
  int stripHeight_ = kDefaultStripHeight;
};
