// Reading tucson records made in a test: index records built with printf, a file read
// through trrw_read with what it showed, and the checks the tucson tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "series/store.h"
#include "series/tucson.h"
#include "tests/series/series_reading.h"

namespace dendro {

// An index record: id in 1-6, year in 7-10, pairs of 4 + 3 columns from 11.
inline std::string ix(const char* id, int year, std::initializer_list<std::pair<int, int>> pairs) {
  char buf[128];
  int at = std::snprintf(buf, sizeof buf, "%-6s%4d", id, year);
  for (auto [v, d] : pairs) {
    at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "%4d%3d", v, d);
  }
  return std::string(buf) + "\n";
}

// An index record of ten pairs: `fills` of the fill 9990 first, then index `v` of depth `d`.
inline std::string ix_ten(const char* id, int year, int v, int d, int fills = 0) {
  std::string r = ix(id, year, {});
  r.pop_back();
  char pair[16];
  std::snprintf(pair, sizeof pair, "%4d%3d", v, d);
  for (int k = 0; k < 10; ++k) r += k < fills ? "9990  0" : pair;
  return r + "\n";
}

struct FileReading : Reading {
  TucsonFile file;
};

inline FileReading read_all(const std::string& text, TucsonMode mode, int max_years = kMaxYears) {
  FileReading r;
  static_cast<Reading&>(r) = dendro::read_all(text, [&](RecordStream& records, Console& console) {
    return trrw_read(records, mode, r.file, console, nullptr, max_years);
  });
  return r;
}

// The layout note that follows the messages on a record of the wrong shape.
inline const std::string kColumns =
    " a tucson ring-width record holds the id in columns 1-8, the year in 9-12 and ten values of "
    "6 columns each from column 13, each value inside its own field";

inline void expect_values(const SeriesRead& s, std::initializer_list<double> expected) {
  ASSERT_EQ(s.n, static_cast<int>(expected.size()));
  std::size_t k = 0;
  for (double e : expected) EXPECT_NEAR(s.values[k++], e, 1e-5) << "value " << k;
}

}  // namespace dendro
