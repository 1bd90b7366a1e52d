// The messages of the limits on the series of one data file (years per series and per set,
// series per file). Each keeps the first line that both programs have always printed, then
// names the numbers a user needs to find the place and says what to do.
#pragma once

#include <string>
#include <string_view>

namespace dendro {

// What to do with a file whose years pass max_years: split it by years.
std::string split_by_years(int max_years);

// A series of n values, more than max_years: "*** series read in exceeds maximum allowable
// length: " with the id, n (printed whole) and the limit, then its years and the remedy.
std::string series_too_long(std::string_view id, int first_year, int n, int max_years);

// Series `number` of the file is past max_series: "*** number of series exceeds maximum
// allowed: " with the limit, then that series (by `id`; with no id, `number` is the count of
// series the file holds) and the remedy.
std::string too_many_series(int max_series, int number, std::string_view id);

// A set whose series span first_year to last_year, more than max_years: "*** total series
// length exceeds maximum allowable length: " with the span and the limit, then the years
// and the remedy.
std::string span_too_long(int first_year, int last_year, int max_years);

}  // namespace dendro
