/*
 * Builds the words the tucson reader shows: the note on a format's fixed columns, the listing of
 * title records, the summary for a file that yields no series, and the count of value notes held
 * back. report_tucson_messages walks a reading's messages in order, sending each one to the
 * console and, by its kind, to `echo` or to the file's report. It also counts value messages on
 * the TucsonFile, so the count builds up over every reading reported with that file, and
 * tucson_values_named_note later reads it.
 */
#include "series/tucson_notes.h"

#include <ostream>

#include "series/layout.h"

namespace dendro {

namespace {

// "1 line", "3 lines": a count with its noun.
std::string counted(int n, const std::string& noun) {
  // A noun already ending in 's' keeps its form, so "1 series" and "2 series"; any other noun
  // takes an 's' for every count but 1, 0 included ("0 lines").
  const bool plural = n != 1 && !noun.ends_with('s');
  return std::to_string(n) + " " + noun + (plural ? "s" : "");
}

}  // namespace

std::string columns_note(bool rings) {
  return rings ? " a tucson ring-width record holds the id in columns 1-8, the year in 9-12 and "
                 "ten values of 6 columns each from column 13, each value inside its own field"
               : " a tucson index record holds the id in columns 1-6, the year in 7-10 and ten "
                 "pairs of a 4-column index and a 3-column sample depth from column 11";
}

std::string describe_titles(const std::vector<TucsonFile::TitleRecord>& titles) {
  std::string text;
  for (const auto& t : titles) {
    text += "\n   line " + std::to_string(t.line) + ": " + t.text + "\n     (" + t.reason + ")";
  }
  return text;
}

void report_tucson_messages(const std::vector<TucsonMessage>& messages, Console& console,
                            std::ostream* echo, TucsonFile& file) {
  for (const TucsonMessage& m : messages) {
    const bool noted = m.kind == TucsonMessage::Kind::note || m.kind == TucsonMessage::Kind::value;
    // Note and value messages reach the report in full, even value notes past the limit that the
    // console does not show.
    if (noted && file.report != nullptr) *file.report << Layout("(t2,a)").write(m.text) << '\n';
    switch (m.kind) {
      case TucsonMessage::Kind::data_title:
        if (echo != nullptr) *echo << Layout("(/t10,'title of data:'/1x,a)").write(m.text) << '\n';
        console.say(Layout("(/1x,'title of data:'/1x,a)").write(m.text));
        break;
      case TucsonMessage::Kind::title:
        if (echo != nullptr) *echo << Layout("(1x,a)").write(m.text) << '\n';
        console.say(Layout("(1x,a)").write(m.text));
        break;
      case TucsonMessage::Kind::note:
        console.say(m.text);
        break;
      case TucsonMessage::Kind::value:
        // The count rises for every value message, shown or not, so values_named holds the total.
        if (++file.values_named <= kValueNotesShown) console.say(m.text);
        break;
    }
  }
}

std::string tucson_values_named_note(const TucsonFile& file, std::string_view where) {
  // No note unless some were held back: with a limit of 5, five value notes give "" and six give a
  // note naming 6.
  if (file.values_named <= kValueNotesShown) return "";
  return "*** " + std::to_string(file.values_named) +
         " notes on values read as written out of their columns, the first " +
         std::to_string(kValueNotesShown) + " shown above; " + std::string(where) +
         " lists every one";
}

std::string tucson_no_series_note(const TucsonFile& file, TucsonMode mode) {
  const bool rings = mode == TucsonMode::mr;
  std::string note =
      std::string(" the file holds no tucson ") + (rings ? "ring-width" : "index") + " series: ";
  // An empty file is checked before a blank-only one, since both have records equal to
  // blank_records when records is 0.
  if (file.records == 0) return note + "it is empty";
  if (file.records == file.blank_records) return note + "it holds only blank lines";
  note += "its " + counted(file.records, "line") + (file.records == 1 ? " holds " : " hold ") +
          counted(file.title_count, "title record");
  if (file.empty_series > 0)
    note += " and " + counted(file.empty_series, "series") + " without values";
  // The columns note follows only a title listing; with no titles the note ends at the counts.
  if (file.titles.empty()) return note;
  note += "; the first title records, each with what kept it from being a data record:" +
          describe_titles(file.titles);
  return note + "\n" + columns_note(rings);
}

}  // namespace dendro
