/*
 * Writes each output file first to a temporary file named from the file's identity and the process
 * id, which the folder's journal records before the file is made, and later moves it into place
 * under its name. begin opens a version; complete or leave_none marks it done, and versions of the
 * on_close and on_save groups are put in place at once, the rest when commit runs for their group.
 * put_in_place moves each folder's files alone or as one journaled group, and settle ends the run:
 * it keeps, removes or leaves each pending version and closes the journals. versions_, written_,
 * replaced_, unfinished_, notes_ and failure_met_ carry the state the calls share.
 */
#include "series/files/output_files.h"

#include <algorithm>

#include "series/files/placing.h"
#include "series/files/stop.h"
#include "series/text.h"

namespace dendro {
// Each list goes under its own heading, in this order, and the failures follow all of them.
std::vector<std::string> settled_lines(const Settled& settled) {
  std::vector<std::string> lines;
  add_name_list(lines,
                " *** earlier files this run had replaced before it ended:", settled.replaced);
  add_name_list(lines, " *** earlier files kept as they were, as this run did not complete them:",
                settled.kept_earlier);
  add_name_list(
      lines, " *** files of this run kept, as no earlier file had their names:", settled.kept_new);
  add_name_list(lines, " *** new files of this run removed, as their set was not put in place:",
                settled.removed);
  lines.insert(lines.end(), settled.failures.begin(), settled.failures.end());
  return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  // A newline goes only between lines, so an empty vector gives an empty string and one line gives
  // itself.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string stars_line(const std::string& message) {
  // Leading blanks and stars are cut before " *** " goes in front, so "** no file" gives " *** no
  // file" and a message of stars alone gives " *** ".
  const std::size_t text = message.find_first_not_of(" *");
  return " *** " + (text == std::string::npos ? std::string() : message.substr(text));
}

void name_earlier_files(OutputFiles& files, const std::string& prefix,
                        const std::function<void(const std::string&)>& say) {
  // Files with the prefix that this run neither read, wrote nor has pending; a folder that cannot
  // be listed is reported and counted as a failure of the run.
  const Listing left = files.left_from_earlier(prefix);
  std::vector<std::string> lines =
      name_list(" *** files left from an earlier run, which this run did not write:", left.names);
  if (!left.failure.empty()) {
    const std::string folder = folder_of(prefix);
    lines.push_back(" *** could not list the folder " + (folder.empty() ? "." : folder) +
                    " for files left from an earlier run: " + left.failure);
    files.note_failure();
  }
  // Nothing is said when there is nothing to say; otherwise an empty line comes before the list.
  if (lines.empty()) return;
  say("");
  for (const std::string& line : lines) say(line);
}

OutputFiles::OutputFiles(std::unique_ptr<FileSystem> fs, Forms forms)
    : fs_(std::move(fs)), forms_(forms) {}

// Temporary files of versions never put in place or settled are removed here, and then the
// journals are closed.
OutputFiles::~OutputFiles() {
  for (const Version& v : versions_) drop_temporary(v);
  close_journals();
}

// The file system is asked once for each name, and every later call reuses that identity, so a
// name keeps the identity it had when first asked.
const std::string& OutputFiles::identity(const std::string& name) const {
  const auto [it, fresh] = ids_.try_emplace(name);
  if (fresh) it->second = fs_->identity(name);
  return it->second;
}

std::vector<std::string> OutputFiles::close_journals() {
  std::vector<std::string> lines;
  for (auto& [folder, journal] : journals_) {
    // A journal that still names a file to remove or put back stays for the next run.
    if (unfinished_.count(folder) != 0) continue;
    // A journal that cannot be removed makes the run count as failed and gives a console line.
    if (const Outcome o = journal->remove(); !o.ok()) {
      lines.push_back(" *** could not remove this run's journal " + shown(*fs_, journal->path()) +
                      ": " + o.failure);
      failure_met_ = true;
    }
  }
  // Unfinished journals are dropped from the map too, so a later journal() call for their folder
  // makes a new Journal.
  journals_.clear();
  return lines;
}

Journal& OutputFiles::journal(const std::string& folder) {
  auto it = journals_.find(folder);
  if (it == journals_.end()) {
    it = journals_.emplace(folder, std::make_unique<Journal>(*fs_, folder)).first;
  }
  return *it->second;
}

Begun OutputFiles::begin(const std::string& name, Commit group) {
  // check_name throws Stop when the name cannot be written, and it holds the name's folder as
  // well.
  check_name(name);
  const std::string id = identity(name);
  // A pending version of the same file is dropped first, so each identity has at most one version.
  for (const Version& v : take_file(id)) drop_temporary(v);
  const auto refused = [&name](const std::string& why) {
    return Stop("*** cannot create file: " + name + ": " + why, kFailureStatus);
  };
  // The journal names the temporary file before it is made.
  const Outcome recorded = journal(folder_of(id)).record_temporary(std::string(own_name(id)));
  if (!recorded.ok()) throw refused(recorded.failure);
  const std::string temp = temporary_name(id, fs_->process_id());
  Opened opened = fs_->open(temp, Open::create);
  if (!opened.stream) {
    // When open fails but a file has the temporary name, the message names that file as in the
    // way.
    throw refused(fs_->exists(temp) ? shown(*fs_, temp) + " is in the way of its temporary file (" +
                                          opened.failure + "): remove it, then run again"
                                    : opened.failure);
  }
  versions_.push_back({name, id, temp, group});
  return {temp, std::move(opened.stream)};
}

void OutputFiles::complete(const std::string& name) { finish(name, false); }

void OutputFiles::leave_none(const std::string& name) { finish(name, true); }

// Only the first pending version of the identity is marked; a name with none is ignored, and
// versions of other groups wait for commit.
void OutputFiles::finish(const std::string& name, bool none) {
  const std::string& id = identity(name);
  for (Version& v : versions_) {
    if (v.id != id) continue;
    v.complete = true;
    v.none = none;
    if (v.group == Commit::on_close || v.group == Commit::on_save) {
      put_in_place(take_file(id), nullptr);
    }
    return;
  }
}

void OutputFiles::drop(const std::string& name) {
  for (const Version& v : take_file(identity(name))) drop_temporary(v);
}

bool OutputFiles::drop_temporary(const Version& v) {
  // A temporary file that cannot be removed keeps its folder's journal, through unfinished_, and
  // fails the run.
  if (remove_temporary(*fs_, v.temp, notes_)) return true;
  unfinished_.insert(folder_of(v.id));
  failure_met_ = true;
  return false;
}

std::vector<std::string> OutputFiles::commit(Commit group) {
  // Versions of the group that were never completed are dropped, not placed.
  std::vector<Version> versions = take_if([group](const Version& v) { return v.group == group; });
  std::vector<Version> whole;
  for (Version& v : versions) {
    if (v.complete) {
      whole.push_back(std::move(v));
    } else {
      drop_temporary(v);
    }
  }
  std::vector<std::string> taken_away;
  put_in_place(std::move(whole), &taken_away);
  return taken_away;
}

void OutputFiles::put_in_place(std::vector<Version> versions,
                               std::vector<std::string>* taken_away) {
  // Each folder's files are put in place together: a group's moves are all or none where
  // one journal records them.
  std::map<std::string, std::vector<Placement>> by_folder;
  for (const Version& v : versions) {
    by_folder[folder_of(v.id)].push_back({v.name, v.id, v.temp, v.none});
  }
  // A run writes only where it holds the folder: its lock file may have been removed or
  // replaced by hand since, and another run may then hold the folder.
  for (const auto& [folder, placements] : by_folder) {
    // Every folder is checked before any file moves: if one is no longer held, each version's
    // temporary is dropped and nothing is placed.
    if (const Outcome held = fs_->still_held(folder); !held.ok()) {
      for (const Version& v : versions) drop_temporary(v);
      throw Stop("*** could not put the new " + placements.front().name +
                     " in place: " + held.failure +
                     "; none of the files that would take their names with it is written",
                 kFailureStatus);
    }
  }
  for (const auto& [folder, placements] : by_folder) {
    try {
      // One file is placed alone; several share a journaled group, numbered from groups_.
      const Placed placed = placements.size() == 1
                                ? place_one(*fs_, placements.front())
                                : place_group(*fs_, journal(folder), ++groups_, placements);
      for (const std::string& name : placed.replaced) {
        if (written_.count(identity(name)) == 0) mark_replaced(name);  // not this run's own
      }
      if (taken_away != nullptr) {
        taken_away->insert(taken_away->end(), placed.taken_away.begin(), placed.taken_away.end());
      }
      notes_.insert(notes_.end(), placed.notes.begin(), placed.notes.end());
      failure_met_ = failure_met_ || !placed.notes.empty();  // every note is a failure
      if (placed.unfinished) unfinished_.insert(folder);
    } catch (const PlacingFailed& failed) {
      // Folders placed before the failing one stay placed, and the failing folder's versions are
      // not marked written.
      if (failed.unfinished) unfinished_.insert(folder);
      throw;
    }
    for (const Version& v : versions) {
      if (folder_of(v.id) == folder) mark_written(v);
    }
  }
}

Settled OutputFiles::settle(const std::string& kept) {
  Settled settled;
  settled.replaced = replaced_;
  const std::string kept_id = kept.empty() ? "" : identity(kept);
  // Each version falls under the first case that fits: written before, an existing file, no file
  // wanted, the one complete version kept, or removed.
  for (Version& v : versions_) {
    if (written_.count(v.id) != 0) {
      // The file of the name is one this run put in place before: it stays.
      drop_temporary(v);
      if (std::find(replaced_.begin(), replaced_.end(), v.name) == replaced_.end()) {
        settled.kept_new.push_back(v.name);
      }
    } else if (fs_->exists(v.id)) {
      drop_temporary(v);
      settled.kept_earlier.push_back(v.name);  // never touched by this run
    } else if (v.none) {
      drop_temporary(v);  // no file before, none after
    } else if (v.complete && v.id == kept_id) {
      keep(v, settled);
    } else if (drop_temporary(v)) {
      settled.removed.push_back(v.name);
    }
  }
  versions_.clear();
  const std::vector<std::string> notes = take_notes();
  // Notes come first in the failures, then the lines of journals that could not be removed.
  settled.failures.insert(settled.failures.begin(), notes.begin(), notes.end());
  const std::vector<std::string> journals = close_journals();
  settled.failures.insert(settled.failures.end(), journals.begin(), journals.end());
  return settled;
}

void OutputFiles::keep(const Version& v, Settled& settled) {
  // Kept only where the run still holds the folder, as a group is put in place.
  Outcome o = fs_->still_held(folder_of(v.id));
  if (o.ok()) o = fs_->flush(v.temp);
  // The rename does not replace a file that appeared meanwhile; a failed folder flush still counts
  // the file as kept but reports the failure.
  if (o.ok() && (o = fs_->rename(v.temp, v.id, Replace::no)).ok()) {
    o = fs_->flush_folder(folder_of(v.id));
    settled.kept_new.push_back(v.name);
    mark_written(v);
  } else if (drop_temporary(v)) {
    settled.removed.push_back(v.name);
  }
  if (!o.ok())
    settled.failures.push_back(" *** could not keep the new " + v.name + ": " + o.failure);
}

std::vector<std::string> OutputFiles::take_notes() {
  std::vector<std::string> notes;
  notes.swap(notes_);
  return notes;
}

std::string OutputFiles::read_path(const std::string& name) const {
  const Version* v = pending(name);
  // A completed pending file is read from its temporary, since its name still holds the earlier
  // file or none.
  return v != nullptr && v->complete ? v->temp : name;
}

std::string OutputFiles::creation_failure(const std::string& name) {
  // Creating and removing a probe temporary tests the folder; a name already pending needs no
  // test.
  if (pending(name) != nullptr) return "";
  const std::string probe = temporary_name(identity(name), fs_->process_id());
  const Opened opened = fs_->open(probe, Open::create);
  if (!opened.stream) return opened.failure.empty() ? "cannot be created" : opened.failure;
  if (!remove_temporary(*fs_, probe, notes_)) failure_met_ = true;
  return "";
}

void OutputFiles::mark_read(const std::string& name) { read_.insert(identity(name)); }

void OutputFiles::reserve_prefix(const std::string& prefix) {
  reserved_prefixes_.push_back(identity(prefix));
}

void OutputFiles::reserve_name(const std::string& name) { reserved_names_.insert(identity(name)); }

bool OutputFiles::is_reserved(const std::string& id) const {
  // Names match by whole identity, prefixes by the identity's start.
  return reserved_names_.count(id) != 0 ||
         std::any_of(reserved_prefixes_.begin(), reserved_prefixes_.end(),
                     [&id](const std::string& start) { return id.starts_with(start); });
}

bool OutputFiles::of_this_run(const std::string& name) const {
  const std::string id = identity(name);
  if (temporary_form(name) || temporary_form(id) || own_name(id).starts_with(kOwnFilesStart)) {
    return true;
  }
  if (read_.count(id) != 0 || inputs_.count(id) != 0 || is_reserved(id)) return true;
  // Written files count as this run's unless they are on_save pages, and pending ones unless of
  // the on_save group.
  if (written_.count(id) != 0) return pages_.count(id) == 0;
  const Version* v = pending(name);
  return v != nullptr && v->group != Commit::on_save;
}

Listing OutputFiles::left_from_earlier(const std::string& prefix) const {
  const std::string folder = folder_of(prefix);
  // The "x" added and cut off gives the file-name part of the prefix even when that part is empty.
  const std::string start(own_name(prefix + "x"));
  Listing listing = fs_->files_in(folder);
  std::vector<std::string> left;
  for (const std::string& file : listing.names) {
    if (!file.starts_with(start.substr(0, start.size() - 1)) || temporary_form(file)) continue;
    const std::string name = in_folder(folder, file);
    const std::string id = identity(name);
    if (read_.count(id) != 0 || written_.count(id) != 0 || pending(name) != nullptr) continue;
    left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  listing.names = std::move(left);
  return listing;
}

template <class Which>
std::vector<OutputFiles::Version> OutputFiles::take_if(Which which) {
  std::vector<Version> taken;
  std::vector<Version> kept;
  // Matching versions move out, and the rest keep their order.
  for (Version& v : versions_) (which(v) ? taken : kept).push_back(std::move(v));
  versions_ = std::move(kept);
  return taken;
}

std::vector<OutputFiles::Version> OutputFiles::take_file(const std::string& id) {
  return take_if([&id](const Version& v) { return v.id == id; });
}

// The pointer is into versions_ and stays valid only until versions_ changes.
const OutputFiles::Version* OutputFiles::pending(const std::string& name) const {
  const std::string id = identity(name);
  for (const Version& v : versions_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

void OutputFiles::mark_written(const Version& v) {
  written_.insert(v.id);
  // A file written later by a group other than on_save stops counting as a page.
  if (v.group == Commit::on_save) {
    pages_.insert(v.id);
  } else {
    pages_.erase(v.id);
  }
}

void OutputFiles::mark_replaced(const std::string& name) {
  // Each name appears once, in the order it was first replaced.
  if (std::find(replaced_.begin(), replaced_.end(), name) == replaced_.end()) {
    replaced_.push_back(name);
  }
}

}  // namespace dendro
