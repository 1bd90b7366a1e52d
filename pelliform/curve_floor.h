// The curve floor of the signal-free engine: every curve value below a series' floor (0.02
// from the driver) is raised to it, so that no index divides by a curve near 0. A raised
// curve can still give a large index (a ring of 2.6 mm over 0.02 gives 130), which then
// enters the mean: the engine names each series whose curve was raised, with its largest
// such index, on the console and in the report file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dendro {

// The rings of one series whose curve values the floor raised, and the largest index of
// those rings with its calendar year. rings 0: the floor raised nothing.
struct FlooredCurve {
  int rings = 0;
  float floor = 0.0f;
  float largest_index = 0.0f;
  int year = 0;
};

// Raises every value of `curve` below `floor` to it. Returns the positions raised.
std::vector<std::size_t> raise_to_floor(std::span<float> curve, float floor);

// The record of a series whose ring k (from 0) lies in calendar year first_year + k, its
// curve raised at `raised` to `floor`, and whose indices are `indices`.
FlooredCurve floored_curve(std::span<const std::size_t> raised, std::span<const float> indices,
                           float floor, int first_year);

// The lines that name the series whose curves were raised (none when no series was): a
// heading saying where (`stage`), then one line per series. `report` writes the words in
// upper case, as the report file has them; the ids stay as they are.
std::vector<std::string> floored_lines(std::span<const FlooredCurve> series,
                                       std::span<const std::string> ids, std::string_view stage,
                                       bool report);

}  // namespace dendro
