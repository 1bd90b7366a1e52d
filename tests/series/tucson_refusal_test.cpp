// The tucson readers refuse, naming a line, the records they cannot read safely.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "series/tucson.h"
#include "tests/series/tucson_reading.h"

namespace dendro {
namespace {

TEST(trrw_read, damaged_series_stop_with_a_clear_message) {
  const std::string a = rw("A", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  struct Case {
    std::string text, message;
  } cases[] = {
      {a, "*** series A (line 1): the file ends before its end marker (999 or -9999)"},
      {a + rw("B", 1900, {1, 999}),
       "*** series A: line 1 holds the series' last record, without an end marker: line 2 "
       "begins series B"},
      {a + rw("A", 1900, {1, 999}),
       "*** series A: line 2 holds year 1900 where 1910 was expected after line 1"},
      {a + rw("A", 1915, {1, 999}),
       "*** series A: line 2 holds year 1915 where 1910 was expected after line 1"},
      {a + "a comment line\n" + rw("A", 1910, {1, 999}),
       "*** series A: line 2 interrupts the series before its end marker: columns 9-12 \"t li\" "
       "do not read as a year\n a comment line\n" +
           kColumns},
      {a + rw("A", 1910, {1, 2}), "*** series A: line 2 holds no value for the year 1912"},
      {a + "A       1910   1 2   999\n",
       "*** line 2: values are not in the fixed columns of the tucson format: columns 13-18 "
       "\"   1 2\" hold digits split by a blank\n A       1910   1 2   999\n" +
           kColumns},
      {"A       1900   1x2     3   999\n" + rw("A", 1910, {1, 999}),
       "*** series A: line 1 holds a value that cannot be read: columns 13-18 \"   1x2\" do not "
       "read as a number\n A       1900   1x2     3   999\n" +
           kColumns},
      {"", ""},
  };
  for (const Case& c : cases) {
    FileReading r = read_all(c.text, TucsonMode::mr);
    EXPECT_EQ(r.stop, c.message);
    EXPECT_TRUE(r.series.empty());
    if (!c.message.empty()) {
      EXPECT_NE(r.console.find(c.message), std::string::npos);
    }
  }
}

// A record cut before its values, fields that split digits, a line that goes on past 72, and
// decades left empty next to a ring-width series' first record or before its last values.
TEST(trrw_read, records_that_lost_characters_are_refused) {
  const auto ten = [](int year) {
    return rw("G", year, {401, 484, 511, 799, 620, 637, 685, 533, 726, 567});
  };
  const std::string not_in_columns =
      "*** line 1: values are not in the fixed columns of the tucson format: ";
  const struct Case {
    std::string text;
    TucsonMode mode;
    std::string stop;
  } cases[] = {
      // Items that blanks part, one more than the slots: a digit split off, by a blank or a tab.
      {"G       1960   401   4 4   511   799   620   637   685   533   726   567\n", TucsonMode::mr,
       not_in_columns + "columns 19-24 \"   4 4\" hold digits split by a blank"},
      {"G       1960   401  3\t04   511   799   620   637   685   533   726   567\n",
       TucsonMode::mr, not_in_columns + "columns 19-24 \"  3\t04\" hold digits split by a blank"},
      // A line break lost after column 72: the next series' first record would be passed over.
      {ten(1960).substr(0, 72) + "H       1961   101   999\n", TucsonMode::mr,
       "*** line 1 goes on past column 72 with what reads as a record of its own (columns 73-96 "
       "\"H       1961   101   999\"): a line break is lost"},
      {"G\n" + ten(1960) + rw("G", 1970, {999}), TucsonMode::mr,
       "*** line 1 ends before the columns of its first value: a record cut short"},
      {rw("E", 1950, {999}) + rw("G", 1953, {1, 2, 3, 4, 5, 6, 7}) + ten(1970) +
           rw("G", 1980, {999}),
       TucsonMode::mr,
       "*** series G: line 3 holds year 1970 where 1960 was expected after line 2, the series' "
       "first record: no decades are left empty there, so the year of one of the two lines is "
       "damaged"},
      {rw("G", 1959, {1}) + ten(1960) + rw("G", 2070, {1, 2, 999}), TucsonMode::mr,
       "*** series G: line 3 holds year 2070 where 1970 was expected after line 2, and the "
       "series' last values: no decades"},
      {rw("G", 1959, {1}) + ten(1960) + ten(2070) + rw("G", 2080, {999}), TucsonMode::mr,
       "*** series G: line 3 holds year 2070 where 1970 was expected after line 2, and the "
       "series' last values"},
      // The first two examples in index records: a year read from the wrong columns or
      // split, then the index of 1901 cut short and a sample depth blanked.
      {ix_ten("ONE", 1900, 1, 1) + "ONE   19x01xy5  1 661  1\n", TucsonMode::ir,
       "*** series ONE: line 2 holds a year that cannot be read: columns 7-10 \"19x0\""},
      {"ONE   1900 954  1 954 1\n", TucsonMode::ir,
       not_in_columns + "columns 18-24 \" 954 1 \" are cut short by the end of the record"},
      {"ONE   1900 954   9990  0\n", TucsonMode::ir,
       not_in_columns +
           "columns 11-17 \" 954   \" hold an index and a sample depth of which one is blank"},
      {"ONE   1900 954  1     12\n", TucsonMode::ir,
       not_in_columns + "columns 18-24 \"     12\" hold an index and a sample depth of which one"},
  };
  for (const Case& c : cases) {
    const FileReading r = read_all(c.text, c.mode);
    EXPECT_TRUE(r.stop.starts_with(c.stop)) << c.text << r.stop;
    EXPECT_EQ(r.console.find("read as missing"), std::string::npos) << r.console;  // says one thing
  }
}

// An index series ends at its fill, or after a full decade at a title record, a record of
// another id or the end of the file; nothing ends it where a later record goes on with it,
// past blank and title records and the decades another id takes, and no blank slot ends it.
TEST(trrw_read, index_series_end_only_where_no_record_goes_on) {
  const auto decade = [](const char* id, int year) { return ix_ten(id, year, 900, 2); };
  const std::string last = ix("ONE", 1910, {{1000, 2}, {9990, 0}});
  std::string blank_tenth = decade("ONE", 1900);
  blank_tenth.replace(73, 7, 7, ' ');
  const struct Case {
    std::string text, stop;
    std::size_t series = 0;  // read when no stop is expected
    std::string note = "";
  } cases[] = {
      {blank_tenth + last,
       "*** series ONE: line 1 holds no value for the year 1909 (columns 74-80 \"       \"): an "
       "index series goes on to its fill 9990 or to the end of a decade, so the record is cut "
       "short or a value is blanked"},
      {blank_tenth + decade("TWO", 1910),
       "*** series ONE: line 1 holds no value for the year 1909"},
      {decade("ONE", 1900) + "a title line\n" + last,
       "*** series ONE: line 2 holds a title record, but line 3 goes on with the series"},
      {decade("ONE", 1900) + "a title line\n\n" + last,
       "*** series ONE: line 2 holds a title record, but line 4 goes on with the series"},
      {decade("ONE", 1900) + decade("TWO", 1910) + ix("ONE", 1920, {{1000, 2}, {9990, 0}}),
       "*** series ONE: line 2 holds the id TWO, but line 3 goes on with the series"},
      // After a fill the series' id begins another series, named: the index saves keep six
      // characters of an id (ICH06N1 to 1911, ICH06N2 from 1920).
      {decade("ONE", 1900) + ix("ONE", 1910, {{1000, 2}, {9990, 0}}) + "\n" +
           ix("ONE", 1920, {{1000, 2}, {9990, 0}}),
       "", 2,
       "*** series ONE: line 2 holds the fill 9990 for the year 1911 (columns 18-24 \"9990  0\"), "
       "and line 4 goes on with its id: read as two series"},
      {decade("ONE", 1900) + ix("ONE", 1910, {{1000, 2}, {9990, 0}, {9992, 0}}),
       "*** series ONE: line 2 holds a value after the fill 9990 that ends the series: columns "
       "25-28 \"9992\""},
      // The first record of 1905 holds five years: the series goes on in 1910.
      {ix_ten("ONE", 1905, 1, 1, 5) + "a title line\n" + last,
       "*** series ONE: line 2 holds a title record, but line 3 goes on with the series"},
      // An id that shares a character in its place with the series' is the series' damaged.
      {decade("SITE", 1900) + decade("SXTE", 1910),
       "*** series SITE: line 2 holds the id SXTE after the series' record of line 1: ids this "
       "close are one id damaged; if another chronology begins there, end this one with a "
       "record of fill (9990  0) before it"},
      {decade("AAAAA1", 1900) + decade("BBBBB1", 1910), "*** series AAAAA1: line 2 holds the id"},
      {decade("AB", 1900) + decade("AX", 1910), "*** series AB: line 2 holds the id AX"},
      // Ends that nothing goes on from.
      {decade("ONE", 1900) + "a title line\n" + ix("ONE", 1920, {{1000, 2}, {9990, 0}}), "", 2},
      {decade("ONE", 1900) + decade("TWO", 1910) + decade("TWO", 1920), "", 2},
      {decade("ONE", 1900) + decade("TWO", 1950) + ix("ONE", 1920, {{1000, 2}, {9990, 0}}), "", 3},
  };
  for (const Case& c : cases) {
    const FileReading r = read_all(c.text, TucsonMode::ir);
    if (c.stop.empty()) {
      EXPECT_EQ(r.stop, "") << c.text;
      EXPECT_EQ(r.series.size(), c.series) << c.text;
      EXPECT_NE(r.console.find(c.note), std::string::npos) << r.console;
    } else {
      EXPECT_TRUE(r.stop.starts_with(c.stop)) << c.text << r.stop;
    }
  }
}

TEST(trrw_read, a_record_whose_year_reads_is_data_and_a_title_only_where_it_cannot_be) {
  // Numbered titles read no year; a record whose year reads is refused at its first value
  // that does not, however many are damaged and wherever it stands; without a year, numbers
  // in its value columns make it a damaged record.
  const std::string title = "Germany     Norway spruce     1520M  4741 1252\n";
  const std::string unread = "*** series B: line 2 holds a value that cannot be read: columns 1";
  const std::string ten = std::string(10, ' ');
  const std::string full = ix(
      "B", 1900, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  struct Case {
    std::string text;
    TucsonMode mode;
    std::string stop;
  } cases[] = {
      {"bgpc1   2 " + title + rw("B", 1900, {1, 999}), TucsonMode::mr, ""},
      {"bgpc1   2 " + title + ix("B", 1900, {{1000, 1}, {9990, 0}}), TucsonMode::ir, ""},
      // BONall.rwl's third title record, as the index files of both programs copy it: a
      // word and a number far apart in the index value columns.
      {"ebe96c64   KH" + std::string(62, ' ') + "201601\n" + ix("B", 1900, {{1000, 1}, {9990, 0}}),
       TucsonMode::ir, ""},
      {rw("A", 1900, {1, 999}) + "B       1900   1x2     3   999\n", TucsonMode::mr, unread},
      {rw("A", 1900, {1, 999}) + "B       1900   1x2" + ten + "3\n" + rw("B", 1910, {1, 999}),
       TucsonMode::mr, unread},
      {ix("A", 1900, {{1000, 1}, {9990, 0}}) + "B     19001x00  19990  0\n", TucsonMode::ir,
       unread},
      {ix("A", 1900, {{1000, 1}, {9990, 0}}) + "B     19001x00  1\n" + ix("B", 1910, {{1000, 1}}),
       TucsonMode::ir, unread},
      {ix("B", 1900,
          {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}) +
           "B     19101x00  1\n",
       TucsonMode::ir, unread},
      // Value columns that read as numbers, whatever the id and year: a series of one
      // record with a damaged end marker, a first record of one value, a damaged year.
      {rw("A", 1900, {1, 999}) + "B       1850   123   145   9x9\n", TucsonMode::mr,
       "*** series B: line 2 holds a value that cannot be read: columns 25-30 \"   9x9\""},
      {"B       1859   3x3\n" + rw("B", 1860, {1, 999}), TucsonMode::mr,
       "*** series B: line 1 holds a value that cannot be read: columns 13-18"},
      {"B       18x0   1x2   999\n", TucsonMode::mr,
       "*** series B: line 1 holds a year that cannot be read: columns 9-12 \"18x0\""},
      {full + "B     1B70 998  1\n" + ix("B", 1920, {{1000, 1}, {9990, 0}}), TucsonMode::ir,
       "*** series B: line 2 holds a year that cannot be read: columns 7-10 \"1B70\""},
      // Every value lettered: a series of one record before the next, a first record with
      // its year changed (1853 to 1813), index first and last records (1814 to 1214, 1990 to
      // 1290); two damaged characters in a value of four digits. Ids of 7 and 8 characters
      // are named whole, and by the 6 columns an index record holds.
      {rw("A", 1900, {1, 999}) + "DDD001  1853   12x   14l   16O   999\n" + rw("E", 1900, {1, 999}),
       TucsonMode::mr,
       "*** series DDD001: line 2 holds a value that cannot be read: columns 13-18 \"   12x\""},
      {"EGL101A 1813   7x8   6l0   5O5\n" + rw("EGL101A", 1860, {1, 999}), TucsonMode::mr,
       "*** series EGL101A: line 1 holds a value that cannot be read: columns 13-18 \"   7x8\""},
      {"REAMSS12149990  09990  09990  09990  0x055  1l661  1O849  2 942  3\n", TucsonMode::ir,
       "*** series REAMSS: line 1 holds a value that cannot be read: columns 39-42 \"x055\""},
      {full + "B     1290 9x3 4015l0 40 8O8 409990  0\n", TucsonMode::ir,
       "*** series B: line 2 holds a value that cannot be read: columns 11-14 \" 9x3\""},
      {"ELM0201A1891  1x3y   197   999\n", TucsonMode::mr,
       "*** series ELM0201A: line 1 holds a value that cannot be read: columns 13-18 \"  1x3y\""},
      {ix("ELM020", 1900,
          {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}) +
           "ELM0201910 9x3  11x3y  1\n",
       TucsonMode::ir,
       "*** series ELM020: line 2 holds a value that cannot be read: columns 11-14 \" 9x3\""},
      // A title numbered as a year is read as the data record its shape makes it.
      {"bgpc1      2 " + title + rw("B", 1900, {1, 999}), TucsonMode::mr,
       "*** series bgpc1: line 1 holds a value that cannot be read: columns 13-18 \" Germa\""},
      // Records of the right shape whose values stand outside the years they carry.
      {rw("B", 1951, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + rw("B", 1960, {1, 999}), TucsonMode::mr,
       "*** series B: line 1 holds a value after the years 1951 to 1959 that its year leaves in "
       "its decade: columns 67-72 \"    10\""},
      {ix("B", 1906, {{9990, 0}, {9990, 0}, {9990, 0}, {9990, 0}, {9990, 0}, {1000, 1}}),
       TucsonMode::ir,
       "*** series B: line 1 holds a value before the years 1906 to 1909 that its year leaves in "
       "its decade: columns 46-49 \"1000\""},
      {ix("B", 1900, {{1000, 1}, {9990, 0}, {1000, 1}}), TucsonMode::ir,
       "*** series B: line 1 holds a value after the fill 9990 that ends the series: columns "
       "25-28 \"1000\""},
      {rw("B", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + rw("B", 1930, {-9999}), TucsonMode::mr,
       "*** series B: line 2 holds year 1930 where 1910 was expected"},
  };
  for (const Case& c : cases) {
    const FileReading r = read_all(c.text, c.mode);
    EXPECT_TRUE(c.stop.empty() ? r.stop.empty() && r.series.size() == 1
                               : r.stop.starts_with(c.stop))
        << c.text << r.stop;
  }
}

TEST(trrw_read, index_records_read_as_ring_widths_point_to_the_index_reading) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/Tucson2.crn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  FileReading r = read_all(text.str(), TucsonMode::mr);
  EXPECT_TRUE(r.series.empty());
  // "REAMSS18149990  09990": read as ring widths, year 1499 and columns 13-18 "90  09".
  const std::string first_line =
      "*** line 4: values are not in the fixed columns of the tucson format: columns 13-18 "
      "\"90  09\" hold digits split by a blank\n";
  EXPECT_EQ(r.stop.substr(0, first_line.size()), first_line);
  EXPECT_TRUE(r.stop.ends_with(
      "\n the record reads as a tucson index (chronology) record: the file looks like a "
      "chronology, not ring widths; read the file as tucson index data"))
      << r.stop;
}

}  // namespace
}  // namespace dendro
