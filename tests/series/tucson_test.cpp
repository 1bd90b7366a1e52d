#include "series/tucson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "series/files/stop.h"
#include "series/store.h"
#include "tests/series/tucson_reading.h"

namespace dendro {
namespace {

TEST(trrw_read, both_end_markers_give_millimetres) {
  // Hand: 123 hundredths = 1.23 mm; 1230 thousandths = 1.230 mm.
  FileReading coarse = read_all(rw("ABC01", 1950, {123, 456, 7, 999}), TucsonMode::mr);
  FileReading fine = read_all(rw("ABC01", 1950, {1230, 4560, 70, -9999}), TucsonMode::mr);
  ASSERT_EQ(coarse.series.size(), 1u);
  ASSERT_EQ(fine.series.size(), 1u);
  expect_values(coarse.series[0], {1.23, 4.56, 0.07});
  expect_values(fine.series[0], {1.23, 4.56, 0.07});
  EXPECT_EQ(fine.series[0].id, "ABC01   ");
  EXPECT_EQ(fine.series[0].first_year, 1950);
  // Rings of 1000 mm or more are refused once the 999 says hundredths; in thousandths six
  // columns hold at most 999.999 mm (float spacing 6.1e-5). Columns are as written.
  expect_values(read_all(rw("BIG01", 1950, {99999, 999}), TucsonMode::mr).series.at(0), {999.99});
  EXPECT_NEAR(read_all(rw("BIG01", 1950, {999999, -9999}), TucsonMode::mr).series.at(0).values[0],
              999.999, 1e-4);
  EXPECT_EQ(read_all("BIG01 1950    12100000   999\n", TucsonMode::mr).stop,
            "*** series BIG01: line 1, columns 17-22 \"100000\" is a ring of 1000 mm read in "
            "0.01 mm: no ring is 1000 mm or wider; are the file's units right?");
  // As read, not as the product 100001 x 0.01f (1000.00995, a three-line C program's %.9g).
  EXPECT_NE(read_all(rw("BIG01", 1950, {100001, 999}), TucsonMode::mr)
                .stop.find("columns 13-18 \"100001\" is a ring of 1000.01 mm read in 0.01 mm"),
            std::string::npos);
}

TEST(trrw_read, one_width_gives_one_float_in_either_unit) {
  // Every width from 0.00 to 29.99 mm, written in hundredths (999) and in thousandths
  // (-9999): both read as the float nearest the decimal width, which the C library's
  // correctly rounded strtof gives ("0.05" is 0.0500000007, where 5 x 0.01f is 0.049999997).
  // 9.99 mm cannot be written in hundredths (999 ends the series): 10.00 mm stands for it.
  auto hundredths = [](int h) { return h == 999 ? 1000 : h; };
  std::string coarse, fine;
  auto decade = [&](int year, int first, int scale, std::string& text) {
    char buf[128];
    int at = std::snprintf(buf, sizeof buf, "%-8s%4d", "UNIT1", year);
    for (int k = 0; k < 10; ++k) {
      at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "%6d",
                          hundredths(first + k) * scale);
    }
    text += std::string(buf) + "\n";
  };
  for (int h = 0; h < 3000; h += 10) {
    decade(1000 + h, h, 1, coarse);
    decade(1000 + h, h, 10, fine);
  }
  coarse += rw("UNIT1", 4000, {999});
  fine += rw("UNIT1", 4000, {-9999});
  const FileReading a = read_all(coarse, TucsonMode::mr);
  const FileReading b = read_all(fine, TucsonMode::mr);
  ASSERT_EQ(a.series.size(), 1u);
  ASSERT_EQ(b.series.size(), 1u);
  ASSERT_EQ(a.series[0].values.size(), 3000u);
  for (int h = 0; h < 3000; ++h) {
    const float nearest = std::strtof((std::to_string(hundredths(h)) + "e-2").c_str(), nullptr);
    EXPECT_EQ(a.series[0].values[static_cast<std::size_t>(h)], nearest) << h;
    EXPECT_EQ(b.series[0].values[static_cast<std::size_t>(h)], nearest) << h;
  }
}

TEST(trrw_read, first_record_holds_the_rest_of_its_decade) {
  // 1905: five values (1905-1909); the next record starts at 1910.
  FileReading r =
      read_all(rw("A", 1905, {1, 2, 3, 4, 5}) + rw("A", 1910, {6, 7, 999}), TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  expect_values(r.series[0], {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07});
  // -15 lies in the decade -20 to -11: five values, then the record of -10.
  r = read_all(rw("NEG", -15, {1, 2, 3, 4, 5}) + rw("NEG", -10, {6, 999}), TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].first_year, -15);
  EXPECT_EQ(r.series[0].n, 6);
  // Values after the marker in the same record are not read, but named.
  r = read_all(rw("B", 1900, {10, 999, 55, 66}), TucsonMode::mr);
  expect_values(r.series[0], {0.10});
  EXPECT_NE(r.console.find("*** line 1, columns 25-30 \"    55\": series B holds a value after the "
                           "end marker that ends it; passed over"),
            std::string::npos);
}

TEST(trrw_read, title_records_and_header_lines) {
  const std::string text =
      "SITE   1 Some Site Name                      PSME\n"
      "\n"
      "SITE   2 Country      Species\n"
      "SITE   3 Author names\n"
      "SITE   4 a fourth title line\n" +
      rw("S1", 1900, {100, 999}) + "between the series\n" + rw("S2", 1900, {200, 999});
  FileReading r = read_all(text, TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 2u);
  EXPECT_EQ(r.series[0].text.substr(0, 25), "SITE   1 Some Site Name  ");
  EXPECT_EQ(r.series[0].text.size(), 80u);
  EXPECT_EQ(r.series[1].text.substr(0, 18), "between the series");
  // Lines 1 to 3 of the last call that met titles; the first call's lines 2 and 3 stay.
  EXPECT_EQ(r.file.header_lines[0].substr(0, 18), "between the series");
  EXPECT_EQ(r.file.header_lines[1].substr(0, 15), "SITE   2 Countr");
  EXPECT_EQ(r.file.header_lines[2].substr(0, 21), "SITE   3 Author names");
  EXPECT_EQ(r.file.header_lines[0].size(), 85u);
  EXPECT_NE(r.console.find("\n title of data:\n SITE   1 Some Site Name"), std::string::npos);
  EXPECT_NE(r.console.find(" SITE   4 a fourth title line\n"), std::string::npos);
  EXPECT_EQ(r.file.series_number, kEndOfData);
  // A file's first series blanks the header lines an earlier file left.
  FileReading again;
  again.file.header_lines[0] = "an earlier file's title";
  static_cast<Reading&>(again) =
      dendro::read_all(rw("S1", 1900, {100, 999}), [&](RecordStream& in, Console& console) {
        return trrw_read(in, TucsonMode::mr, again.file, console, nullptr, kMaxYears);
      });
  EXPECT_EQ(again.file.header_lines[0], std::string(85, ' '));
}

TEST(trrw_read, more_than_25_titles_stop_the_run) {
  std::string titles;
  for (int k = 0; k < 25; ++k) titles += "title line number " + std::to_string(k) + "\n";
  EXPECT_EQ(read_all(titles + rw("A", 1900, {1, 999}), TucsonMode::mr).series.size(), 1u);
  // The stop lists the first five title records, each with what kept it from being data.
  EXPECT_EQ(
      read_all(titles + "one more title line\n" + rw("A", 1900, {1, 999}), TucsonMode::mr).stop,
      "sbr trrw:  over 25 text lines\n"
      " 26 records were taken for title records, as they do not read as data records of "
      "the tucson ring-width format; the first of them:\n"
      "   line 1: title line number 0\n     (columns 9-12 \"ne n\" do not read as a year)\n"
      "   line 2: title line number 1\n     (columns 9-12 \"ne n\" do not read as a year)\n"
      "   line 3: title line number 2\n     (columns 9-12 \"ne n\" do not read as a year)\n"
      "   line 4: title line number 3\n     (columns 9-12 \"ne n\" do not read as a year)\n"
      "   line 5: title line number 4\n     (columns 9-12 \"ne n\" do not read as a year)\n"
      " a tucson ring-width record holds the id in columns 1-8, the year in 9-12 and ten "
      "values of 6 columns each from column 13, each value inside its own field");
  // Without the limit (pelliform's reader) the titles are shown and the series is read.
  FileReading r;
  r.file.title_limit = false;
  static_cast<Reading&>(r) = dendro::read_all(
      titles + titles + rw("A", 1900, {1, 999}), [&](RecordStream& records, Console& console) {
        return trrw_read(records, TucsonMode::mr, r.file, console, nullptr, kMaxYears);
      });
  EXPECT_EQ(r.stop, "");
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.file.header_lines[0].substr(0, 20), "title line number 0 ");
}

