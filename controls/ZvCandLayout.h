// Spacing of the skin windows' candidate layouts (CZvDialogEx::LayoutItemsInLine,
// CZvDialogEx::LayoutItemsInGrid, CZvDialogEx::CentreLoneItem, defined in ZvCandLayout.cpp).
#pragma once

namespace skinwin {

constexpr int kRowItemGap = 10;      // between candidates of a row
constexpr int kColumnLineGap = 5;    // between lines of a column
constexpr int kGridLineHeight = 24;  // grid line height and picture height limit
constexpr int kGridColumnGap = 15;
constexpr int kGridRowGap = 8;

}  // namespace skinwin
