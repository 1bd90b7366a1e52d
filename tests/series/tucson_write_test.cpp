// The tucson writers: the fixed layouts of every year, the records that end a series, and
// what each layout reads back as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "series/tucson.h"
#include "tests/series/tucson_reading.h"

namespace dendro {
namespace {

TEST(trrw_write, records_match_the_fixed_layouts) {
  // Expected lines: gfortran 12 writing the same layouts with single-precision
  // nint(v * 1000.0) (0.0015 gives 2 and 0.9995 gives 1000 in single precision).
  const std::vector<float> rings{1.234f, 0.5f, 0.999f, 2.0f, 0.0015f, 0.1f, 0.2f, 0.3f,
                                 0.4f,   0.5f, 0.6f,   0.7f, 0.8f,    0.9f, 1.0f};
  std::ostringstream out;
  trrw_write(out, TucsonMode::mw, "ABC01", 1905, rings, {}, "raw");
  EXPECT_EQ(out.str(),
            "ABC01   1905  1234   500  1000  2000     2\n"
            "ABC01   1910   100   200   300   400   500   600   700   800   900  1000  raw\n"
            "ABC01   1920 -9999\n");

  const std::vector<float> index{0.5f, 1.0f, 1.5f, 0.9995f, 2.0f};
  const std::vector<int> depth{3, 4, 5, 6, 7};
  std::ostringstream iw, qz;
  trrw_write(iw, TucsonMode::iw, "CRN", 1905, index, depth, "std");
  trrw_write(qz, TucsonMode::qz, "CRN", 1905, index, depth, "std");
  const std::string first =
      "CRN   19059990  09990  09990  09990  09990  0 500  31000  41500  51000  62000  7  std\n";
  EXPECT_EQ(iw.str(), first +
                          "CRN   19109990  09990  09990  09990  09990  09990  09990  09990  09990  "
                          "09990  0  std\n");
  EXPECT_EQ(qz.str(), "CRN   19051909\n" + first);

  std::ostringstream one;
  trrw_write(one, TucsonMode::iw, "CRN", -1000, std::vector<float>{1.5f, 1.5f}, std::vector<int>{0},
             "std");
  EXPECT_EQ(
      one.str(),
      "CRN  -10001500  11500  19990  09990  09990  09990  09990  09990  09990  09990  0  std\n");
  std::ostringstream header;
  trrw_write(header, TucsonMode::qz, "CRN", -1005, std::vector<float>(5, 1.0f), {}, "std");
  EXPECT_EQ(header.str().substr(0, header.str().find('\n')), "CRN    -1005 -1001");

  std::ostringstream none;
  trrw_write(none, TucsonMode::mw, "X", 1900, {}, {}, "raw");
  trrw_write(none, TucsonMode::qz, "X", 1900, {}, {}, "raw");
  EXPECT_EQ(none.str(), "");
}

TEST(trrw_write, negative_year_layouts) {
  // gfortran 12: the same layouts and values.
  auto written = [](int year, std::size_t n) {
    std::ostringstream out;
    trrw_write(out, TucsonMode::mw, "ABC01", year, std::vector<float>(n, 1.5f), {}, "raw");
    return out.str();
  };
  EXPECT_EQ(written(-1000, 3), "ABC01  -1000  1500  1500  1500 -9999\n");
  EXPECT_EQ(written(-999, 1), "ABC01   -999  1500 -9999\n");
  EXPECT_EQ(written(-9999, 1), "ABC01  -9999  1500 -9999\n");
  EXPECT_EQ(written(-10000, 1), "ABC01 -10000  1500 -9999\n");
  EXPECT_EQ(written(-1001, 1).substr(0, 19), "ABC01  -1001  1500\n");
  // Years below -9999 (by hand from the layouts): the id keeps 6 columns, the year takes
  // 7-12. -10021 ends its decade: one value, then the record of -10020.
  EXPECT_EQ(written(-10020, 3), "ABC01 -10020  1500  1500  1500 -9999\n");
  EXPECT_EQ(written(-10021, 2), "ABC01 -10021  1500\nABC01 -10020  1500 -9999\n");
  EXPECT_EQ(written(-99999, 1), "ABC01 -99999  1500 -9999\n");
  // A series from -10005 to -9990: the layout follows each record's year.
  std::string ten;
  for (int k = 0; k < 10; ++k) ten += "  1500";
  EXPECT_EQ(written(-10005, 16), "ABC01 -10005" + ten.substr(0, 30) + "\nABC01 -10000" + ten +
                                     "  raw\nABC01  -9990  1500 -9999\n");
}

TEST(trrw_write, index_and_mib_pex_layouts_before_minus_9999) {
  // By hand from the layouts: the id keeps 4 columns ("CRN0"), the year takes 5-10; the first
  // record of -10015 fills slots 1-5 and is headed by the year itself.
  const std::string fill = "9990  0";
  std::ostringstream iw, qz;
  trrw_write(iw, TucsonMode::iw, "CRN01", -10015, std::vector<float>(6, 1.5f), {}, "std");
  EXPECT_EQ(iw.str(), "CRN0-10015" + fill + fill + fill + fill + fill +
                          "1500  11500  11500  11500  11500  1  std\n"
                          "CRN0-100101500  1" +
                          fill + fill + fill + fill + fill + fill + fill + fill + fill + "  std\n");
  // The mib pex header widens its years to seven columns below -9999.
  trrw_write(qz, TucsonMode::qz, "CRN01", -10020, std::vector<float>(2, 1.5f), {}, "std");
  EXPECT_EQ(qz.str(), "CRN01  -10020 -10019\nCRN0-100201500  11500  1" + fill + fill + fill + fill +
                          fill + fill + fill + fill + "  std\n");
  std::ostringstream last;
  trrw_write(last, TucsonMode::qz, "CRN01", -99999, std::vector<float>(1, 1.0f), {}, "std");
  EXPECT_EQ(last.str().substr(0, last.str().find('\n')), "CRN01  -99999 -99999");
}

TEST(trrw_write, series_ending_in_slot_ten) {
  const std::vector<float> ten(10, 0.25f);  // 1900-1909 fill one record exactly
  std::ostringstream mw, iw, qz;
  trrw_write(mw, TucsonMode::mw, "T", 1900, ten, {}, "ind");
  trrw_write(iw, TucsonMode::iw, "T", 1900, ten, {}, "ind");
  trrw_write(qz, TucsonMode::qz, "T", 1900, ten, {}, "ind");
  const std::string m = mw.str(), i = iw.str(), q = qz.str();
  EXPECT_EQ(m.substr(m.find('\n') + 1), "T       1910 -9999\n");
  EXPECT_EQ(std::count(i.begin(), i.end(), '\n'), 2);
  EXPECT_EQ(i.substr(i.find('\n') + 1, 14), "T     19109990");
  EXPECT_EQ(std::count(q.begin(), q.end(), '\n'), 2);  // header and one record

  // Ending in 9999, the record of 10000 takes a column of the id, as five-column years do
  // (by hand from the layouts (a7,i5,10i6) and (a5,i5,10(i4,i3),2x,a)).
  std::ostringstream late;
  trrw_write(late, TucsonMode::mw, "T", 9990, ten, {}, "ind");
  trrw_write(late, TucsonMode::iw, "T", 9990, ten, {}, "ind");
  EXPECT_NE(late.str().find("\nT      10000 -9999\nT     9990 250  1"), std::string::npos);
  EXPECT_EQ(late.str().substr(late.str().rfind("\nT") + 1, 24), "T    100009990  09990  0");
}

TEST(trrw_round_trip, every_year_layout_and_id_reads_back_at_the_format_precision) {
  // 9977 ends in 9999: the reader takes the end record of 10000 with the series. An id
  // with "-" before the year columns must not lend the year its sign: "HNG03-1790" is
  // HNG03 of -1790, "HNG0-11790" HNG0 of -11790, as index records.
  const int years[] = {1790,  1905,  0,      -1,     -15,    -999,   -1000, -1001,
                       -1017, -9999, -10000, -10001, -10020, -99999, 9977};
  const char* ids[] = {"RT000001", "HNG03-1", "HNG03-", "HNG0-1", "ABCDEFG-", "ABCDEF-1"};
  for (const char* id : ids) {
    for (int year : years) {
      std::vector<float> values;
      for (int k = 0; k < 23; ++k) values.push_back(0.0015f * static_cast<float>(k * k) + 0.0004f);
      std::ostringstream rings, index;
      trrw_write(rings, TucsonMode::mw, id, year, values, {}, "raw");
      trrw_write(index, TucsonMode::iw, id, year, values, {}, "std");
      for (auto [text, mode] :
           {std::pair{rings.str(), TucsonMode::mr}, std::pair{index.str(), TucsonMode::ir}}) {
        FileReading r = read_all(text, mode);
        ASSERT_EQ(r.series.size(), 1u) << id << " " << year << r.stop;
        const std::size_t shown = record_id_columns(mode == TucsonMode::mr, year);
        EXPECT_EQ(r.series[0].id.substr(0, shown),
                  written_id(id, mode == TucsonMode::mr).substr(0, shown));
        EXPECT_EQ(r.series[0].first_year, year) << id;
        ASSERT_EQ(r.series[0].n, 23) << id << " " << year;
        for (std::size_t k = 0; k < values.size(); ++k) {
          EXPECT_NEAR(r.series[0].values[k], values[k], 0.0005 + 1e-6) << year << " value " << k;
        }
      }
    }
  }
  // Only a "-" that the reader would take for a sign changes.
  EXPECT_EQ(written_id("HNG03-1", false), "HNG03_1 ");
  EXPECT_EQ(written_id("HNG03-1", true), "HNG03-1 ");
  EXPECT_EQ(written_id("HNG0-1", false), "HNG0_1  ");
  EXPECT_EQ(written_id("HNG0-A", false), "HNG0-A  ");
  EXPECT_EQ(written_id("ABCDEF-1", true), "ABCDEF_1");
  EXPECT_EQ(written_id("ABCDEFG-", true), "ABCDEFG_");
}

TEST(tucson_mode, codes) {
  EXPECT_EQ(tucson_mode("MR"), TucsonMode::mr);
  EXPECT_EQ(tucson_mode("qz"), TucsonMode::qz);
  EXPECT_FALSE(tucson_mode("cd"));
  EXPECT_FALSE(tucson_mode("m"));
  EXPECT_EQ(decade_slots(1905), 5);
  EXPECT_EQ(decade_slots(-15), 5);
  EXPECT_EQ(decade_slots(-10), 10);
  EXPECT_EQ(decade_slots(0), 10);
}

}  // namespace

// Thousandths from -9998 to 99999 leave a blank before each six-column value; -9999 is the
// end marker.
TEST(ring_misfit, values_at_the_ends_of_the_records) {
  EXPECT_FALSE(ring_misfit(std::vector<float>{99.999f, -9.998f, 0.0f}));
  EXPECT_EQ(ring_misfit(std::vector<float>{1.0f, 100.0f}), 1u);
  EXPECT_EQ(ring_misfit(std::vector<float>{1.0f, 1.0f, -9.999f}), 2u);
  EXPECT_EQ(ring_misfit(std::vector<float>{20000.0f}), 0u);
  EXPECT_EQ(ring_misfit(std::vector<float>{1.0f, std::nanf("")}), 1u);
  EXPECT_FALSE(ring_misfit(std::vector<float>{}));
}

}  // namespace dendro
