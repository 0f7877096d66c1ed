// The forms of the row loops as a test parameter: a test on a fixture derived from RowFormTest,
// instantiated over kEveryRowForm, runs once in each form and is skipped in a form this
// processor lacks (a lacking form would quietly run the plain one).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "graphics/PixelRows.h"

namespace pixel_rows {
// How a failing test names its form.
inline void PrintTo(RowForm form, std::ostream* out) { *out << (form == RowForm::kPlain ? "plain" : "AVX2"); }
}  // namespace pixel_rows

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
