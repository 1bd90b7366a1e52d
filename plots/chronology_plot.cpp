/*
 * Draws one chronology page of two panels, or three with a sample-depth panel for kind 3, from up
 * to six curves the caller passes as float spans, using PLplot. crnplt1 wraps the caller's
 * ChronologyPlot in a ChronologyPage and hands it to plot_loop through a PlotDefinition. The
 * page's set_up copies the data, builds the texts, rewrites the fit parameters and sets the axis
 * limits, in that order. draw then frames each panel and draws the curves chosen by the plot's
 * kind. The fit option is held by reference, so arrange_fit can change the caller's value, and
 * menu items 22 and 23 edit the depth axis of kind 3.
 */
#include "plots/chronology_plot.h"

#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "plots/panel.h"
#include "plots/ticks.h"
#include "series/fit_codes.h"
#include "series/index.h"
#include "series/layout.h"
#include "series/store.h"
#include "series/text.h"

namespace dendro {
namespace {

// Width that both panel titles are fitted to by field(), name included.
constexpr std::size_t kTitleLength = 70;
constexpr std::size_t kLabelLength = 60;
constexpr int kNameShift = 9;             // blanks before the name in both titles
constexpr int kLabelShift = 10;           // blanks before the lower x label
// Start values of max_of and min_of, so an empty curve yields -9999 as its maximum and 9999 as its
// minimum.
constexpr float kMaxStart = -9999.0f;     // start of a maximum search
constexpr float kMinStart = 9999.0f;      // start of a minimum search
// When the sixth curve's first value equals this, the kind 1 upper panel draws no start curve and
// no fit legend.
constexpr float kNoStartCurve = -999.0f;  // first value of an absent start curve
// Compared with the trimmed lower title of kind 1: a match draws curves at width 1 and hides the
// curve name.
constexpr std::string_view kArOutliersTitle = " autoregressive outliers";
// The seventh parameter, p(7), carries the fit-kind code q that arrange_fit reads.
constexpr int kFitParameters = 7;

// Fixed layouts of the fit description. A coefficient too wide for its field (a curve of
// widths in the wrong units) keeps its digits, as on the coefficient lines of the report.
constexpr std::string_view kFitValuesShort = "(3f6.3>,f6.2>,i3>)";
// Used when the integer shift p6 is 10 or more, so it gets four columns instead of three.
constexpr std::string_view kFitValuesLong = "(3f6.3>,f6.2>,i4>)";
// Written over the first four blanks of the smoothing text, so 15 years gives "  15 yr. median
// filter".
constexpr std::string_view kWindowYears = "(i4)";
constexpr std::string_view kAlphaDigit = "(i1)";
// Shows the current depth-axis limit when items 22 or 23 ask for a new one.
constexpr std::string_view kLimitValue = "(f8.3)";

// Viewports of the panels (normalized subpage coordinates).
constexpr Viewport kUpper{0.1, 0.9, 0.15, 0.9};
constexpr Viewport kLower{0.1, 0.9, 0.17, 0.9};
constexpr Viewport kUpperOfThree{0.1, 0.9, 0.1, 0.85};
constexpr Viewport kLowerOfThree{0.1, 0.9, 0.1, 0.85};
// Used only for kind 3, whose page has three subpages.
constexpr Viewport kDepthPanel{0.1, 0.9, 0.2, 0.9};

// Returns exactly n values, none for a negative n, padding with zeros past the span's end: three
// values and n = 5 give the three values, then 0, 0.
std::vector<double> first_n(std::span<const float> values, int n) {
  std::vector<double> out(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  const std::size_t have = std::min(out.size(), values.size());
  std::copy_n(values.begin(), have, out.begin());
  return out;
}

// Compares as float, so a double curve loses precision in the result.
float max_of(const std::vector<double>& v, float start = kMaxStart) {
  float m = start;
  for (double e : v) m = std::max(m, static_cast<float>(e));
  return m;
}

float min_of(const std::vector<double>& v, float start = kMinStart) {
  float m = start;
  for (double e : v) m = std::min(m, static_cast<float>(e));
  return m;
}

// An empty curve has mean 0 rather than a division by zero.
double mean_of(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double sum = 0;
  for (double e : v) sum += e;
  return sum / static_cast<double>(v.size());
}

// Feeds the kinds 2, 4 and 7 test that skips a lower panel whose curve is all zeros.
int count_nonzero(const std::vector<double>& v) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), [](double e) { return e != 0; }));
}

