/*
 * Looks ahead in a record stream to settle how a decadal record is to be read, then hands every
 * record it took back with unread, so the caller's reading resumes where it stood. The checks
 * compare ids by their first columns and follow a ring-width series past a 999 to its end marker.
 * They also find where an index series goes on after records of other ids, detect the three
 * numbered site titles at a file's head, and choose between a record's signed and usual year
 * layouts by the record that follows.
 */
#include "series/tucson_ahead.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "series/index.h"
#include "series/record_class.h"
#include "series/store.h"
#include "series/text.h"
#include "series/tucson.h"

namespace dendro {

namespace {

// Scans slots `from` to `to` of a ring-width record after a 999: true at a -9999 (the
// series is in thousandths), false at an empty slot (the series ended with its 999, in
// hundredths), nothing when the values go on into the next record.
std::optional<bool> fine_marker_ahead(const DecadalRecord& p, int from, int to) {
  for (int slot = from; slot <= to; ++slot) {
    if (!p.holds(slot)) return false;
    if (p.value[at(slot)] == kEndMarkerFine) return true;
  }
  return std::nullopt;
}

}  // namespace

std::string first_80(std::string_view record) {
  // An all-blank record makes find_last_not_of give npos, and npos + 1 wraps to 0, so the result
  // is empty.
  record = record.substr(0, record.find_last_not_of(" \t") + 1);
  return std::string(record.substr(0, std::min<std::size_t>(record.size(), 80)));
}

bool same_series(std::string_view a, int a_columns, std::string_view b, int b_columns) {
  // Only the columns both ids have count: with 6 and 8 columns, ids equal in their first 6 are the
  // same series.
  auto w = static_cast<std::size_t>(std::min(a_columns, b_columns));
  return a.substr(0, w) == b.substr(0, w);
}

bool close_ids(std::string_view a, std::string_view b) {
  // True when any position holds the same non-blank character in both: "AB01" and "XB99" share the
  // B.
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
    if (a[k] == b[k] && a[k] != ' ') return true;
  }
  return false;
}

bool continues_to_fine_marker(RecordStream& in, const DecadalLayouts& layouts,
                              const DecadalRecord& p, int slot, int slots, const SeriesInHand& s) {
  // A -9999 or an empty slot later in p decides without reading on; otherwise each following
  // non-blank record must read, carry the series' id and the next decade's year, and its slots 1
  // to 10 are scanned the same way.
  std::optional<bool> fine = fine_marker_ahead(p, slot + 1, slots);
  std::vector<std::string> ahead;
  int year = s.next_year;
  while (!fine) {
    std::optional<std::string> next = in.next();
    if (!next) {
      // The end of the data before a -9999 counts as the series having ended with its 999.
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
    fine = fine_marker_ahead(f, 1, 10);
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
    // Titles and blanks are passed over. A record of the series in the decade where it would go on
    // gives in.number() after that record. A record of the series in any other decade, or of
    // another id outside that decade, ends the search with 0.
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

int head_title_records(RecordStream& in) {
  std::vector<std::string> head;
  for (int k = 0; k < 3; ++k) {
    std::optional<std::string> next = in.next();
    if (!next) break;
    head.push_back(std::move(*next));
  }
  in.unread(head);
  // Fewer than three records, or a first record whose seven site columns are short or blank, is no
  // head.
  if (head.size() < 3) return 0;
  constexpr std::size_t kSiteColumns = 7;
  const std::string_view site = std::string_view(head[0]).substr(0, kSiteColumns);
  if (site.size() < kSiteColumns || trim_right(site).empty()) return 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string_view r = head[k];
    // Each of the three records must repeat the same seven columns and hold 1, 2 and 3 in turn in
    // column 8.
    if (r.size() <= kSiteColumns || r.substr(0, kSiteColumns) != site ||
        r[kSiteColumns] != static_cast<char>('1' + k)) {
      return 0;
    }
  }
  return 3;
}

std::string next_filled_record(RecordStream& in) {
  std::vector<std::string> ahead;
  std::string found;
  while (std::optional<std::string> next = in.next()) {
    ahead.push_back(*next);
    // Records of blanks only are passed over; when no filled record follows, the result is empty.
    if (!trim_right(*next).empty()) {
      found = first_80(*next);
      break;
    }
  }
  in.unread(ahead);
  return found;
}

bool usual_layout_makes_series(RecordStream& in, const DecadalLayouts& layouts,
                               const DecadalRecord& p) {
  // p.usual must hold a value. Example: the usual year 1790 has ten slots, so its series goes on
  // in a record of 1800 with the same id.
  const DecadalRecord q = layouts.read(next_filled_record(in), {false, false});
  const auto followed = [&q](std::string_view id, int year, int id_columns) {
    const auto of_series = [&](std::string_view q_id, int q_year, int q_columns) {
      return q_year == year + decade_slots(year) && same_series(q_id, q_columns, id, id_columns);
    };
    return q.year == DecadalRecord::Year::read &&
           (of_series(q.id, q.year_read, q.id_width) ||
            (q.usual && of_series(q.usual->first, q.usual->second, usual_id_width(true))));
  };
  // Neither or both: the signed year, as the format writes it.
  return followed(p.usual->first, p.usual->second, usual_id_width(true)) &&
         !followed(p.id, p.year_read, p.id_width);
}

}  // namespace dendro
