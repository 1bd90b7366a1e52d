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
#include "series/tucson.h"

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

bool year_shaped(std::string_view text) { return shape(text) == Shape::justified; }

DecadalRecord::Year year_state(std::string_view text) {
  if (shape(text) == Shape::blank) return DecadalRecord::Year::blank;
  if (!signed_digits(text)) return DecadalRecord::Year::unread;
  return year_shaped(text) ? DecadalRecord::Year::read : DecadalRecord::Year::misplaced;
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

// Where the digits of each value of a ring-width record end, and where most of them end: in
// their fields' last column, or all a column early in a record written so ("  090 "). End
// markers are left aside, as a record written a column early may hold its end marker in its
// columns ("   12   999"); of equal counts the fewest blanks are taken.
void ring_endings(std::string_view record, DecadalRecord& p) {
  std::array<int, 7> ending{};  // values by the blanks after their digits, 0 to 6
  for (int slot = 1; slot <= 10; ++slot) {
    const std::size_t k = at(slot);
    if (blank_slot(record, true, slot)) continue;
    p.ending[k] = blanks_after(record, value_field(true, slot));
    if (!is_end_marker(p.value[k])) ++ending[count(p.ending[k])];
  }
  p.usual_ending =
      static_cast<int>(std::max_element(ending.begin(), ending.end()) - ending.begin());
}

// The last value's digits joined to digits past column 72 (a value written a column or two
// late, "   233" ending in column 73): the value is the whole run of digits, read as written.
void run_past_72(std::string_view record, DecadalRecord& p) {
  constexpr int kLastValueColumn = 72;
  const auto digit = [&](int column) {
    return static_cast<int>(record.size()) >= column &&
           std::isdigit(static_cast<unsigned char>(record[at(column)]));
  };
  if (!digit(kLastValueColumn) || !digit(kLastValueColumn + 1)) return;
  int last = kLastValueColumn + 1;
  while (digit(last + 1)) ++last;
  const Columns field = value_field(true, 10);
  p.value[9] =
      std::stoll(std::string(trim(field_text(record, field.first, last - field.first + 1))));
  p.ending[9] = 0;
  p.run_to = last;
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

bool ends_index_series(long long value) { return value >= kIndexEmpty; }

bool is_end_marker(long long value) { return value == kEndMarker || value == kEndMarkerFine; }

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
    ring_endings(record, p);
    run_past_72(record, p);
    return;
  }
  for (int slot = 1; slot <= 10; ++slot) {
    if (!blank_slot(record, false, slot)) p.ending[at(slot)] = 0;
  }
  index_pairs_whole(record, p);
}

// The items of a ring-width record's value columns that blanks part (to column 80, where a
// value written late ends past 72) read as its values, when every one is a whole number and
// there are as many as the record has slots: values written a column late ("3   10" in a
// field) or a value beside a blank field ("      0   27"). Any other count is a digit lost or
// split, and the record stays refused.
void DecadalLayouts::read_items(std::string_view record, RecordPlace place,
                                DecadalRecord& p) const {
  const int slots = place.titles_stand ? decade_slots(p.year_read) : 10;
  std::vector<long long> items;
  const std::string_view text = field_text(record, value_field(true, 1).first, 80);
  std::size_t k = 0;
  while ((k = text.find_first_not_of(" \t", k)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t", k), text.size());
    const std::string_view item = text.substr(k, end - k);
    if (!signed_digits(item) || item.size() > 6 || count(slots) == items.size()) return;
    items.push_back(std::stoll(std::string(item)));
    k = end;
  }
  if (items.size() != count(slots)) return;
  p.values = DecadalRecord::Values::read;
  p.by_items = true;
  p.reason.clear();
  for (std::size_t j = 0; j < 10; ++j) {
    p.value[j] = j < items.size() ? items[j] : 0;
    p.ending[j] = j < items.size() ? 0 : kBlankField;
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
    if (p.year == DecadalRecord::Year::read) {
      const DecadalRecord q = read_with(record, wide_, wide);
      if (rings_ && q.year == DecadalRecord::Year::read) p.usual = {q.id, q.year_read};
      return p;
    }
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

DecadalRecord DecadalLayouts::read(std::string_view r80, RecordPlace place) const {
  DecadalRecord p = read_in_place(r80);
  const bool out_of_place = p.year == DecadalRecord::Year::misplaced ||
                            p.values == DecadalRecord::Values::misplaced || (p.reads() && p.loose);
  if (rings_ && out_of_place && !realign(r80, p) && p.year == DecadalRecord::Year::read &&
      p.values == DecadalRecord::Values::misplaced) {
    read_items(r80, place, p);
  }
  if (place.past_9999) {
    // The record after a series' decade 9990-9999 holds 10000 in the five-column year
    // field: read by the usual layout it would give the year 0 and an id a column longer.
    const DecadalRecord q = read_with(r80, middle_, usual_id_width(rings_) - 1);
    if (q.reads() && q.year_read == kLatestYear + 1) return q;
  }
  return p;
}

void DecadalRecord::take_usual(bool rings) {
  id = usual->first;
  year_read = usual->second;
  id_width = usual_id_width(rings);
  usual.reset();
}

}  // namespace dendro