// True for an empty curve as well, as std::all_of is.
bool all_one(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double e) { return e == 1.0; });
}

constexpr std::array<TickStep, 6> kDepthSteps{{
    {10, 5.0f, 1},
    {50, 10.0f, 4},
    {100, 25.0f, 1},
    {500, 100.0f, 5},
    {2000, 500.0f, 4},
    {std::numeric_limits<int>::max(), 1000.0f, 2},
}};

// Sample-depth axis of the chronology page: the maximum raised to a half step, the ticks
// chosen by the span.
Axis depth_axis(const std::vector<double>& d) {
  Axis a;
  a.min = min_of(d);
  // The maximum starts lower than max_of's default, so an empty depth curve gives -9999.9.
  a.max = max_of(d, -9999.9f);
  // Maxima below 100 are raised on a step of 10 and those below 1000 on a step of 100; larger
  // maxima keep their value.
  if (a.max < 100) {
    a.max = raise_to_half_step(a.max, 10.0f);
  } else if (a.max < 1000) {
    a.max = raise_to_half_step(a.max, 100.0f);
  }
  // The span is truncated to an int before ticks are chosen from kDepthSteps.
  ticks_by_span(a, static_cast<int>(a.max - a.min), kDepthSteps);
  return a;
}

// The page of one call: copies of the data and texts, rebuilt at every set-up.
class ChronologyPage {
 public:
  // Keeps references only: the plot, its spans and the fit option must outlive the page.
  ChronologyPage(Console& con, const ChronologyPlot& in, int& fit_option)
      : con_(con), in_(in), fit_option_(fit_option) {}

  void set_up(PlotStyle& s);
  void draw(const PlotStyle& s) const;
  // True when the item was handled here; only kind 3 answers items 22 and 23.
  bool extra_item(int item);

 private:
  void copy_data();
  void make_texts();
  void arrange_fit();
  void set_limits(PlotStyle& s);
  void draw_upper(const PlotStyle& s) const;
  void draw_lower(const PlotStyle& s) const;
  void draw_fit_description(const PlotStyle& s) const;
  void wide(const std::vector<double>& y, int colour, const PlotStyle& s) const;

  Console& con_;
  const ChronologyPlot& in_;
  // arrange_fit writes through this, so the caller sees the option it changed.
  int& fit_option_;

  // Number of points, never negative; every curve, x_ and d_ are this long after copy_data.
  int n_ = 0;
  std::vector<double> x_;
  std::array<std::vector<double>, 6> c_;  // c_[0] is c1
  std::vector<double> r_;                 // reference line
  std::vector<double> d_;                 // sample depth
  // Fit parameters a, b, c, unused, k, shift p, q, indexed from zero.
  std::array<float, kFitParameters> p_{};
  // Stays 0 for kinds whose lower curve is not counted.
  int nonzero_ = 0;  // non-zero values of the lower panel's curve (kinds 2, 4, 7)
  bool no_curve_name_ = false;
  bool ar_outliers_ = false;
  Axis depth_;
  std::string upper_title_, lower_title_, y_label_, lower_x_label_, z_label_, curve_name_;
};

