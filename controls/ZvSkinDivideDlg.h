// A skin's two-window composition and candidate window.
#pragma once

#include "controls/ZvDialogEx.h"

class CZvSkinDivideDlg : public CZvDialogEx {};