TEST(trrw_read, skipped_decades_read_as_missing_years) {
  // 1920-1939 have no record: twenty missing values between records of the series, which
  // stay missing after the thousandths marker scales the others.
  FileReading r =
      read_all(rw("G", 1908, {2000, 1000}) +
                   rw("G", 1910, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 1000}) +
                   rw("G", 1940, {500, 600, 700, 800, 900, 100, 200, 300, 400, 500}) +
                   rw("G", 1950, {700, -9999}),
               TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  const SeriesRead& s = r.series[0];
  ASSERT_EQ(s.n, 43);
  EXPECT_NEAR(s.values[11], 1.0, 1e-6);
  for (int k = 12; k < 32; ++k) EXPECT_EQ(s.values[static_cast<std::size_t>(k)], kMissing);
  EXPECT_NEAR(s.values[32], 0.5, 1e-6);
  EXPECT_NEAR(s.values[42], 0.7, 1e-6);
  EXPECT_NE(
      r.console.find("*** series G: line 3 skips the years 1920 to 1939; they are read as missing"),
      std::string::npos);
}

TEST(trrw_read, records_one_column_early_are_put_back_in_place) {
  // The year of a short id one column too early (as found in a public file): read as it
  // stands it would be 713 and every value would lose its last digit's place.
  const std::string text =
      "EGR108 1713   156   101   277   173   171   279   414\n"
      "EGR108 1720   436   279 -9999\n";
  FileReading r = read_all(text, TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].first_year, 1713);
  expect_values(r.series[0], {0.156, 0.101, 0.277, 0.173, 0.171, 0.279, 0.414, 0.436, 0.279});
  EXPECT_NE(r.console.find("*** series EGR108: line 1 is 1 column out of place; read as year 1713"),
            std::string::npos);
  EXPECT_EQ(r.console.find("out of place"), r.console.rfind("out of place"));  // said once
}