// A negative count becomes 0, and short spans are padded with zeros; apart from kind 5, x runs by
// year, so first_year 1900 and n 3 give 1900, 1901, 1902.
void ChronologyPage::copy_data() {
  n_ = std::max(in_.n, 0);
  const std::array<std::span<const float>, 6> given{in_.c1, in_.c2, in_.c3, in_.c4, in_.c5, in_.c6};
  for (std::size_t k = 0; k < c_.size(); ++k) c_[k] = first_n(given[k], n_);
  if (in_.kind == 5) {
    x_ = c_[1];  // the window middle years
  } else {
    x_.resize(static_cast<std::size_t>(n_));
    for (int i = 1; i <= n_; ++i) x_[at(i)] = in_.first_year + i - 1;
  }
  d_.assign(static_cast<std::size_t>(n_), 0.0);
  const std::size_t have = std::min(d_.size(), in_.depth.size());
  std::copy_n(in_.depth.begin(), have, d_.begin());
  p_.fill(0.0f);
  // At most seven fit values are taken, and missing ones stay 0.
  std::copy_n(in_.fit.begin(), std::min<std::size_t>(in_.fit.size(), p_.size()), p_.begin());
}

void ChronologyPage::make_texts() {
  // The name is indented by kNameShift blanks, then each title is appended and fitted to
  // kTitleLength.
  const std::string name = std::string(kNameShift, ' ') + std::string(trim_right(in_.name));
  upper_title_ = field(name + std::string(in_.upper_title), kTitleLength);
  lower_title_ = field(name + std::string(in_.lower_title), kTitleLength);
  lower_x_label_ =
      left_justified(std::string(kLabelShift, ' ') + std::string(in_.lower_x_label), kLabelLength);
  y_label_ = left_justified(std::string(in_.y_label), kLabelLength);
  z_label_ = left_justified(std::string(in_.z_label), kLabelLength);
  // Kinds 2, 4, 5, 7 and 9 pass both titles through lalign, kind 1 only the lower one.
  switch (in_.kind) {
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
      lalign(upper_title_);
      lalign(lower_title_);
      break;
    case 1:
      lalign(lower_title_);
      break;
    default:  // 3, 6, 8 keep the name's indent
      break;
  }
}

// Brings the parameters into the form of the formula a*t**b*exp(-c*t)+k that the page
// prints, by the fit-kind code q in p(7), and names the curve.
void ChronologyPage::arrange_fit() {
  float& p1 = p_[0];
  float& p2 = p_[1];
  float& p3 = p_[2];
  float& p6 = p_[5];
  float& p7 = p_[6];
  // q is read before p7 may be rewritten below, so every later test sees the original code.
  const float q = p7;
  const bool exponential = q > fit::none && q <= fit::general_neg_exponential;
  // A positive b moves into c and b becomes 1: p2 = 0.02 gives b = 1 and c = 0.02.
  if (exponential && p2 > 0) {
    p3 = p2;
    p2 = 1.0f;
  } else if ((exponential && (p1 == 0 || p2 == 0)) || q == fit::line || q == fit::falling_line) {
    p1 = p3;
    p2 = 1.0f;
    p3 = 0.0f;
    if (fit_option_ > fit::running_median) p7 = static_cast<float>(fit::line);
  }
  // Codes between none and hugershoff (both excluded) print no shift, so p6 is cleared.
  if (q > fit::none && q < fit::hugershoff) p6 = 0.0f;

  // An exponential that came out flat is a straight line, and the caller learns so.
  const bool exponential_option =
      fit_option_ >= fit::neg_exponential && fit_option_ <= fit::general_neg_exponential;
  if (exponential_option && p2 == 0.0f) fit_option_ = fit::line;
  // Named after any rewrite above, so a flattened exponential is named as a line.
  curve_name_ = std::string(curve_name(fit_option_));
}

