#include "series/record_class.h"

#include <cctype>
#include <cstdlib>

#include "series/index.h"
#include "series/records.h"
#include "series/store.h"
#include "series/tucson.h"

namespace dendro {

namespace {

bool all_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

bool has_digit(std::string_view s) {
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// A year field of a mib pex header: a whole number, with blanks before or after it, which
// the fixed-column read passes over, and none between its digits.
bool header_year(std::string_view text) {
  const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  return year_state(text.substr(first, last - first + 1)) == DecadalRecord::Year::read;
}

// True when the first slot of the series in a record holds its end: an end marker in a
// ring-width record, the fill or nothing in an index record. A first record's slots begin
// at its year, a later record's at its decade's start, which is the same slot.
bool ends_at_first_slot(const DecadalRecord& r, bool rings) {
  const int slot = rings ? 1 : 11 - decade_slots(r.year_read);
  const long long v = r.value[at(slot)];
  if (rings) return is_end_marker(v);  // a blank slot reads 0
  return !r.holds(slot) || ends_index_series(v);
}

// A record whose year does not read keeps the shape of data when its year columns still hold
// a damaged year (characters that end in the field's last column with no blank among them,
// a digit among them: "18x0") and its year and value columns hold at least as many digits as
// letters. The title records of published files number themselves loose in the year columns
// (" 1 B", "  2 ") or hold words there ("9.rw" of "cana209.rwl -- no data title --").
bool keeps_data_shape(std::string_view r80, bool rings) {
  const int id_width = usual_id_width(rings);
  const Columns year{id_width + 1, (rings ? 12 : 10) - id_width};
  const std::string_view y = field_text(r80, year.first, year.width);
  if (!year_shaped(y) || !has_digit(y)) return false;
  int digits = 0, letters = 0;
  const int last_value_column = rings ? 72 : 80;  // a kind tag may follow ring widths
  for (char c : field_text(r80, year.first, last_value_column - year.first + 1)) {
    const auto u = static_cast<unsigned char>(c);
    digits += std::isdigit(u) ? 1 : 0;
    letters += std::isalpha(u) ? 1 : 0;
  }
  return digits >= letters;
}

}  // namespace

ClassifiedRecord classify_decadal(const DecadalLayouts& layouts, std::string_view r80,
                                  RecordPlace place) {
  ClassifiedRecord c;
  c.fields = layouts.read(r80, place);
  const DecadalRecord& r = c.fields;
  const auto refused = [&c](Damage d) {
    c.kind = RecordClass::damaged;
    c.damage = d;
    return c;
  };
  switch (r.year) {
    case DecadalRecord::Year::blank:
      if (r.numbers) return refused(Damage::year);
      c.kind = RecordClass::blank;
      return c;
    case DecadalRecord::Year::misplaced:
    case DecadalRecord::Year::unread:
      // Without a year, numbers where the values stand still make a data record.
      if (r.numbers || keeps_data_shape(r80, layouts.rings())) {
        return refused(r.year == DecadalRecord::Year::misplaced ? Damage::columns : Damage::year);
      }
      if (!place.titles_stand) return refused(Damage::in_series);
      c.kind = RecordClass::title;
      return c;
    case DecadalRecord::Year::read:
      break;
  }
  if (r.values == DecadalRecord::Values::misplaced) return refused(Damage::columns);
  if (r.values == DecadalRecord::Values::unread) return refused(Damage::value);
  const bool rings = layouts.rings();
  c.kind = !ends_at_first_slot(r, rings) ? RecordClass::data
           : rings                       ? RecordClass::end_marker
                                         : RecordClass::fill;
  return c;
}

MibHeader classify_mib_header(std::string_view r80) {
  MibHeader h;
  if (all_blank(r80)) return h;
  const std::string_view first = field_text(r80, 7, 4), last = field_text(r80, 11, 4);
  const std::string_view rest = field_text(r80, 15, 66);
  const bool first_read = header_year(first), last_read = header_year(last);
  h.id = std::string(field_text(r80, 1, 6));
  if (first_read && last_read && (all_blank(rest) || !reads_as_numbers(rest))) {
    h.kind = RecordClass::data;
    h.first_year = std::atoi(std::string(first).c_str());
    h.last_year = std::atoi(std::string(last).c_str());
    return h;
  }
  h.kind = RecordClass::damaged;
  if (all_blank(rest) && (first_read || last_read || (has_digit(first) && has_digit(last)))) {
    h.reason = describe_field(r80, first_read ? 11 : 7, 4) + " do not read as a year";
    return h;
  }
  if (first_read && reads_as_numbers(field_text(r80, 11, 70))) {
    h.reason = describe_field(r80, 7, 4) +
               " and the numbers after them make a decade record where a series' header must "
               "stand";
    return h;
  }
  h.kind = RecordClass::title;
  return h;
}

}  // namespace dendro
