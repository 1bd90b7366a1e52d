#include "series/core_save.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "series/compact.h"
#include "series/files/interrupts.h"
#include "series/index.h"
#include "series/layout.h"
#include "series/text.h"
#include "series/tucson.h"

namespace dendro {

namespace {

constexpr int kLongestColumnLine = 8998;  // 6 + 9 x 999 series
constexpr std::string_view kMissingField = " -9.9900";
constexpr std::string_view kMissingDot = "   .    ";

// The values of series i, from its first to its last year, in the aligned matrix.
std::span<float> stored_values(Tsi1& tsi1, int i) {
  const SeriesYears& set = tsi1.year_row(tsi1.count + 1);
  const SeriesYears& row = tsi1.year_row(i);
  const long long offset = static_cast<long long>(row.ify) - set.ify;
  const long long n = static_cast<long long>(row.ily) - row.ify + 1;
  if (n < 1) return {};
  if (offset < 0 || offset + n > tsi1.rows) {
    throw std::out_of_range("sis: series " + std::to_string(i) +
                            " lies outside the aligned series matrix");
  }
  return tsi1.column(i).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
}

// A missing value shows as a period, so that programs reading the columns see a gap. The
// fields are found by their text after a blank, as a value too wide for its field moves
// the fields after it; a real value of -19.99 ("-19.9900") is not one of them.
void dot_missing(std::string& line) {
  constexpr std::size_t kFirstField = 7;  // after the year and its separator
  for (std::size_t at = line.find(kMissingField, kFirstField); at != std::string::npos;
       at = line.find(kMissingField, at + kMissingField.size())) {
    const std::size_t end = at + kMissingField.size();
    if (line[at - 1] == ' ' && (end == line.size() || line[end] == ' ')) {
      line.replace(at, kMissingDot.size(), kMissingDot);
    }
  }
}

void save_columns(std::ostream& out, Tsi1& tsi1, int code, Console& console) {
  if (6 + 9LL * tsi1.count > kLongestColumnLine) {
    console.say("*** too many series to store in column mode ***");
    return;
  }
  std::vector<int> saved;
  int first = 0, last = 0;
  for (int i = 1; i <= tsi1.count; ++i) {
    const SeriesYears& row = tsi1.year_row(i);
    if (row.ics != 1) continue;
    if (saved.empty() || row.ify < first) first = row.ify;
    if (saved.empty() || row.ily > last) last = row.ily;
    saved.push_back(i);
  }
  if (saved.empty()) return;

  const std::string_view separator = code == save::spaces ? " " : code == save::tabs ? "\t" : ",";
  std::vector<Value> head;
  for (int i : saved) {
    if (code != save::spaces) head.emplace_back(separator);
    head.emplace_back(std::string_view(tsi1.ids[at(i)]));
  }
  const Layout head_layout(code == save::spaces ? "('  year',1000(1x,a8))"
                                                : "(' year',1000(a,a8))");
  out << head_layout.write_values(head) << '\n';

  const int set_first = tsi1.year_row(tsi1.count + 1).ify;
  // A value too wide for eight columns (an index of 2270 about a curve near zero) keeps
  // its digits, with fewer decimals or in a wider field, rather than turning into asterisks.
  const Layout line_layout("(i6,1000(a,f8.4>))");
  std::vector<Value> fields;
  for (int year = first; year <= last; ++year) {
    stop_if_interrupted();  // a line holds every series
    fields.clear();
    fields.emplace_back(static_cast<long long>(year));
    const int row = year - set_first + 1;
    for (int i : saved) {
      fields.emplace_back(separator);
      fields.emplace_back(static_cast<double>(tsi1.at(row, i)));
    }
    std::string line = line_layout.write_values(fields);
    if (code == save::spaces) dot_missing(line);
    out << line << '\n';
  }
}

// The first console line of a series left out of a save.
void say_series_left_out(Console& console, std::string_view file, std::string_view id) {
  console.say(" *** series " + std::string(trim_right(id)) + " is left out of " +
              std::string(file) + ":");
}

// How a record save writes a value: the decadal records in thousandths, the compact format
// as an integer times 10^-exponent, the exponent datw scales the series by (compact_scale).
struct Scale {
  bool compact = false;
  int exponent = 3;