// Records as published, each read as its digits spell it (the values of the series named
// first, by hand from the columns) and named where a value stands out of its columns or a
// line is no record.
TEST(trrw_read, published_records_read_as_written_and_named) {
  const std::string nine = "   101   102   103   104   105   106   107   108   109";
  const struct Case {
    std::string text;
    std::vector<double> values;
    std::vector<std::string> notes;
  } cases[] = {
      // A zero a column early; short values left of long ones (the record named, and the
      // values that end otherwise); a last value ending in column 71 with its line.
      {"926W    1806   101   102   103   104\n"
       "926W    1810   354   248   267   238    0     67    62   999\n",
       {1.01, 1.02, 1.03, 1.04, 3.54, 2.48, 2.67, 2.38, 0, 0.67, 0.62},
       {"*** line 2, columns 37-42 \"    0 \": series 926W, year 1814, read as 0: its digits end 1 "
        "column before the last column of its field"}},
      {"DW_32_a 1704   98    86    65    92    121   145\nDW_32_a 1710   101   999\n",
       {0.98, 0.86, 0.65, 0.92, 1.21, 1.45, 1.01},
       {"*** line 1: the values of series DW_32_a end 1 column before the last column of their "
        "fields, here and in the records after it that end alike; read as written",
        "columns 37-42 \"   121\": series DW_32_a, year 1708, read as 121: its digits end in the "
        "last column of its field, the record's other values 1 column before it"}},
      {"644102  1930" + nine + "  131\n644102  1940   999\n",
       {1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.09, 1.31},
       {"columns 67-72 \"  131 \": series 644102, year 1939, read as 131"}},
      // A series written a column early, its end marker in place.
      {"E       1958  101   102 \nE       1960   12    999\n",
       {1.01, 1.02, 0.12},
       {"*** line 1: the values of series E end 1 column"}},
      // Values a column late, read as the numbers blanks part; digits past column 72, joined
      // to the last value or apart.
      {"X       1950     43" + nine.substr(6) + "   110\nX       1960   999\n",
       {0.43, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.09, 1.10},
       {"*** line 1: the values of series X stand across their fields; read as the numbers that "
        "blanks part: 43 102 103"}},
      {"R       1950" + nine + "    233\nR       1960   999\n",
       {1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.09, 2.33},
       {"columns 67-73 \"    233\": series R, year 1959, read as 233: its digits run on to column "
        "73, past the end of its field"}},
      {"S       1950" + nine + "   110  0007\nS       1960   999\n",
       {1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.09, 1.10},
       {"*** line 1, columns 75-78 \"0007\": passed over, as the format holds no value past "
        "column 72"}},
      // An id ending in "-" and a digit before the year in 9-12, its years following; an end
      // marker in the field after a short first record's last year.
      {"106-11-31899   123\n106-11-31900   234   999\n", {1.23, 2.34}, {}},
      {"blp15F  1863  2628  1511  2794  2794  3319  1687  3107 -9999\n",
       {2.628, 1.511, 2.794, 2.794, 3.319, 1.687, 3.107},
       {}},
      // What is no record: the head titles of one site whatever their text, a byte-order
      // mark, tabs after the last value, a stray short line between two series, the
      // end-of-file mark of DOS.
      {"\xEF\xBB\xBF"
       "FTRR   1 412/Noatak River\nFTRR   2 Alaska\nFTRR   3\nA       1909  1963\t\t  \n"
       "A       1910  2017 -9999\t\n       2\ny\n" +
           rw("B", 1900, {2, 999}) + "\x1A",
       {1.963, 2.017},
       {"*** line 1: the byte-order mark (EF BB BF) before its text passed over",
        "*** line 4: tabs after its last value passed over", "*** line 5: tabs after",
        "*** line 6 passed over: \"       2\" between two series is too short for a record",
        "*** line 7 passed over: \"y\"", "*** line 9 passed over: it holds only the end-of-file"}},
  };
  for (const Case& c : cases) {
    const FileReading r = read_all(c.text, TucsonMode::mr);
    ASSERT_FALSE(r.series.empty()) << c.text << r.stop;
    ASSERT_EQ(r.series[0].values.size(), c.values.size()) << c.text;
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      EXPECT_NEAR(r.series[0].values[k], c.values[k], 1e-6) << c.text << " value " << k;
    }
    for (const std::string& note : c.notes)
      EXPECT_NE(r.console.find(note), std::string::npos) << r.console;
  }
}

