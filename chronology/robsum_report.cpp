// Bootstrap limits, variance stabilisation and the statistics report of a mean chronology.
#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "chronology/robsum_steps.h"
#include "detrending/decade_plot.h"
#include "series/autoregression.h"
#include "series/biweight.h"
#include "series/blocks.h"
#include "series/bootstrap.h"
#include "series/console.h"
#include "series/correlation.h"
#include "series/descriptive.h"
#include "series/files/units.h"
#include "series/index.h"
#include "series/layout.h"
#include "series/option_values.h"
#include "series/stabilise.h"
#include "series/store.h"

namespace dendro {
namespace {

// Number of bootstrap replicates drawn for a year deeper than the minimum bootstrap depth.
constexpr int kReplicates = 1000;
constexpr int kReplicatesAtMinimum = 700;  // exactly six values
// Confidence level, in percent, handed to mccon for the BCa limits.
constexpr float kConfidenceLevel = 95.0f;
constexpr float kBootstrapConstant = 7.5f;
// Applied only to the maximum of the biweight efficiency-gain summary, through std::min, so that
// value fits its f13.2 field.
constexpr float kGainCap = 9999.0f;  // a larger gain prints as this
// Both the number of lags acf1 computes and the cap on how many acf, pacf and limit values are
// printed.
constexpr int kAcfLags = 10;
// The model row prints rsq plus at most ten coefficients, which is eleven f7.3 fields.
constexpr int kModelSize = 11;  // the chronology's model is searched up to order 10
// The stabilisation methods that are not a spline.
constexpr int kRbarWeighted = 1;
constexpr int kBothMethods = 2;  // rbar-weighted, then a spline of 67% of the length
// The negative sign makes it a percentage of the chronology length rather than years; the report
// prints this value itself as the spline years, so it shows -67.
constexpr int kCombinedSplinePercent = -67;
// The decade-mean plots of the stabilisation go to the general output file whatever the
// printout level: a print option below 5 selects the file, the mode is then not read.
constexpr int kDecadePlotToFile = 4;
constexpr int kDecadePlotMode = 0;

}  // namespace

// Depth below the minimum gets 0, which means no bootstrap. Depth exactly at the minimum gets 700
// replicates, and any greater depth gets 1000.
int bootstrap_replicates(int depth) {
  if (depth < kBootstrapMinimumDepth) return 0;
  return depth == kBootstrapMinimumDepth ? kReplicatesAtMinimum : kReplicates;
}

// Returns the BCa lower and upper limits of one year's values about the given mean. The values'
// count is the depth.
YearLimits bootstrap_limits(std::span<const float> values, float mean, int mean_type, Rand& rand) {
  const int b_count = bootstrap_replicates(static_cast<int>(values.size()));
  // Too few values: the interval collapses to the mean on both sides.
  if (b_count == 0) return {mean, mean};
  std::vector<float> replicates(static_cast<std::size_t>(b_count));
  // Each resample call returns one replicate location of the values for the given mean type.
  SampleLocations samples(values, kBootstrapConstant, mean_type);
  for (float& replicate : replicates) replicate = samples.resample(rand);
  // A degenerate replicate set leaves the BCa limits at the mean, as a year with too few
  // values has them.
  const BootstrapLimits limits = mccon(values, kConfidenceLevel, mean, replicates, mean_type);
  // Only the BCa limits of mccon's result are used.
  return {limits.bca.lower, limits.bca.upper};
}

namespace {

// Decade-plot step by chronology length. For example, n = 100 gives 5, 101 gives 10, 750 gives 20,
// 1500 gives 50 and 2001 gives 100.
int decade_step(int n) {
  return n <= 100 ? 5 : n <= 500 ? 10 : n <= 1000 ? 20 : n <= 2000 ? 50 : 100;
}

}  // namespace

// Rewrites the chronology in place and records what was done. Method 1 is rbar weighting and
// method 2 is rbar weighting then a 67% spline. Any other method value is a spline whose stiffness
// is that value. The returned shift holds after minus before for each year.
Stabilisation stabilise(std::span<float> chronology, std::span<const int> depth, int first_year,
                        float rbar, int method) {
  // The numerical routines' console lines are kept for the report.
  std::istringstream no_input;
  std::ostringstream notes;
  // The routines write into notes, and no_input gives them nothing to read, so they cannot stop
  // for an answer.
  Console console(no_input, notes);
  Stabilisation st;
  st.method = method;
  // Written as a negated comparison so that a NaN rbar also counts as below zero and skips the
  // weighting.
  st.rbar_below_zero = !(rbar >= 0.0f);
  // Copy of the unstabilised values, needed for the shift at the end.
  const std::vector<float> before(chronology.begin(), chronology.end());
  // The curve starts as unit factors, so a skipped rbar weighting leaves a flat curve, an
  // unchanged chronology and a zero shift.
  st.curve.assign(chronology.size(), 1.0f);
  // Worked ends holding what the last method worked on (the absolute deviations of a spline,
  // the chronology before the rbar weighting), curve its curve or factors.
  st.worked.assign(chronology.begin(), chronology.end());
  // For a spline method, the method code itself is the stiffness handed to stabit1.
  st.spline_years = method;
  if (method != kRbarWeighted && method != kBothMethods) {
    stabit1(st.worked, st.curve, chronology, depth, st.spline_years, &console);
  }
  // With a negative or NaN rbar, method 2 still runs its spline below, on the unweighted
  // chronology.
  if ((method == kRbarWeighted || method == kBothMethods) && !st.rbar_below_zero) {
    std::fill(st.curve.begin(), st.curve.end(), 1.0f);
    // The reference period spans the whole chronology. For example, 300 values from 1700 give 1700
    // to 1999.
    ReferencePeriod whole{first_year, first_year + static_cast<int>(chronology.size()) - 1};
    stabbm(st.worked, depth, first_year, whole, rbar, chronology, st.curve, &console);
  }
  if (method == kBothMethods) {
    // Both methods: the spline of 67% of the length on the rbar-weighted chronology.
    st.spline_years = kCombinedSplinePercent;
    // Worked is refreshed from the now-weighted chronology, so worked and curve end up describing
    // the spline stage, not the weighting.
    st.worked.assign(chronology.begin(), chronology.end());
    stabit1(st.worked, st.curve, chronology, depth, st.spline_years, &console);
  }
  // Read only after every routine has written, so the notes hold the whole run.
  st.notes = notes.str();
  for (std::size_t i = 0; i < chronology.size(); ++i) {
    st.shift.push_back(chronology[i] - before[i]);
  }
  return st;
}

// Output goes in order: the banner for the summary printout level, then the plot before
// stabilisation, then the stored routine notes replayed to the console, then the curve-fit plot.
// Nothing is written when no stabilisation was applied.
void write_stabilisation(const MeanChronology& c, const MeanRequest& request, Units& units,
                         Console& console) {
  const Stabilisation& st = c.stabilisation;
  if (!st.applied()) return;
  const int method = st.method;
  const int printout = request.options[opt::printout];
  if (printout >= printout_level::summary) {
    // Method 1 gets either the done or the not-done banner depending on rbar. Every other method
    // gets the spline banner, including method 2, whose spline runs whatever rbar is.
    if (method == kRbarWeighted && !st.rbar_below_zero) {
      units.write(unit::out, Layout("(/t2,'*** variance stabilized with ',"
                                    "'briffa rbar-weighted method ***')")
                                 .write());
    } else if (method == kRbarWeighted) {
      units.write(unit::out, Layout("(/t2,'*** briffa rbar-weighted ',"
                                    "'stabilization not done: rbar.lt.0 ***')")
                                 .write());
    } else {
      units.write(unit::out,
                  Layout("(/t2,'*** variance stabilized with ','spline curve fit ***')").write());
    }
  }
  // Step chosen from the chronology length, shared by both plots.
  const int step = decade_step(c.length());
  if (fit_plots_printed(printout)) {
    std::vector<float> before;
    for (const MeanYear& y : c.years) before.push_back(y.mean);
    // A flat curve of ones is plotted with the yearly means given as both series, so the first
    // plot shows the series without a fit.
    const std::vector<float> flat(before.size(), 1.0f);
    units.write(unit::out, Layout("(/t2,'*** series before variance stabilization ***')").write());
    pltdec1(before, flat, before, c.first_year, step, units, unit::out, kDecadePlotToFile,
            kDecadePlotMode, console);
  }
  // Replays, line by line, the console notes that stabilise captured while it ran.
  std::istringstream notes(st.notes);
  for (std::string line; std::getline(notes, line);) console.say(line);
  if (fit_plots_printed(printout)) {
    units.write(unit::out, Layout("(/t2,'*** curve fit and series after ',"
                                  "'variance stabilization ***')")
                               .write());
    // The spline years are printed for method 2 too, where they show the negative percentage.
    if (method != kRbarWeighted) {
      units.write(unit::out,
                  Layout("(t2,'spline curve fit used: ',i5,'  years')").write(st.spline_years));
    }
    // Plots the last method's worked values and curve against the stabilised chronology.
    pltdec1(st.worked, st.curve, c.chronology, c.first_year, step, units, unit::out,
            kDecadePlotToFile, kDecadePlotMode, console);
  }
}

namespace {

// Headings by the mean type and the kind of the chronology.
std::string statistics_heading(int mean_type, MeanKind kind) {
  // Any kind other than raw, standard or residual gets the age-aligned heading.
  const int k = kind == MeanKind::raw        ? 0
                : kind == MeanKind::standard ? 1
                : kind == MeanKind::residual ? 2
                                             : 3;
  if (mean_type == mean_kind::arithmetic) {
    const char* texts[] = {
        "|---------------- gaussian mean raw data chronology statistics ----------------|",
        "|---------------- gaussian mean standard chronology statistics ----------------|",
        "|---------------- gaussian mean residual chronology statistics ----------------|",
        "|-------------- gaussian mean age-aligned chronology statistics ---------------|"};
    return texts[k];
  }
  if (mean_type == mean_kind::biweight) {
    const char* texts[] = {
        "|----------------- robust mean raw data chronology statistics -----------------|",
        "|----------------- robust mean standard chronology statistics -----------------|",
        "|----------------- robust mean residual chronology statistics -----------------|",
        "|--------------- robust mean age-aligned chronology statistics ----------------|"};
    return texts[k];
  }
  // A negative mean type names a quantile: -50, for example, prints " 50th quantile".
  if (mean_type < 0) {
    const char* tails[] = {"raw data chronology statistics ----------------|",
                           "standard chronology statistics ----------------|",
                           "residual chronology statistics ----------------|",
                           "age-aligned chronology statistics --------------|"};
    return Layout("('|--------------- ',i3,'th quantile ',a)").write(-mean_type, tails[k]);
  }
  // Any other mean type gets an empty heading, which the caller skips.
  return "";
}

// Five-number summary of a list, zeros for an empty one.
FiveNumbers summary_of(std::vector<float> values) {
  // An empty list returns zeros instead of reaching mfs.
  if (values.empty()) return FiveNumbers{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  return mfs(values);
}

// The yearly columns the statistics read.
struct YearColumns {
  std::vector<int> depth;
  std::vector<float> std_dev;
};

// Builds parallel vectors in year order, each as long as c.years.
YearColumns year_columns(const MeanChronology& c) {
  YearColumns y;
  for (const MeanYear& year : c.years) {
    y.depth.push_back(year.depth);
    y.std_dev.push_back(year.std_dev);
  }
  return y;
}

void write_efficiency(MeanChronology& c, const YearColumns& y, int series_count, int mean_type,
                      Units& units) {
  const EfficiencyLists& e = c.efficiency;
  PearsnResult fit;
  // The correlation is computed only with more than one series. Otherwise fit keeps its default
  // values, which are printed.
  if (series_count > 1) fit = pearsn1(c.chronology, y.std_dev, y.depth);
  units.write(unit::out, Layout("(/t2,'mean indices vs their standard deviations',"
                                "'       robust mean efficiency results'/"
                                "t2,'     correlation    slope    intercept',13x,"
                                "'# improved    # unimproved')")
                             .write());
  units.write(unit::out,
              Layout("(f13.3,f13.3,f11.3,i23,i15)")
                  .write(fit.r, fit.slope, fit.intercept, e.gains.size(), e.losses.size()));
  // The gain and loss summaries appear only for the biweight mean.
  if (mean_type != mean_kind::biweight) return;
  FiveNumbers gains = summary_of(e.gains);
  gains.maximum = std::min(gains.maximum, kGainCap);
  const FiveNumbers losses = summary_of(e.losses);
  units.write(unit::out, Layout("(/t2,'|---------------- robust mean efficiency gain and loss ',"
                                "'results ----------------|')")
                             .write());
  const char* heads[] = {
      " gain           range            gain        hinge       "
      "hinge         gain",
      " loss           range            loss        hinge       "
      "hinge         loss"};
  // Two passes, gains then losses, sharing the layout and differing in the head line.
  const FiveNumbers* lists[] = {&gains, &losses};
  for (int k = 0; k < 2; ++k) {
    units.write(unit::out,
                Layout("(/t2,'median      interquartile      minimum       lower       ',"
                       "'upper       maximum'/t2,a)")
                    .write(heads[k]));
    const FiveNumbers& f = *lists[k];
    units.write(unit::out,
                Layout("(f8.2+,2f16.2+,f13.2+,f12.2+,f13.2+)")
                    .write(f.median, f.spread, f.minimum, f.lower_hinge, f.upper_hinge, f.maximum));
  }
}

const char* code_word(MeanKind code) {
  // Any code other than raw or standard is named residual.
  return code == MeanKind::raw ? "raw data" : code == MeanKind::standard ? "standard" : "residual";
}

// The segment length summary of the series.
void write_segment_lengths(const Tsi1& tsi1, Units& units) {
  std::vector<float> lengths;
  // Series are numbered from 1, and at() maps a number to its storage index. A length counts both
  // end years, so 1801 to 1900 gives 100.
  for (int i = 1; i <= tsi1.count; ++i) {
    const SeriesYears& series = tsi1.years[at(i)];
    lengths.push_back(static_cast<float>(series.ily - series.ify + 1));
  }
  const FiveNumbers f = summary_of(lengths);
  units.write(unit::out, Layout("(/t2,'|--------------------- segment length summary statistics ',"
                                "'----------------------|'/"
                                "/t2,'median      interquartile      minimum       lower       ',"
                                "'upper       maximum'/"
                                "t2,'length          range           length       hinge       ',"
                                "'hinge        length')")
                             .write());
  units.write(unit::out,
              Layout("(f9.0,f15.0,f16.0,f13.0,f12.0,f14.0)")
                  .write(f.median, f.spread, f.minimum, f.lower_hinge, f.upper_hinge, f.maximum));
}

// Autocorrelations and the autoregressive model of the chronology.
void write_chronology_model(MeanChronology& c, const YearColumns& y, const MeanRequest& request,
                            Units& units) {
  const Autocorrelation acf = acf1(c.chronology, y.depth, kAcfLags);
  const char* kind_text = code_word(request.kind);
  units.write(unit::out, Layout("(/t2,'|----------- ',a,' chronology ',"
                                "'auto and partial autocorrelations ------------|')")
                             .write(kind_text));
  units.write(unit::out, Layout("(/t2,'lag',t16,'t-1    t-2    t-3    t-4    ',"
                                "'t-5    t-6    t-7    t-8    t-9   t-10')")
                             .write());
  // Prints at most ten values and never reads past a shorter vector.
  const auto first10 = [](const std::vector<float>& v) {
    return std::span<const float>(v).first(std::min<std::size_t>(v.size(), kAcfLags));
  };
  units.write(unit::out, Layout("(t2,'acf',t12,10f7.3)").write(first10(acf.r)));
  units.write(unit::out, Layout("(t2,'pacf',t12,10f7.3)").write(first10(acf.partial)));
  units.write(unit::out, Layout("(t2,'95% c.l.',t12,10f7.3)").write(first10(acf.limits)));

  // The order is searched up to the model size and chosen by the criterion.
  const BurgFit model = memcof1(c.chronology, y.depth, kModelSize, kOrderByCriterion);
  units.write(unit::out, Layout("(/t2,'|------------------ ',a,' chronology ',"
                                "'autoregressive model ------------------|')")
                             .write(code_word(request.code)));
  units.write(unit::out, Layout("(/t2,'ord    rsq    t-1    t-2    t-3    t-4    ',"
                                "'t-5    t-6    t-7    t-8    t-9   t-10')")
                             .write());
  // Prints the order, the explained variance and only the first `order` coefficients. For example,
  // order 2 prints rsq, t-1 and t-2.
  units.write(unit::out, Layout("(t2,i2,1x,11f7.3)")
                             .write(model.order, model.explained,
                                    std::span<const float>(model.coefficients)
                                        .first(static_cast<std::size_t>(model.order))));
}

}  // namespace

// Writes the heading and the moments row. Then, for the arithmetic or biweight mean only, it
// writes the efficiency results. For chronologies that are not age-aligned it writes the segment
// lengths (raw code only) and finally the autocorrelations and the autoregressive model.
void write_chronology_statistics(MeanChronology& c, const Tsi1& tsi1, const MeanRequest& request,
                                 Units& units) {
  const int n = c.length();
  const int mean_type = request.options[opt::mean_chronology];
  const YearColumns y = year_columns(c);
  const Moments m = moment1(c.chronology, y.depth);
  const std::string heading = statistics_heading(mean_type, request.kind);
  if (!heading.empty()) units.write(unit::out, Layout("(/t2,a)").write(heading));
  units.write(unit::out, Layout("(/t3,'first    last    total    mean    stdrd    skew    ',"
                                "'kurtosis    mean    serial'/"
                                "t4,'year    year    years   index     dev     coeff     ',"
                                "'coeff     sens     corr')")
                             .write());
  // Both layouts spend nine columns on the year count. From 1000 on, the blank column before it is
  // given to the number.
  const Layout row(n < 1000 ? "(i7,i8,i8,1x,2f8.3+,f9.3+,f11.3+,2f9.3+)"
                            : "(i7,i8,i9,2f8.3+,f9.3+,f11.3+,2f9.3+)");
  units.write(unit::out, row.write(c.first_year, c.last_year(), n, m.mean, m.std_dev, m.skewness,
                                   m.kurtosis, m.mean_sensitivity, m.autocorrelation));
  if (mean_type == mean_kind::arithmetic || mean_type == mean_kind::biweight) {
    write_efficiency(c, y, tsi1.count, mean_type, units);
  }
  // An age-aligned chronology ends after the moments and efficiency results.
  if (request.kind == MeanKind::age_aligned) return;
  if (request.code == MeanKind::raw) write_segment_lengths(tsi1, units);
  write_chronology_model(c, y, request, units);
}

}  // namespace dendro
