// A panel that can carry a text with a font and a text rectangle aligned inside its margins;
// only ever the common base of the button and the image box.
#pragma once

#include "controls/ZvPanel.h"

class CZvStatic : public CZvPanel {
 public:
  CZvStatic() = default;
  // Frees the text (not the font).
  ~CZvStatic() override;

  int DispatchEvent(int a, int b, int c) override;
  // 0 when not visible, else the children's sum.
  int CountSubtree() override;
  void SetText(const WCHAR* text) override;
  const WCHAR* GetText() override { return text_.get(); }

  // Added, in slot order.
  // Deletes the text font when there is one (the three arguments are not used). -> 1
  virtual int ResetTextFont(int a, int b, int c);
  virtual int SetTextContext(void* context);
  // The text rectangle: the measured text placed by the text alignment inside the margin box.
  virtual int LayoutText();

  HFONT GetTextFont() const { return textFontHandle_; }
  // Takes the font over (deleted by ResetTextFont).
  void SetTextFont(HFONT font) { textFontHandle_ = font; }
  void SetTextAlign(int align) { textAlign_ = align; }
  const RECT& GetTextRect() const { return textRect_; }
  BYTE GetSmoothing() const { return smoothing_; }
  void SetSmoothing(BYTE smoothing) { smoothing_ = smoothing; }

 protected:
  OwnedText text_;
  HFONT textFontHandle_ = nullptr;
  void* textContext_ = nullptr;  // stored, never read
  RECT textRect_{};
  int textAlign_ = CTRL_ALIGN_LEFT_TOP;
  BYTE smoothing_ = 0;
};
