// A skin's one-window composition and candidate window.
#pragma once

#include "controls/ZvDialogEx.h"

class CZvSkinUniteDlg : public CZvDialogEx {};
