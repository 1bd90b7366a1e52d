#include "detrending/pith_records.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "series/blocks.h"
#include "series/layout.h"
#include "series/records.h"

namespace dendro {
namespace {

// A record of letters as wide as the longest record a layout may be typed for: a number
// field reads no letter, a text field reads any.
constexpr std::size_t kProbeWidth = kMaxYears;

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// True when `item` begins as a number does: a digit, after a sign and a point if any.
bool begins_number(std::string_view item) {
  std::size_t k = 0;
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) ++k;
  if (k < item.size() && item[k] == '.') ++k;
  return k < item.size() && is_digit(item[k]);
}

// The value of `item` when all of it reads as a real number; not a number otherwise.
double item_value(std::string_view item) {
  if (item.starts_with('+')) item.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (error != std::errc() || end != item.data() + item.size()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value;
}

OffsetRead offset_of_number(double value, std::string_view as_read) {
  OffsetRead r{true, 0, pith_offset_refusal(value, as_read)};
  if (r.refusal.empty()) r.offset = static_cast<int>(value);
  return r;
}

}  // namespace

std::string pith_offset_refusal(double value, std::string_view as_read) {
  if (value >= 0 && value <= kLargestPithOffset && value == std::floor(value)) return "";
  return "pith offset " + std::string(as_read) + " is not a whole number of rings from 0 to " +
         std::to_string(kLargestPithOffset);
}

std::string offset_layout_fault(std::string_view text) {
  const std::string named = "layout \"" + std::string(text) + "\"";
  try {
    Layout(text).read(std::string(kProbeWidth, 'x'), 1);
    return named + " reads text, not a number";
  } catch (const FormatError& e) {
    const std::string why = e.what();
    return why.find(named) == std::string::npos ? named + ": " + why : why;
  } catch (const ReadError& e) {
    // A number field that meets the letters has a width; a read that runs out of records
    // has none.
    if (e.width > 0) return "";
    return named + " needs a second record for one offset";
  }
}

OffsetRead offset_by_layout(const Layout& layout, std::string_view record) {
  Field f;
  try {
    f = layout.read(record, 1)[0];
  } catch (const ReadError&) {
    return {};
  }
  const int width = static_cast<int>(f.text.size());
  if (split_by_blank(f.text)) {
    return {true, 0, describe_field(record, f.column, width) + " hold digits split by a blank"};
  }
  // "    30" read by (i5) gives 3: the number goes on past the field.
  const std::string_view after = field_text(chomp(record), f.column + width, 1);
  if (!after.empty() && is_digit(after[0])) {
    return {true, 0,
            describe_field(record, f.column, width) + " hold a number that goes on in column " +
                std::to_string(f.column + width)};
  }
  return offset_of_number(f.real, f.number);
}

OffsetRead offset_free_form(std::string_view record) {
  const std::vector<ListWord> words = list_words(record, 1);
  if (words.empty() || !begins_number(words[0].text)) return {};
  return offset_of_number(item_value(words[0].text), words[0].text);
}

void OffsetRecords::offset(int value) {
  values_.insert(values_.end(), blanks_, 0);
  blanks_ = 0;
  values_.push_back(value);
}

}  // namespace dendro
