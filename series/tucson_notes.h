// The words of the tucson reader: the note on the fixed columns that follows a refusal,
// the list of title records met, and the console lines of a reading.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "series/console.h"
#include "series/tucson.h"

namespace dendro {

// The fixed columns of a data record of the mode, one line that follows a refusal.
std::string columns_note(bool rings);

// The title records listed, each with what kept it from being a data record.
std::string describe_titles(const std::vector<TucsonFile::TitleRecord>& titles);

// Shows the title records and notes of a reading on the console (of the values read out of
// their columns the file's first kValueNotesShown), the title records on `echo` when it is
// given, and every note on the file's report when it has one.
void report_tucson_messages(const std::vector<TucsonMessage>& messages, Console& console,
                            std::ostream* echo, TucsonFile& file);

}  // namespace dendro
