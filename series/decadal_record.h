// One record of the tucson decadal formats read by its fixed columns: the id, the year and
// ten ring widths, or ten pairs of an index and its sample depth, with how each field
// stands. What the record is (data, title, ...) is decided in record_class.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// A record as its columns read.
struct DecadalRecord {
  // The year field: read (a whole number of the years the layout is written for, ending in
  // the field's last column; in ring-width records also with blanks after it), blank,
  // misplaced (digits split by a blank, or loose in an index record) or unread (not a
  // number).
  enum class Year { read, blank, misplaced, unread };
  // The value fields, where the year reads: all read, digits out of their columns (split by
  // a blank, an index field not ending in its last column, a ring width ending elsewhere
  // than the record's other values, a field cut short by the end of the record, an index
  // and its sample depth of which one is blank), or a field not a number.
  enum class Values { read, misplaced, unread };

  Year year = Year::blank;
  Values values = Values::read;
  // The value columns hold numbers, not words (reads_as_numbers): a title has words there.
  bool numbers = false;
  bool loose = false;  // a ring-width field has a blank after its digits
  int offset = 0;      // ring widths: the blanks after the digits of every value field
  std::string id = std::string(8, ' ');
  int id_width = 8;  // columns of the id field in this record
  int year_read = 0;
  int shift = 0;       // blanks put back before the year to read the record (see read)
  std::string reason;  // a field that does not read: its columns, its text and what is wrong
  std::array<long long, 10> value{};
  std::array<long long, 10> depth{};

  bool reads() const { return year == Year::read && values == Values::read; }
};

// How a year field of `text` stands: read when it is written as a layout writes a year, a
// whole number ending in the field's last column (the range of years is not checked here).
DecadalRecord::Year year_state(std::string_view text);

// The read layouts of one mode, by the width of the id field before the year.
class DecadalLayouts {
 public:
  explicit DecadalLayouts(bool rings);

  // Reads the first 80 columns of a record. A "-" just before the usual year columns marks
  // a year below -999, whose field takes one or two columns of the id: that layout reads
  // the record when its year field reads as such a year, whatever the values; otherwise
  // (an id such as "10ALAN-A") the usual layout does. A ring-width record whose short id
  // is followed by the year a column or two early ("EGR108 1713   156 ...") is read with
  // the blanks put back when that keeps every field in its columns. `past_9999`: the series
  // in hand goes on after 9999, so a record headed 10000 in the five-column year field, as
  // trrw_write writes it, is read so.
  DecadalRecord read(std::string_view r80, bool past_9999 = false) const;

  bool rings() const { return rings_; }

 private:
  DecadalRecord read_in_place(std::string_view record) const;
  DecadalRecord read_with(std::string_view record, const Layout& layout, int id_width) const;
  void read_values(std::string_view record, const std::vector<Field>& fields,
                   DecadalRecord& p) const;
  bool realign(std::string_view record, DecadalRecord& p) const;

  bool rings_;
  Layout wide_, middle_, narrow_;
};

}  // namespace dendro
