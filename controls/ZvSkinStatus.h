// A loaded skin's status bar: the window of XML class "StatusDialog". It binds the sixteen status
// buttons its skin names, places the buttons that are faces of one switch on one spot, sets every
// button's enabled, visible and state from the data cache, draws background, children and
// picture frames into its canvas and moves itself to the stored status-bar position inside the
// monitor's work area.
#pragma once

#include <vector>

#include "controls/ZvDialogEx.h"
#include "engine/StatusButtons.h"

class CZvButton;

struct StatusButtonSlot {
  ElementStateEntry entry;       // only enabled and visible are used
  CZvButton* button = nullptr;   // not owned; none when the skin has no such button
};

class CZvSkinStatus : public CZvDialogEx {
 public:
  CZvSkinStatus();
  ~CZvSkinStatus() override;

  int SetSkinEngine(CSkinEngine2* engine) override;
  int UpdateData(int noFlatten) override;
  int UpdateCanvas(CMemDIBSprite* canvas) override;
  void SetVisibleButtons(const std::vector<int>* buttons) override;
  int GetVisibleButtons(std::vector<int>* out) override;
  void ClearUpdateFlags() override;

  // Finds the sixteen buttons among the direct children by name; the visible groups become the
  // default groups whose first button exists.
  void BindButtons();
  void UpdateButtonStates();
  void CopyButtonFlags();
  BOOL IsButtonGroupShown(int id) const;
  void PlaceWindow();

  const StatusButtonSlot& GetSlot(int id) const { return slots_[id]; }
  const std::vector<int>& GetVisibleGroups() const { return visibleGroups_; }

  // Set by the engine before every UpdateData.
  int dataChanged = 0;
  int placementChanged = 0;

 private:
  void ShareGroupPlaces();

  StatusButtonSlot slots_[kStatusButtonCount];
  std::vector<int> visibleGroups_;
};
