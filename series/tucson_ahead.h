// Looking ahead in a decadal file for the tucson reader: whether the records after a 999 go
// on to the -9999 of a series in thousandths, and whether a record after the end of an index
// series goes on with it. The records read ahead are given back to the stream.
#pragma once

#include <string>
#include <string_view>

#include "series/decadal_record.h"
#include "series/records.h"

namespace dendro {

// The first 80 columns of a record, the columns the formats read, without the blanks and tabs
// after its last character.
std::string first_80(std::string_view record);

// Ids of two records of one series agree in the columns that both records hold.
bool same_series(std::string_view a, int a_columns, std::string_view b, int b_columns);

// Ids that share a character other than a blank in its place ("SXTE" and "SITE"): the one may
// be the other damaged. Ids that share nothing ("ONE", "TWO") are told apart.
bool close_ids(std::string_view a, std::string_view b);

// The series being read: its id, the columns of it that its first record holds, and the
// year that its next record must carry.
struct SeriesInHand {
  std::string_view id;
  int id_columns = 8;
  int next_year = 0;
};

// A 999 in `slot` of a ring-width record `p` (of `slots` slots) is the end marker of a series
// in hundredths, unless values of the same series follow it up to a -9999: then the series is
// in thousandths and the 999 is a ring of 0.999 mm (true).
bool continues_to_fine_marker(RecordStream& in, const DecadalLayouts& layouts,
                              const DecadalRecord& p, int slot, int slots, const SeriesInHand& s);

// The line of a record that goes on with an index series that would end here: past blank
// records, title records and records of another id that take up the decades after the series,
// a record of the series' id in the decade where it goes on; 0 when there is none.
int line_going_on(RecordStream& in, const DecadalLayouts& layouts, const SeriesInHand& s);

// 3 when the first three records of the file are the numbered title records of one site:
// columns 1-7 alike and not blank, and 1, 2 and 3 in column 8; else 0.
int head_title_records(RecordStream& in);

// The first 80 columns of the next record that is not blank, empty at the end of the file.
std::string next_filled_record(RecordStream& in);

// A ring-width series' first record `p` that reads both with a signed year before -999 and
// with the usual id columns (p.usual): true when the usual reading is the one that the next
// record goes on from and the signed one is not ("106-11-31899" then "106-11-31900": id
// 106-11-3 of 1899).
bool usual_layout_makes_series(RecordStream& in, const DecadalLayouts& layouts,
                               const DecadalRecord& p);

}  // namespace dendro