TEST(trrw_read, empty_series_and_blank_lines_are_passed_over) {
  FileReading r = read_all(
      "\n" + rw("E", 1900, {999}) + "\n\n            ---\n" + rw("F", 1900, {12, 999}) + "   \n",
      TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.console.find("passed over: its year field is blank"), std::string::npos);
  EXPECT_EQ(r.series[0].id, "F       ");
  EXPECT_NE(r.console.find("*** series E (line 2) holds no values; passed over"),
            std::string::npos);
}

TEST(trrw_read, long_series_are_counted_but_not_kept_beyond_the_limit) {
  std::string text = rw("L", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + rw("L", 1910, {11, 12, 999});
  FileReading r = read_all(text, TucsonMode::mr, 5);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].n, 12);
  EXPECT_EQ(r.series[0].values.size(), 5u);
}

TEST(trrw_read, one_index_gives_the_float_nearest_its_decimal_value) {
  // Every index from 0.000 to 9.989 reads as the float nearest it, which the correctly rounded
  // strtof gives (0.005 is 0.00499999989, where 5 x 0.001f is 0.00500000035).
  std::string text;
  for (int v = 0; v < 9990; v += 10) {
    char buf[128];
    int at = std::snprintf(buf, sizeof buf, "%-6s%4d", "EXACT", v);
    for (int k = 0; k < 10; ++k) {
      at += std::snprintf(buf + at, sizeof buf - static_cast<std::size_t>(at), "%4d%3d", v + k, 1);
    }
    text += std::string(buf) + "\n";
  }
  const FileReading r = read_all(text + ix("EXACT", 9990, {{9990, 0}}), TucsonMode::ir, 10000);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  ASSERT_EQ(r.series[0].values.size(), 9990u);
  for (int v = 0; v < 9990; ++v) {
    EXPECT_EQ(r.series[0].values[static_cast<std::size_t>(v)],
              std::strtof((std::to_string(v) + "e-3").c_str(), nullptr))
        << v;
  }
}

TEST(trrw_read, index_series) {
  // 1905: slots 1-5 are fill, 1905 in slot 6; the series ends at the first 9990.
  const std::string text = ix("CRN", 1905,
                              {{9990, 0},
                               {9990, 0},
                               {9990, 0},
                               {9990, 0},
                               {9990, 0},
                               {1000, 3},
                               {950, 4},
                               {1100, 5},
                               {870, 5},
                               {1020, 6}}) +
                           ix("CRN", 1910, {{999, 6}, {9990, 0}, {9990, 0}});
  FileReading r = read_all(text, TucsonMode::ir);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].id, "CRN     ");
  EXPECT_EQ(r.series[0].first_year, 1905);
  expect_values(r.series[0], {1.0, 0.95, 1.1, 0.87, 1.02, 0.999});
  EXPECT_EQ(r.series[0].depth, (std::vector<int>{3, 4, 5, 5, 6, 6}));
  // A last decade that is full needs no fill record: the series ends with the file, or
  // where the next series begins.
  const std::string full =
      ix("ONE", 1900,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}});
  r = read_all(full + ix("TWO", 1950, {{500, 2}, {9990, 0}}) + full + "a title line\n" + full,
               TucsonMode::ir);
  ASSERT_EQ(r.series.size(), 4u);
  EXPECT_EQ(r.series[0].n, 10);
  EXPECT_EQ(r.series[1].id.substr(0, 3), "TWO");
  EXPECT_EQ(r.series[2].n, 10);
  EXPECT_TRUE(r.stop.empty());
}

TEST(trrw_read, index_series_end_at_their_last_value) {
  const auto decade = [](const char* id, int year, int depth) {
    return ix(id, year,
              {{900, depth},
               {910, depth},
               {920, depth},
               {930, depth},
               {940, depth},
               {950, depth},
               {960, depth},
               {970, depth},
               {980, depth},
               {990, depth}});
  };
  // A chronology ending with a full decade, the next beginning the following year.
  FileReading r = read_all(decade("ONE", 1900, 2) + decade("TWO", 1910, 3), TucsonMode::ir);
  ASSERT_EQ(r.series.size(), 2u) << r.stop;
  EXPECT_EQ(r.series[0].n, 10);
  EXPECT_EQ(r.series[1].first_year, 1910);
  // Depth 0 inside a series (the programs write 1.0 there for years without series) or in
  // every value is read; as the last value among depths of 1 or more it is a damaged fill.
  r = read_all(decade("ONE", 1900, 2) + ix("ONE", 1910, {{1000, 0}, {1100, 2}, {9990, 0}}) +
                   decade("NIL", 1900, 0),
               TucsonMode::ir);
  ASSERT_EQ(r.series.size(), 2u) << r.stop;
  EXPECT_EQ(r.series[0].depth[10], 0);
  const std::string fill =
      read_all(decade("ONE", 1900, 2) + ix("ONE", 1910, {{1000, 2}, {9890, 0}, {9990, 0}}),
               TucsonMode::ir)
          .stop;
  EXPECT_TRUE(
      fill.starts_with("*** series ONE: line 2 ends with a value of sample depth 0, "
                       "columns 18-24 \"9890  0\", among"))
      << fill;
}