void ChronologyPage::set_limits(PlotStyle& s) {
  const auto& c = c_;
  switch (in_.kind) {
    case 1: {
      // Kind 1 spans both panels from 0 up to the largest value of its curves.
      s.y.min = 0, s.y.max = max_of(c[0]);
      s.z.min = 0, s.z.max = std::max(max_of(c[3]), max_of(c[4]));
      // When the indices top out at exactly 1, the lower panel takes the upper panel's maximum.
      if (s.z.max == 1.0f) s.z.max = s.y.max;
      r_.assign(x_.size(), 1.0);
      ar_outliers_ = trim_right(in_.lower_title) == kArOutliersTitle;
      if (ar_outliers_) {
        s.curve_width = 1;
        no_curve_name_ = true;
      }
      break;
    }
    case 2:
    case 4:
      s.y.min = 0, s.y.max = max_of(c[0]);
      s.z.min = 0, s.z.max = max_of(c[3]);
      // Kinds 2 and 4 count the fourth curve, while kind 7 counts the fifth.
      nonzero_ = count_nonzero(c[3]);
      break;
    case 3:
      s.y.min = 0, s.y.max = max_of(c[0]);
      s.z.min = 0, s.z.max = max_of(c[3]);
      break;
    case 5:
      // Kind 5 uses fixed limits 0 to 0.9 with a reference line at 0.85.
      s.y.min = 0, s.y.max = 0.9f;
      s.z.min = 0, s.z.max = 0.9f;
      r_.assign(x_.size(), 0.85);
      break;
    case 6:
      s.y.min = min_of(c[0]), s.y.max = max_of(c[0]);
      s.z.min = min_of(c[3]), s.z.max = max_of(c[3]);
      break;
    case 7:
      s.y.min = min_of(c[0]), s.y.max = max_of(c[1]);
      s.z.min = min_of(c[3]), s.z.max = max_of(c[4]);
      nonzero_ = count_nonzero(c[4]);
      s.curve_width = 1;
      s.line_colour = kBlue;
      break;
    case 8:
      s.y.min = min_of(c[0]), s.y.max = max_of(c[0]);
      s.z.min = min_of(c[4]), s.z.max = max_of(c[4]);
      // A fifth curve that is all ones gets a fixed range 0 to 2 and no curve name.
      if (all_one(c[4])) {
        s.z.min = 0, s.z.max = 2.0f;
        no_curve_name_ = true;
      }
      r_.assign(x_.size(), 1.0);
      break;
    case 9:
      s.y.min = 0, s.y.max = max_of(c[2]);
      s.z = s.y;
      break;
    default:
      break;
  }
  if (in_.kind == 3 || in_.kind == 9) {
    // Kinds 3 and 9 set their reference line at the first curve's mean on page 1 and at 1 on any
    // other page.
    r_.assign(x_.size(), in_.page == 1 ? mean_of(c[0]) : 1.0);
  }

  // The year axis on whole decades, then the ticks of all three axes.
  const float first =
      x_.empty() ? static_cast<float>(in_.first_year) : static_cast<float>(x_.front());
  const float last = x_.empty() ? first : static_cast<float>(x_.back());
  s.x.min = decade_start(first);
  s.x.max = decade_end(last);
  ticit(s.x, s.y, s.z);
  // Only kind 3 has a depth axis; other kinds leave depth_ as it was.
  if (in_.kind == 3) depth_ = depth_axis(d_);
}

// The flags are cleared first because set_limits only ever sets them, and a second set-up must not
// keep the last one's values; arrange_fit needs p_ and set_limits needs x_ and c_ from copy_data.
void ChronologyPage::set_up(PlotStyle& s) {
  no_curve_name_ = false;
  ar_outliers_ = false;
  nonzero_ = 0;
  r_.clear();
  copy_data();
  make_texts();
  arrange_fit();
  set_limits(s);
}

// Draws one curve at curve_width, then puts the pen back to line_style for the following curves.
void ChronologyPage::wide(const std::vector<double>& y, int colour, const PlotStyle& s) const {
  pen(s.curve_width);
  draw_line(x_, y, colour);
  pen(s.line_style);
}

