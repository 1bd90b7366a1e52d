// Damaged copies of small clean files of the formats read besides the tucson ones: mib pex and
// compact (kalder), single and multiple columns (pelliform) and pith offset files (both
// programs). Every field is damaged by one, two and three adjacent characters (a letter, the
// exponent letters e, d and q, a blank, a sign, a point) and its record cut inside it. A copy
// must read as the clean file, be refused naming a line, or read with only the damaged field
// changed: a value, the id of its series, or the first year that a field of its own gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "detrending/rcs_pith.h"
#include "pelliform/column_readers.h"
#include "pelliform/pith_offsets.h"
#include "pelliform_session.h"
#include "series/blocks.h"
#include "series/compact.h"
#include "series/index_block.h"
#include "series/store.h"
#include "tests/detrending/test_series.h"
#include "tests/detrending/transform_fixture.h"
#include "tests/series/series_reading.h"

namespace dendro {
namespace {

struct Series {
  std::string id;
  int first = 0;
  std::vector<float> values;
  std::vector<int> depth;
  bool operator==(const Series&) const = default;
};

// What a reader made of a file: its series in file order, or what it said as it refused it.
struct Outcome {
  std::vector<Series> series;
  std::optional<std::string> refusal;
};
using Reader = std::function<Outcome(const std::string&)>;

// A field of a clean file (line and columns from 1) and what it holds of which series.
enum class Holds { id, first_year, header, value, depth };
struct Target {
  int line = 0, column = 0, width = 0;
  Holds holds = Holds::header;
  std::size_t series = 0, index = 0;
};

struct CleanFile {
  std::vector<std::string> lines;
  std::vector<Target> targets;
  std::string text(int line = 0, const std::string& instead = "") const {
    std::string t;
    for (int k = 1; k <= static_cast<int>(lines.size()); ++k) {
      t += (k == line ? instead : lines[static_cast<std::size_t>(k - 1)]) + "\n";
    }
    return t;
  }
};

// True when `got` is `clean` but for what the field `t` holds.
bool only_the_field_changed(const Outcome& clean, const Outcome& got, const Target& t) {
  if (got.series.size() != clean.series.size()) return false;
  for (std::size_t s = 0; s < clean.series.size(); ++s) {
    const Series &a = clean.series[s], &b = got.series[s];
    const auto may = [&](Holds h, std::size_t index) {
      return s == t.series && t.holds == h && (index == t.index || h == Holds::id);
    };
    if ((a.id != b.id && !may(Holds::id, 0)) || (a.first != b.first && !may(Holds::first_year, 0)))
      return false;
    if (a.values.size() != b.values.size() || a.depth.size() != b.depth.size()) return false;
    for (std::size_t j = 0; j < a.values.size(); ++j) {
      if (a.values[j] != b.values[j] && !may(Holds::value, j)) return false;
    }
    for (std::size_t j = 0; j < a.depth.size(); ++j) {
      if (a.depth[j] != b.depth[j] && !may(Holds::depth, j)) return false;
    }
  }
  return true;
}

// Reads every damaged copy of `file` and fails on a copy read otherwise than the clean
// file, refused naming a line, or with only the damaged field changed.
void campaign(const char* name, const CleanFile& file, const Reader& read) {
  const Outcome clean = read(file.text());
  ASSERT_FALSE(clean.refusal) << name << ": the clean file is refused:\n" << *clean.refusal;
  static const std::regex named_line("line \\d");
  int copies = 0, refused = 0, exact = 0, changed = 0, wrong = 0;
  const auto judge = [&](const Target& t, const std::string& record) {
    const Outcome got = read(file.text(t.line, record));
    ++copies;
    const bool ok = got.refusal
                        ? std::regex_search(*got.refusal, named_line)
                        : got.series == clean.series || only_the_field_changed(clean, got, t);
    (got.refusal ? refused : got.series == clean.series ? exact : changed) += ok ? 1 : 0;
    if (!ok && ++wrong <= 5) {
      ADD_FAILURE() << name << ": line " << t.line << " as \"" << record << "\" "
                    << (got.refusal ? "refused naming no line:\n" + *got.refusal
                                    : "read otherwise");
    }
  };
  for (const Target& t : file.targets) {
    const std::string& line = file.lines[static_cast<std::size_t>(t.line - 1)];
    for (int n = 1; n <= 3; ++n) {
      for (int at = t.column; at + n <= t.column + t.width; ++at) {
        for (char c : std::string("xqed -.")) {
          std::string damaged = line;
          damaged.replace(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(n),
                          static_cast<std::size_t>(n), c);
          judge(t, damaged);
        }
      }
    }
    for (int kept = 1; kept < t.width; ++kept) {
      judge(t, line.substr(0, static_cast<std::size_t>(t.column - 1 + kept)));
    }
  }
  EXPECT_EQ(wrong, 0) << name;
  std::cout << name << ": " << copies << " damaged copies, " << refused
            << " refused naming a line, " << exact << " read exactly, " << changed
            << " read with the damaged field changed\n";
}

std::string printed(const char* format, int a, int b = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// Mib pex: AAA01 of 1905-1913, its first record opening with the five slots before 1905,
// and BBB01 of 1900-1911; hundredths right-justified in four columns, a count in three.
CleanFile mib_file() {
  const std::vector<std::vector<int>> values{
      {678, 1234, 56, 140, 33, 210, 98, 345, 7},
      {1001, 88, 402, 5, 77, 310, 1999, 64, 120, 45, 260, 81}};
  const char* ids[] = {"AAA01 ", "BBB01 "};
  const int firsts[] = {1905, 1900};
  CleanFile f;
  for (std::size_t s = 0; s < 2; ++s) {
    const int first = firsts[s], n = static_cast<int>(values[s].size());
    f.lines.push_back(ids[s] + printed("%4d%4d", first, first + n - 1));
    const int header = static_cast<int>(f.lines.size());
    f.targets.push_back({header, 1, 6, Holds::id, s});
    f.targets.push_back({header, 7, 4, Holds::first_year, s});
    f.targets.push_back({header, 11, 4, Holds::header, s});
    for (int decade = first - first % 10, k = 0; k < n; decade += 10) {
      std::string record = ids[s] + printed("%4d", decade);
      for (int year = decade; year < decade + 10 && k < n; ++year) {
        if (year < first) {
          record += "   0  0";  // no value of the series: not read
          continue;
        }
        const int line = static_cast<int>(f.lines.size()) + 1;
        const int column = static_cast<int>(record.size()) + 1;
        f.targets.push_back({line, column, 4, Holds::value, s, static_cast<std::size_t>(k)});
        f.targets.push_back({line, column + 4, 3, Holds::depth, s, static_cast<std::size_t>(k)});
        record += printed("%4d%3d", values[s][static_cast<std::size_t>(k)], 1 + k % 3);
        ++k;
      }
      f.lines.push_back(record);
    }
  }
  return f;
}

// Compact: two series as the compact save writes them, in fields of 4 and of 6 columns.
CleanFile compact_file() {
  std::ostringstream out;
  datw(out, "SITE01A", std::vector<float>{1.234f, 0.5f, -0.02f, 2.5f, 0.75f}, 1950, "raw");
  datw(out, "SITE01B", std::vector<float>{12.3456f, 0.5f, 7.0f}, 1961, "raw");
  CleanFile f;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) f.lines.push_back(line);
  std::size_t s = 0;
  for (int header = 1; header <= static_cast<int>(f.lines.size()); ++s) {
    const std::string& h = f.lines[static_cast<std::size_t>(header - 1)];
    const int n = std::stoi(h.substr(0, 8)), per = std::stoi(h.substr(72, 2)), width = h[75] - '0';
    for (const Target t : {Target{header, 1, 8, Holds::header, s},
                           {header, 11, 8, Holds::first_year, s},
                           {header, 22, 8, Holds::id, s},
                           {header, 69, 3, Holds::header, s},
                           {header, 72, 8, Holds::header, s}}) {
      f.targets.push_back(t);
    }
    for (int k = 0; k < n; ++k) {
      f.targets.push_back({header + 1 + k / per, (k % per) * width + 1, width, Holds::value, s,
                           static_cast<std::size_t>(k)});
    }
    header += 1 + (n + per - 1) / per;
  }
  return f;
}

// A column file of two series as CleanFile lines, with the targets of `line` fields.
struct ColumnFile : CleanFile {
  void field(int column, int width, Holds holds, std::size_t series, std::size_t index = 0) {
    targets.push_back({static_cast<int>(lines.size()), column, width, holds, series, index});
  }
};

// Single column: two series of ids with letters. The last value has four characters or more:
// three blanks over one of three would leave a blank record at the end of the file, passed
// over as the blank records that end many files.
CleanFile single_column_file(const std::vector<std::string>& ids,
                             const std::vector<std::vector<std::string>>& values) {
  ColumnFile f;
  const char* years[] = {"1950", "1951"};
  for (std::size_t s = 0; s < 2; ++s) {
    f.lines.push_back(ids[s]);
    f.field(1, static_cast<int>(ids[s].size()), Holds::id, s);
    f.lines.push_back(years[s]);
    f.field(1, 4, Holds::first_year, s);
    for (std::size_t k = 0; k < values[s].size(); ++k) {
      f.lines.push_back(values[s][k]);
      f.field(1, static_cast<int>(values[s][k].size()), Holds::value, s, k);
    }
  }
  return f;
}

// Multiple columns as kalder's tab-delimited series save writes them, ids with blanks.
CleanFile multiple_column_file() {
  ColumnFile f;
  f.lines.push_back(" year\tSITE 01A\tSITE 01B");
  f.field(7, 8, Holds::id, 0);
  f.field(16, 8, Holds::id, 1);
  const char* rows[] = {"  1950\t  7.3800\t-9.9900", "  1951\t  0.6700\t  0.4500",
                        "  1952\t 10.3400\t  8.8000", "  1953\t-9.9900\t  1.2030"};
  for (std::size_t r = 0; r < 4; ++r) {
    f.lines.push_back(rows[r]);
    if (r == 0) f.field(1, 6, Holds::first_year, 0);
    if (r == 1) f.field(1, 6, Holds::first_year, 1);
    if (r == 2) f.field(1, 6, Holds::header, 0);
    if (r < 3) f.field(8, 8, Holds::value, 0, r);
    if (r > 0) f.field(17, 8, Holds::value, 1, r - 1);
  }
  return f;
}

// A pith offset file: a title, then one offset a record in `layout` ("%d" or "%5d").
CleanFile pith_file(const char* layout) {
  ColumnFile f;
  f.lines.push_back("pith offsets of site");
  f.field(1, 4, Holds::header, 0);
  for (int offset : {10, 0, 125, 7, 4999}) {
    f.lines.push_back(printed(layout, offset));
    const std::string& line = f.lines.back();
    const int first = static_cast<int>(line.find_first_not_of(' ')) + 1;
    f.field(first, static_cast<int>(line.size()) - first + 1, Holds::value, 0, f.lines.size() - 2);
  }
  return f;
}

Outcome series_read(const std::string& text, bool mib) {
  int number = 0;
  const Reading r = read_all(
      text,
      [&](RecordStream& in, Console& con) {
        return mib ? rinfrn(in, number, con) : cdf(in, number, con);
      },
      true);
  Outcome o;
  if (!r.stop.empty()) o.refusal = r.stop;
  for (const SeriesRead& s : r.series) o.series.push_back({s.id, s.first_year, s.values, s.depth});
  return o;
}

Outcome columns_read(const std::string& text, bool single) {
  std::istringstream file(text);
  RecordStream in(file);
  testing::PSession s(single ? "\n\n" : "3\n-9.9900\n\n");
  SeriesSet set;
  Outcome o;
  if (!(single ? rd1col(in, s.con, set) : rdmcol(in, s.con, set))) o.refusal = s.out.str();
  for (std::size_t k = 0; k < set.ids.size(); ++k) {
    o.series.push_back({set.ids[k], set.rows[k].first, set.values[k], {}});
  }
  return o;
}

// The offsets of both programs' readers, for the five series the file is written for.
Outcome offsets_read(const std::string& text, const std::string& kalder_layout, bool kalder) {
  testing::ScratchDir dir;
  dir.write("pith.txt", text);
  constexpr int kSeries = 5;
  Outcome o;
  std::vector<int> offsets;
  if (kalder) {
    Tsi1 tsi1 = testing::make_store(std::vector<testing::SeriesSpec>(kSeries, {"S", 1900, {1, 2}}));
    Icommands icommands;
    icommands[opt::printout] = 1;
    Commands commands;
    commands.at(Commands::kBatchMode) = 'n';
    Units units;
    IndexNotes notes;
    test::TestConsole tc(dir.path("pith.txt") + "\nm\n\n" + kalder_layout + "\n\n");
    RcsIo io{icommands, commands, units, tc.con, notes, {}, {}, {}};
    try {
      offsets = pith_offsets(tsi1, io);
    } catch (const Stop&) {
      o.refusal = tc.output();
    }
  } else {
    // Method 1, the title as one header line; "\" ends the run at a refusal.
    testing::PSession s("T\n" + dir.path("pith.txt") + "\n1\n1\n\\\n");
    Units units;
    bool flag = false;
    try {
      pithy(s.con, units, 70, offsets, flag, "site.rwl", kSeries);
    } catch (const Stop&) {
      o.refusal = s.out.str();
    }
  }
  if (!o.refusal)
    o.series.push_back({"", 0, std::vector<float>(offsets.begin(), offsets.end()), {}});
  return o;
}

TEST(format_damage, kalder_mib_pex_and_compact) {
  campaign("mib pex", mib_file(), [](const std::string& t) { return series_read(t, true); });
  campaign("compact", compact_file(), [](const std::string& t) { return series_read(t, false); });
}

TEST(format_damage, pelliform_single_and_multiple_columns) {
  const auto single = [](const std::string& t) { return columns_read(t, true); };
  campaign("single column",
           single_column_file({"SITE01A", "SITE01B"},
                              {{"738", "67", "1034", "512"}, {"45", "880", "1203", "96", "1310"}}),
           single);
  campaign("single column, ids as long as the values",
           single_column_file({"CO021A", "CO021B"},
                              {{"0.4412", "4.4e-1", "1.0375"}, {"0.0860", "2.1034", "0.5120"}}),
           single);
  campaign("multiple columns", multiple_column_file(),
           [](const std::string& t) { return columns_read(t, false); });
}

TEST(format_damage, pith_offset_files) {
  campaign("kalder pith offsets, free form", pith_file("%d"),
           [](const std::string& t) { return offsets_read(t, "", true); });
  campaign("kalder pith offsets, (i5)", pith_file("%5d"),
           [](const std::string& t) { return offsets_read(t, "(i5)", true); });
  campaign("pelliform pith offsets, (i4)", pith_file("%4d"),
           [](const std::string& t) { return offsets_read(t, "", false); });
}

}  // namespace
}  // namespace dendro
