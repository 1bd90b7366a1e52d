#include "pelliform/list_input.h"

#include <cctype>
#include <cstdlib>

#include "series/layout.h"

namespace dendro {
namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Reads digits from position k on; returns how many.
std::size_t digits_at(std::string_view s, std::size_t& k) {
  const std::size_t start = k;
  while (k < s.size() && digit(s[k])) ++k;
  return k - start;
}

}  // namespace

std::vector<ListItem> list_fields(std::string_view record) {
  record = chomp(record);
  std::vector<ListItem> items;
  std::size_t k = 0;
  while (k < record.size()) {
    while (k < record.size() && separator(record[k])) ++k;
    if (k >= record.size() || record[k] == '/') break;
    const std::size_t start = k;
    while (k < record.size() && !separator(record[k]) && record[k] != '/') ++k;
    items.push_back({std::string(record.substr(start, k - start)), static_cast<int>(start) + 1});
  }
  return items;
}

std::vector<std::string> list_items(std::string_view record) {
  std::vector<std::string> items;
  for (ListItem& item : list_fields(record)) items.push_back(std::move(item.text));
  return items;
}

std::string item_place(int line, const ListItem& item) {
  const int last = item.column + static_cast<int>(item.text.size()) - 1;
  const std::string columns =
      last > item.column ? "columns " + std::to_string(item.column) + "-" + std::to_string(last)
                         : "column " + std::to_string(item.column);
  return "line " + std::to_string(line) + ", " + columns + " \"" + item.text + "\"";
}

namespace {

// The end of the mantissa that begins `item` (a sign, digits and at most one point, at least
// one digit); npos when there is none.
std::size_t mantissa_end(std::string_view item) {
  std::size_t k = 0;
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) ++k;
  std::size_t digits = digits_at(item, k);
  if (k < item.size() && item[k] == '.') {
    ++k;
    digits += digits_at(item, k);
  }
  return digits == 0 ? std::string_view::npos : k;
}

// True when an exponent of one of `letters` runs from position `k` to the end of `item`: the
// letter, a sign (or none where `sign_required` is false) and digits.
bool exponent_at(std::string_view item, std::size_t k, std::string_view letters,
                 bool sign_required) {
  if (k >= item.size() || letters.find(item[k]) == std::string_view::npos) return false;
  ++k;
  if (k < item.size() && (item[k] == '+' || item[k] == '-'))
    ++k;
  else if (sign_required)
    return false;
  const std::size_t digits = digits_at(item, k);
  return digits > 0 && k == item.size();
}

// The item as text that strtod and strtof read whole, or nothing when it is no real number.
// An exponent is taken as spreadsheets, C and Fortran programs write one, E and a sign
// ("4.4e-1", "1.5E+03"): a digit damaged into a letter ("0.44q0", "0.44d0", "0.44e0" for
// 0.4410) would read as another number.
std::optional<std::string> real_text(std::string_view item) {
  const std::size_t end = mantissa_end(item);
  if (end == std::string_view::npos) return std::nullopt;
  if (end != item.size() && !exponent_at(item, end, "eE", true)) return std::nullopt;
  return std::string(item);
}

}  // namespace

bool other_exponent(std::string_view item) {
  const std::size_t end = mantissa_end(item);
  return end != std::string_view::npos && !real_text(item) &&
         exponent_at(item, end, "eEdDqQ", false);
}

std::optional<double> list_real(std::string_view item) {
  const std::optional<std::string> text = real_text(item);
  if (!text) return std::nullopt;
  return std::strtod(text->c_str(), nullptr);
}

std::optional<float> list_single(std::string_view item) {
  const std::optional<std::string> text = real_text(item);
  if (!text) return std::nullopt;
  return std::strtof(text->c_str(), nullptr);
}

std::optional<long long> list_integer(std::string_view item) {
  std::size_t k = 0;
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) ++k;
  if (digits_at(item, k) == 0 || k != item.size()) return std::nullopt;
  constexpr std::size_t kMostDigits = 18;  // beyond this a long long may overflow
  if (item.size() > kMostDigits) return std::nullopt;
  return std::strtoll(std::string(item).c_str(), nullptr, 10);
}

std::optional<double> first_real(std::string_view record) {
  const auto items = list_items(record);
  if (items.empty()) return std::nullopt;
  return list_real(items.front());
}

std::optional<long long> first_integer(std::string_view record) {
  const auto items = list_items(record);
  if (items.empty()) return std::nullopt;
  return list_integer(items.front());
}

}  // namespace dendro
