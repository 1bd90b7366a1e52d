// The mib pex tree-ring reader (rinfrn, declared with the compact readers in compact.h).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "series/compact.h"
#include "series/layout.h"
#include "series/record_class.h"
#include "series/text.h"

namespace dendro {

namespace {

constexpr int kMaxMibErrors = 5;

std::string trimmed(std::string_view s) { return std::string(trim_right(s)); }

// The slots of a mib pex decade record: slot k (0 to 9) holds a value in the four columns
// from 11 + 7k, read as hundredths, and its count in the three after them.
int mib_slot_column(int slot) { return 11 + 7 * slot; }

// The first year of the decade of `year` (-20 for -15).
int decade_start(int year) { return year - 10 + decade_slots(year); }

// Why a mib pex decade record stands out of place, empty when it does not: columns 7-10 give
// a year outside the decade from `decade` whose values the reader takes from it (the first
// record gives its series' first year or its decade's start). A record written twice, or one
// lost, would have the years after it read from the wrong records. A year that does not
// read is passed over, as the format's reading passes over these columns.
std::string out_of_place(std::string_view record, int decade) {
  std::vector<Field> year;
  try {
    year = Layout("(6x,i4)").read(record, 1, FieldReading::exact);
  } catch (const ReadError&) {
    return "";
  }
  const int y = static_cast<int>(year[0].integer);
  if (year[0].beyond_end || decade_start(y) == decade) return "";
  return describe_field(record, 7, 4) + " give a year outside " + std::to_string(decade) + " to " +
         std::to_string(decade + 9) + ", the years of the values read from it: a record " +
         "written twice, or one lost";
}

// Reads the n = s.n values of the series whose header `s` holds from the decade records
// that follow it, with their counts as the depth. The first record begins with the slots of
// the years before the first year in its decade, which hold no value of the series and are
// not read. Every field read holds its number as the format writes it, a whole number
// (FieldReading::whole): "6 8" is no 6.78, nor a blank 0, nor "1.34" 12.34. `last` gets each
// record as it is read; `refuse` stops the run.
template <class Refuse>
void read_mib_decades(RecordStream& in, SeriesRead& s, std::string& last, const Refuse& refuse) {
  const int skip = s.first_year - decade_start(s.first_year);  // slots before the first year
  const Layout decade("(10x,10(f4.2,i3))");
  const Layout first_decade("(t" + std::to_string(mib_slot_column(skip)) + ",10(f4.2,i3))");
  const int last_year = s.first_year + s.n - 1;
  s.values.reserve(static_cast<std::size_t>(s.n));
  s.depth.reserve(static_cast<std::size_t>(s.n));
  for (int slot = skip, year = s.first_year; year <= last_year; slot = 0) {
    std::optional<std::string> data = in.next();
    if (!data) {
      refuse("the file ends after this line, before the value of " + std::to_string(year) +
             " (the series runs to " + std::to_string(last_year) + ")");
    }
    last = *data;
    const std::string misplaced = out_of_place(last, year - slot);
    if (!misplaced.empty()) refuse(misplaced);
    const int here = std::min(10 - slot, last_year - year + 1);
    std::vector<Field> f;
    try {
      f = (year == s.first_year ? first_decade : decade)
              .read(last, static_cast<std::size_t>(2 * here), FieldReading::whole);
    } catch (const ReadError& e) {
      refuse(describe_field(last, e.column, e.width) + " " + e.fault);
    }
    for (int j = 0; j < here; ++j, ++year) {
      const Field& value = f[static_cast<std::size_t>(2 * j)];
      const Field& count = f[static_cast<std::size_t>(2 * j + 1)];
      if (value.beyond_end || count.beyond_end) {
        const int column = mib_slot_column(slot + j) + (value.beyond_end ? 0 : 4);
        refuse("the record ends before column " + std::to_string(column) + ", where the " +
               (value.beyond_end ? "value" : "count") + " of " + std::to_string(year) +
               " would be");
      }
      s.values.push_back(value.real_single);
      s.depth.push_back(static_cast<int>(count.integer));
    }
  }
}

}  // namespace

SeriesRead rinfrn(RecordStream& in, int& series_number, Console& console, int max_years) {
  SeriesRead s;
  int errors = 0;
  for (;;) {
    std::optional<std::string> record = in.next();
    if (!record) return end_of_data(s, series_number);
    const std::string r80 = record->substr(0, 80);  // the reader looks no further
    const MibHeader h = classify_mib_header(r80);
    if (h.kind == RecordClass::blank) continue;
    if (h.kind == RecordClass::damaged) {
      pause_and_stop(console,
                     " *** error reading tree-ring data in mib pex data format: "
                     "header\n line: " +
                         trimmed(r80) + "\n line " + std::to_string(in.number()) + ": " + h.reason);
    }
    if (h.kind == RecordClass::title) {
      if (++errors == 1) first_title(console, s, r80);
      if (errors > kMaxMibErrors) pause_and_stop(console, " *** too many read errors in rinfrn");
      continue;
    }
    s.id = field(h.id, 8);
    s.first_year = h.first_year;
    // The message of every fault in the series: the series, the record, where and why.
    std::string last = r80;
    auto refuse = [&](const std::string& why) {
      pause_and_stop(console, " *** error reading tree-ring data in mib pex data format: series " +
                                  s.id.substr(0, 6) + "\n line: " + trimmed(last) + "\n line " +
                                  std::to_string(in.number()) + ": " + why);
    };
    const long long n = static_cast<long long>(h.last_year) - h.first_year + 1;
    if (n < 1) {
      // A last year before the first would read as the end of the data.
      refuse("the last year " + std::to_string(h.last_year) + " comes before the first year " +
             std::to_string(h.first_year));
    }
    s.n = static_cast<int>(n);
    if (s.n > max_years) return s;  // too long: the caller reports it
    read_mib_decades(in, s, last, refuse);
    series_number = std::max(series_number, 0) + 1;
    return s;
  }
}

}  // namespace dendro
