/*
 * Builds the messages for the limits on one data file. Each function writes a fixed first line
 * through Layout, then adds indented lines that give the numbers and a remedy. series_too_long and
 * span_too_long both end with split_by_years, so their remedy text is the same.
 */
#include "series/limits.h"

#include "series/layout.h"
#include "series/text.h"

namespace dendro {

namespace {

// Each later line of a message starts on a new line, indented four spaces.
constexpr char kIndent[] = "\n    ";

std::string text(long long v) { return std::to_string(v); }

}  // namespace

std::string split_by_years(int max_years) {
  return "split the file by years into files of at most " + text(max_years) +
         " years each, and run each";
}

std::string series_too_long(std::string_view id, int first_year, int n, int max_years) {
  // The count in five columns as the message has it, wider rather than as asterisks.
  const std::string first =
      Layout("('*** series read in exceeds maximum allowable ','length: ',a8,2x," + whole_i(n, 5) +
             ",' > '," + whole_i(max_years, 5) + ",' max ***')")
          .write(field(id, 8), n, max_years);
  // Widened to long long so first_year + n - 1 cannot overflow int; first_year 1900 with n 100
  // gives 1999.
  const long long last_year = static_cast<long long>(first_year) + n - 1;
  return first + kIndent + "series " + std::string(trim_right(id)) + " holds " + text(n) +
         " years, " + text(first_year) + " to " + text(last_year) + "; a series may hold at most " +
         text(max_years) + ":" + kIndent + split_by_years(max_years);
}

std::string too_many_series(int max_series, int number, std::string_view id) {
  const std::string first =
      Layout("('*** number of series exceeds maximum allowed: ',i4,' max ***')").write(max_series);
  // An empty id means number is the count of series in the file, not the place of one series.
  const std::string which =
      id.empty() ? "the file holds " + text(number) + " series, more than the " + text(max_series)
                 : "series " + text(number) + " (" + std::string(trim_right(id)) +
                       ") is one more than the " + text(max_series) + " series";
  return first + kIndent + which + " that one data file may hold:" + kIndent +
         "split the file into files of at most " + text(max_series) + " series each, and run each";
}

std::string span_too_long(int first_year, int last_year, int max_years) {
  // The span counts both ends, in long long so extreme years cannot overflow int: 1800 to 1999
  // gives 200 years.
  const long long years = static_cast<long long>(last_year) - first_year + 1;
  const std::string first = Layout(
                                "('*** total series length exceeds maximum ',"
                                "'allowable length: ',i6,' > ',i6,' max ***')")
                                .write(years, max_years);
  return first + kIndent + "the series span the years " + text(first_year) + " to " +
         text(last_year) + "; the series of one data file may span at most " + text(max_years) +
         " years:" + kIndent + split_by_years(max_years);
}

}  // namespace dendro
