// The working copy as "zodi . /T" resumes it: the working copy file with the
// edits of its journal (zodi.jnl) applied, for tests that look at what a
// killed editor left. A working copy whose journal names another one, or
// holds no start record, is returned as the file holds it.
#pragma once

#include <string>

#include "editor/document/edit_journal.h"
#include "tests/support/temp_dir.h"

namespace zodi_test {

inline std::string resumed_work_copy(const EditorFolder& folder) {
  struct Replayed {
    std::string bytes;
  } r;
  JournalReplay replay;
  replay.load = [](void* ctx, const char* bytes, int64_t n) {
    static_cast<Replayed*>(ctx)->bytes.append(bytes, static_cast<size_t>(n));
    return 0;
  };
  replay.apply = [](void* ctx, int64_t from, int64_t to, const char* bytes, int64_t n, int64_t) {
    std::string& b = static_cast<Replayed*>(ctx)->bytes;
    if (from < 0 || to < from || static_cast<size_t>(to) > b.size()) return 1;
    b.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), bytes, static_cast<size_t>(n));
    return 0;
  };
  replay.ctx = &r;
  EditJournal j;
  journal_reset(&j);
  std::string jnl = folder.file("zodi.jnl");
  std::string work = folder.work_copy();
  if (journal_open(&j, jnl.c_str(), work.c_str(), 0600) != JOURNAL_OK) return read_file(work);
  ResumeResult found;
  int rc = journal_resume(&j, &replay, &found);
  journal_close(&j);
  if (rc != JOURNAL_OK || found.kind == RESUME_FOREIGN || found.kind == RESUME_UNKNOWN) return read_file(work);
  return r.bytes;
}

}  // namespace zodi_test