void ChronologyPage::draw_fit_description(const PlotStyle& s) const {
  // Reads the option after arrange_fit, so a flattened exponential prints no formula.
  const int option = fit_option_;
  // The smoothing window or alpha is the magnitude of q, the seventh parameter.
  const int window = std::abs(static_cast<int>(p_[6]));
  if (option >= fit::neg_exponential && !fit::spline_code(option)) {
    const int shift = static_cast<int>(p_[5]);
    const std::string values =
        fmt_write(shift < 10 ? kFitValuesShort : kFitValuesLong, p_[0], p_[1], p_[2], p_[4], shift);
    draw_text("t", -1.8, 0.6, "f(i)=a*t(i+p)**b*exp(-c*t(i+p))+k", s.text_colour);
    draw_text("t", -3.5, 0.63, "   a     b     c     k    p   ", s.text_colour);
    draw_text("t", -5.2, 0.6, values, s.text_colour);
  } else if (option == fit::running_median || option == fit::lowess || fit::spline_code(option)) {
    std::string text = option == fit::running_median ? "     yr. median filter"
                       : option == fit::lowess       ? "     yr. lowess smooth"
                                                     : "     yr. low-pass filter";
    text.replace(0, 4, fmt_write(kWindowYears, window));
    draw_text("t", -1.8, 0.7, text, s.text_colour);
  } else if (option == fit::super_smoother) {
    draw_text("t", -1.8, 0.7, "       alpha = " + fmt_write(kAlphaDigit, window), s.text_colour);
  }
  // The regional curve and the age-dependent spline have a blank line, no detrending nothing.
}

void ChronologyPage::draw_upper(const PlotStyle& s) const {
  const auto& c = c_;
  const int L = s.line_colour, C = s.curve_colour, C2 = s.second_curve_colour;
  pllsty(s.line_style);
  switch (in_.kind) {
    case 1: {
      draw_line(x_, c[0], L);
      // The start curve needs a non-empty sixth curve whose first value is not kNoStartCurve.
      const bool start_curve = !c[5].empty() && c[5][0] != kNoStartCurve;
      pen(s.curve_width);
      if (start_curve) draw_line(x_, c[5], kBlue);
      draw_line(x_, c[1], C);
      pen(s.line_style);
      if (start_curve) {
        draw_text("t", -0.01, 0.05, "first linearized fit", kBlue);
        draw_text("t", -1.35, 0.05, "final non-linear fit", kRed);
      }
      if (!no_curve_name_) draw_text("t", 0.0, 0.7, curve_name_, s.text_colour);
      draw_fit_description(s);
      break;
    }
    case 2:
    case 4:
    case 6:
    case 7:
      draw_line(x_, c[0], L);
      wide(c[1], C, s);
      if (in_.kind == 7) draw_level(x_, 0.0, s.frame_colour);
      break;
    case 3:
      draw_line(x_, c[0], L);
      wide(c[1], C, s);
      draw_line(x_, r_, L);
      break;
    case 5: {
      draw_line(x_, c[0], L);
      // Error bars span two times the fifth curve on each side: a value of 0.5 with 0.05 runs from
      // 0.4 to 0.6.
      std::vector<double> low(c[0]), high(c[0]);
      for (std::size_t i = 0; i < low.size(); ++i) {
        low[i] -= 2 * c[4][i];
        high[i] += 2 * c[4][i];
      }
      plcol0(s.symbol_colour);
      // With no points, PLplot is not called for this panel.
      if (!x_.empty()) {
        plerry(static_cast<PLINT>(x_.size()), x_.data(), low.data(), high.data());
        plpoin(static_cast<PLINT>(x_.size()), x_.data(), c[0].data(), s.symbol);
      }
      break;
    }
    case 8:
      draw_line(x_, c[0], L);
      draw_line(x_, c[1], C);
      draw_line(x_, r_, C2);
      break;
    case 9:
      draw_line(x_, c[1], C);
      draw_line(x_, c[2], C);
      draw_line(x_, c[0], L);
      draw_line(x_, r_, s.symbol_colour);
      break;
    default:
      break;
  }
}

