// The simplex fits of curve options 3, 7 and 8 on every series of a tucson ring-width file,
// read and gap-filled as kalder reads them, for bench/simplex_compare.py. Per series:
//   series ID N VALUES...        (the id with its blanks as '_', the values as fitted)
//   fit OPTION CODE SS A B C D P (the code after the fit, the sum of squared deviations of
//                                 the curve from the values, the coefficients)
//   end OPTION SS P1..P5 NUDGED...  (the simplex's own end from the option's start values:
//                                 its objective and parameters in the model's order; then,
//                                 for 7 and 8, the objective at the end reached when one
//                                 start value is moved one unit in its last place, down and
//                                 up, for each start value in turn)
// Usage: bench_simplex_fits FILE.rwl
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "detrending/curve_fit.h"
#include "detrending/growth_curves.h"
#include "detrending/simplex.h"
#include "options/defaults.h"
#include "series/console.h"
#include "series/files/stop.h"
#include "series/gap_filling.h"
#include "series/trread.h"

namespace {

double squared_deviations(const std::vector<float>& y, const std::vector<float>& curve) {
  double sum = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double e = static_cast<double>(curve[i]) - y[i];
    sum += e * e;
  }
  return sum;
}

// The simplex's model code and start vector of an option, as the curve fit takes them: 3
// starts from zeros, 7 from the Hugershoff regression, 8 from the general exponential's.
int model_of(int option) { return option == 3 ? 1 : option == 7 ? 3 : 2; }

dendro::SimplexVertex start_of(int option, const std::vector<float>& t, const std::vector<float>& y,
                               dendro::Console& con) {
  constexpr float kMissingMarker = 0.0f;  // the start-value routines pass over zeros
  std::vector<float> work(y.size());
  const int n = static_cast<int>(y.size());
  if (option == 7) {
    const dendro::Coefficients k = dendro::hughdi(t, y, n, work, kMissingMarker);
    return {k.a, k.b, k.c, 0, 0};
  }
  if (option == 8) {
    const dendro::Coefficients k = dendro::gexp(y, n, work, kMissingMarker, con);
    return {k.a, k.b, 0, 0, 0};
  }
  return {};
}

void print_ends(const std::vector<float>& y, dendro::Console& con) {
  std::vector<float> t, curve(y.size());
  for (std::size_t i = 1; i <= y.size(); ++i) t.push_back(static_cast<float>(i));
  const auto end = [&](int option, const dendro::SimplexVertex& start) {
    return dendro::gamoeba(start, model_of(option), dendro::kSimplexMaxValues,
                           static_cast<int>(y.size()), t, y, curve, con);
  };
  for (int option : {3, 7, 8}) {
    const dendro::SimplexVertex start = start_of(option, t, y, con);
    const dendro::SimplexFit own = end(option, start);
    std::printf("end %d %.7g", option, static_cast<double>(own.fmin));
    for (float p : own.best) std::printf(" %.7g", static_cast<double>(p));
    for (std::size_t j = 0; option != 3 && j < start.size(); ++j) {
      if (start[j] == 0) continue;  // fixed at 0 by the option, not computed
      for (float toward :
           {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}) {
        dendro::SimplexVertex nudged = start;
        nudged[j] = std::nextafter(start[j], toward);
        std::printf(" %.7g", static_cast<double>(end(option, nudged).fmin));
      }
    }
    std::printf("\n");
  }
}

void print_fits(const std::string& id, const std::vector<float>& y, dendro::Console& con) {
  std::printf("series %s %zu", id.c_str(), y.size());
  for (float v : y) std::printf(" %.9g", static_cast<double>(v));
  std::printf("\n");
  for (int option : {3, 7, 8}) {
    std::vector<float> values = y, curve(y.size());
    const dendro::CurveFit f = dendro::detrend1(values, curve, option, 0, con);
    const dendro::Coefficients& k = f.coef;
    std::printf("fit %d %d %.7g %.7g %.7g %.7g %.7g %.7g\n", option, f.option,
                squared_deviations(y, curve), static_cast<double>(k.a), static_cast<double>(k.b),
                static_cast<double>(k.c), static_cast<double>(k.d), static_cast<double>(k.p));
  }
  print_ends(y, con);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.rwl\n", argv[0]);
    return 2;
  }
  std::ifstream data(argv[1], std::ios::binary);
  dendro::Tsi1 tsi1;
  dendro::StatsTable stats;
  dendro::Commands commands;
  dendro::Icommands icommands;
  dendro::reset_options(icommands, commands);
  commands.set_data_kind("mr");
  // Every question (a gap plot's, an itmax note) takes its default answer.
  std::istringstream keys(std::string(100000, '\n'));
  std::ostringstream report, screen;
  dendro::Console con(keys, screen);
  try {
    const dendro::TrreadResult r =
        dendro::trread(data, tsi1, stats, commands, icommands, report, con);
    dendro::align_on_chronology(tsi1);
    if (r.series_with_gaps > 0) dendro::fillin(tsi1, icommands, con);
    const int first = tsi1.years[static_cast<std::size_t>(tsi1.count)].ify;
    for (int i = 1; i <= tsi1.count; ++i) {
      const dendro::SeriesYears& s = tsi1.years[static_cast<std::size_t>(i - 1)];
      const auto column = tsi1.column(i).subspan(static_cast<std::size_t>(s.ify - first),
                                                 static_cast<std::size_t>(s.ily - s.ify + 1));
      std::string id = tsi1.ids[static_cast<std::size_t>(i - 1)];
      for (char& c : id) c = c == ' ' ? '_' : c;
      print_fits(id, std::vector<float>(column.begin(), column.end()), con);
    }
  } catch (const dendro::Stop& stop) {
    std::fprintf(stderr, "%s: %s\n", argv[1], stop.what());
    return 1;
  }
  return 0;
}
