// The built-in skin's status bar: the background image stretched to the bar's size with one
// button per shown status-button group, all from the library's own PNG resources. It never
// draws text.
#pragma once

#include <memory>

#include "defaultskin/DefaultDialog.h"
#include "engine/SharedRecords.h"
#include "engine/StatusButtons.h"

class CxImageEx;

// PNG resources of the bar.
constexpr int kStatusBackgroundPng = 8802;
// The button image of every status button (8817, the skin-change button, does not exist).
extern const int kStatusButtonPng[kStatusButtonCount];

class CDefaultStatus : public CDefaultDialog {
 public:
  CDefaultStatus();
  ~CDefaultStatus() override;

  // Binds the engine and loads the images; the result of LoadImages.
  int Attach(CSkinEngine2* engine) override;
  // The background and the sixteen button strips; the AND of the button loads.
  int LoadImages();
  // Cuts PNG resourceId into the four state images of button; 0 when it does not decode.
  BOOL LoadButtonImage(int resourceId, int button);

  // The engine's flags for the next UpdateData: data changed, placement needed.
  void SetUpdateFlags(int update, int placement) {
    updateFlag_ = update;
    placementFlag_ = placement;
  }
  int GetUpdateFlag() const { return updateFlag_; }
  int GetPlacementFlag() const { return placementFlag_; }

  // Lays out, draws and places the bar as the flags ask. -> 1
  int UpdateData();
  void CopyButtonFlags();
  void LayoutButtons();
  void UpdateButtonStates();
  void UpdateCanvas();
  void PlaceWindow();

  const StateImageSet& GetButton(int id) const { return buttons_[id]; }
  CxImageEx* GetBackground() const { return background_.get(); }

 private:
  StateImageSet buttons_[kStatusButtonCount];
  int updateFlag_ = 0;
  int placementFlag_ = 0;
  std::unique_ptr<CxImageEx> background_;
};