TEST(trrw_read, header_driven_series_in_a_decadal_file) {
  // A record with "#" in column 80 hands the series to the header-driven reader.
  std::string marked(80, ' ');
  marked.replace(0, 23, "HDR01 two-column series");
  marked[79] = '#';
  marked += "\n";
  const std::string text = marked + "n        3      1950  (3f8.3)\n   1.500   2.250   0.125\n";
  FileReading r = read_all(text, TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u);
  EXPECT_EQ(r.series[0].id, "HDR01 tw");
  EXPECT_EQ(r.series[0].first_year, 1950);
  expect_values(r.series[0], {1.5, 2.25, 0.125});
  // After the first value the mark is no more than a character after the values.
  std::string later = rw("A", 1910, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  later.insert(later.size() - 1, std::string(7, ' ') + "#");
  EXPECT_EQ(read_all(rw("A", 1909, {1}) + later + rw("A", 1920, {999}), TucsonMode::mr).stop, "");
}

// One call of the reading without a console, on `text`.
struct OneReading {
  TucsonFile file;
  TucsonReading reading;
  std::optional<std::string> next_record;  // what the stream gives after the call
  int next_number = 0;
};

OneReading read_one(const std::string& text, TucsonMode mode = TucsonMode::mr) {
  OneReading r;
  std::istringstream data(text);
  RecordStream records(data);
  r.reading = read_tucson_series(records, mode, r.file);
  r.next_record = records.next();
  r.next_number = records.number();
  return r;
}

using Kind = TucsonMessage::Kind;

TEST(read_tucson_series, titles_and_notes_come_back_in_the_order_met) {
  const std::string text =
      "SITE   1 Some Site Name\n"
      "SITE   2 Country\n" +
      rw("G", 1909, {100}) + rw("G", 1910, {100, 200, 300, 400, 500, 600, 700, 800, 900, 100}) +
      "G           ---\n" + rw("G", 1930, {50, 60, 70, 80, 90, 10, 20, 30, 40, 50}) +
      rw("G", 1940, {50, 999}) + rw("H", 1900, {1, 999});
  OneReading r = read_one(text);
  EXPECT_EQ(r.reading.end, TucsonEnd::series);
  ASSERT_EQ(r.reading.messages.size(), 4u);
  EXPECT_EQ(r.reading.messages[0].kind, Kind::data_title);
  EXPECT_EQ(r.reading.messages[0].text, "SITE   1 Some Site Name");
  EXPECT_EQ(r.reading.messages[1].kind, Kind::title);
  EXPECT_EQ(r.reading.messages[1].text, "SITE   2 Country");
  EXPECT_EQ(r.reading.messages[2].kind, Kind::note);
  EXPECT_EQ(r.reading.messages[2].text, "*** line 5 passed over: its year field is blank");
  EXPECT_EQ(r.reading.messages[3].text,
            "*** series G: line 6 skips the years 1920 to 1929; they are read as missing");
  // 1909-1919, ten missing years, 1930-1940.
  ASSERT_EQ(r.reading.series.n, 32);
  EXPECT_EQ(r.reading.series.values[11], kMissing);
  EXPECT_NEAR(r.reading.series.values[31], 0.5, 1e-6);
  EXPECT_EQ(r.file.header_lines[1].substr(0, 17), "SITE   2 Country ");
  // The next series stays in the stream.
  EXPECT_EQ(r.next_record, rw("H", 1900, {1, 999}).substr(0, 24));
}

TEST(read_tucson_series, a_fault_ends_the_reading_with_what_came_before_it) {
  OneReading ragged = read_one("SITE   1 Some Site Name\nA       1910   1 2   999\n");
  EXPECT_EQ(ragged.reading.end, TucsonEnd::refused);
  ASSERT_EQ(ragged.reading.messages.size(), 1u);
  EXPECT_EQ(ragged.reading.messages[0].kind, Kind::data_title);
  EXPECT_EQ(ragged.reading.text,
            "*** line 2: values are not in the fixed columns of the tucson format: columns 13-18 "
            "\"   1 2\" hold digits split by a blank\n A       1910   1 2   999\n" +
                kColumns);

  std::string titles;
  for (int k = 1; k <= 26; ++k) titles += "title line number " + std::to_string(k) + "\n";
  OneReading limit = read_one(titles + rw("A", 1900, {1, 999}));
  EXPECT_EQ(limit.reading.end, TucsonEnd::title_limit);
  // The 26th title record stops the reading before it is shown.
  ASSERT_EQ(limit.reading.messages.size(), 25u);
  EXPECT_EQ(limit.reading.messages[24].text, "title line number 25");
  EXPECT_TRUE(limit.reading.text.starts_with("sbr trrw:  over 25 text lines\n 26 records"));
}

TEST(read_tucson_series, a_header_driven_series_is_given_back_to_the_stream) {
  std::string marked(80, ' ');
  marked.replace(0, 5, "HDR01");
  marked[79] = '#';
  OneReading r = read_one("a title of the file\n" + marked + "\nn        1      1950  (f8.3)\n");
  EXPECT_EQ(r.reading.end, TucsonEnd::header_driven);
  EXPECT_EQ(r.reading.text, marked);
  ASSERT_EQ(r.reading.messages.size(), 1u);
  EXPECT_EQ(r.reading.messages[0].text, "a title of the file");
  EXPECT_EQ(r.next_record, marked);
  EXPECT_EQ(r.next_number, 2);
}

TEST(read_tucson_series, the_end_of_the_data_and_the_reading_modes) {
  OneReading r = read_one("\n");
  EXPECT_EQ(r.reading.end, TucsonEnd::series);
  EXPECT_EQ(r.reading.series.n, kEndOfData);
  EXPECT_EQ(r.file.series_number, kEndOfData);
  EXPECT_TRUE(r.reading.messages.empty());
  EXPECT_THROW(read_one("", TucsonMode::mw), std::invalid_argument);
}

TEST(trrw_read, fields_read_by_their_columns_with_blanks_ignored) {
  // Each value written one column early, as in a public file ("155011  1810  090   095"):
  // the fixed columns 13-18 hold "  090 ", which is 90 hundredths.
  const std::string text =
      "155011  1810  090   095   028   100   120   130   140   150   160   170 \n"
      "155011  1820  201  999 \n";
  FileReading r = read_all(text, TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  EXPECT_EQ(r.series[0].first_year, 1810);
  expect_values(r.series[0], {0.90, 0.95, 0.28, 1.00, 1.20, 1.30, 1.40, 1.50, 1.60, 1.70, 2.01});
  // A record of the end marker alone may stand in place.
  r = read_all(text.substr(0, text.find('\n') + 1) + "155011  1820   999\n", TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  EXPECT_EQ(r.series[0].n, 10);
  // Not index fields: there a blank after the digits is a damaged digit, which would turn
  // the fill "9990" into the index "999 ", 0.999.
  r = read_all("CRN   1900 998  31002  3999   0\n", TucsonMode::ir);
  EXPECT_TRUE(
      r.stop.starts_with("*** line 1: values are not in the fixed columns of the tucson "
                         "format: columns 25-28 \"999 \" hold digits that do not end in "
                         "the last column of their field"))
      << r.stop;
}

TEST(trrw_read, a_hyphen_in_an_id_is_not_a_negative_year) {
  // Ids with "-" in column 7 or 8 and the year in columns 9-12; beside them series of
  // real years below -999 (written here with the layouts of those years).
  std::ostringstream negative;
  trrw_write(negative, TucsonMode::mw, "HLL569", -1001, std::vector<float>{1.5f, 2.5f}, {}, "raw");
  trrw_write(negative, TucsonMode::mw, "HLL570", -1000, std::vector<float>{0.25f}, {}, "raw");
  const std::string text =
      "10ALAN-A1886   123   456   789   101\n"
      "10ALAN-A1890    11   999\n"
      "ABCDEF- 1886    50   999\n"
      "ABCDEF-X1900    60   999\n" +
      negative.str();
  for (bool limit : {true, false}) {  // kalder's reader and pelliform's
    FileReading r;
    r.file.title_limit = limit;
    static_cast<Reading&>(r) = dendro::read_all(text, [&](RecordStream& records, Console& console) {
      return trrw_read(records, TucsonMode::mr, r.file, console, nullptr, kMaxYears);
    });
    ASSERT_EQ(r.series.size(), 5u) << r.stop;
    EXPECT_EQ(r.series[0].id, "10ALAN-A");
    EXPECT_EQ(r.series[0].first_year, 1886);
    expect_values(r.series[0], {1.23, 4.56, 7.89, 1.01, 0.11});
    EXPECT_EQ(r.series[1].id, "ABCDEF- ");
    EXPECT_EQ(r.series[1].first_year, 1886);
    EXPECT_EQ(r.series[2].id, "ABCDEF-X");
    EXPECT_EQ(r.series[3].first_year, -1001);
    expect_values(r.series[3], {1.5, 2.5});
    EXPECT_EQ(r.series[4].first_year, -1000);
    EXPECT_EQ(r.file.title_count, 0);
  }
  // Index records: "-" in column 5 with a letter after it belongs to the id.
  FileReading ix_read = read_all(
      ix("ABCD-E", 1886,
         {{9990, 0}, {9990, 0}, {9990, 0}, {9990, 0}, {9990, 0}, {9990, 0}, {1010, 2}, {9990, 0}}),
      TucsonMode::ir);
  ASSERT_EQ(ix_read.series.size(), 1u) << ix_read.stop;
  EXPECT_EQ(ix_read.series[0].id, "ABCD-E  ");
  EXPECT_EQ(ix_read.series[0].first_year, 1886);
}

TEST(trrw_read, years_before_minus_9999_read_from_the_six_year_columns) {
  // Records built by hand: ring widths with the year in columns 7-12 after a 6-column id,
  // indices with the year in columns 5-10 after a 4-column id.
  FileReading r = read_all(
      "SITE   1 title\n"
      "OLD   -12000  1000  2000 -9999\n"
      "DEEP  -99999   100   200   300   400   500   600   700   800   900\n"
      "DEEP  -99990   110   999\n",
      TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 2u) << r.stop;
  EXPECT_EQ(r.series[0].id, "OLD     ");
  EXPECT_EQ(r.series[0].first_year, -12000);
  expect_values(r.series[0], {1.0, 2.0});
  // -99999 is slot 2 of the decade -100000 to -99991: nine values, then -99990.
  EXPECT_EQ(r.series[1].first_year, -99999);
  expect_values(r.series[1], {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 1.1});

  // -10015 is slot 6 of the decade -10020 to -10011; the next record is headed -10010.
  r = read_all(
      "OLD -100159990  09990  09990  09990  09990  01000  21100  31200  41300  51400  6\n"
      "OLD -100101500  79990  0\n",
      TucsonMode::ir);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  EXPECT_EQ(r.series[0].id, "OLD     ");
  EXPECT_EQ(r.series[0].first_year, -10015);
  expect_values(r.series[0], {1.0, 1.1, 1.2, 1.3, 1.4, 1.5});
  EXPECT_EQ(r.series[0].depth, (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST(trrw_read, a_999_inside_a_series_in_thousandths_is_a_ring) {
  // 999 followed by more values up to -9999: a ring of 0.999 mm.
  FileReading r = read_all(rw("F", 1900, {1234, 999, 999, 567, -9999}), TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  expect_values(r.series[0], {1.234, 0.999, 0.999, 0.567});
  // In the last slot of a record, with the series going on in the next one.
  r = read_all(rw("G", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 999}) + rw("G", 1910, {500, -9999}),
               TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  ASSERT_EQ(r.series[0].n, 11);
  EXPECT_NEAR(r.series[0].values[9], 0.999, 1e-6);
  EXPECT_NEAR(r.series[0].values[10], 0.5, 1e-6);
  // In 9999, with the marker in the record of 10000 as trrw_write writes it.
  r = read_all(rw("G", 9990, {1, 2, 3, 4, 5, 6, 7, 8, 9, 999}) + "G      10000 -9999\n",
               TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 1u) << r.stop;
  EXPECT_NEAR(r.series[0].values[9], 0.999, 1e-6);
  // A series in hundredths: its 999 ends it, whatever follows. The next series of the
  // same id, the values after the marker and the record read ahead are read as before,
  // and a later message names its own line.
  r = read_all(rw("H", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 999}) + rw("H", 1910, {5, 999}) +
                   rw("J", 1900, {100, 999, 7, 999}) + rw("K", 1900, {5, 999}) +
                   "K2      1900   1 2   999\n",
               TucsonMode::mr);
  ASSERT_EQ(r.series.size(), 4u);
  EXPECT_EQ(r.series[0].n, 9);
  EXPECT_EQ(r.series[1].first_year, 1910);
  expect_values(r.series[2], {1.00});
  expect_values(r.series[3], {0.05});
  EXPECT_EQ(r.stop.substr(0, 11), "*** line 5:");
  // The records read ahead must go on with the series, past blank lines: a record of another
  // year or id leaves the 999 the end marker of a series in hundredths.
  EXPECT_EQ(
      read_all(rw("G", 1900, {1, 999}) + rw("G", 1910, {5, -9999}), TucsonMode::mr).series.size(),
      2u);
  const std::string nine = rw("G", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 999});
  EXPECT_EQ(read_all(nine + "\n" + rw("G", 1910, {5, -9999}), TucsonMode::mr).series.at(0).n, 11);
  for (const std::string& next : {rw("G", 1930, {5, -9999}), rw("H", 1910, {5, -9999})}) {
    r = read_all(nine + next, TucsonMode::mr);
    ASSERT_EQ(r.series.size(), 2u) << next << r.stop;
    EXPECT_EQ(r.series[0].n, 9);
  }
}

TEST(tucson_no_series_note, says_why_a_file_gave_no_series) {
  auto note = [](const std::string& text) {
    FileReading r = read_all(text, TucsonMode::mr);
    EXPECT_TRUE(r.series.empty());
    return tucson_no_series_note(r.file, TucsonMode::mr);
  };
  const std::string head = " the file holds no tucson ring-width series: ";
  EXPECT_EQ(note(""), head + "it is empty");
  EXPECT_EQ(note("\n  \n\n"), head + "it holds only blank lines");
  EXPECT_EQ(note("Some notes on a site\n\n" + rw("E", 1900, {999})),
            head +
                "its 3 lines hold 1 title record and 1 series without values; the first "
                "title records, each with what kept it from being a data record:\n"
                "   line 1: Some notes on a site\n"
                "     (columns 9-12 \"es o\" do not read as a year)\n" +
                kColumns);
  FileReading index = read_all("", TucsonMode::ir);
  EXPECT_EQ(tucson_no_series_note(index.file, TucsonMode::ir),
            " the file holds no tucson index series: it is empty");
}

// Public files: series count and the first and last year that hold a value, from an
// independent awk scan of the fixed columns (scan.awk: series end at 999 or -9999; years
// of the values before the marker), e.g. `awk -f scan.awk co021.rwl`.
TEST(tucson_real_files, every_series_with_its_span) {
  struct Expected {
    const char* file;
    int series, first, last;
  } files[] = {
      {"co021.rwl", 35, 1176, 1963},
      {"cana165.rwl", 11, -1041, -666},
      {"fran010.rwl", 16, 933, 1963},
      {"TWM_TMS.rwl", 142, 1600, 2021},
      {"BONall.rwl", 12, 1879, 2015},
      {"cana7rw.rwl", 9, 1938, 1994},
      {"keny002.rwl", 13, 1935, 1994},
      // The scan reads EGR108 as 713 (its records are one column early); by its later
      // records' years it begins in 1713, and the other 21 series span 1735-2001.
      {"cana209.rwl", 22, 1713, 2001},
  };
  for (const Expected& e : files) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + e.file, std::ios::binary);
    ASSERT_TRUE(in) << e.file;
    std::stringstream text;
    text << in.rdbuf();
    FileReading r = read_all(text.str(), TucsonMode::mr);
    EXPECT_EQ(r.stop, "") << e.file;
    ASSERT_EQ(static_cast<int>(r.series.size()), e.series) << e.file;
    int first = r.series[0].first_year, last = first;
    for (const SeriesRead& s : r.series) {
      first = std::min(first, s.first_year);
      last = std::max(last, s.first_year + s.n - 1);
    }
    EXPECT_EQ(first, e.first) << e.file;
    EXPECT_EQ(last, e.last) << e.file;
  }
}

TEST(tucson_real_files, known_values_and_refusal) {
  auto read_file = [](const char* name, TucsonMode mode) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return read_all(text.str(), mode);
  };
  // co021 line 1: "641114  1270   148   233": 1.48 and 2.33 mm from 1270.
  FileReading co = read_file("co021.rwl", TucsonMode::mr);
  EXPECT_EQ(co.series[0].first_year, 1270);
  EXPECT_NEAR(co.series[0].values[1], 2.33, 1e-5);
  // BONall: an id with a blank ("BONNew E"), no newline after the last record.
  FileReading bon = read_file("BONall.rwl", TucsonMode::mr);
  bool found = false;
  for (const SeriesRead& s : bon.series) found = found || s.id == "BONNew E";
  EXPECT_TRUE(found);
  // fran010: series 606425 has no record for 1770-1779.
  FileReading fran = read_file("fran010.rwl", TucsonMode::mr);
  EXPECT_NE(fran.console.find("*** series 606425: line 736 skips the years 1770 to 1779"),
            std::string::npos);
  // min.rwl separates its values by single blanks: not the tucson columns.
  FileReading min = read_file("min.rwl", TucsonMode::mr);
  EXPECT_TRUE(min.series.empty());
  EXPECT_EQ(min.stop.substr(0, 69),
            "*** line 1: values are not in the fixed columns of the tucson format:");
  // Chronologies: the first record's slots before 1814 (1454) are fill; Tucson3 ends
  // without a fill record after its full last decade.
  FileReading t2 = read_file("Tucson2.crn", TucsonMode::ir);
  ASSERT_EQ(t2.series.size(), 1u);
  EXPECT_EQ(t2.series[0].first_year, 1814);
  EXPECT_EQ(t2.series[0].first_year + t2.series[0].n - 1, 1995);
  EXPECT_NEAR(t2.series[0].values[0], 1.055, 1e-6);
  EXPECT_EQ(t2.series[0].depth[0], 1);
  FileReading t3 = read_file("Tucson3.crn", TucsonMode::ir);
  ASSERT_EQ(t3.series.size(), 1u);
  EXPECT_EQ(t3.series[0].first_year, 1454);
  EXPECT_EQ(t3.series[0].first_year + t3.series[0].n - 1, 1769);
}

}  // namespace
}  // namespace dendro
