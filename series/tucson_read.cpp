// Reading the tucson decadal formats: one ring-width or index series per call. What each
// record is comes from the record classifier (record_class.h); this file follows the
// series through its records.
#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "series/compact.h"
#include "series/files/stop.h"
#include "series/index.h"
#include "series/layout.h"
#include "series/record_class.h"
#include "series/series_builder.h"
#include "series/store.h"
#include "series/text.h"
#include "series/tucson.h"
#include "series/tucson_ahead.h"
#include "series/tucson_notes.h"

namespace dendro {

namespace {

constexpr int kMaxTitleRecords = 25;
constexpr std::size_t kTitlesShown = 5;   // title records that a message lists
constexpr int kRingPlaces = 2;            // ring widths are read in hundredths of a millimetre,
constexpr int kFinePlaces = 3;            // or in thousandths in a series ended by -9999
constexpr int kRingShift = -kRingPlaces;  // the decimal shift of hundredths, for the messages
constexpr int kIndexPlaces = 3;           // index values are stored times 1000

std::string trimmed(std::string_view s) { return std::string(trim_right(s)); }

// True when a ring-width record reads as a record of the tucson index format.
bool reads_as_index(std::string_view record) { return DecadalLayouts(false).read(record).reads(); }

// Keeps title record `count` of the call: the first is the data title of the series, and
// the first three are the file's header lines.
void keep_title(int count, std::string_view record, TucsonFile& file, SeriesRead& s,
                std::vector<TucsonMessage>& messages) {
  messages.push_back(
      {count == 1 ? TucsonMessage::Kind::data_title : TucsonMessage::Kind::title, trimmed(record)});
  if (count == 1) s.text = field(record, 80);
  if (count <= 3) file.header_lines[at(count)] = field(first_80(record), 85);
}

// How the reading of a series ends when the records cannot be read safely: thrown from
// where the reader meets the fault and caught in read(), which returns it.
struct Refusal {
  TucsonEnd end;
  std::string text;
};

// True when the slot after a ring-width first record's `slots` holds an end marker and no
// slot after it holds anything: a series of that one record, its marker a field apart.
bool end_marker_after(const DecadalRecord& p, int slots) {
  if (slots >= 10 || !p.holds(slots + 1) || !is_end_marker(p.value[at(slots + 1)])) return false;
  for (int slot = slots + 2; slot <= 10; ++slot) {
    if (p.holds(slot)) return false;
  }
  return true;
}

// Reads one series; the state of the call.
class SeriesReader {
 public:
  SeriesReader(RecordStream& in, bool rings, TucsonFile& file, int max_years)
      : in_(in), rings_(rings), file_(file), layouts_(rings), values_(s_, max_years) {}

  TucsonReading read();

 private:
  // What a record means for the series in hand.
  enum class Step { next_record, done };

  SeriesInHand in_hand() const { return {s_.id, id_width_, next_year_}; }
  RecordPlace place() const { return {!started_ || !rings_, started_ && next_year_ > kLatestYear}; }
  std::optional<ClassifiedRecord> next_classified(const std::string& r80, int line);
  Step title(const std::string& record, const ClassifiedRecord& c, int line);
  Step data(const std::string& r80, ClassifiedRecord c, int line);
  Step end_after_first_record(std::string_view record, const DecadalRecord& p, int slots, int line);
  void note_values_after_end(std::string_view record, const DecadalRecord& p, int slot, int line);
  void note_out_of_columns(std::string_view record, const DecadalRecord& p, int line, int slots);
  void note_value(std::string_view record, int slot, int line, const DecadalRecord& p,
                  const std::string& why);
  std::string file_line(int line) const;
  bool passed_over(std::string_view r80, const ClassifiedRecord& c, int line);
  bool not_a_record(const std::string& record, int line);
  void note_tabs_after(const std::string& record, int line);
  void check_past_72(const std::string& record, const DecadalRecord& p, int line);
  void note_wide_ring(std::string_view record, const DecadalRecord& p, int slot, int line,
                      float mm);
  void note_depth(std::string_view record, const DecadalRecord& p, int slot, int line);
  void check_last_depth();
  void check_year(const DecadalRecord& p, RecordClass kind, int line);
  void check_last_record();
  Step another_id(std::string_view record, const DecadalRecord& p, int line);
  Step index_end(std::string_view record, const DecadalRecord& p, int slot, int line);
  void refuse_if_going_on(int line, const std::string& what, std::string_view record);
  Step end_in_hundredths();
  Step end_of_series();
  TucsonReading header_driven(std::string_view r80);
  TucsonReading series_read();
  void note(std::string text) { messages_.push_back({TucsonMessage::Kind::note, std::move(text)}); }
  void note_of_value(std::string text) {
    messages_.push_back({TucsonMessage::Kind::value, std::move(text)});
  }
  [[noreturn]] void refuse(const std::string& message, std::string_view record);
  [[noreturn]] void refuse_damaged(const ClassifiedRecord& c, std::string_view record, int line);
  void check_first_record(std::string_view record, const DecadalRecord& p, int line, int slots);
  [[noreturn]] void refuse_outside_decade(std::string_view record, const DecadalRecord& p, int line,
                                          int slots, int slot);
  Step end_at_marker(long long marker);
  void check_index_record(std::string_view record, const DecadalRecord& p, int line, int slots);
  [[noreturn]] void too_many_titles();
  std::string index_hint(std::string_view record) const;
  std::string series_at(int line) const {
    return "*** series " + trimmed(s_.id) + ": line " + std::to_string(line);
  }

