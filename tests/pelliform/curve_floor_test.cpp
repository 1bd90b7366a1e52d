#include "pelliform/curve_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dendro {
namespace {

TEST(curve_floor, raises_what_lies_below_and_keeps_the_largest_index) {
  std::vector<float> curve{0.5f, 0.01f, -0.2f, 0.02f, 0.03f};
  const std::vector<std::size_t> raised = raise_to_floor(curve, 0.02f);
  EXPECT_EQ(raised, (std::vector<std::size_t>{1, 2}));  // a value at the floor stays
  EXPECT_EQ(curve, (std::vector<float>{0.5f, 0.02f, 0.02f, 0.02f, 0.03f}));
  // Rings of 2.6 and 0.05 mm over the floor: indices 130 and 2.5 (hand: 2.6 / 0.02, 0.05 /
  // 0.02); the larger is the second ring's, 1851.
  const FlooredCurve f = floored_curve(raised, {{1.0f, 130.0f, 2.5f, 1.0f, 1.0f}}, 0.02f, 1850);
  EXPECT_EQ(f.rings, 2);
  EXPECT_EQ(f.largest_index, 130.0f);
  EXPECT_EQ(f.year, 1851);
  EXPECT_EQ(floored_curve({}, {{1.0f}}, 0.02f, 1850).rings, 0);
}

TEST(curve_floor, lines_name_each_series_raised) {
  const std::vector<FlooredCurve> series{{2, 0.02f, 130.0f, 1851}, {}, {1, 0.02f, 0.5f, 1920}};
  const std::vector<std::string> ids{"TWM24a  ", "TWM25   ", "TWM26"};
  EXPECT_EQ(floored_lines(series, ids, "the first pass", false),
            (std::vector<std::string>{
                " *** curve values raised to their floor in the first pass: 2 series",
                "     TWM24a: 2 rings raised to 0.02, largest index 130.000 in 1851",
                "     TWM26: 1 ring raised to 0.02, largest index 0.500 in 1920"}));
  // The report file's words in upper case; the ids as they are.
  EXPECT_EQ(floored_lines(series, ids, "the first pass", true)[1],
            "     TWM24a: 2 RINGS RAISED TO 0.02, LARGEST INDEX 130.000 IN 1851");
  EXPECT_TRUE(floored_lines({{FlooredCurve{}}}, ids, "the first pass", false).empty());
}

}  // namespace
}  // namespace dendro