void ChronologyPage::draw_lower(const PlotStyle& s) const {
  const auto& c = c_;
  const int L = s.line_colour, C = s.curve_colour, C2 = s.second_curve_colour;
  pllsty(s.line_style);
  switch (in_.kind) {
    case 1:
      // The indices always; their smooth unless the caller left it out (first value 0).
      draw_line(x_, c[3], L);
      if (!c[4].empty() && c[4][0] != 0) wide(c[4], C, s);
      draw_line(x_, r_, ar_outliers_ ? C : L);
      break;
    case 2:
    case 4:
    case 7:
      // The curve and its smooth are drawn only when the counted curve has at least one non-zero
      // value.
      if (nonzero_ >= 1 && nonzero_ <= n_) {
        draw_line(x_, c[3], L);
        wide(c[4], C, s);
      }
      if (in_.kind == 7) draw_level(x_, 0.0, s.frame_colour);
      break;
    case 3:
    case 6:
      draw_line(x_, c[3], L);
      wide(c[4], C, s);
      draw_level(x_, 1.0, L);
      break;
    case 5: {
      // EPS, window by window; a window whose EPS is undefined breaks the line and has no
      // symbol.
      const std::size_t windows = std::min(x_.size(), c[3].size());
      // Draws runs of defined EPS values: for a, U, b, c with U undefined, it draws the runs [0,1)
      // and [2,4).
      std::size_t from = 0;
      while (from < windows) {
        std::size_t to = from;
        while (to < windows && c[3][to] != kRbarUndefined) ++to;
        if (to > from) {
          const std::span<const double> x(x_.data() + from, to - from);
          const std::span<const double> y(c[3].data() + from, to - from);
          draw_line(x, y, L);
          plcol0(s.symbol_colour);
          plpoin(static_cast<PLINT>(x.size()), x.data(), y.data(), s.symbol);
        }
        // Steps past the undefined value that ended the run.
        from = to + 1;
      }
      draw_line(x_, r_, C);
      break;
    }
    case 8:
      draw_line(x_, c[3], L);
      draw_line(x_, c[4], C);
      // The reference line is left out when the fifth curve is all ones, matching the fixed axis
      // set for it.
      if (!all_one(c[4])) draw_line(x_, r_, C2);
      break;
    case 9:
      draw_line(x_, c[4], C);
      draw_line(x_, c[5], C);
      draw_line(x_, c[3], L);
      // The lower panel of kind 9 is levelled at the mean of its fourth curve.
      draw_level(x_, mean_of(c[3]), s.symbol_colour);
      break;
    default:
      break;
  }
}

void ChronologyPage::draw(const PlotStyle& s) const {
  // Kind 3 uses the three-panel viewports and adds the depth panel below.
  const bool three = in_.kind == 3;
  draw_frame(s, three ? kUpperOfThree : kUpper, s.x, s.y, "", y_label_, upper_title_);
  draw_upper(s);
  draw_frame(s, three ? kLowerOfThree : kLower, s.x, s.z, lower_x_label_, z_label_, lower_title_);
  draw_lower(s);
  if (three) {
    draw_frame(s, kDepthPanel, s.x, depth_, lower_x_label_, "samples (z2)", "");
    draw_line(x_, d_, s.line_colour);
  }
}

bool ChronologyPage::extra_item(int item) {
  if (in_.kind != 3 || (item != 22 && item != 23)) return false;
  const std::string_view question =
      item == 22 ? "change z2 axis max value from: " : "change z2 axis min. value from: ";
  // Edits depth_ in place; the next set_up rebuilds depth_ from the data and drops the typed
  // value.
  float& limit = item == 22 ? depth_.max : depth_.min;
  con_.say("");
  con_.say("               " + std::string(question) + fmt_write(kLimitValue, limit));
  con_.prompt("             to > ");
  read_value(con_, limit);
  return true;
}

}  // namespace

