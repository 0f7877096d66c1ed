// What the engine sees of the built-in skin's composition and candidate windows: one object
// owning both windows and the page-button images, forwarding the window operations to them,
// giving them a common width, placing them near the caret and drawing them: each its own canvas
// in the two-window style, one combined canvas (composition above candidates) in the one-window
// style.
#pragma once

#include <memory>

#include "defaultskin/DefaultDialog.h"
#include "engine/SharedRecords.h"

class CDefaultComp;
class CDefaultCand;

// The page-button strips: four frames of 7 x 11 each.
constexpr int kPageUpPng = 8800;
constexpr int kPageDownPng = 8801;

class CDefaultCompCand : public CDefaultDialog {
 public:
  CDefaultCompCand();
  ~CDefaultCompCand() override;

  // Binds the engine, loads the page buttons and attaches both windows. -> 1
  int Attach(CSkinEngine2* engine) override;
  void SetCompFont(const WCHAR* chineseFace, const WCHAR* latinFace, int chineseSize, int latinSize,
                   int chineseBold, int latinBold, COLORREF color1, COLORREF color2) override;
  int GetCompFont(OwnedText* chineseFace, OwnedText* latinFace, int* chineseSize, int* latinSize,
                  int* chineseBold, int* latinBold, COLORREF* color1, COLORREF* color2) override;
  void SetCandFont(const WCHAR* face, int size, int bold, COLORREF color1, COLORREF color2) override;
  int GetCandFont(OwnedText* face, int* size, int* bold, COLORREF* color1, COLORREF* color2) override;
  void SetBorderColors(const ColorList& list, const ColorItem& ground) override;
  void SetCursorColors(const ColorList& list) override;
  void SetCanvasUpdated(int updated) override;
  int IsCanvasUpdated() override;
  // Part 0 the composition window, 1 the candidate window; any other part is returned as is.
  int ResetSavedSize(int part) override;
  int HitTestItem(const POINT* point, int* part) override;
  int GetItemRect(RECT* out, int index, int* part) override;
  int HitTestCharPos(int* item, int* character, const POINT* point, int* part) override;

  // The engine's dirty flags for the next UpdateData.
  void SetUpdateFlags(int compDirty, int candDirty, int layoutDirty) {
    compDirty_ = compDirty;
    candDirty_ = candDirty;
    layoutDirty_ = layoutDirty;
  }

  BOOL LoadPageButtonImages();
  void UpdatePageButtonStates();
  // Lays out, aligns, places and draws what the dirty flags ask. -> 1
  int UpdateData();
  int UpdateCanvas();
  void UpdateUniteCanvas();
  int PlaceWindows(int* placement);
  BOOL AlignWidths();

  // One-window style: the combined canvas; two-window style: the composition window's canvas.
  CMemDIBSprite* GetCompCanvas();
  // Two-window style: the candidate window's canvas; otherwise none.
  CMemDIBSprite* GetCandCanvas();
  // 1 without a candidate window or when the data cache holds a candidate.
  BOOL HasCandidates() const;

  CDefaultComp* GetComp() const { return comp_.get(); }
  CDefaultCand* GetCand() const { return cand_.get(); }
  StateImageSet* GetPageUp() const { return pageUp_.get(); }
  StateImageSet* GetPageDown() const { return pageDown_.get(); }
  const RECT& GetCompRect() const { return compRect_; }
  const RECT& GetCandRect() const { return candRect_; }
  int GetPlacement() const { return placement_; }

 private:
  std::unique_ptr<CDefaultComp> comp_;
  std::unique_ptr<CDefaultCand> cand_;
  std::unique_ptr<StateImageSet> pageUp_;
  std::unique_ptr<StateImageSet> pageDown_;
  int compDirty_ = 0;
  int candDirty_ = 0;
  int layoutDirty_ = 0;
  RECT compRect_{};
  RECT candRect_{};
  int placement_ = 4;
};
