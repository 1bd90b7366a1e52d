#include "series/decadal_record.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "series/blocks.h"
#include "series/index.h"
#include "series/records.h"
#include "series/store.h"
#include "series/text.h"

namespace dendro {

namespace {

// The largest year field reads as at most five digits and a sign.
constexpr long long kYearLimit = 99999;

// The numeric fields of a data record: the year, then ten 6-column values (ring widths) or
// ten pairs of a 4-column index and a 3-column sample depth (indices).
int numeric_fields(bool rings) { return rings ? 11 : 21; }

// Numeric field k of a data record whose id takes `id_width` columns: k = 0 is the year,
// which ends in column 12 (ring widths) or 10 (indices), and the values follow it (for
// indices the index of slot j is field 2j - 1, its depth field 2j). Every look at the
// columns of a record asks here.
Columns numeric_field(bool rings, int id_width, int k) {
  const int year_end = rings ? 12 : 10;
  if (k == 0) return {id_width + 1, year_end - id_width};
  if (rings) return {year_end + 1 + 6 * (k - 1), 6};
  const int pair = year_end + 1 + 7 * ((k - 1) / 2);
  return k % 2 == 1 ? Columns{pair, 4} : Columns{pair + 4, 3};
}

// The numeric field that holds `column`.
Columns field_at(bool rings, int id_width, int column) {
  for (int k = 0; k < numeric_fields(rings); ++k) {
    const Columns c = numeric_field(rings, id_width, k);
    if (column >= c.first && column <= c.last()) return c;
  }
  return {column, 1};  // not in a numeric field: the column alone
}

bool blank_columns(std::string_view record, int first, int last) {
  for (int c = first; c <= last && c <= static_cast<int>(record.size()); ++c) {
    if (record[at(c)] != ' ') return false;
  }
  return true;
}

// How the characters of a numeric field stand. The fixed-column read ignores blanks, so
// "  090 " is 90 (loose: a blank after the digits), while "10 3" would become 103: its
// digits are split by a blank and the field cannot be read safely.
enum class Shape { blank, justified, loose, split };

Shape shape(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return Shape::blank;
  if (split_by_blank(text)) return Shape::split;
  const auto last = text.find_last_not_of(" \t");
  return last + 1 < text.size() ? Shape::loose : Shape::justified;
}

// True when `text` without its blanks is a whole number: a sign at most, then digits.
bool signed_digits(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t') s += c;
  }
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

}  // namespace

DecadalRecord::Year year_state(std::string_view text) {
  const Shape s = shape(text);
  if (s == Shape::blank) return DecadalRecord::Year::blank;
  if (!signed_digits(text)) return DecadalRecord::Year::unread;
  return s == Shape::justified ? DecadalRecord::Year::read : DecadalRecord::Year::misplaced;
}

namespace {

// What is wrong with a field whose digits stand out of its columns.
std::string misplaced_reason(Shape s) {
  return s == Shape::split ? " hold digits split by a blank"
                           : " hold digits that do not end in the last column of their field";
}

// True when `year` is one that the layout of an id field of `id_width` columns is written
// for: the middle layout holds -9999 to -1000 and 10000 (the record that ends a series
// whose last value falls in 9999), the narrow one -10000 and earlier.
bool layout_holds(bool rings, int id_width, int year) {
  const int wide = usual_id_width(rings);
  if (id_width == wide) return year >= -999;
  if (id_width == wide - 1) return (year >= -9999 && year <= -1000) || year == kLatestYear + 1;
  return year <= -10000;
}

// The columns from the first value field to the last.
std::string_view value_columns(std::string_view record, bool rings) {
  const Columns first = value_field(rings, 1);
  const Columns last = numeric_field(rings, usual_id_width(rings), numeric_fields(rings) - 1);
  return field_text(record, first.first, last.last() - first.first + 1);
}

// Blanks after the last character of a field, the columns past the end of its record
// counted as blanks: a field that the end of its record cuts short has lost its last digits.
int blanks_after(std::string_view record, Columns c) {
  const std::string_view t = field_text(record, c.first, c.width);
  const auto last = t.find_last_not_of(" \t");
  return last == std::string_view::npos ? c.width : c.width - static_cast<int>(last) - 1;
}

// The value fields of a ring-width record end alike: in their last column, or all a column
// early as in a record written so ("  090 "). One that ends otherwise has lost a digit
// ("    3 " among "    34") or is cut short by the end of the record. The record's `offset`
// is the ending of most of its fields (of the fewest blanks among equal counts), and the
// first value that ends otherwise is at fault; an end marker may stand a column apart, as
// the records written a column early hold it ("  201  999").
void ring_fields_end_alike(std::string_view record, DecadalRecord& p) {
  std::array<int, 7> ending{};  // fields by the blanks after their digits, 0 to 6
  for (int slot = 1; slot <= 10; ++slot) {
    if (!blank_slot(record, true, slot))
      ++ending[count(blanks_after(record, value_field(true, slot)))];
  }
  p.offset = static_cast<int>(std::max_element(ending.begin(), ending.end()) - ending.begin());
  for (int slot = 1; slot <= 10; ++slot) {
    const Columns c = value_field(true, slot);
    const long long v = p.value[at(slot)];
    if (blank_slot(record, true, slot) || blanks_after(record, c) == p.offset || v == kEndMarker ||
        v == kEndMarkerFine) {
      continue;
    }
    p.values = DecadalRecord::Values::misplaced;
    p.reason = describe_field(record, c.first, c.width) +
               " hold digits that do not end where the record's other values end";
    return;
  }
}

// The fields of an index record end in their last column, and an index and its sample depth
// stand together: a field cut short by the end of the record, or a pair of which one field is
// blank (a damaged pair, or blanks that move the fields after them), is refused.
void index_pairs_whole(std::string_view record, DecadalRecord& p) {
  for (int slot = 1; slot <= 10; ++slot) {
    const Columns index = value_field(false, slot), depth{index.first + 4, 3};
    const bool no_index = blank_slot(record, false, slot);
    const bool no_depth = blank_columns(record, depth.first, depth.last());
    if (no_index && no_depth) continue;
    const bool cut = (!no_index && blanks_after(record, index) > 0) ||
                     (!no_depth && blanks_after(record, depth) > 0);
    if (!cut && no_index == no_depth) continue;
    p.values = DecadalRecord::Values::misplaced;
    p.reason = describe_field(record, index.first, 7) +
               (cut ? " are cut short by the end of the record"
                    : " hold an index and a sample depth of which one is blank");
    return;
  }
}

}  // namespace

int usual_id_width(bool rings) { return rings ? 8 : 6; }

Columns value_field(bool rings, int slot) {
  return numeric_field(rings, usual_id_width(rings), rings ? slot : 2 * slot - 1);
}

bool blank_slot(std::string_view record, bool rings, int slot) {
  const Columns c = value_field(rings, slot);
  return blank_columns(record, c.first, c.last());
}

DecadalLayouts::DecadalLayouts(bool rings)
    : rings_(rings),
      wide_(rings ? "(a8,i4,10i6)" : "(a6,t7,i4,10(i4,i3))"),
      middle_(rings ? "(a7,i5,10i6)" : "(a5,t6,i5,10(i4,i3))"),
      narrow_(rings ? "(a6,i6,10i6)" : "(a4,t5,i6,10(i4,i3))") {}

DecadalRecord DecadalLayouts::read_with(std::string_view record, const Layout& layout,
                                        int id_width) const {
  DecadalRecord p;
  p.id_width = id_width;
  p.id = field(field_text(record, 1, id_width), 8);
  p.numbers = reads_as_numbers(value_columns(record, rings_));
  const Columns year = numeric_field(rings_, id_width, 0);
  const std::string_view year_text = field_text(record, year.first, year.width);
  p.year = year_state(year_text);
  // Ring-width fields are read with blanks ignored, the year as the values ("  090 " is
  // 90); index years, like index values, end in their field's last column, and a loose
  // number there ("  1 ") numbers a title.
  if (rings_ && shape(year_text) == Shape::loose && p.year == DecadalRecord::Year::misplaced) {
    p.year = DecadalRecord::Year::read;
    p.loose = true;
  }
  // One read of the whole record gives the year and the values; a field it cannot read
  // after the year leaves the year read.
  std::vector<Field> fields;
  std::optional<ReadError> fault;
  if (p.year == DecadalRecord::Year::read) {
    try {
      fields = layout.read(record, rings_ ? 12 : 22);
    } catch (const ReadError& e) {
      fault = e;
    }
    if (fault && fault->column <= year.last()) {
      p.year = DecadalRecord::Year::unread;
    } else {
      const long long y = fault ? layout.read(record, 2)[1].integer : fields[1].integer;
      p.year_read = static_cast<int>(std::clamp(y, -kYearLimit, kYearLimit));
      if (!layout_holds(rings_, id_width, p.year_read)) p.year = DecadalRecord::Year::unread;
    }
  }
  switch (p.year) {
    case DecadalRecord::Year::read:
      if (fault) {
        const Columns at_fault = field_at(rings_, p.id_width, fault->column);
        p.values = DecadalRecord::Values::unread;
        p.reason =
            describe_field(record, at_fault.first, at_fault.width) + " do not read as a number";
      } else {
        read_values(record, fields, p);
      }
      break;
    case DecadalRecord::Year::misplaced:
      p.reason =
          describe_field(record, year.first, year.width) + misplaced_reason(shape(year_text));
      break;
    case DecadalRecord::Year::unread:
    case DecadalRecord::Year::blank:
      p.reason = describe_field(record, year.first, year.width) + " do not read as a year";
      break;
  }
  return p;
}

void DecadalLayouts::read_values(std::string_view record, const std::vector<Field>& fields,
                                 DecadalRecord& p) const {
  for (int k = 1; k < numeric_fields(rings_); ++k) {
    const Columns c = numeric_field(rings_, p.id_width, k);
    const Shape s = shape(field_text(record, c.first, c.width));
    // Index fields are right-justified in every file seen; a blank after the digits is a
    // damaged digit, which would turn the fill 9990 into the index 0.999.
    if (s == Shape::split || (s == Shape::loose && !rings_)) {
      p.values = DecadalRecord::Values::misplaced;
      p.reason = describe_field(record, c.first, c.width) + misplaced_reason(s);
      return;
    }
    p.loose = p.loose || s == Shape::loose;
  }
  for (std::size_t j = 0; j < 10; ++j) {
    p.value[j] = fields[rings_ ? 2 + j : 2 + 2 * j].integer;
    if (!rings_) p.depth[j] = fields[3 + 2 * j].integer;
  }
  if (rings_) {
    ring_fields_end_alike(record, p);
  } else {
    index_pairs_whole(record, p);
  }
}

DecadalRecord DecadalLayouts::read_in_place(std::string_view record) const {
  const int wide = usual_id_width(rings_);
  // The year field of the usual layout decides whether the record has a year at all.
  const Columns year = numeric_field(rings_, wide, 0);
  if (blank_columns(record, year.first, year.last())) return read_with(record, wide_, wide);
  auto minus_at = [&](int column) {
    return static_cast<int>(record.size()) >= column && record[at(column)] == '-';
  };
  const int marked = minus_at(wide) ? wide - 1 : minus_at(wide - 1) ? wide - 2 : wide;
  if (marked < wide) {
    DecadalRecord p = read_with(record, marked == wide - 1 ? middle_ : narrow_, marked);
    if (p.year == DecadalRecord::Year::read) return p;
  }
  return read_with(record, wide_, wide);
}

// Some files hold ring-width records whose short id is followed by the year one column
// too early ("EGR108 1713   156 ..."): read as they stand, the year and every value lose a
// digit's place. When the record read with one or two blanks put back before the year
// keeps the fixed columns, that reading is taken.
bool DecadalLayouts::realign(std::string_view record, DecadalRecord& p) const {
  constexpr int kLargestShift = 2;
  for (int shift = 1; shift <= kLargestShift; ++shift) {
    const auto at = static_cast<std::size_t>(usual_id_width(true) - shift);
    if (record.size() <= at) break;
    std::string moved(record);
    moved.insert(at, static_cast<std::size_t>(shift), ' ');
    moved.resize(std::min<std::size_t>(moved.size(), 80));
    DecadalRecord q = read_in_place(moved);
    if (q.reads() && !q.loose) {
      p = q;
      p.shift = shift;
      return true;
    }
  }
  return false;
}

DecadalRecord DecadalLayouts::read(std::string_view r80, bool past_9999) const {
  DecadalRecord p = read_in_place(r80);
  const bool out_of_place = p.year == DecadalRecord::Year::misplaced ||
                            p.values == DecadalRecord::Values::misplaced || (p.reads() && p.loose);
  if (rings_ && out_of_place) realign(r80, p);
  if (past_9999) {
    // The record after a series' decade 9990-9999 holds 10000 in the five-column year
    // field: read by the usual layout it would give the year 0 and an id a column longer.
    const DecadalRecord q = read_with(r80, middle_, usual_id_width(rings_) - 1);
    if (q.reads() && q.year_read == kLatestYear + 1) return q;
  }
  return p;
}

}  // namespace dendro
