// Base of the skin windows: a dialog with a canvas, fonts and caret colours. Only what the
// engine calls exists so far, answering as a window without content: no canvas, empty
// rectangles, no data.
#pragma once

#include <memory>
#include <vector>

#include "controls/ZvCtrlBase.h"

class CMemDIBSprite;
struct ColorItem;

class CZvDialog : public CZvCtrlBase {};

class CZvDialogEx : public CZvDialog {
 public:
  virtual void SetCursorColors(const std::vector<std::unique_ptr<ColorItem>>& colors) { (void)colors; }
  virtual void SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                           int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
    (void)chineseFace, (void)latinFace, (void)chineseSize, (void)latinSize;
    (void)chineseBold, (void)latinBold, (void)color1, (void)color2;
  }
  virtual void SetCandFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                           int chineseBold, int latinBold, COLORREF color1, COLORREF color2) {
    (void)chineseFace, (void)latinFace, (void)chineseSize, (void)latinSize;
    (void)chineseBold, (void)latinBold, (void)color1, (void)color2;
  }
  virtual void SetUpdateFlags(int compChanged, int candChanged, int positionChanged) {
    (void)compChanged, (void)candChanged, (void)positionChanged;
  }
  virtual void ClearUpdateFlags() {}
  virtual BOOL HasCompData() { return 0; }
  virtual BOOL HasCandData() { return 0; }
  virtual CMemDIBSprite* GetCompSprite(BOOL whole) {
    (void)whole;
    return nullptr;
  }
  virtual CMemDIBSprite* GetCandSprite(BOOL whole) {
    (void)whole;
    return nullptr;
  }
  virtual int GetCompRect(RECT* out) {
    if (out) *out = RECT{};
    return 1;
  }
  virtual int GetCandRect(RECT* out) {
    if (out) *out = RECT{};
    return 1;
  }

  CMemDIBSprite* GetCanvas() { return nullptr; }
  void GetWindowRect(RECT* out) {
    if (out) *out = RECT{x_, y_, x_ + width_, y_ + height_};
  }

 private:
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
};