// Returns an empty name for codes not listed here that are not fixed splines.
std::string_view curve_name(int fit_option) {
  switch (fit_option) {
    case fit::regional_curve:
      return "rcs growth curve";
    case fit::age_spline:
      return "age dependent spline";
    case fit::super_smoother:
      return "friedman super smoother";
    case fit::lowess:
      return "lowess robust smoother";
    case fit::running_median:
      return "median filter sharpener";
    case fit::neg_exponential:
    case fit::neg_exponential_or_falling_line:
    case fit::general_neg_exponential:
      return "negative exponential curve";
    case fit::line:
    case fit::falling_line:
      return "linear regression curve";
    case fit::horizontal_mean:
      return "horizontal mean curve";
    case fit::hugershoff:
      return "hugershoff curve";
    case fit::general_exponential:
      return "general exponential curve";
    default:
      return fit::fixed_spline(fit_option) ? "cubic smoothing spline" : "";
  }
}

// The page lives on this stack frame, and the extra-item lambda captures it by reference, so both
// last only for this plot_loop; plot_flag changes only when no more plots are asked for.
void crnplt1(PlotSession& session, const ChronologyPlot& plot, int& plot_flag, int& fit_option) {
  ChronologyPage page(session.console(), plot, fit_option);
  PlotDefinition def;
  def.menu = plot.kind == 3 ? full_menu({"| sample depth plot       max z2          [22] |",
                                         "|                         min z2          [23] |"})
                            : full_menu();
  def.shape = PageShape{1, plot.kind == 3 ? 3 : 2};
  // The menu title joins the trimmed name and upper title, and adds " /" and the lower title when
  // it is not blank.
  def.title = std::string(trim_right(plot.name)) + std::string(trim_right(plot.upper_title));
  if (!trim_right(plot.lower_title).empty()) {
    def.title += " /" + std::string(trim_right(plot.lower_title));
  }
  bind_page(def, page);
  def.extra_item = [&page](int item, std::string_view) { return page.extra_item(item); };
  if (plot_loop(session, def) == PlotExit::no_more_plots) plot_flag = 0;
}

// For callers without a fit option: arrange_fit's rewrites go to a local and are not returned.
void crnplt1(PlotSession& session, const ChronologyPlot& plot, int& plot_flag) {
  int no_fit_option = 0;
  crnplt1(session, plot, plot_flag, no_fit_option);
}

void set_texts(ChronologyPlot& plot, std::string_view name, const PageTexts& texts) {
  plot.name = name;
  plot.upper_title = texts.top_title;
  plot.lower_title = texts.bottom_title;
  plot.y_label = texts.y_label;
  plot.z_label = texts.z_label;
  plot.page = texts.page;
  plot.kind = texts.kind;
}

// Sets only the first, second, fourth and fifth curves; the third and sixth keep ChronologyPlot's
// defaults.
ChronologyPlot two_panels(std::span<const float> c1, std::span<const float> c2,
                          std::span<const float> c4, std::span<const float> c5, int n,
                          int first_year) {
  ChronologyPlot plot;
  plot.c1 = c1;
  plot.c2 = c2;
  plot.c4 = c4;
  plot.c5 = c5;
  plot.n = n;
  plot.first_year = first_year;
  return plot;
}

// Same as above, then fills the name, titles, labels, page and kind through set_texts.
ChronologyPlot two_panels(std::span<const float> c1, std::span<const float> c2,
                          std::span<const float> c4, std::span<const float> c5, int n,
                          int first_year, std::string_view name, const PageTexts& texts) {
  ChronologyPlot plot = two_panels(c1, c2, c4, c5, n, first_year);
  set_texts(plot, name, texts);
  return plot;
}

}  // namespace dendro
