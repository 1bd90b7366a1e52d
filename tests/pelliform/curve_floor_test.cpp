#include "pelliform/curve_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dendro {
namespace {

// Rings of 2.6 and 0.05 mm over the floor of 0.02: indices 130 and 2.5 (hand).
TEST(curve_floor, raises_what_lies_below_and_names_the_largest_index) {
  std::vector<float> curve{0.5f, 0.01f, -0.2f, 0.02f};
  const std::vector<std::size_t> raised = raise_to_floor(curve, 0.02f);
  EXPECT_EQ(curve, (std::vector<float>{0.5f, 0.02f, 0.02f, 0.02f}));  // one at the floor stays
  const FlooredCurve f = floored_curve(raised, {{1.0f, 130.0f, 2.5f, 1.0f}}, 0.02f, 1850);
  const std::vector<std::string> ids{"TWM24a  ", "TWM25"};
  // The report's words in upper case; the ids as they are.
  EXPECT_EQ(floored_lines({{f, FlooredCurve{}}}, ids, "the first pass", true),
            (std::vector<std::string>{
                " *** CURVE VALUES RAISED TO THEIR FLOOR IN THE FIRST PASS: 1 SERIES",
                "     TWM24a: 2 RINGS RAISED TO 0.02, LARGEST INDEX 130.000 IN 1851"}));
  EXPECT_TRUE(floored_lines({{FlooredCurve{}}}, ids, "the first pass", false).empty());
}

}  // namespace
}  // namespace dendro
