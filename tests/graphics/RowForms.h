// The forms of the row loops as a test parameter: a test on a fixture derived from RowFormTest,
// instantiated over kEveryRowForm, runs once in each form and is skipped in a form this
// processor lacks (a lacking form would quietly run the plain one).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/PixelRows.h"

inline constexpr pixel_rows::RowForm kEveryRowForm[] = {pixel_rows::RowForm::kPlain, pixel_rows::RowForm::kAvx2};

class RowFormTest : public testing::TestWithParam<pixel_rows::RowForm> {
 protected:
  void SetUp() override {
    if (!pixel_rows::ProcessorHas(GetParam())) GTEST_SKIP() << "this processor lacks the form";
  }
  static pixel_rows::RowForm Form() { return GetParam(); }
};

inline std::string RowFormName(const testing::TestParamInfo<pixel_rows::RowForm>& info) {
  return info.param == pixel_rows::RowForm::kPlain ? "Plain" : "Avx2";
}
