// What a record of a decadal series file is, decided once and by its shape: the tucson
// ring-width and index readers and the mib pex reader ask here.
//
// A record whose year columns read as a year of its layout is a data record wherever it
// stands, whatever its values hold: read exactly, or refused naming its line. A record is a
// title only where titles stand (before a series' first record, or where the series in
// hand may end) and only when it cannot be a data record: its year does not read and its
// value columns hold words, or its year columns lost the shape of a year, or letters
// outnumber digits there. Damaged characters are not counted: a data record with every
// value lettered is still a data record.
#pragma once

#include <string>
#include <string_view>

#include "series/decadal_record.h"

namespace dendro {

enum class RecordClass {
  blank,       // no year and no numbers: passed over
  title,       //
  data,        // values of a series
  fill,        // an index record whose first slot holds the fill 9990 (or nothing): an end
  end_marker,  // a ring-width record whose first value is 999 or -9999
  damaged,     // a data record with a field that does not read: refused naming its line
};

// What is wrong with a damaged record.
enum class Damage {
  none,
  year,       // numbers in the value columns, a year blank or not a number
  columns,    // digits out of their fields' columns (year or values)
  value,      // a value field that does not read as a number
  in_series,  // a record of words inside a series, where nothing is a title
};

struct ClassifiedRecord {
  RecordClass kind = RecordClass::blank;
  Damage damage = Damage::none;
  DecadalRecord fields;
};

// Reads and classifies one tucson record (its first 80 columns).
ClassifiedRecord classify_decadal(const DecadalLayouts& layouts, std::string_view r80,
                                  RecordPlace place);

// A record of a mib pex file where a series' header must stand.
struct MibHeader {
  RecordClass kind = RecordClass::blank;  // data: a header
  std::string id;                         // columns 1-6
  int first_year = 0;
  int last_year = 0;
  std::string reason;  // damaged: the field at fault and what is wrong
};

// A header holds the id in columns 1-6 and the first and last year in 7-10 and 11-14, each
// a whole number (blanks around it, none inside); words may follow. A record
// of that shape with nothing after column 14 whose years do not both read (one does, or
// both hold digits) is a damaged header, and so is a decade record (a year in 7-10 and
// numbers after it) where a header must stand. Blank year columns are no year 0: such a
// record is a title.
MibHeader classify_mib_header(std::string_view r80);

}  // namespace dendro