  RecordStream& in_;
  bool rings_;
  TucsonFile& file_;
  DecadalLayouts layouts_;
  SeriesRead s_;
  std::vector<TucsonMessage> messages_;
  SeriesBuilder values_;
  int titles_ = 0;
  std::vector<TucsonFile::TitleRecord> call_titles_;  // the first title records of the call
  bool started_ = false;                              // a data record of this series has been read
  bool fine_ = false;  // the series is known to end with -9999: a 999 in it is a value
  int id_width_ = 8;
  int start_line_ = 0;
  int next_year_ = 0;    // year that the next record of the series must carry
  int last_line_ = 0;    // line of the series' record read last, which set next_year_
  int records_ = 0;      // data records of the series read
  int values_line_ = 0;  // line of the record that held the series' last value read
  // The record after decades that the series leaves empty, and its refusal should it hold the
  // series' last values.
  int skip_line_ = 0;
  std::string skip_refusal_;
  std::vector<std::string> skip_notes_;  // the decades left empty, said once the series reads
  int usual_ending_ = 0;          // ring widths: where most values of the series' last record end
  bool realigned_ = false;        // a record out of place has been noted
  bool numbers_past_72_ = false;  // numbers past column 72 have been noted
  // Why the series is refused when its end marker says hundredths: its first value that is
  // then a ring of 1000 mm or more. In thousandths every 6-column value is a narrower ring.
  std::string wide_ring_;
  // Index series: the value read last (what names it, its record and its sample depth), and
  // whether a value of depth 1 or more was read.
  std::string last_value_, last_record_;
  long long last_depth_ = 0;
  bool depth_kept_ = false;
};

void SeriesReader::refuse(const std::string& message, std::string_view record) {
  std::string text = message;
  if (!record.empty()) text += "\n " + trimmed(record) + "\n" + columns_note(rings_);
  text += index_hint(record);
  throw Refusal{TucsonEnd::refused, text};
}

// A ring-width record that reads as a tucson index record points to a chronology file.
std::string SeriesReader::index_hint(std::string_view record) const {
  if (!rings_ || record.empty() || !reads_as_index(record)) return "";
  return "\n the record reads as a tucson index (chronology) record: the file looks like a "
         "chronology, not ring widths; " +
         file_.index_choice;
}

void SeriesReader::refuse_damaged(const ClassifiedRecord& c, std::string_view record, int line) {
  const DecadalRecord& p = c.fields;
  const std::string at_line = "*** series " + trimmed(p.id) + ": line " + std::to_string(line);
  switch (c.damage) {
    case Damage::columns:
      refuse("*** line " + std::to_string(line) +
                 ": values are not in the fixed columns of the tucson format: " + p.reason,
             record);
    case Damage::in_series:
      refuse(series_at(line) + " interrupts the series before its end marker: " + p.reason, record);
    case Damage::year:
      refuse(at_line + " holds a year that cannot be read: " + p.reason, record);
    case Damage::value:
    case Damage::none:
      break;
  }
  refuse(at_line + " holds a value that cannot be read: " + p.reason, record);
}

// The first record of a series holds values only from its year to the end of its decade:
// ring widths leave the slots after it blank (but for the end marker of a series of that one
// record), index records fill the slots before it. A value beyond would be dropped, and the
// record's year moves every value.
void SeriesReader::check_first_record(std::string_view record, const DecadalRecord& p, int line,
                                      int slots) {
  for (int slot = 1; slot <= 10; ++slot) {
    const bool outside = rings_ ? slot > slots : slot <= 10 - slots;
    if (!outside || !p.holds(slot)) continue;
    if (!rings_ && p.value[at(slot)] == kIndexEmpty) continue;
    if (rings_ && slot == slots + 1 && end_marker_after(p, slots)) continue;
    refuse_outside_decade(record, p, line, slots, slot);
  }
}

void SeriesReader::refuse_outside_decade(std::string_view record, const DecadalRecord& p, int line,
                                         int slots, int slot) {
  const Columns c = value_field(rings_, slot);
  refuse("*** series " + trimmed(p.id) + ": line " + std::to_string(line) + " holds a value " +
             (rings_ ? "after" : "before") + " the years " + std::to_string(p.year_read) + " to " +
             std::to_string(p.year_read + slots - 1) + " that its year leaves in its decade: " +
             describe_field(record, c.first - p.shift, c.width),
         record);
}

// An index series ends at its first fill: a value after it in the record, or a number above
// the fill (9992), is a damaged fill or a damaged value.
void SeriesReader::check_index_record(std::string_view record, const DecadalRecord& p, int line,
                                      int slots) {
  bool filled = false;
  for (int slot = 11 - slots; slot <= 10; ++slot) {
    if (!p.holds(slot)) continue;
    if (filled && p.value[at(slot)] != kIndexEmpty) {
      const Columns c = value_field(false, slot);
      refuse("*** series " + trimmed(p.id) + ": line " + std::to_string(line) +
                 " holds a value after the fill " + std::to_string(kIndexEmpty) +
                 " that ends the series: " + describe_field(record, c.first, c.width),
             record);
    }
    filled = filled || ends_index_series(p.value[at(slot)]);
  }
}

void SeriesReader::too_many_titles() {
  std::string text = "sbr trrw:  over 25 text lines\n " + std::to_string(titles_) +
                     " records were taken for title records, as they do not read as data "
                     "records of the tucson " +
                     (rings_ ? "ring-width" : "index") + " format; the first of them:";
  text += describe_titles(call_titles_);
  text += "\n" + columns_note(rings_);
  if (!call_titles_.empty()) text += index_hint(call_titles_.front().text);
  throw Refusal{TucsonEnd::title_limit, text};
}

// The record goes back to the stream for the header-driven reader.
TucsonReading SeriesReader::header_driven(std::string_view r80) {
  in_.back();
  return {std::move(s_), std::move(messages_), TucsonEnd::header_driven, field(r80, 80)};
}

TucsonReading SeriesReader::series_read() {
  if (started_) {
    check_last_depth();
    check_last_record();
    for (std::string& skip : skip_notes_) note(std::move(skip));
    file_.last_id = s_.id;
  }
  return {std::move(s_), std::move(messages_), TucsonEnd::series, ""};
}

// A line shorter than the columns of a record's first value is no record. Where it stands
// between two series and holds no year it is passed over, named, unless it may be a series'
// record cut short: its characters then stand in the places of those of the series before
// or after it ("RAG29" between RAG29A and RAG30A). Elsewhere no title is that short, and
// the line is refused.
bool SeriesReader::passed_over(std::string_view r80, const ClassifiedRecord& c, int line) {
  const auto text = static_cast<int>(trim_right(r80).size());
  if (text == 0 || text >= value_field(rings_, 1).first) return false;
  const bool between =
      !started_ && !file_.last_id.empty() && c.fields.year == DecadalRecord::Year::blank;
  if (between && !close_ids(r80, file_.last_id) && !close_ids(r80, next_filled_record(in_))) {
    note(file_line(line) + " passed over: \"" + trimmed(r80) +
         "\" between two series is too short for a record of the tucson format");
    return true;
  }
  refuse("*** line " + std::to_string(line) +
             " ends before the columns of its first value: a record cut short, or not a "
             "record of the tucson format",
         r80);
}

// The record classified where it stands; nothing for a record that is passed over.
std::optional<ClassifiedRecord> SeriesReader::next_classified(const std::string& r80, int line) {
  ClassifiedRecord c = classify_decadal(layouts_, r80, place());
  const DecadalRecord& p = c.fields;
  // The numbered title records at the head of a file are titles whatever their text.
  if (line <= file_.head_titles && (c.kind == RecordClass::damaged || !p.reads())) {
    c.kind = RecordClass::title;
    return c;
  }
  if (passed_over(r80, c, line)) return std::nullopt;
  if (p.shift > 0 && !realigned_) {
    realigned_ = true;
    note("*** series " + trimmed(p.id) + ": line " + std::to_string(line) + " is " +
         std::to_string(p.shift) + (p.shift == 1 ? " column" : " columns") +
         " out of place; read as year " + std::to_string(p.year_read) +
         " (the same for later records of the series)");
  }
  switch (c.kind) {
    case RecordClass::blank:
      if (started_ && !trim_right(r80).empty()) {
        note("*** line " + std::to_string(line) + " passed over: its year field is blank");
      }
      return std::nullopt;
    case RecordClass::damaged:
      refuse_damaged(c, r80, line);
    default:
      return c;
  }
}

SeriesReader::Step SeriesReader::title(const std::string& record, const ClassifiedRecord& c,
                                       int line) {
  if (started_) {
    in_.back();  // an index series after a full decade needs no fill: it ends before a title
    refuse_if_going_on(line, " holds a title record", record);
    return Step::done;
  }
  const TucsonFile::TitleRecord t{line, trimmed(first_80(record)), c.fields.reason};
  if (call_titles_.size() < kTitlesShown) call_titles_.push_back(t);
  if (file_.titles.size() < kTitlesShown) file_.titles.push_back(t);
  ++file_.title_count;
  if (++titles_ > kMaxTitleRecords && file_.title_limit) too_many_titles();
  keep_title(titles_, record, file_, s_, messages_);
  return Step::next_record;
}

SeriesReader::Step SeriesReader::data(const std::string& r80, ClassifiedRecord c, int line) {
  DecadalRecord& p = c.fields;
  int slots = 10;
  const bool first = !started_;
  if (first) {
    if (p.usual && usual_layout_makes_series(in_, layouts_, p)) p.take_usual(rings_);
    check_first_record(r80, p, line, decade_slots(p.year_read));
    started_ = true;
    s_.id = p.id;
    s_.first_year = p.year_read;
    id_width_ = record_id_columns(rings_, p.year_read);
    start_line_ = line;
    usual_ending_ = 0;
    records_ = 0;  // a series of no values may have come before it in this call
    slots = decade_slots(p.year_read);
    next_year_ = p.year_read + slots;
  } else {
    if (p.usual && p.year_read != next_year_ && p.usual->second == next_year_) {
      p.take_usual(rings_);
    }
    if (!same_series(p.id, record_id_columns(rings_, p.year_read), s_.id, id_width_)) {
      if (!rings_) return another_id(r80, p, line);
      refuse(series_at(last_line_) +
                 " holds the series' last record, without an end marker: line " +
                 std::to_string(line) + " begins series " + trimmed(p.id),
             "");
    }
    if (p.year_read != next_year_) check_year(p, c.kind, line);
    next_year_ = p.year_read + 10;
  }
  ++records_;
  last_line_ = line;
  if (!rings_) check_index_record(r80, p, line, slots);
  if (rings_ && c.kind == RecordClass::data) note_out_of_columns(r80, p, line, slots);

  // The values of this record, up to the end of the series.
  for (int slot = (rings_ ? 1 : 11 - slots); slot <= (rings_ ? slots : 10); ++slot) {
    const long long v = p.value[at(slot)];
    // A blank field would read as 0: for ring widths that is no value but a record cut
    // short; an index series may end there.
    if (!p.holds(slot)) {
      if (!rings_) return index_end(r80, p, slot, line);
      refuse(series_at(line) + " holds no value for the year " +
                 std::to_string(p.year_read + slot - 1),
             "");
    }
    if (rings_ && v == kEndMarker) {
      fine_ = fine_ || continues_to_fine_marker(in_, layouts_, p, slot, slots, in_hand());
    }
    // -9999 ends a series; 999 ends one in hundredths, and in thousandths is a ring of 0.999 mm.
    if (rings_ && (v == kEndMarkerFine || (v == kEndMarker && !fine_))) {
      note_values_after_end(r80, p, slot, line);
      return end_at_marker(v);
    }
    if (!rings_ && ends_index_series(v)) return index_end(r80, p, slot, line);
    values_line_ = line;
    if (rings_) {
      note_wide_ring(r80, p, slot, line, decimal_value(v, kRingPlaces));
      values_.add(0.0f, 0, v);
    } else {
      note_depth(r80, p, slot, line);
      values_.add(decimal_value(v, kIndexPlaces), static_cast<int>(p.depth[at(slot)]));
    }
  }
  if (first && rings_ && end_marker_after(p, slots))
    return end_after_first_record(r80, p, slots, line);
  return Step::next_record;
}

// A first record whose end marker stands in the field after its decade's last year ends its
// series there, unless the series goes on in the next decade: then the marker is a value
// outside the years the record's year leaves it.
SeriesReader::Step SeriesReader::end_after_first_record(std::string_view record,
                                                        const DecadalRecord& p, int slots,
                                                        int line) {
  if (line_going_on(in_, layouts_, in_hand()) > 0) {
    refuse_outside_decade(record, p, line, slots, slots + 1);
  }
  return end_at_marker(p.value[at(slots + 1)]);
}

// The series ends at its end marker: -9999 in thousandths, 999 in hundredths.
SeriesReader::Step SeriesReader::end_at_marker(long long marker) {
  if (marker != kEndMarkerFine) return end_in_hundredths();
  values_.set_places(kFinePlaces);
  return end_of_series();
}

// Values after the end marker in its record are no values of the series: passed over, named.
void SeriesReader::note_values_after_end(std::string_view record, const DecadalRecord& p, int slot,
                                         int line) {
  for (int after = slot + 1; after <= 10; ++after) {
    if (!p.holds(after)) continue;
    const Columns c = value_field(true, after);
    note_of_value(file_line(line) + ", " + describe_field(record, c.first - p.shift, c.width) +
                  ": series " + trimmed(s_.id) +
                  " holds a value after the end marker that ends it; passed over");
    return;
  }
}

std::string SeriesReader::file_line(int line) const {
  return "*** " + (file_.name.empty() ? std::string() : file_.name + " ") + "line " +
         std::to_string(line);
}

// "1 column", "2 columns".
std::string columns_count(int n) { return std::to_string(n) + (n == 1 ? " column" : " columns"); }

// A value read as its digits spell it, with where it stands and why it is named.
void SeriesReader::note_value(std::string_view record, int slot, int line, const DecadalRecord& p,
                              const std::string& why) {
  const Columns c = value_field(true, slot);
  const int width = slot == 10 && p.run_to > 0 ? p.run_to - c.first + 1 : c.width;
  note_of_value(file_line(line) + ", " + describe_field(record, c.first - p.shift, width) +
                ": series " + trimmed(s_.id) + ", year " + std::to_string(p.year_read + slot - 1) +
                ", read as " + std::to_string(p.value[at(slot)]) + ": " + why);
}

// Values whose digits stand together in their fields but do not end in the fields' last
// column, or not where the record's other values end, are read as written and named: a digit
// may be lost there. A record whose values all end a column or two early, as some files write
// them, is named once for the records after it that end alike; a record read by its items
// (fields that split digits) once with the values read.
void SeriesReader::note_out_of_columns(std::string_view record, const DecadalRecord& p, int line,
                                       int slots) {
  if (p.by_items) {
    std::string values;
    for (int slot = 1; slot <= slots; ++slot) values += " " + std::to_string(p.value[at(slot)]);
    note_of_value(file_line(line) + ": the values of series " + trimmed(s_.id) +
                  " stand across their fields; read as the numbers that blanks part:" + values);
    return;
  }
  if (p.usual_ending != usual_ending_ && p.usual_ending > 0) {
    note_of_value(file_line(line) + ": the values of series " + trimmed(s_.id) + " end " +
                  columns_count(p.usual_ending) +
                  " before the last column of their fields, here and in the records after it "
                  "that end alike; read as written");
  }
  usual_ending_ = p.usual_ending;
  for (int slot = 1; slot <= slots && p.holds(slot); ++slot) {
    const long long v = p.value[at(slot)];
    if (v == kEndMarkerFine) return;
    if (v == kEndMarker) continue;  // an end marker, or a ring of 0.999 mm in thousandths
    const int e = p.ending[at(slot)];
    if (slot == 10 && p.run_to > 0) {
      note_value(record, slot, line, p,
                 "its digits run on to column " + std::to_string(p.run_to) +
                     ", past the end of its field");
    } else if (e != p.usual_ending) {
      const std::string others =
          p.usual_ending == 0
              ? ""
              : ", the record's other values " + columns_count(p.usual_ending) + " before it";
      note_value(
          record, slot, line, p,
          (e == 0 ? std::string("its digits end in the last column of its field")
                  : "its digits end " + columns_count(e) + " before the last column of its field") +
              others);
    }
  }
}

// Keeps the place of the series' first value that is a ring of `mm` millimetres, 1000 or
// more, while the series is read in hundredths.
void SeriesReader::note_wide_ring(std::string_view record, const DecadalRecord& p, int slot,
                                  int line, float mm) {
  if (!wide_ring_.empty() || is_ring_width(mm)) return;
  const int column = value_field(true, slot).first - p.shift;
  wide_ring_ =
      "*** series " + trimmed(s_.id) + ": " +
      not_a_ring_width("line " + std::to_string(line) + ", " + describe_field(record, column, 6),
                       decimal_text(std::to_string(p.value[at(slot)]), kRingShift), "0.01 mm");
}

// Keeps the place of the index value read last and whether a value of sample depth 1 or
// more was read.
void SeriesReader::note_depth(std::string_view record, const DecadalRecord& p, int slot, int line) {
  const Columns c = value_field(false, slot);
  last_value_ = series_at(line) + " ends with a value of sample depth 0, " +
                describe_field(record, c.first, 7) + ",";
  last_record_ = record;
  last_depth_ = p.depth[at(slot)];
  depth_kept_ = depth_kept_ || last_depth_ > 0;
}

// An index series whose last value has sample depth 0 among values of depth 1 or more has
// lost its end: a damaged fill (9990 read as 9890) or a damaged depth. Inside a series a
// year of depth 0 is no fault: the programs write 1.0 there in the standard and residual
// chronologies, and 0 for ages without series in the regional curve chronology.
void SeriesReader::check_last_depth() {
  if (rings_ || s_.n <= 0 || !depth_kept_ || last_depth_ != 0) return;
  refuse(last_value_ + " among values of depth 1 or more: a damaged fill " +
             std::to_string(kIndexEmpty) + " or a damaged depth",
         last_record_);
}

// A record whose year is not the one expected after the series' record before it. Decades
// left out are missing years inside a series, read with a note; none end it. In a ring-width
// series none follow its first record or come just before its last values either, where a
// damaged year of either record would leave them empty; an index series may have them there,
// as the index records leave out the decades without series before or after a short run.
void SeriesReader::check_year(const DecadalRecord& p, RecordClass kind, int line) {
  const long long skipped = static_cast<long long>(p.year_read) - next_year_;
  const std::string where = series_at(line) + " holds year " + std::to_string(p.year_read) +
                            " where " + std::to_string(next_year_) + " was expected after line " +
                            std::to_string(last_line_);
  if (skipped < 0 || skipped % 10 != 0 || kind != RecordClass::data) refuse(where, "");
  if (rings_ && records_ == 1) {
    refuse(where +
               ", the series' first record: no decades are left empty there, so the year "
               "of one of the two lines is damaged",
           "");
  }
  skip_notes_.push_back(series_at(line) + " skips the years " + std::to_string(next_year_) +
                        " to " + std::to_string(p.year_read - 1) + "; they are read as missing");
  values_.add_missing(skipped);
  if (rings_) {
    skip_line_ = line;
    skip_refusal_ = where;
  }
}

// Decades left empty just before the record that holds a ring-width series' last values: the
// year of that record, or of the one before it, is damaged (1870 read as 1970).
void SeriesReader::check_last_record() {
  if (skip_line_ == 0 || values_line_ != skip_line_) return;
  refuse(skip_refusal_ +
             ", and the series' last values: no decades are left empty there, so the year "
             "of one of the two lines is damaged",
         "");
}

// A record of another id where an index series may end (after a full decade) begins the
// next series, unless it is the series' own id damaged: an id close to the series', or one
// after which the series' id comes back where the series goes on.
SeriesReader::Step SeriesReader::another_id(std::string_view record, const DecadalRecord& p,
                                            int line) {
  const int columns = std::min(record_id_columns(false, p.year_read), id_width_);
  const std::string id = trimmed(p.id.substr(0, count(columns)));
  if (close_ids(p.id, s_.id)) {
    refuse(series_at(line) + " holds the id " + id + " after the series' record of line " +
               std::to_string(last_line_) +
               ": ids this close are one id damaged; if another chronology begins there, end "
               "this one with a record of fill (" +
               std::to_string(kIndexEmpty) + "  0) before it",
           record);
  }
  in_.back();
  refuse_if_going_on(line, " holds the id " + id, record);
  return Step::done;
}

// An index series ends at the fill, unless a later record goes on with it; a blank slot ends
// none: no writer leaves one where a series goes on.
SeriesReader::Step SeriesReader::index_end(std::string_view record, const DecadalRecord& p,
                                           int slot, int line) {
  const Columns c = value_field(false, slot);
  const std::string year = " for the year " +
                           std::to_string(p.year_read - 11 + decade_slots(p.year_read) + slot) +
                           " (" + describe_field(record, c.first, 7) + ")";
  if (blank_slot(record, false, slot)) {
    refuse(series_at(line) + " holds no value" + year + ": an index series goes on to its fill " +
               std::to_string(kIndexEmpty) +
               " or to the end of a decade, so the record is cut short or a value is blanked",
           record);
  }
  // The programs' index saves keep six characters of an id: a series that ends with its fill
  // may be followed by one of the same six characters in the next year.
  if (const int next = line_going_on(in_, layouts_, in_hand()); next > 0) {
    note(series_at(line) + " holds the fill " + std::to_string(kIndexEmpty) + year + ", and line " +
         std::to_string(next) +
         " goes on with its id: read as two series (a damaged fill would split one series there)");
  }
  return end_of_series();
}

// `what` at `line` ends the index series in hand: refused when a later record goes on with it.
void SeriesReader::refuse_if_going_on(int line, const std::string& what, std::string_view record) {
  if (const int next = line_going_on(in_, layouts_, in_hand()); next > 0) {
    refuse(
        series_at(line) + what + ", but line " + std::to_string(next) + " goes on with the series",
        record);
  }
}

// A 999 has ended the series in hundredths, where its values are the rings read.
SeriesReader::Step SeriesReader::end_in_hundredths() {
  if (!wide_ring_.empty()) refuse(wide_ring_, "");
  values_.set_places(kRingPlaces);
  return end_of_series();
}

// The series has met its end: it is returned, or passed over when it holds no value.
SeriesReader::Step SeriesReader::end_of_series() {
  if (s_.n > 0) {
    if (rings_) s_.depth.clear();
    return Step::done;
  }
  note("*** series " + trimmed(s_.id) + " (line " + std::to_string(start_line_) +
       ") holds no values; passed over");
  ++file_.empty_series;
  std::string text = std::move(s_.text);
  s_ = SeriesRead{};
  s_.text = std::move(text);
  values_.restart();
  skip_notes_.clear();
  started_ = false;
  fine_ = false;
  return Step::next_record;
}

// What is not a record and holds nothing is passed over, named: the end-of-file mark that DOS
// programs leave alone on a file's last line.
bool SeriesReader::not_a_record(const std::string& record, int line) {
  constexpr std::string_view kEndOfFileMark = "\x1A";
  if (trim(record) != kEndOfFileMark) return false;
  note(file_line(line) + " passed over: it holds only the end-of-file mark 0x1A");
  return true;
}

// Tabs after a data record's last value are named, and read as the blanks they stand for.
void SeriesReader::note_tabs_after(const std::string& record, int line) {
  const std::size_t last = record.find_last_not_of(" \t");
  if (last != std::string::npos && record.find('\t', last) != std::string::npos) {
    note(file_line(line) + ": tabs after its last value passed over");
  }
}

// What a ring-width line holds past column 72. One that goes on with what reads as a record of
// its own has lost a line break: the record after the break would be passed over, its series
// losing a decade. Numbers there (the sequence numbers of punched cards, say) are no values of
// the format: passed over, named once a series. Words (a kind tag) are passed over.
void SeriesReader::check_past_72(const std::string& record, const DecadalRecord& p, int line) {
  constexpr std::size_t kRecordEnd = 72;
  const std::size_t start = record.find_first_not_of(" \t", kRecordEnd);
  if (start == std::string::npos || p.run_to > 0) return;  // the last value runs on
  const std::string tail = first_80(std::string_view(record).substr(start));
  const std::string place =
      describe_field(record, static_cast<int>(start) + 1, static_cast<int>(tail.size()));
  const DecadalRecord q = layouts_.read(tail);
  if (q.reads() && q.holds(1)) {
    refuse(file_line(line) + " goes on past column 72 with what reads as a record of its own (" +
               place + "): a line break is lost; break the line after column 72",
           record);
  }
  if (!numbers_past_72_ && reads_as_numbers(tail)) {
    numbers_past_72_ = true;
    note_of_value(file_line(line) + ", " + place +
                  ": passed over, as the format holds no value past column 72 (the same for "
                  "later lines of the series)");
  }
}

TucsonReading SeriesReader::read() {
  try {
    if (file_.head_titles < 0) {
      file_.head_titles = head_title_records(in_);
      if (in_.byte_order_mark()) {
        note(file_line(1) + ": the byte-order mark (EF BB BF) before its text passed over");
      }
    }
    for (;;) {
      std::optional<std::string> record = in_.next();
      if (!record) {
        if (!started_) {
          s_.n = kEndOfData;
          file_.series_number = kEndOfData;
          return series_read();
        }
        // An index series may end with the file (its last decade full); a ring-width
        // series may not, as only its end marker tells the units of its values.
        if (!rings_) return series_read();
        refuse("*** series " + trimmed(s_.id) + " (line " + std::to_string(start_line_) +
                   "): the file ends before its end marker (999 or -9999)",
               "");
      }
      const int line = in_.number();
      if (line > file_.records) {
        file_.records = line;
        if (trim_right(*record).empty()) ++file_.blank_records;
      }
      if (not_a_record(*record, line)) continue;
      const std::string r80 = first_80(*record);

      // A header-driven series is marked by "#" in column 80 before its first value; a
      // record of the shape of data is a damaged data record instead.
      if (!started_ && r80.size() == 80 && r80[79] == '#') {
        const RecordClass kind = classify_decadal(layouts_, r80, place()).kind;
        if (kind == RecordClass::title || kind == RecordClass::blank) return header_driven(r80);
        refuse("*** line " + std::to_string(line) + " holds \"#\" in column 80, the mark of a " +
                   "header-driven series, but the shape of a data record: a year, or numbers where "
                   "a " +
                   "series' values stand",
               r80);
      }

      const std::optional<ClassifiedRecord> c = next_classified(r80, line);
      if (!c) continue;
      if (c->kind != RecordClass::title) {
        if (rings_) check_past_72(*record, c->fields, line);
        note_tabs_after(*record, line);
      }
      const Step step =
          c->kind == RecordClass::title ? title(*record, *c, line) : data(r80, *c, line);
      if (step == Step::done) return series_read();
    }
  } catch (Refusal& r) {
    return {std::move(s_), std::move(messages_), r.end, std::move(r.text)};
  }
}

// Reads the series whose first record has "#" in column 80 with the header-driven reader.
SeriesRead read_header_driven(RecordStream& in, TucsonMode mode, std::string title,
                              TucsonFile& file, Console& console, std::ostream* echo,
                              int max_years) {
  SeriesRead d = datar(in, title, console, max_years,
                       mode == TucsonMode::mr ? SeriesValues::ring_widths : SeriesValues::indices,
                       &file.empty_series);
  d.id = field(title, 8);
  if (echo != nullptr) {
    *echo << Layout("(/t10,'title of data:  ',a/)").write(trimmed(title)) << '\n';
  }
  if (d.n == kEndOfData) file.series_number = kEndOfData;
  return d;
}

}  // namespace

TucsonReading read_tucson_series(RecordStream& in, TucsonMode mode, TucsonFile& file,
                                 int max_years) {
  if (mode != TucsonMode::mr && mode != TucsonMode::ir) {
    throw std::invalid_argument("trrw_read: not a reading mode");
  }
  file.series_number = std::max(file.series_number, 0) + 1;
  if (file.series_number == 1) {
    for (auto& h : file.header_lines) h.assign(85, ' ');
  }
  return SeriesReader(in, mode == TucsonMode::mr, file, max_years).read();
}

SeriesRead trrw_read(RecordStream& in, TucsonMode mode, TucsonFile& file, Console& console,
                     std::ostream* echo, int max_years) {
  TucsonReading r = read_tucson_series(in, mode, file, max_years);
  report_tucson_messages(r.messages, console, echo, file);
  switch (r.end) {
    case TucsonEnd::series:
      break;
    case TucsonEnd::header_driven:
      return read_header_driven(in, mode, std::move(r.text), file, console, echo, max_years);
    case TucsonEnd::refused:
      pause_and_stop(console, r.text);
    case TucsonEnd::title_limit:
      throw Stop(r.text, kFailureStatus);
  }
  return std::move(r.series);
}

}  // namespace dendro
