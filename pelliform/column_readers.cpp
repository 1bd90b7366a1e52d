#include "pelliform/column_readers.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <vector>

#include "pelliform/list_input.h"
#include "series/blocks.h"
#include "series/files/interrupts.h"
#include "series/index.h"
#include "series/layout.h"
#include "series/limits.h"
#include "series/records.h"
#include "series/store.h"
#include "series/text.h"

namespace dendro {
namespace {

constexpr int kFieldWidth = 8;  // a field of a multi-column record, as ids are

// True when a record holds nothing but blanks, tabs and commas. A record whose "/" comes
// before its first item holds more: a value whose first character was damaged into "/"
// would otherwise be passed over, and every value after it move a year.
bool blank_record(std::string_view record) {
  return chomp(record).find_first_not_of(" \t,") == std::string_view::npos;
}

// The next record that is not blank: free-format reading passes over blank records.
std::optional<std::string> next_filled(RecordStream& in) {
  for (;;) {
    std::optional<std::string> r = in.next();
    if (!r || !blank_record(*r)) return r;
  }
}

// A year of a series must lie within the years that the programs take, which the
// chronology files can write.
bool year_within_limits(long long year) { return year >= kEarliestYear && year <= kLatestYear; }

// The Series/Number line of the single-column reader's messages, the number in five
// columns as it has them, wider rather than as asterisks.
std::string series_number_line(const std::string& id, int number) {
  const std::string width = std::to_string(std::max<std::size_t>(5, std::to_string(number).size()));
  return Layout("(t9,'Series: ',a,' Number: ',i" + width + ")").write(id, number);
}

// Shows a refusal of the single-column reader: its message (one or more lines), the
// series it was reading and the pause.
bool rd1col_error(Console& con, const std::string& what, const std::string& id, int number) {
  con.say(what);
  con.say(series_number_line(id, number));
  con.pause(" Hit return to continue");
  return false;
}

// A record of a column file that holds an item, with its line in the file.
struct Entry {
  int line = 0;
  int items = 1;  // the items of the record
  ListItem item;  // the record's first item
};

// Every record from the current one to the end of the file that is not blank: free-format
// reading passes over blank records. A record without an item before its "/" comes as an
// empty item. A deque, as a vector of the tens of millions of records of a file at the
// limits would take seconds to move when it grows.
std::deque<Entry> filled_entries(RecordStream& in) {
  std::deque<Entry> entries;
  while (std::optional<std::string> r = in.next()) {
    stop_if_interrupted();  // a file of one value a record has millions of them
    if (blank_record(*r)) continue;
    std::vector<ListItem> items = list_fields(*r);
    if (items.empty()) items.push_back({"", static_cast<int>(r->find('/')) + 1});
    entries.push_back({in.number(), static_cast<int>(items.size()), std::move(items.front())});
  }
  return entries;
}

bool digits_only(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

enum class SeriesStart { no, yes, unclear };

// What the values of a series read so far tell about the records after them.
struct ValuesSoFar {
  bool whole_in_file = false;  // the file holds whole values (whole_values)
  int count = 0;
  int whole_count = 0;  // values written without a decimal point or exponent
  float largest = 0;

  // True when the values are whole numbers: the file holds whole values, or the series has
  // values and every one is whole.
  bool all_whole() const { return whole_in_file || (count > 0 && whole_count == count); }
};

// True when the file holds whole values (no decimal point or exponent): three whole
// numbers in a row. Where the values have a point, whole numbers stand only as an id of
// digits and its year, in twos; a series whose one value with a point is a whole value
// damaged ("738" into ".38") is not such a file.
bool whole_values(const std::deque<Entry>& entries) {
  int run = 0;  // whole numbers in a row
  for (const Entry& e : entries) {
    run = list_integer(e.item.text) ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

// Whether the numeric record `k`, met after the values `so_far` of a series, starts the
// next series. The layout has no end marker: a series ends where the next id record and
// first-year record follow, and an id made only of digits reads as a number too. A record
// of digits followed by a record holding a year starts the next series while every value of
// the series has a decimal point (or an exponent) and the file holds no whole values
// (whole_values), when the record has as many characters as the series' own id, or when
// the year is 1000 or more and every value is below 1000, as rings in millimetres are.
// Otherwise the two records read as well as two values as they do as an id and its year:
// that is unclear, except for whole values under an id with letters, which stay two values
// as before.
SeriesStart starts_series(const std::deque<Entry>& entries, std::size_t k, std::string_view id,
                          const ValuesSoFar& so_far) {
  const std::string& text = entries[k].item.text;
  if (so_far.count == 0 || !digits_only(text) ||
      text.size() > static_cast<std::size_t>(kFieldWidth) || k + 1 >= entries.size()) {
    return SeriesStart::no;
  }
  const std::optional<long long> year = list_integer(entries[k + 1].item.text);
  if (!year || !year_within_limits(*year)) return SeriesStart::no;
  const bool beyond_rings = *year >= kWidestRing && so_far.largest < kWidestRing;
  if (so_far.whole_count == 0 && !so_far.whole_in_file &&
      (beyond_rings || text.size() == id.size())) {
    return SeriesStart::yes;
  }
  return so_far.whole_count == 0 || digits_only(id) ? SeriesStart::unclear : SeriesStart::no;
}

std::string unclear_start(const std::deque<Entry>& entries, std::size_t k) {
  return "Rd1col: " + item_place(entries[k].line, entries[k].item) +
         " is a value, or the id of a new series with its first year on line " +
         std::to_string(entries[k + 1].line) +
         "\n        with ids made only of digits, write every value with a decimal point and every "
         "id with as many digits, or give the ids a letter";
}

// True when `text` has the shape of the series' own id `id`: as many characters, a digit
// where `id` has a digit, a letter where it has a letter (that very letter where
// `same_letters`), and its other characters at their places ("CO021B" after "CO021A", "A02"
// after "A01").
bool same_shape(std::string_view text, std::string_view id, bool same_letters) {
  if (text.size() != id.size()) return false;
  for (std::size_t j = 0; j < text.size(); ++j) {
    const auto t = static_cast<unsigned char>(text[j]);
    const auto i = static_cast<unsigned char>(id[j]);
    const bool alike = std::isdigit(i)                    ? std::isdigit(t) != 0
                       : std::isalpha(i) && !same_letters ? std::isalpha(t) != 0
                                                          : t == i;
    if (!alike) return false;
  }
  return true;
}

// The most characters of a number of the file that is no first year (the record after an
// id that is no number): the width of its values.
std::size_t widest_value(const std::deque<Entry>& entries) {
  std::size_t widest = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const bool year = k > 0 && !list_real(entries[k - 1].item.text);
    if (!year && list_real(entries[k].item.text)) {
      widest = std::max(widest, entries[k].item.text.size());
    }
  }
  return widest;
}

// True when `text`, no number, met where the values of the series of id `id` go on, is told
// apart from a damaged value as the next series' id: it has the shape of `id` (same_shape;
// its letters too where the values are whole, as a value lettered in their places would
// be), or more characters than any value of the file (`widest`) and no exponent of another
// spelling ("4.4d-1" is a value longer than the others). Damage that changes characters
// keeps a value's length: a value lettered ("21" into "2Z") is no id, and taken for one it
// would start a series at the next value.
bool told_apart(std::string_view text, std::string_view id, std::size_t widest,
                const ValuesSoFar& so_far) {
  return same_shape(text, id, so_far.all_whole()) ||
         (text.size() > widest && !other_exponent(text));
}

// The refusal of `e`, no number and not told apart as the next id from the values of the
// series of id record `id`; the id is named too, as it may be the one damaged.
std::string damaged_value(const Entry& e, const Entry& id) {
  std::string how = "an exponent is read as E and a sign (4.4e-1)";
  if (!other_exponent(e.item.text)) {
    how = "an id there has more characters than any value, or the shape of the id on line " +
          std::to_string(id.line) + ", \"" + id.item.text + "\"";
  }
  return "Rd1col: " + item_place(e.line, e.item) + " is a value that cannot be read\n        " +
         how;
}

std::string year_outside(int line, long long year) {
  return "line " + std::to_string(line) + ": year " + std::to_string(year) + " lies outside " +
         std::to_string(kEarliestYear) + " to " + std::to_string(kLatestYear);
}

// Why the value `kept` of entry `e`, of `year`, cannot be taken: no measurement, or a year
// past the limits. Empty when it is taken.
std::string value_fault(const Entry& e, float kept, long long year) {
  if (!is_measurement(kept)) {
    return "Rd1col: " +
           not_a_measurement(item_place(e.line, e.item), decimal_text(e.item.text), kept);
  }
  if (!year_within_limits(year)) return "Rd1col: " + year_outside(e.line, year);
  return "";
}

// Why the records of a single-column file cannot be read one item a record; empty when they
// can. A record without an item before its "/", or with more than one item (a value split
// by a blank, "1 8", would read as its first part), is refused, and so is a blank record
// between two items: an id, a year or a value lost there would move every value after it
// to another year or series.
std::string record_fault(const std::deque<Entry>& entries) {
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    if (e.item.text.empty()) {
      return "Rd1col: line " + std::to_string(e.line) + ": a \"/\" in column " +
             std::to_string(e.item.column) + " ends the record before its item";
    }
    if (e.items > 1) {
      return "Rd1col: " + item_place(e.line, e.item) +
             " is not alone in its record: a record holds one id, year or value";
    }
    if (k > 0 && entries[k - 1].line + 1 < e.line) {
      return "Rd1col: line " + std::to_string(entries[k - 1].line + 1) +
             " is blank between two records of the data: a value, year or id lost there "
             "would move every value after it";
    }
  }
  return "";
}

// Shows a refusal of the multi-column reader after a blank line; `place` names the field
// that could not be read, on a line of its own.
bool rdmcol_error(Console& con, const std::string& message, const std::string& place = "") {
  con.say("");
  con.say(message);
  if (!place.empty()) con.say(" " + place);
  return false;
}

// The number of columns, read with "(i4)"; an answer that gives none is refused and the
// question asked again.
int column_count(Console& con) {
  const Layout i4("(i4)");
  for (int round = 0;; ++round) {
    if (round > 0) {
      con.say("There was an error reading your entry.");
      con.again();
    }
    con.say("");
    con.say("Enter the total number of columns in your file");
    con.prompt("[Program assumes Col_1 contains the X values] : ");
    const std::string line = con.read_line();
    try {
      const long long n = i4.read(line, 1)[0].integer;
      if (n >= 1) return static_cast<int>(n);
    } catch (const ReadError&) {
    }
  }
}

// The ids of the heading record, the year column's heading first. A heading that holds tabs
// or commas is taken apart at them alone, so that an id keeps its blanks ("AB 1", as
// kalder's tab- and comma-delimited series saves write it); one of blanks alone is read free
// form. Each id is taken without the blanks around it.
std::vector<std::string> heading_ids(std::string_view heading) {
  heading = chomp(heading);
  if (heading.find_first_of("\t,") == std::string_view::npos) return list_items(heading);
  std::vector<std::string> ids;
  for (std::size_t start = 0;;) {
    const std::size_t end = heading.find_first_of("\t,", start);
    ids.emplace_back(trim(heading.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (!ids.empty() && ids.back().empty()) ids.pop_back();  // a delimiter that ends it
  return ids;
}

// Reads the heading record into `ids`; false, after the message, when it holds fewer ids
// than `columns`. More are named: the first are taken, and a blank or tab damaged into an id
// would move every id after it.
bool read_heading(RecordStream& in, Console& con, int columns, std::vector<std::string>& ids) {
  const std::optional<std::string> heading = next_filled(in);
  if (heading) ids = heading_ids(*heading);
  if (static_cast<int>(ids.size()) > columns) {
    con.say(" *** line " + std::to_string(in.number()) + ": the heading holds " +
            std::to_string(ids.size()) + " ids for " + std::to_string(columns) +
            " columns; the first " + std::to_string(columns) + " are taken: \"" +
            std::string(trim_right(*heading)) + "\"");
  }
  if (static_cast<int>(ids.size()) >= columns) return true;
  return rdmcol_error(con,
                      "Error reading the heading record: fewer ids than columns (ids read: " +
                          std::to_string(ids.size()) + ", columns given: " +
                          std::to_string(columns) + "; the first id heads the years)",
                      heading ? "line " + std::to_string(in.number()) + ": \"" +
                                    std::string(trim_right(*heading)) + "\""
                              : "the file ends before a heading record");
}

// A data record of a multi-column file as text fields, one per column, with its line in the
// file; each field keeps the item as the record holds it, for the messages.
struct Row {
  int line = 0;
  std::vector<ListItem> items;
  std::vector<std::string> fields;  // the items in 8 characters, as they are read
};

// Reads every data record after the heading into `table`; false, after the message, when a
// record holds more or fewer fields than `columns`, when a blank record stands before it
// (a record lost there would take a series' first or last value with it unseen), or when
// the records pass the year limit.
bool read_rows(RecordStream& in, Console& con, int columns, std::vector<Row>& table) {
  for (int before = in.number(); std::optional<std::string> record = next_filled(in);) {
    stop_if_interrupted();
    if (in.number() > before + 1) {
      return rdmcol_error(con, "Error reading record " + std::to_string(in.number()) + ": line " +
                                   std::to_string(before + 1) +
                                   " is blank between two records of the data");
    }
    before = in.number();
    Row row{in.number(), list_fields(*record), {}};
    // A field split by a damaged character would move every field after it to the next
    // column: a record holds as many fields as the file has columns.
    if (static_cast<int>(row.items.size()) != columns) {
      return rdmcol_error(con,
                          "Error reading record " + std::to_string(in.number()) + ": " +
                              (static_cast<int>(row.items.size()) < columns ? "fewer" : "more") +
                              " fields than columns",
                          "line " + std::to_string(in.number()) + ": \"" +
                              std::string(trim_right(chomp(*record))) + "\"");
    }
    if (static_cast<int>(table.size()) == kMaxYears) {
      return rdmcol_error(con, Layout("('*** data records exceed maximum allowable ',"
                                      "'length: ',i5,' max ***')")
                                       .write(kMaxYears) +
                                   "\n    the file holds more than " + std::to_string(kMaxYears) +
                                   " records of years after its heading:\n    " +
                                   split_by_years(kMaxYears));
    }
    for (const ListItem& item : row.items) row.fields.push_back(field(item.text, kFieldWidth));
    table.push_back(std::move(row));
  }
  return true;
}

// Adds the series of column `column` (0-based, after the years) of `table` to `set`: from
// its first field that is not the sentinel to its last, a sentinel between them a missing
// year. False, after the message, when a value or a year cannot be read or held, or when the
// years of the series' records do not follow one another: a year damaged, or a record lost,
// would move values to other years.
bool store_column(Console& con, const std::vector<Row>& table, std::size_t column,
                  const std::string& sentinel, const std::string& id, SeriesSet& set) {
  const char* kBadValue = "Error reading y values check sentinel if ******* enter *";
  const char* kBadYear = "Error reading time steps";
  std::vector<float> values;
  int first_year = 0;
  long long previous = 0;  // the year of the latest record since the series' first value
  for (const Row& row : table) {
    const std::vector<std::string>& fields = row.fields;
    const std::optional<long long> year = list_integer(trim_right(fields[0]));
    if (is_sentinel(fields[column], sentinel)) {
      // A year that does not read leaves `previous` behind: the next value is refused.
      if (!values.empty() && year) previous = *year;
      continue;
    }
    const std::string_view text = trim_right(fields[column]);
    const std::optional<double> v = list_real(text);
    const std::string place = item_place(row.line, row.items[column]);
    if (!v) return rdmcol_error(con, kBadValue, place);
    const float kept = *list_single(text);
    if (!is_measurement(kept)) {
      return rdmcol_error(con, not_a_measurement(place, decimal_text(text), kept));
    }
    if (!year) return rdmcol_error(con, kBadYear, item_place(row.line, row.items[0]));
    if (!year_within_limits(*year)) return rdmcol_error(con, year_outside(row.line, *year));
    if (values.empty()) {
      first_year = static_cast<int>(*year);
    } else if (*year != previous + 1) {
      return rdmcol_error(con, kBadYear,
                          item_place(row.line, row.items[0]) +
                              ": the years of a series' records follow one another, and the "
                              "record before it is of " +
                              std::to_string(previous));
    }
    values.resize(count(*year - first_year), kMissing);  // a sentinel between values
    values.push_back(kept);
    previous = *year;
  }
  set.add(id, first_year, std::move(values));
  return true;
}

}  // namespace

void too_many_series(Console& con, int number, std::string_view id) {
  con.say(too_many_series(kMaxSeriesPelliform, number, id));
}

void too_long(Console& con, const std::string& id, int first_year, int n) {
  con.say(series_too_long(id, first_year, n, kMaxYears));
}

bool within_limits(const SeriesSet& set, Console& con) {
  if (set.count() > kMaxSeriesPelliform) {
    too_many_series(con, set.count(), "");
    return false;
  }
  if (set.count() > 0 && set.summary.span() > kMaxYears) {
    con.say(span_too_long(set.summary.first, set.summary.last, kMaxYears));
    return false;
  }
  return true;
}

bool is_sentinel(const std::string& field8, const std::string& sentinel8) {
  if (field8 == sentinel8) return true;
  auto stars = [](const std::string& s) {
    const std::string_view t = trim_right(s);
    return !t.empty() && t.find_first_not_of('*') == std::string_view::npos;
  };
  return stars(field8) && stars(sentinel8);
}

bool rd1col(RecordStream& in, Console& con, SeriesSet& set) {
  const std::deque<Entry> entries = filled_entries(in);
  if (const std::string fault = record_fault(entries); !fault.empty()) {
    con.say(fault);
    con.pause(" Hit return to continue");
    return false;
  }
  const std::size_t widest = widest_value(entries);
  const bool whole_in_file = whole_values(entries);
  std::size_t k = 0;
  while (k < entries.size()) {
    stop_if_interrupted();
    const int number = set.count() + 1;
    // The id record.
    const Entry& id_entry = entries[k++];
    const std::string& id_text = id_entry.item.text;
    const std::string id = field(id_text, kFieldWidth);
    if (number > kMaxSeriesPelliform) {
      too_many_series(con, number, id);
      return false;
    }

    // The first-year record.
    const char* kNoYear = "Rd1col: Error reading series IYR value";
    if (k == entries.size()) {
      return rd1col_error(con,
                          std::string(kNoYear) + "\n        the file ends after the id on line " +
                              std::to_string(id_entry.line),
                          id, number);
    }
    const Entry& year_entry = entries[k++];
    const std::optional<long long> year = list_integer(year_entry.item.text);
    if (!year) {
      return rd1col_error(
          con, std::string(kNoYear) + "\n        " + item_place(year_entry.line, year_entry.item),
          id, number);
    }
    if (!year_within_limits(*year)) {
      return rd1col_error(con, "Rd1col: " + year_outside(year_entry.line, *year), id, number);
    }

    // One value per record, until a record is not a number or starts the next series;
    // each value's year and size are checked as it is read. Values past the year limit are
    // counted for the message but not kept.
    std::vector<float> values;
    ValuesSoFar so_far{.whole_in_file = whole_in_file};
    for (; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      const std::optional<double> v = list_real(e.item.text);
      if (!v && !told_apart(e.item.text, id_text, widest, so_far)) {
        return rd1col_error(con, damaged_value(e, id_entry), id, number);
      }
      if (!v) break;  // the next series' id record
      const SeriesStart start = starts_series(entries, k, id_text, so_far);
      if (start == SeriesStart::yes) break;
      if (start == SeriesStart::unclear)
        return rd1col_error(con, unclear_start(entries, k), id, number);
      const float kept = *list_single(e.item.text);
      const std::string fault = value_fault(e, kept, *year + so_far.count);
      if (!fault.empty()) return rd1col_error(con, fault, id, number);
      if (list_integer(e.item.text)) ++so_far.whole_count;
      so_far.largest = std::max(so_far.largest, kept);
      if (++so_far.count <= kMaxYears) values.push_back(kept);
    }
    if (so_far.count > kMaxYears) {
      too_long(con, id, static_cast<int>(*year), so_far.count);
      return false;
    }
    set.add(id, static_cast<int>(*year), std::move(values));
  }
  set.summary = set.span_of_series();
  return true;
}

bool rdmcol(RecordStream& in, Console& con, SeriesSet& set) {
  const int columns = column_count(con);
  con.say("");
  con.say("Enter the sentinal value or character used to ");
  con.prompt("pad the records [can not be spaces, if ******* enter *] : ");
  const std::string sentinel = field(con.read_line(), kFieldWidth);
  const int series = columns - 1;
  if (series > kMaxSeriesPelliform) {
    too_many_series(con, series, "");
    return false;
  }
  std::vector<std::string> ids;
  std::vector<Row> table;
  if (!read_heading(in, con, columns, ids) || !read_rows(in, con, columns, table)) return false;
  for (int c = 2; c <= columns; ++c) {
    stop_if_interrupted();
    if (!store_column(con, table, at(c), sentinel, ids[at(c)], set)) return false;
  }
  set.summary = set.span_of_series();
  return true;
}

}  // namespace dendro
