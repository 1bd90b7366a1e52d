// End-to-end: a width gives one value whichever unit wrote it. The same widths written in
// hundredths of a millimetre (end marker 999) and in thousandths (-9999) give byte-identical
// outputs of both programs, and pelliform run on a reduced set it saved (in thousandths)
// gives the chronologies of the run that saved it from a file in hundredths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace dendro::e2e {
namespace {

// Twelve series of 200 to 299 rings from 1700 + 13 i, in whole hundredths of a millimetre:
// a falling growth trend, a wave common to all and a small deterministic scatter, never
// below 5 (0.05 mm). Most of these widths, 0.05 among them, are not exact in binary.
std::vector<int> hundredths(int series) {
  std::vector<int> w;
  const int first = 1700 + 13 * series;
  for (int t = 0; t < 200 + 9 * series; ++t) {
    const double year = first + t;
    const double common = 30 * std::sin(0.45 * year) + 20 * std::sin(0.13 * year + 1);
    const double trend = 180 * std::exp(-t / 60.0) + 60;
    const int scatter = (series * 7919 + t * 104729) % 41 - 20;
    w.push_back(std::max(5, static_cast<int>(std::lround(trend + common + scatter))));
  }
  return w;
}

// The tucson ring-width file of the twelve series: the id in columns 1-8, the year in 9-12,
// ten values of 6 columns from column 13, each record up to the end of its decade; in
// hundredths (places 2) or thousandths (places 3), each series closed by its end marker.
std::string ring_width_file(int places) {
  std::string text;
  for (int s = 0; s < 12; ++s) {
    std::vector<int> values = hundredths(s);
    for (int& v : values) v *= places == 2 ? 1 : 10;
    values.push_back(places == 2 ? 999 : -9999);
    int year = 1700 + 13 * s;
    for (std::size_t k = 0; k < values.size();) {
      char head[32];
      std::snprintf(head, sizeof head, "SYN%02d   %4d", s, year);
      text += head;
      for (const int end = year - year % 10 + 10; year < end && k < values.size(); ++year, ++k) {
        char value[16];
        std::snprintf(value, sizeof value, "%6d", values[k]);
        text += value;
      }
      text += "\n";
    }
  }
  return text;
}

// The files of the two folders (the data file aside) that differ, by name.
std::vector<std::string> differing(const Sandbox& a, const Sandbox& b) {
  std::map<std::string, std::string> first = a.files("site"), second = b.files("site");
  std::vector<std::string> names;
  for (const auto& [name, text] : first) {
    if (second[name] != text) names.push_back(name);
  }
  for (const auto& [name, text] : second) {
    if (!first.contains(name)) names.push_back(name);
  }
  std::erase(names, "site.rwl");
  return names;
}

// kalder's default run and pelliform's run with the demo's answers, one folder each unit.
TEST(width_units, hundredths_and_thousandths_give_identical_outputs) {
  Sandbox in_hundredths, in_thousandths;
  for (Sandbox* box : {&in_hundredths, &in_thousandths}) {
    box->write_file("site.rwl", ring_width_file(box == &in_hundredths ? 2 : 3));
    box->write_file("f.txt", "site.rwl\n");
    ASSERT_EQ(box->kalder(kDefaults).status, 0);
#ifdef PELLIFORM_PATH
    ASSERT_EQ(box->run(PELLIFORM_PATH, "site.rwl\n" + pelliform_defaults()).status, 0);
#endif
  }
  EXPECT_EQ(differing(in_hundredths, in_thousandths), std::vector<std::string>{});
  EXPECT_GE(in_hundredths.files("site").size(), 10u);  // kalder's files alone are 9
}

#ifdef PELLIFORM_PATH

// The report from the first engine call's constant to its end: every engine call, every
// row of convergence statistics (eight decimals) and the closing line.
std::string convergence_part(const std::string& report) {
  return report.substr(std::min(report.find("CONSTANT ADDED"), report.size()));
}

// A truncated set (item 5: every series cut before 1750) and a censored one (item 2: the
// seven series of 230 rings or more), each saved by the run and run again from its file.
TEST(width_units, a_reduced_set_run_from_its_saved_file_gives_the_same_chronologies) {
  const struct {
    std::string menu_answers, saved;
  } reductions[] = {{"5\n1750\n", "site_trunb=1750.txt"}, {"2\n230\n", "site_mnsl=230.txt"}};
  for (const auto& reduction : reductions) {
    Sandbox reduced, again;
    reduced.write_file("site.rwl", ring_width_file(2));
    // The defaults after the series menu's answer, as pelliform_defaults() gives them.
    const std::string after_menu = pelliform_defaults().substr(std::string("1\nR\n\n").size());
    RunResult r =
        reduced.run(PELLIFORM_PATH, "site.rwl\n1\nR\n" + reduction.menu_answers + after_menu);
    ASSERT_EQ(r.status, 0) << r.output;
    again.write_file("kept.rwl", reduced.read_file(reduction.saved));
    r = again.run(PELLIFORM_PATH, "kept.rwl\n" + pelliform_defaults());
    ASSERT_EQ(r.status, 0) << r.output;

    const std::string chronologies = reduced.read_file("site_crns_col.txt");
    EXPECT_GT(split_lines(chronologies).size(), 200u);
    EXPECT_EQ(again.read_file("kept_crns_col.txt"), chronologies) << reduction.saved;
    const std::string report = reduced.read_file("site_out_v43ptr08.txt");
    EXPECT_NE(report.find("Convergence Criteria"), std::string::npos);
    EXPECT_EQ(convergence_part(again.read_file("kept_out_v43ptr08.txt")), convergence_part(report))
        << reduction.saved;
  }
}

#endif  // PELLIFORM_PATH

}  // namespace
}  // namespace dendro::e2e
