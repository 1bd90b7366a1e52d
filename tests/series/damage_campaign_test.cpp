// Damaged copies of real tucson files: one, two and three characters of a record changed
// (letters, other digits, blanks, signs, points and exponent letters, alone or side by side in
// one field, ids and years among them), records cut short, and three and four values lettered,
// at the first record of the first and of a later series, at middle and last records and at
// series of one record. Every copy is refused naming a line, read exactly as the clean file,
// or read with only what the damage changed: the values of the fields it changed, in their
// years, or the id or year of a series of that one record. An index record whose year becomes
// another that leaves whole decades out next to it reads as the records the programs write for
// decades without series (index_block.h): such copies are counted apart, and keep every value
// of the clean file in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "series/index.h"
#include "series/records.h"
#include "series/store.h"
#include "series/text.h"
#include "series/tucson.h"

namespace dendro {
namespace {

// keny002.rwl (title records, RAG29A, RAG31B's first and later records as RAG31C, RAG30B's
// last as a series of one record), th001.rwl (DOIK06, in thousandths, cut at 1919) and
// cana165.rwl (HLL569 in its years before -999, cut at -989).
const std::vector<std::string> kRings = {
    "RAG    1 Ragati Forest Station  Nyeri District               PRMA               ",
    "RAG    2 Kenya        Previa maxima     2010M -0035+03703    __    1935 1994    ",
    "RAG    3 D.Stahle  J.Maingi  M.Munyao                                           ",
    "RAG29A  1953   738   670   535   302   389   361   389                  ",
    "RAG29A  1960   401   484   511   799   620   637   685   533   726   567",
    "RAG29A  1970   406   301   453   462   445   417   211   288   286   360",
    "RAG29A  1980   297   417   421   390   170   181    94   319   203   386",
    "RAG29A  1990   444   461   314   278   256   999                        ",
    "RAG29B  1990   432   417   365   486   358   999                        ",
    "RAG31C  1959   566",
    "RAG31C  1960   386   442   481   713   559   632   520   465   577   453",
    "RAG31C  1970   349   166   389   565   392   240   329   333   245   285",
    "RAG31C  1980   999",
    "DOIK06  1898  7620  7142",
    "DOIK06  1900  6898  8180  6618  6228  5938  9216  4960  5386  4500  8220",
    "DOIK06  1910  6554  5890  3434  3692  2578  2658  2290  2324  2168  1632",
    "DOIK06  1920 -9999",
    "HLL569 -1017   233   408   416   472   462   454   405",
    "HLL569 -1010   415   361   277   308   343   364   348   267   220   268",
    "HLL569 -1000   269   242   218   230   299   264   272   232   254   240",
    "HLL569  -990   245   245   999",
};
const std::vector<int> kRingTargets = {4, 6, 8, 9, 10, 14, 17, 18, 19, 20, 21};  // 1-based

// Tucson2.crn (its title records and first records, the decade 1840 cut at 1845 and its
// last record as a chronology of one record), blocks as both programs write them, a
// chronology of one full decade, and kalder's raw chronology of cana165.rwl in its years
// before -999 (cut at -989).
const std::vector<std::string> kIndex = {
    "REA    1 FLOMATON NATURAL AREA                               PIPA               ",
    "REA    2 ALABAMA      LONGLEAF PINE     0063M +3101-08715          1814 1995    ",
    "REA    3 JOHN KUSH, NEIL PEDERSON AND RALPH MELDAHL                             ",
    "REAMSS18149990  09990  09990  09990  01055  1 661  1 849  2 942  3 748  31142  4",
    "REAMSS18201164  51088  5 787  5 951  51084  51224  51116  71008  71241  71135 10",
    "REAMSS1830 830 101033 101009 101302 101216 12 923 121038 121002 121057 12 874 12",
    "REAMSS1840 954 12 939 121268 121001 121069 13 996 149990  09990  09990  09990  0",
    "REA.rwl -- no data title --                             1st itrdb line missing  std",
    "REA.rwl -- no data title --                             2nd itrdb line missing  std",
    "REA.rwl -- no data title --                             3rd itrdb line missing  std",
    "REAONE1990 993 401530 40 888 40 756 40 890 401224 409990  09990  09990  09990  0  std",
    "REA.rwl -- no data title --                             1st itrdb line missing  res",
    "REA.rwl -- no data title --                             2nd itrdb line missing  res",
    "REA.rwl -- no data title --                             3rd itrdb line missing  res",
    "REAFUL19701224 401005 40 740 40 986 40 813 40 915 40 580 401116 40 785 401033 40  res",
    "REAFUL19809990  09990  09990  09990  09990  09990  09990  09990  09990  09990  0  res",
    "REA.rwl -- no data title --                             1st itrdb line missing  raw",
    "REA.rwl -- no data title --                             2nd itrdb line missing  raw",
    "REA.rwl -- no data title --                             3rd itrdb line missing  raw",
    "cana1-10419990  09990  09990  09990  09990  09990  09990  09990  09990  02230  1  raw",
    "cana1-10402940  15340  15470  15460  15360  16110  15100  13670  24370  24540  2  raw",
    "cana1-10304500  34565  44395  44340  43710  44400  44165  44085  44755  44715  4  raw",
    "cana1-10204085  44255  44450  44390  54260  54160  54310  53735  63813  63641  6  raw",
    "cana1-10103143  82985  82336  82709  82900  83148  83132  82827  82435  82686  8  raw",
    "cana -10002312  92303  92462  92335  92603  92162  92259  91891  91968  91827 10  raw",
    "cana16-9901828 102047 109990  09990  09990  09990  09990  09990  09990  09990  0  raw",
};
const std::vector<int> kIndexTargets = {4, 5, 7, 11, 15, 16, 20, 22, 25, 26};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

struct Outcome {
  std::vector<SeriesRead> series;
  bool refused = false;
  std::string text;
  std::string notes;  // what the reading showed: titles and notes, one a line
};

Outcome read_file(const std::string& text, TucsonMode mode) {
  Outcome out;
  std::istringstream in(text);
  RecordStream records(in);
  TucsonFile file;
  for (int k = 0; k < 100; ++k) {
    TucsonReading r = read_tucson_series(records, mode, file);
    for (const TucsonMessage& m : r.messages) out.notes += m.text + "\n";
    if (r.end != TucsonEnd::series) {
      out.refused = r.end != TucsonEnd::header_driven;
      out.text = r.text;
      return out;
    }
    if (r.series.n == kEndOfData) break;
    out.series.push_back(std::move(r.series));
  }
  return out;
}

struct Damage {
  int line = 0;
  std::vector<std::pair<int, char>> changes;  // column (1-based), new character
  int cut = 0;                                // the record cut after this column (0: whole)
};

std::string damaged(const std::string& record, const Damage& d) {
  std::string copy = record;
  for (auto [column, c] : d.changes) copy[at(column)] = c;
  if (d.cut > 0) copy.resize(count(d.cut));
  return copy;
}

// The fields of a data record that a damage changes, by the record's clean layout: its id
// (8 or 6 columns, one or two fewer before -999), its year, and its value slots.
struct Fields {
  bool rings;
  int id_columns, year_end, first, width, year;
  Fields(const std::string& record, bool r)
      : rings(r),
        id_columns(r ? 8 : 6),
        year_end(r ? 12 : 10),
        first(r ? 13 : 11),
        width(r ? 6 : 7),
        year(0) {
    while (record[at(id_columns)] == '-' || record[at(id_columns - 1)] == '-') --id_columns;
    year = std::stoi(record.substr(count(id_columns), count(year_end - id_columns)));
  }
  // The year of the value in `column` (slot k of a ring-width record is the record's year + k,
  // of an index record its decade's), or nothing outside the value fields.
  std::optional<int> value_year(int column) const {
    if (column < first || column >= first + 10 * width) return std::nullopt;
    return (rings ? year : year - (year % 10 + 10) % 10) + (column - first) / width;
  }
};

struct Touched {
  bool id = false, year = false;
  std::set<int> years;  // years of the value fields changed
};

// The items of a ring-width record's value columns that blanks part, as first and last
// column: a record whose fields split digits may be read by them.
std::vector<std::pair<int, int>> items_of(const std::string& record) {
  std::vector<std::pair<int, int>> items;
  for (int column = 13; column <= static_cast<int>(record.size()); ++column) {
    if (record[at(column)] == ' ') continue;
    if (items.empty() || items.back().second != column - 1) items.push_back({column, column});
    items.back().second = column;
  }
  return items;
}

Touched touched_by(const Damage& d, const std::string& record, const Fields& l) {
  Touched t;
  const std::string copy = damaged(record, d);
  const std::vector<std::pair<int, int>> items = items_of(copy);
  for (int column = 1; column <= static_cast<int>(record.size()); ++column) {
    if (column <= static_cast<int>(copy.size()) && record[at(column)] == copy[at(column)]) continue;
    t.id = t.id || column <= l.id_columns;
    t.year = t.year || (column > l.id_columns && column <= l.year_end);
    if (const auto y = l.value_year(column)) t.years.insert(*y);
    for (std::size_t k = 0; l.rings && k < items.size(); ++k) {
      if (column >= items[k].first && column <= items[k].second) {
        t.years.insert(l.year + static_cast<int>(k));
      }
    }
  }
  return t;
}

// True when a ring-width record holds a value whose digits do not stand right-justified in
// their field (they end early, or a blank parts them): read so, it must be named.
bool out_of_columns(const std::string& record) {
  for (int column = 13; column + 5 <= 72; column += 6) {
    const std::string field = record.size() >= count(column) ? record.substr(at(column), 6) : "";
    const std::string_view digits = trim(field);
    if (digits.empty() || digits == "999" || digits == "-9999") continue;
    if (field.size() < 6 || field.back() == ' ' || digits.find(' ') != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// True when a note names `line` ("line 4," "line 4:" "line 4 passed over").
bool named(const std::string& notes, int line) {
  const std::string at = "line " + std::to_string(line);
  return std::any_of(" ,:", " ,:" + 3, [&](char c) { return notes.find(at + c) != notes.npos; });
}

// True when `got` is `clean` but for what the damage changed: the values of the fields it
// changed, in the series of the damaged record; and, where it changed the id or the year, that
// series' id and first year, its values in their order (a series of that one record: any
// other would lose or gain years).
bool reads_as_damaged(const std::vector<SeriesRead>& clean, const std::vector<SeriesRead>& got,
                      const std::string& record, const Damage& d, const Fields& l) {
  const Touched t = touched_by(d, record, l);
  const std::string_view id = trim_right(std::string_view(record).substr(0, count(l.id_columns)));
  if (got.size() != clean.size()) return false;
  for (std::size_t k = 0; k < clean.size(); ++k) {
    const SeriesRead &a = clean[k], &b = got[k];
    // Ids agree in the columns that both hold (a year before -999 takes one or two).
    const std::string_view a_id = trim_right(a.id);
    const std::size_t common = std::min(a_id.size(), id.size());
    const bool own = a_id.substr(0, common) == id.substr(0, common);
    const bool renamed = own && (t.id || t.year);
    if (((a.id != b.id || a.first_year != b.first_year) && !renamed) || a.n != b.n) return false;
    for (std::size_t j = 0; j < a.values.size(); ++j) {
      const bool same = a.values[j] == b.values[j] && (l.rings || a.depth[j] == b.depth[j]);
      if (!same && !(own && t.years.count(a.first_year + static_cast<int>(j)) > 0)) return false;
    }
  }
  return true;
}

// True when an index record's damaged year left whole decades out before or after it: the
// one series that differs keeps its id and every value and depth of the clean one, in order,
// with years read as missing between them.
bool decades_left_out(const std::vector<SeriesRead>& clean, const std::vector<SeriesRead>& got,
                      const Touched& t) {
  if (t.year && t.years.empty() && got.size() == clean.size()) {
    int differing = 0;
    for (std::size_t k = 0; k < clean.size(); ++k) {
      const SeriesRead &a = clean[k], &b = got[k];
      if (a.id == b.id && a.first_year == b.first_year && a.n == b.n && a.values == b.values) {
        continue;
      }
      std::vector<float> values;
      std::vector<int> depth;
      for (std::size_t j = 0; j < b.values.size(); ++j) {
        if (is_missing(b.values[j])) continue;
        values.push_back(b.values[j]);
        depth.push_back(b.depth[j]);
      }
      if (a.id != b.id || values != a.values || depth != a.depth || b.n <= a.n) return false;
      ++differing;
    }
    return differing == 1;
  }
  return false;
}

bool identical(const std::vector<SeriesRead>& a, const std::vector<SeriesRead>& b) {
  const auto same = [](const SeriesRead& x, const SeriesRead& y) {
    return x.id == y.id && x.first_year == y.first_year && x.values == y.values &&
           x.depth == y.depth;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// True when a refusal names a line: "line " and a number.
bool names_a_line(const std::string& text) {
  for (auto at = text.find("line "); at != std::string::npos; at = text.find("line ", at + 1)) {
    if (at + 5 < text.size() && text[at + 5] >= '0' && text[at + 5] <= '9') return true;
  }
  return false;
}

struct Tally {
  int cases = 0, refused = 0, exact = 0, as_damaged = 0, named = 0, left_out = 0;
  std::vector<std::string> faults;
};

using Damages = std::vector<Damage> (*)(const std::string& record, int line, bool rings);

void campaign(const std::vector<std::string>& lines, const std::vector<int>& targets,
              TucsonMode mode, Damages damages, Tally& t) {
  const bool rings = mode == TucsonMode::mr;
  const Outcome clean = read_file(joined(lines), mode);
  ASSERT_FALSE(clean.refused) << clean.text;
  for (int line : targets) {
    const std::string& record = lines[at(line)];
    const Fields fields(record, rings);
    for (const Damage& d : damages(record, line, rings)) {
      std::vector<std::string> copy = lines;
      copy[at(line)] = damaged(record, d);
      if (copy == lines) continue;
      ++t.cases;
      const Outcome got = read_file(joined(copy), mode);
      // A series longer than the limit is refused by the series reader (trread).
      const bool too_long = std::any_of(got.series.begin(), got.series.end(),
                                        [](const SeriesRead& s) { return s.n > kMaxYears; });
      if ((got.refused && names_a_line(got.text)) || too_long) {
        ++t.refused;
      } else if (got.refused) {
        t.faults.push_back(copy[at(line)] + "  refused: " + got.text);
      } else if (reads_as_damaged(clean.series, got.series, record, d, fields)) {
        // A value read out of its columns is named: a digit may be lost there.
        const bool out = rings && out_of_columns(copy[at(line)]);
        if (identical(clean.series, got.series)) {
          ++t.exact;
        } else if (!out) {
          ++t.as_damaged;
        } else if (named(got.notes, line)) {
          ++t.named;
        } else {
          t.faults.push_back(copy[at(line)] + "  read out of its columns without a note");
        }
      } else if (!rings &&
                 decades_left_out(clean.series, got.series, touched_by(d, record, fields))) {
        ++t.left_out;
      } else {
        t.faults.push_back(copy[at(line)]);
      }
    }
  }
}

struct CampaignFile {
  const char* what;
  const std::vector<std::string>& lines;
  const std::vector<int>& targets;
  TucsonMode mode;
};
const CampaignFile kFiles[] = {{"ring widths", kRings, kRingTargets, TucsonMode::mr},
                               {"indices", kIndex, kIndexTargets, TucsonMode::ir}};

// Runs the damages on both files; every copy must be refused naming a line or read as above.
Tally run(Damages damages, const CampaignFile& f) {
  Tally t;
  campaign(f.lines, f.targets, f.mode, damages, t);
  std::printf(
      "%s: %d damaged copies, %d refused naming a line, %d read exactly, %d read with "
      "only the damaged fields changed, %d of them out of their columns and named, %d read with "
      "decades left out\n",
      f.what, t.cases, t.refused, t.exact, t.as_damaged + t.named, t.named, t.left_out);
  for (std::size_t k = 0; k < std::min<std::size_t>(t.faults.size(), 20); ++k) {
    ADD_FAILURE() << f.what << " read otherwise: " << t.faults[k];
  }
  EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " copies read otherwise";
  return t;
}

// The characters a damage puts in: a letter, a blank, a sign, a point, the exponent letters of
// a free read, and another digit ("5": the digit three on, where a digit stands).
constexpr char kKinds[] = {'x', '5', ' ', '-', '+', '.', 'e', 'E', 'd', 'q', 'D', 'Q'};

char other(const std::string& record, int column, char kind) {
  const char c = record[at(column)];
  if (kind == '5' && c >= '0' && c <= '9') return static_cast<char>('0' + (c - '0' + 3) % 10);
  return kind;
}

// Each column into each kind; "#" in column 80 (the mark of a header-driven series); a letter
// in a value with each kind in the id and the year; pairs of columns drawn at random.
std::vector<Damage> one_character_and_pairs(const std::string& record, int line, bool rings) {
  const int length = static_cast<int>(record.size());
  std::vector<Damage> out;
  for (int column = 1; column <= length; ++column) {
    for (char kind : kKinds) out.push_back({line, {{column, other(record, column, kind)}}});
  }
  if (length >= 80) out.push_back({line, {{80, '#'}}});
  const int value_column = rings ? 17 : 13;  // a digit of the first value field
  for (int column = 1; column <= (rings ? 12 : 10); ++column) {
    for (char kind : kKinds) {
      out.push_back({line, {{value_column, 'x'}, {column, other(record, column, kind)}}});
    }
  }
  std::mt19937 random(static_cast<unsigned>(line * 7919 + length));
  const auto kind = [&] { return kKinds[random() % sizeof kKinds]; };
  for (int k = 0; k < 150; ++k) {
    const int a = 1 + static_cast<int>(random() % static_cast<unsigned>(length));
    const int b = 1 + static_cast<int>(random() % static_cast<unsigned>(length));
    if (a != b)
      out.push_back({line, {{a, other(record, a, kind())}, {b, other(record, b, kind())}}});
  }
  return out;
}

// Two and three characters side by side, from every column, four draws each (fixed seed).
std::vector<Damage> characters_side_by_side(const std::string& record, int line, bool) {
  const int length = static_cast<int>(record.size());
  std::mt19937 random(static_cast<unsigned>(line * 104723 + 3));
  std::vector<Damage> out;
  for (int run : {2, 3}) {
    for (int column = 1; column + run - 1 <= length; ++column) {
      for (int draw = 0; draw < 4; ++draw) {
        Damage d{line, {}};
        for (int k = 0; k < run; ++k) {
          d.changes.push_back(
              {column + k, other(record, column + k, kKinds[random() % sizeof kKinds])});
        }
        out.push_back(d);
      }
    }
  }
  return out;
}

// The record cut after each of its columns.
std::vector<Damage> records_cut_short(const std::string& record, int line, bool) {
  std::vector<Damage> out;
  for (int column = 1; column < static_cast<int>(record.size()); ++column) {
    out.push_back({line, {}, column});
  }
  return out;
}

// Three and four digits of the value fields lettered (drawn with a fixed seed), each set
// with and without a digit of the year changed into another (1853 to 1813): the shape of the
// record stays that of data, which no count of damaged characters may turn into a title.
std::vector<Damage> lettered_values(const std::string& record, int line, bool rings) {
  const int year_end = rings ? 12 : 10;
  std::vector<int> values, year;
  for (int column = 1; column <= static_cast<int>(record.size()); ++column) {
    if (!std::isdigit(static_cast<unsigned char>(record[at(column)]))) continue;
    if (column > year_end) values.push_back(column);
    if (column > year_end - 4 && column <= year_end) year.push_back(column);
  }
  std::mt19937 random(static_cast<unsigned>(line * 104729 + 17));
  std::vector<Damage> out;
  for (std::size_t count : {3u, 4u}) {
    for (bool year_changed : {false, true}) {
      for (int draw = 0; draw < 8; ++draw) {
        std::shuffle(values.begin(), values.end(), random);
        Damage d{line, {}};
        for (std::size_t k = 0; k < std::min(count, values.size()); ++k) {
          d.changes.push_back({values[k], "xlOISB"[random() % 6]});
        }
        if (year_changed) {
          const int column = year[random() % year.size()];
          d.changes.push_back(
              {column, static_cast<char>('0' + (record[at(column)] - '0' + 4) % 10)});
        }
        out.push_back(d);
      }
    }
  }
  return out;
}

TEST(damage_campaign, one_character_and_pairs_of_characters) {
  for (const CampaignFile& f : kFiles) EXPECT_GT(run(one_character_and_pairs, f).cases, 9000);
}

TEST(damage_campaign, two_and_three_characters_side_by_side) {
  for (const CampaignFile& f : kFiles) EXPECT_GT(run(characters_side_by_side, f).cases, 4000);
}

TEST(damage_campaign, records_cut_short) {
  for (const CampaignFile& f : kFiles) EXPECT_GT(run(records_cut_short, f).cases, 500);
}

TEST(damage_campaign, records_with_three_and_four_values_lettered_are_refused) {
  for (const CampaignFile& f : kFiles) {
    const Tally t = run(lettered_values, f);
    EXPECT_EQ(t.cases, static_cast<int>(f.targets.size()) * 32);
    EXPECT_EQ(t.refused, t.cases);
  }
}

}  // namespace
}  // namespace dendro
