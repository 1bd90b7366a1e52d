#include "series/record_class.h"

#include <gtest/gtest.h>

#include <string>

namespace dendro {
namespace {

using Year = DecadalRecord::Year;

// An index record of ten pairs, "9990  0" where `pairs` ends.
std::string ix(const std::string& head, const std::string& pairs) {
  std::string r = head + pairs;
  while (r.size() < 80) r += "9990  0";
  return r;
}

// One row per class, then a row for each guard: each fails when its condition is taken out.
TEST(classify_decadal, classes_and_guards) {
  const RecordPlace between{true}, inside{false};
  const struct Row {
    bool rings;
    std::string record;
    RecordPlace place;
    RecordClass kind;
    Damage damage;
    int year;  // the year read, 0 where none is
  } rows[] = {
      {true, "RAG29A  1953   738   670   535", between, RecordClass::data, Damage::none, 1953},
      {true, "RAG    1 Ragati Forest Station  Nyeri District", between, RecordClass::title,
       Damage::none, 0},
      {true, "DOIK06  1920 -9999", inside, RecordClass::end_marker, Damage::none, 1920},
      {true, "RAG31C  1980   999", inside, RecordClass::end_marker, Damage::none, 1980},
      {false, ix("REAFUL1980", ""), inside, RecordClass::fill, Damage::none, 1980},
      {true, "G", inside, RecordClass::blank, Damage::none, 0},
      {true, "", between, RecordClass::blank, Damage::none, 0},
      // The year decides: every value lettered, where a title could stand.
      {true, "DDD001  1853   12x   14l   16O   999", between, RecordClass::damaged, Damage::value,
       1853},
      // A title numbered as a year is read as the data record its shape makes it.
      {true, "bgpc1      2 Germany     Norway spruce", between, RecordClass::damaged, Damage::value,
       2},
      // Without a year: numbers and no word (letters one by one) make a damaged record.
      {true, "B       18x0    12x   14l   16O   999", between, RecordClass::damaged, Damage::year,
       0},
      {true, "B           123   456   999", between, RecordClass::damaged, Damage::year, 0},
      // A damaged year and two letters side by side in a value keep the shape of data; a
      // title numbers itself loose in the year columns, or holds more letters than digits.
      {true, "B       18x0  12xy   14l", between, RecordClass::damaged, Damage::year, 0},
      {false, "REAMSS18x01xy5  1 661  1 849  2 942  3", between, RecordClass::damaged, Damage::year,
       0},
      {false, "ELA47  2 CHILE        AUCH               1700  3239S-7049W180 28   1010 1972",
       between, RecordClass::title, Damage::none, 0},
      {false, "cana209.rwl -- no data title --          1st itrdb line missing", between,
       RecordClass::title, Damage::none, 0},
      {true, "SITE01  Oaks  1xy2  3456  7890", between, RecordClass::title, Damage::none, 0},
      {true, "B       18x0  1xyz", between, RecordClass::damaged, Damage::year, 0},
      {true, "B       19 3   123   456   999", between, RecordClass::damaged, Damage::columns, 0},
      // Letters of the kind tag after column 72 are no letters of the values.
      {true, "B       18x0  1xy5" + std::string(56, ' ') + "raw", between, RecordClass::damaged,
       Damage::year, 0},
      // Inside a ring-width series nothing is a title.
      {true, "a comment line", inside, RecordClass::damaged, Damage::in_series, 0},
      // Index titles number themselves loose in the year columns; ring-width years may be
      // loose as their values are.
      {false, "SAD     1 Sadine                                             PIHA", between,
       RecordClass::title, Damage::none, 0},
      {true, "155011  1810  090   095 ", between, RecordClass::data, Damage::none, 1810},
      {true, "SeriesA  1   10 30 50 70 999", between, RecordClass::damaged, Damage::columns, 1},
      {false, "CRN   1900 998  31002  3999   0", between, RecordClass::damaged, Damage::columns,
       1900},
      {true, "A       1910   1 2   999", inside, RecordClass::damaged, Damage::columns, 1910},
      // A "-" before the year columns picks the layout by the year, whatever the values.
      {false, "cana1-102040x5  442l5  444O0  44390  5", inside, RecordClass::damaged, Damage::value,
       -1020},
      {true, "10ALAN-A1886   123   456", between, RecordClass::data, Damage::none, 1886},
      // A year a column early, read with the blank put back.
      {true, "EGR108 1713   156   101   277", between, RecordClass::data, Damage::none, 1713},
      // The record after 9999 where a series goes on past it, and elsewhere.
      {true, "G      10000 -9999", {false, true}, RecordClass::end_marker, Damage::none, 10000},
      {true, "G      10000 -9999", inside, RecordClass::end_marker, Damage::none, 0},
      // An index first record's first slot is its year's.
      {false, ix("B     1906", "9990  09990  09990  09990  09990  09990  01000  1"), between,
       RecordClass::data, Damage::none, 1906},
      {false, ix("B     1906", ""), between, RecordClass::fill, Damage::none, 1906},
      {false, "B     1900       1000  1", inside, RecordClass::fill, Damage::none, 1900},
  };
  for (const Row& row : rows) {
    const ClassifiedRecord c = classify_decadal(DecadalLayouts(row.rings), row.record, row.place);
    EXPECT_EQ(c.kind, row.kind) << row.record;
    EXPECT_EQ(c.damage, row.damage) << row.record;
    EXPECT_EQ(c.fields.year == Year::read ? c.fields.year_read : 0, row.year) << row.record;
  }
}

TEST(classify_mib_header, headers_titles_and_damaged_headers) {
  const struct Row {
    std::string record;
    RecordClass kind;
    int first, last;
  } rows[] = {
      {"AAA01 19001939", RecordClass::data, 1900, 1939},
      {"NEG   -15 -11", RecordClass::data, -15, -11},
      {"AAA01 19001939 Quercus robur", RecordClass::data, 1900, 1939},
      {"    ", RecordClass::blank, 0, 0},
      // Blank year columns are no year 0.
      {"Oak", RecordClass::title, 0, 0},
      {"Elevation 1520  3 m a.s.l.", RecordClass::title, 0, 0},
      {"AAA01 19x01939", RecordClass::damaged, 0, 0},
      {"AAA01 1900", RecordClass::damaged, 0, 0},
      {"AAA01 1900 123  1 456  1", RecordClass::damaged, 0, 0},
  };
  for (const Row& row : rows) {
    const MibHeader h = classify_mib_header(row.record);
    EXPECT_EQ(h.kind, row.kind) << row.record;
    EXPECT_EQ(h.first_year, row.first) << row.record;
    EXPECT_EQ(h.last_year, row.last) << row.record;
  }
}

}  // namespace
}  // namespace dendro
