#include "series/tucson_ahead.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "series/index.h"
#include "series/record_class.h"
#include "series/store.h"
#include "series/tucson.h"

namespace dendro {

namespace {

// Scans slots `from` to `to` of a ring-width record after a 999: true at a -9999 (the
// series is in thousandths), false at an empty slot (the series ended with its 999, in
// hundredths), nothing when the values go on into the next record.
std::optional<bool> fine_marker_ahead(std::string_view record, const DecadalRecord& p, int from,
                                      int to) {
  for (int slot = from; slot <= to; ++slot) {
    if (blank_slot(record, true, slot)) return false;
    if (p.value[at(slot)] == kEndMarkerFine) return true;
  }
  return std::nullopt;
}

}  // namespace

std::string first_80(std::string_view record) {
  return std::string(record.substr(0, std::min<std::size_t>(record.size(), 80)));
}

bool same_series(std::string_view a, int a_columns, std::string_view b, int b_columns) {
  auto w = static_cast<std::size_t>(std::min(a_columns, b_columns));
  return a.substr(0, w) == b.substr(0, w);
}

bool close_ids(std::string_view a, std::string_view b) {
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
    if (a[k] == b[k] && a[k] != ' ') return true;
  }
  return false;
}

bool continues_to_fine_marker(RecordStream& in, const DecadalLayouts& layouts,
                              std::string_view record, const DecadalRecord& p, int slot, int slots,
                              const SeriesInHand& s) {
  std::optional<bool> fine = fine_marker_ahead(record, p, slot + 1, slots);
  std::vector<std::string> ahead;
  int year = s.next_year;
  while (!fine) {
    std::optional<std::string> next = in.next();
    if (!next) {
      fine = false;
      break;
    }
    ahead.push_back(*next);
    const std::string r80 = first_80(*next);
    const ClassifiedRecord q = classify_decadal(layouts, r80, {false, year > kLatestYear});
    if (q.kind == RecordClass::blank) continue;
    const DecadalRecord& f = q.fields;
    if (!f.reads() || f.year_read != year ||
        !same_series(f.id, record_id_columns(true, f.year_read), s.id, s.id_columns)) {
      fine = false;
      break;
    }
    year += 10;
    fine = fine_marker_ahead(r80, f, 1, 10);
  }
  in.unread(ahead);
  return *fine;
}

int line_going_on(RecordStream& in, const DecadalLayouts& layouts, const SeriesInHand& s) {
  std::vector<std::string> ahead;
  int year = s.next_year, going_on = 0;
  while (std::optional<std::string> next = in.next()) {
    ahead.push_back(*next);
    const ClassifiedRecord q =
        classify_decadal(layouts, first_80(*next), {true, year > kLatestYear});
    if (q.kind == RecordClass::blank || q.kind == RecordClass::title) continue;
    const DecadalRecord& f = q.fields;  // a year that does not read is 0: no decade of it
    if (same_series(f.id, record_id_columns(false, f.year_read), s.id, s.id_columns)) {
      if (f.year_read == year) going_on = in.number();
      break;
    }
    if (f.year_read != year) break;
    year += 10;  // a record of another id in the decade where the series would go on
  }
  in.unread(ahead);
  return going_on;
}

}  // namespace dendro
