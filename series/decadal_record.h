// One record of the tucson decadal formats read by its fixed columns: the id, the year and
// ten ring widths, or ten pairs of an index and its sample depth, with how each field
// stands. What the record is (data, title, ...) is decided in record_class.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "series/layout.h"

namespace dendro {

// Where a field of a record stands (1-based columns).
struct Columns {
  int first = 0;
  int width = 0;
  int last() const { return first + width - 1; }
};

// Columns of the id in the usual layout, the one of years from -999 on: 8 in ring-width
// records, 6 in index records.
int usual_id_width(bool rings);

// The value field of slot `slot` (1 to 10); the id does not move it.
Columns value_field(bool rings, int slot);

// True when the value field of `slot` holds no character: read as 0, it would be a value.
bool blank_slot(std::string_view record, bool rings, int slot);

// An index value that ends its series: the fill 9990, or any value the four columns hold
// above it (no index of 9.990 or more is written).
bool ends_index_series(long long value);

// A ring-width value that may end its series: 999 (hundredths, unless a -9999 follows) or
// -9999 (thousandths).
bool is_end_marker(long long value);

// The blanks after the digits of a field, where it holds none.
inline constexpr int kBlankField = -1;

// A record as its columns read.
struct DecadalRecord {
  // The year field: read (a whole number of the years the layout is written for, ending in
  // the field's last column; in ring-width records also with blanks after it), blank,
  // misplaced (digits split by a blank, or loose in an index record) or unread (not a
  // number).
  enum class Year { read, blank, misplaced, unread };
  // The value fields, where the year reads: all read, digits out of their columns (split by
  // a blank, an index field not ending in its last column, a field cut short by the end of
  // an index record, an index and its sample depth of which one is blank), or a field not a
  // number.
  enum class Values { read, misplaced, unread };

  Year year = Year::blank;
  Values values = Values::read;
  // The value columns hold numbers, not words (reads_as_numbers): a title has words there.
  bool numbers = false;
  bool loose = false;  // a ring-width field has a blank after its digits
  // Each slot's blanks after the digits of its value (the columns past the end of the record
  // count as blanks), kBlankField where the slot holds no value; index values end in their
  // field's last column.
  std::array<int, 10> ending{kBlankField, kBlankField, kBlankField, kBlankField, kBlankField,
                             kBlankField, kBlankField, kBlankField, kBlankField, kBlankField};
  // Ring widths: the ending of most of the record's values, end markers left aside (of the
  // fewest blanks among equal counts). A record written a column early ends them all at 1.
  int usual_ending = 0;
  // Ring widths: the last value's digits run on past column 72 to this column (0: they do not).
  int run_to = 0;
  // Ring widths whose fields split digits, read as the items that blanks part: every item a
  // whole number, as many as the record's slots (a record written a column late).
  bool by_items = false;
  std::string id = std::string(8, ' ');
  int id_width = 8;  // columns of the id field in this record
  int year_read = 0;
  int shift = 0;       // blanks put back before the year to read the record (see read)
  std::string reason;  // a field that does not read: its columns, its text and what is wrong
  std::array<long long, 10> value{};
  std::array<long long, 10> depth{};
  // The record also reads with the usual id columns, as this id and year: a "-" before the
  // year columns may end an id ("106-11-31899", id 106-11-3 of 1899) or sign a year.
  std::optional<std::pair<std::string, int>> usual;

  bool reads() const { return year == Year::read && values == Values::read; }
  bool holds(int slot) const { return ending[static_cast<std::size_t>(slot - 1)] != kBlankField; }
  // The record read with its usual id columns instead (usual must hold).
  void take_usual(bool rings);
};

// True when the characters of a year field `text` stand as a year's: from the first of them
// to the field's last column with no blank among them, whatever they are ("18x0" too).
bool year_shaped(std::string_view text);

// How a year field of `text` stands: read when it is written as a layout writes a year, a
// whole number of a year's shape (the range of years is not checked here).
DecadalRecord::Year year_state(std::string_view text);

// Where a record stands.
struct RecordPlace {
  // Before a series' first record, or after an index record of ten values, where the series
  // may end; not inside a ring-width series, which only its end marker ends.
  bool titles_stand = true;
  bool past_9999 = false;  // the series in hand goes on after 9999
};

// The read layouts of one mode, by the width of the id field before the year.
class DecadalLayouts {
 public:
  explicit DecadalLayouts(bool rings);

  // Reads the first 80 columns of a record. A "-" just before the usual year columns marks
  // a year below -999, whose field takes one or two columns of the id: that layout reads
  // the record when its year field reads as such a year, whatever the values (the usual
  // layout's reading kept beside it when its year reads too); otherwise (an id such as
  // "10ALAN-A") the usual layout does. A ring-width record whose short id is followed by the
  // year a column or two early ("EGR108 1713   156 ...") is read with the blanks put back
  // when that keeps every field in its columns; one whose fields split digits, by the items
  // blanks part, when they are exactly the values of its slots (as many as its year leaves in
  // its decade where the series begins, else ten). `past_9999`: the series in hand goes on
  // after 9999, so a record headed 10000 in the five-column year field, as trrw_write writes
  // it, is read so.
  DecadalRecord read(std::string_view r80, RecordPlace place = {}) const;

  bool rings() const { return rings_; }

 private:
  DecadalRecord read_in_place(std::string_view record) const;
  void read_items(std::string_view record, RecordPlace place, DecadalRecord& p) const;
  DecadalRecord read_with(std::string_view record, const Layout& layout, int id_width) const;
  void read_values(std::string_view record, const std::vector<Field>& fields,
                   DecadalRecord& p) const;
  bool realign(std::string_view record, DecadalRecord& p) const;

  bool rings_;
  Layout wide_, middle_, narrow_;
};

}  // namespace dendro
