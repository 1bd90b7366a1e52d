// Collecting the values of one series as a decadal reader reads them.
#pragma once

#include <algorithm>
#include <vector>

#include "series/records.h"
#include "series/store.h"
#include "series/tucson.h"

namespace dendro {

// Collects the values of one series, keeping at most max_years of them. Ring widths are
// kept as the whole numbers read until the end marker tells their units, then each becomes
// the float nearest its decimal value: the same width gives the same float in either unit.
class SeriesBuilder {
 public:
  // Past the limit only the count of values matters; it saturates far above any limit.
  static constexpr long long kCountCap = 1000000000;

  SeriesBuilder(SeriesRead& s, int max_years) : s_(s), max_(max_years) {}
  // `count`: a ring width as the whole number read, in units not yet known.
  void add(float value, int depth, long long count = 0) {
    if (s_.n < max_) {
      s_.values.push_back(value);
      s_.depth.push_back(depth);
      counts_.push_back(count);
    }
    ++s_.n;
  }
  // Years without a record: missing values with no sample depth.
  void add_missing(long long count) {
    for (long long k = 0; k < count; ++k) {
      if (s_.n >= max_) {
        s_.n = static_cast<int>(std::min<long long>(s_.n + (count - k), kCountCap));
        return;
      }
      missing_.push_back(s_.n);
      add(kMissing, 0);
    }
  }
  // Applies the units of the end marker, 10^-places mm; the missing years stay missing.
  void set_places(int places) {
    for (std::size_t k = 0; k < counts_.size(); ++k) {
      s_.values[k] = decimal_value(counts_[k], places);
    }
    for (int k : missing_) s_.values[static_cast<std::size_t>(k)] = kMissing;
  }
  void restart() {  // a new series begins
    missing_.clear();
    counts_.clear();
  }

 private:
  SeriesRead& s_;
  int max_;
  std::vector<int> missing_;
  std::vector<long long> counts_;  // the whole numbers read, one per value kept
};

}  // namespace dendro