  // Whether v is written below 0: rounded, halves away from 0.
  bool below_zero(float v) const {
    return compact ? static_cast<double>(v) * std::pow(10.0, exponent) <= -0.5
                   : nint(v * 1000.0f) < 0;
  }
};

constexpr Scale kThousandths{};

// The first value of a later stage's series that the save writes below 0 and that is not
// the mark of a year without a value (a residual index, an outlier). The record saves (1 to
// 4) cannot hold it: every reader of the programs takes a value below 0 in a data file for
// a missing ring. A value that rounds to 0 as written (-0.0003 in thousandths) is a 0. In
// the measurements as read every value below 0 is one.
std::optional<std::size_t> below_zero(std::span<const float> values, MissingValues rule,
                                      Scale scale) {
  if (rule == MissingValues::below_zero) return std::nullopt;
  const auto it = std::find_if(values.begin(), values.end(),
                               [scale](float v) { return !is_missing(v) && scale.below_zero(v); });
  if (it == values.end()) return std::nullopt;
  return static_cast<std::size_t>(it - values.begin());
}

// The save codes that hold the series left out of another.
void say_where_kept(Console& console, std::span<const float> values, MissingValues rule) {
  const bool rings = !ring_misfit(values) && !below_zero(values, rule, kThousandths);
  console.say(rings ? "     core series save 1 (ring-width records) or 5 to 7 (columns) holds it"
                    : "     core series save 5 to 7 (columns) holds it");
}

// A series as a save checks it: the values it would write (`written`, the first of them in
// `first_year`) within the whole series (`values`, by which the saves that hold it are
// named), and which of them are missing (`rule`).
struct SeriesToSave {
  std::string_view file, id;
  std::span<const float> values, written;
  int first_year = 0;
  MissingValues rule = MissingValues::marked;
  Scale scale = kThousandths;
};

// A series with a value that the records cannot hold is left out of the save rather than
// written as asterisks or as another value: one below 0 (it would read back as a missing
// ring), or the first outside the records' range (`outside`, the range named by `records`,
// as "index records (0 to 9.989)"): in the index records 9.990 and up, which read back as
// the fill that ends a series or do not fit; in the ring-width records 100 and up, which
// would join the value before it. The console says which value and which saves hold it.
// True when it is left out.
bool left_out(Console& console, const SeriesToSave& s, std::optional<std::size_t> outside,
              std::string_view records) {
  const std::optional<std::size_t> below = below_zero(s.written, s.rule, s.scale);
  if (!below && !outside) return false;
  const bool is_below = below && (!outside || *below <= *outside);
  const std::size_t at = is_below ? *below : *outside;
  const int year = s.first_year + static_cast<int>(at);
  say_series_left_out(console, s.file, s.id);
  // A value below 0 that three decimals would show as -0.000 (the compact format writes it
  // below 0 from -0.000005: it scales a series by 10^5 at most) shows six.
  const bool shows_below = kThousandths.below_zero(s.written[at]);
  console.say(is_below ? Layout(shows_below ? "('     its value ',f0.3,' in ',i0,' is below 0, "
                                              "which reads back as a missing ring')"
                                            : "('     its value ',f0.6,' in ',i0,' is below 0, "
                                              "which reads back as a missing ring')")
                             .write(s.written[at], year)
                       : Layout("('     its value ',f0.3,' in ',i0,' does not fit the ',a)")
                             .write(s.written[at], year, records));
  say_where_kept(console, s.values, s.rule);
  return true;
}

// Writes a series in the index records (mode iw or qz) with every sample depth 1. A
// missing value must read back as missing: before the first present value and after the
// last the records hold the fill (the series then begins and ends with its present values),
// but the reader ends a series at its first fill, so a series with a missing value between
// two present ones is left out, as is one without a present value.
void save_index(std::ostream& out, TucsonMode mode, SeriesToSave s, std::string_view kind_tag,
                Console& console) {
  const auto missing = [rule = s.rule](float v) {
    return rule == MissingValues::below_zero ? v < 0 : is_missing(v);
  };
  const auto first = std::find_if_not(s.values.begin(), s.values.end(), missing);
  if (first == s.values.end()) {
    say_series_left_out(console, s.file, s.id);
    console.say("     it holds no value that is not missing");
    return;
  }
  const auto last = std::find_if_not(s.values.rbegin(), s.values.rend(), missing).base();
  const int present_from = s.first_year + static_cast<int>(first - s.values.begin());
  if (const auto gap = std::find_if(first, last, missing); gap != last) {
    say_series_left_out(console, s.file, s.id);
    console.say(Layout("('     its value in ',i0,' is missing, and the index records ',"
                       "'leave a year out only before a series or after it')")
                    .write(present_from + static_cast<int>(gap - first)));
    say_where_kept(console, s.values, s.rule);
    return;
  }
  s.written = std::span<const float>(first, last);
  s.first_year = present_from;
  if (left_out(console, s, index_misfit(s.written, {}), "index records (0 to 9.989)")) return;
  const std::vector<int> depth(s.written.size(), 1);
  trrw_write(out, mode, s.id, present_from, s.written, depth, kind_tag);
}

}  // namespace

void sis(std::ostream& out, std::string_view file, Tsi1& tsi1, int code, std::string_view kind_tag,
         Console& console, MissingValues missing) {
  if (code >= save::spaces && code <= save::commas) {
    save_columns(out, tsi1, code, console);
    return;
  }
  if (code < save::tucson_rings || code > save::compact) return;
  for (int i = 1; i <= tsi1.count; ++i) {
    stop_if_interrupted();
    const SeriesYears& row = tsi1.year_row(i);
    if (row.ics != 1) continue;
    const std::span<const float> values = stored_values(tsi1, i);
    const SeriesToSave s{file, tsi1.ids[at(i)], values, values, row.ify, missing};
    switch (code) {
      case save::tucson_rings:
        if (left_out(console, s, ring_misfit(values), "ring-width records (-9.998 to 99.999)")) {
          break;
        }
        trrw_write(out, TucsonMode::mw, s.id, row.ify, values, {}, kind_tag);
        break;
      case save::tucson_index:
      case save::mib_index:
        save_index(out, code == save::tucson_index ? TucsonMode::iw : TucsonMode::qz, s, kind_tag,
                   console);
        break;
      default: {
        SeriesToSave compact = s;
        compact.scale = {true, compact_scale(values)};
        if (left_out(console, compact, std::nullopt, "")) break;
        datw(out, s.id, values, row.ify, kind_tag);
        break;
      }
    }
  }
}

MiaResult mia(std::span<const float> values, int first_year, int transformation) {
  MiaResult r;
  r.presence.assign(values.size(), 1);
  for (std::size_t j = 0; j < values.size(); ++j) {
    const bool missing = values[j] < 0 || (transformation > 0 && values[j] <= 0);
    if (!missing) continue;
    r.presence[j] = 0;
    ++r.missing;
    const int year = first_year + static_cast<int>(j);
    if (r.gaps.empty() || year - r.gaps.back().last >= 2) {
      r.gaps.push_back({year, year});
    } else {
      r.gaps.back().last = year;
    }
  }
  return r;
}

void write_gap_report(std::ostream& out, const MiaResult& gaps, int series_number,
                      std::string_view id) {
  if (gaps.missing == 0) return;
  std::vector<long long> pairs;  // first and last year of each gap
  for (const YearRun& g : gaps.gaps) {
    pairs.push_back(g.first);
    pairs.push_back(g.last);
  }
  out << Layout("(i12,7x,a8,7x,'missing values found:',i4,' in',i4,' gaps')")
             .write(series_number, field(id, 8), gaps.missing, static_cast<int>(gaps.gaps.size()))
      << '\n';
  // A gap in years that five columns cannot hold widens the year fields of its report; the
  // "/" and the blank before each year keep them apart.
  const std::string year = year_descriptor(gaps.gaps.front().first, 5, 0);
  out << Layout("((13x,'/',4(" + year + ",1x," + year + ",' /')))").write(pairs) << '\n';
  out << Layout("(7x,a)").write(std::string(68, '-')) << '\n';
}

}  // namespace dendro
