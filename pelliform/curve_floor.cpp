/*
 * Lifts low curve values to a floor and reports them: raise_to_floor changes the curve in place
 * and returns the raised positions, floored_curve turns those positions and the indices into a
 * FlooredCurve record, and floored_lines turns the records into lines under one heading.
 */
#include "pelliform/curve_floor.h"

#include <cstddef>

#include "pelliform/dialogue.h"
#include "series/layout.h"
#include "series/text.h"

namespace dendro {

std::vector<std::size_t> raise_to_floor(std::span<float> curve, float floor) {
  std::vector<std::size_t> raised;
  for (std::size_t k = 0; k < curve.size(); ++k) {
    // Only values strictly below the floor are raised and listed.
    if (curve[k] < floor) {
      curve[k] = floor;
      raised.push_back(k);
    }
  }
  return raised;
}

FlooredCurve floored_curve(std::span<const std::size_t> raised, std::span<const float> indices,
                           float floor, int first_year) {
  FlooredCurve f;
  f.floor = floor;
  for (const std::size_t k : raised) {
    // A raised position past the end of the indices is skipped and left out of the count.
    if (k >= indices.size()) continue;
    // With raised {2,5}, indices[2]=40, indices[5]=130 and first_year 1900, the result is 2 rings
    // with largest index 130 in 1905; a tie keeps the earlier year.
    if (f.rings == 0 || indices[k] > f.largest_index) {
      f.largest_index = indices[k];
      f.year = first_year + static_cast<int>(k);
    }
    ++f.rings;
  }
  return f;
}

std::vector<std::string> floored_lines(std::span<const FlooredCurve> series,
                                       std::span<const std::string> ids, std::string_view stage,
                                       bool report) {
  const auto words = [report](const std::string& text) { return report ? upper(text) : text; };
  std::vector<std::string> lines;
  for (std::size_t j = 0; j < series.size(); ++j) {
    const FlooredCurve& f = series[j];
    if (f.rings == 0) continue;
    const std::string id = j < ids.size() ? std::string(trim_right(ids[j])) : std::string();
    lines.push_back("     " + id +
                    words(Layout("(': ',i0,a,' raised to ',f0.2,', largest index ',f0.3,' in ',i0)")
                              .write(f.rings, f.rings == 1 ? " ring" : " rings", f.floor,
                                     f.largest_index, f.year)));
  }
  // With no heading and no lines, nothing is printed when no curve was raised.
  if (lines.empty()) return lines;
  const auto count = static_cast<int>(lines.size());
  lines.insert(lines.begin(),
               words(Layout("(' *** curve values raised to their floor in ',a,': ',i0,' series')")
                         .write(stage, count)));
  return lines;
}

}  // namespace dendro
