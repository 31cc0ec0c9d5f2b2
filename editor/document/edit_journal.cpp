// The working copy and its edit journal (see edit_journal.h).
#include "editor/document/edit_journal.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr char MAGIC[4] = {'Z', 'D', 'J', 'R'};
constexpr int HEAD_SIZE = 24;   // magic, type, generation, payload length
constexpr int CHECK_SIZE = 8;
constexpr int64_t READ_BLOCK = 1 << 20;
// A fold is worth it once the journal holds this much, and a quarter of
// the document more (a resume then replays at most that much).
constexpr int64_t FOLD_AFTER_BYTES = 4 << 20;

enum : uint32_t { REC_BEGIN = 1, REC_REPLACE = 2, REC_DOCUMENT = 3, REC_FOLD = 4 };

void put_u32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
void put_u64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
uint32_t get_u32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
uint64_t get_u64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// A record being built: head, payload, check.
struct Record {
  char* bytes;
  int64_t size;
};

// Room for a record with a payload of n bytes; the head is written.
bool record_new(Record* r, uint32_t type, uint64_t generation, int64_t n) {
  r->size = HEAD_SIZE + n + CHECK_SIZE;
  r->bytes = static_cast<char*>(std::malloc(static_cast<size_t>(r->size)));
  if (r->bytes == nullptr) return false;
  std::memcpy(r->bytes, MAGIC, 4);
  put_u32(r->bytes + 4, type);
  put_u64(r->bytes + 8, generation);
  put_u64(r->bytes + 16, static_cast<uint64_t>(n));
  return true;
}

char* payload_of(Record* r) { return r->bytes + HEAD_SIZE; }

void record_seal(Record* r) {
  uint64_t check = XXH3_64bits(r->bytes, static_cast<size_t>(r->size - CHECK_SIZE));
  put_u64(r->bytes + r->size - CHECK_SIZE, check);
}

// An identity in a payload: size, time, name length, name.
int64_t identity_size(const DocumentIdentity* id) {
  return 8 + 8 + 4 + static_cast<int64_t>(strnlen(id->name, JOURNAL_NAME_CAP - 1));
}
void put_identity(char* p, const DocumentIdentity* id) {
  uint32_t n = static_cast<uint32_t>(strnlen(id->name, JOURNAL_NAME_CAP - 1));
  put_u64(p, static_cast<uint64_t>(id->size));
  put_u64(p + 8, static_cast<uint64_t>(id->mtime_ns));
  put_u32(p + 16, n);
  std::memcpy(p + 20, id->name, n);
}
bool get_identity(const char* p, int64_t n, DocumentIdentity* id) {
  if (n < 20) return false;
  uint32_t len = get_u32(p + 16);
  if (len >= static_cast<uint32_t>(JOURNAL_NAME_CAP) || 20 + static_cast<int64_t>(len) != n) return false;
  id->size = static_cast<int64_t>(get_u64(p));
  id->mtime_ns = static_cast<int64_t>(get_u64(p + 8));
  std::memcpy(id->name, p + 20, len);
  id->name[len] = '\0';
  return true;
}

// Appends a sealed record at the journal's end; a failure breaks the journal.
int append(EditJournal* j, Record* r) {
  record_seal(r);
  int rc = durable_append(&j->file, j->length, r->bytes, r->size);
  std::free(r->bytes);
  r->bytes = nullptr;
  if (rc != DURABLE_OK) {
    j->broken = 1;
    return JOURNAL_FAILED;
  }
  j->length += r->size;
  ++j->records;
  ++j->unsynced;
  return JOURNAL_OK;
}

// A generation above every earlier one of this journal.
uint64_t next_generation(uint64_t old) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  uint64_t ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  return ns > old ? ns : old + 1;
}

// The generation of the journal's first record, when it is a whole one.
uint64_t first_generation(const EditJournal* j) {
  char head[HEAD_SIZE];
  if (durable_read(&j->file, 0, head, HEAD_SIZE) != HEAD_SIZE || std::memcmp(head, MAGIC, 4) != 0) return 0;
  return get_u64(head + 8);
}

// Writes the journal's start over whatever it held: BEGIN at offset 0, the
// rest cut off, forced to the disk unless force is false (it is then forced
// with the next records).
int restart(EditJournal* j, int64_t base_length, uint64_t base_hash, bool force) {
  uint64_t generation = next_generation(j->generation > first_generation(j) ? j->generation : first_generation(j));
  Record r;
  if (!record_new(&r, REC_BEGIN, generation, 16 + identity_size(&j->identity))) return JOURNAL_NO_MEMORY;
  put_u64(payload_of(&r), static_cast<uint64_t>(base_length));
  put_u64(payload_of(&r) + 8, base_hash);
  put_identity(payload_of(&r) + 16, &j->identity);
  record_seal(&r);
  bool ok = durable_write(&j->file, 0, r.bytes, r.size) == DURABLE_OK &&
            durable_truncate(&j->file, r.size) == DURABLE_OK && (!force || durable_sync(&j->file) == DURABLE_OK);
  int64_t size = r.size;
  std::free(r.bytes);
  if (!ok) {
    j->broken = 1;
    j->begun = 0;
    return JOURNAL_FAILED;
  }
  j->begun = 1;
  j->generation = generation;
  j->length = size;
  j->records = 0;
  j->unsynced = force ? 0 : 1;
  j->broken = 0;
  return JOURNAL_OK;
}

// Forces the working copy put in place unforced, and its folder, to the
// disk, before any record that applies to it is.
int force_working_copy(EditJournal* j) {
  if (!j->work_unforced) return JOURNAL_OK;
  if (durable_force(j->work_path) != DURABLE_OK) return JOURNAL_FAILED;
  j->work_unforced = 0;
  return JOURNAL_OK;
}

// The records appended so far forced to the disk, after the working copy.
int sync_records(EditJournal* j) {
  if (force_working_copy(j) != JOURNAL_OK) return JOURNAL_FAILED;
  return durable_sync(&j->file) == DURABLE_OK ? JOURNAL_OK : JOURNAL_FAILED;
}

// Writes header and body into a replacement, hashing them as they go.
struct WholeWrite {
  DurableReplacement* replacement;
  XXH3_state_t hash;
  int64_t length;
  int failed;
};

int write_piece(const char* p, int64_t n, void* ctx) {
  WholeWrite* w = static_cast<WholeWrite*>(ctx);
  if (durable_replace_write(w->replacement, p, n) != DURABLE_OK) {
    w->failed = 1;
    return 1;
  }
  XXH3_64bits_update(&w->hash, p, static_cast<size_t>(n));
  w->length += n;
  return 0;
}

// The working copy's bytes into a new file beside it (not yet renamed).
int write_whole(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body, DurableReplacement* r,
                int64_t* length, uint64_t* hash) {
  int rc = durable_replace_begin(j->work_path, j->mode, r);
  if (rc == DURABLE_REFUSED) return JOURNAL_REFUSED;
  if (rc != DURABLE_OK) return JOURNAL_FAILED;
  WholeWrite w;
  w.replacement = r;
  XXH3_64bits_reset(&w.hash);
  w.length = 0;
  w.failed = 0;
  if (write_piece(header, JOURNAL_HEADER_SIZE, &w) == 0) (void)body_visit(body, 0, body->length, write_piece, &w);
  if (w.failed) {
    durable_replace_abort(r);
    return JOURNAL_FAILED;
  }
  *length = w.length;
  *hash = XXH3_64bits_digest(&w.hash);
  return JOURNAL_OK;
}

}  // namespace

void journal_reset(EditJournal* j) {
  std::memset(j, 0, sizeof *j);
  j->file.fd = -1;
  j->identity.size = -1;
}

int journal_open(EditJournal* j, const char* journal_path, const char* work_path, int mode) {
  journal_reset(j);
  size_t n = std::strlen(work_path);
  if (n >= sizeof j->work_path) return JOURNAL_FAILED;
  std::memcpy(j->work_path, work_path, n + 1);
  j->mode = mode;
  int rc = durable_open(journal_path, 1, mode, &j->file);
  if (rc == DURABLE_REFUSED) return JOURNAL_REFUSED;
  if (rc != DURABLE_OK) return JOURNAL_FAILED;
  rc = durable_lock(&j->file);
  if (rc != DURABLE_OK) {
    durable_close(&j->file);
    return rc == DURABLE_BUSY ? JOURNAL_BUSY : JOURNAL_FAILED;
  }
  j->length = durable_length(&j->file);
  return JOURNAL_OK;
}

void journal_close(EditJournal* j) { durable_close(&j->file); }

namespace {

// journal_start; with force false nothing is forced to the disk (see there).
int start(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body,
          const DocumentIdentity* identity, bool force) {
  j->identity = *identity;
  j->work_unforced = 0;
  j->clean = 0;
  // The hash of what the working copy will hold, before anything is written:
  // the journal says it first, so that a crash in between leaves a pair a
  // resume refuses, never one that names the wrong document.
  XXH3_state_t hash;
  XXH3_64bits_reset(&hash);
  XXH3_64bits_update(&hash, header, JOURNAL_HEADER_SIZE);
  struct Hasher {
    static int piece(const char* p, int64_t n, void* ctx) {
      XXH3_64bits_update(static_cast<XXH3_state_t*>(ctx), p, static_cast<size_t>(n));
      return 0;
    }
  };
  (void)body_visit(body, 0, body->length, Hasher::piece, &hash);
  int rc = restart(j, JOURNAL_HEADER_SIZE + body->length, XXH3_64bits_digest(&hash), force);
  if (rc != JOURNAL_OK) return rc;
  DurableReplacement r;
  int64_t length = 0;
  uint64_t written = 0;
  rc = write_whole(j, header, body, &r, &length, &written);
  if (rc != JOURNAL_OK) {
    j->broken = 1;
    return rc;
  }
  if ((force ? durable_replace_commit(&r) : durable_replace_place(&r)) != DURABLE_OK) {
    j->broken = 1;
    return JOURNAL_FAILED;
  }
  j->work_unforced = force ? 0 : 1;
  j->clean = force ? 0 : 1;
  return JOURNAL_OK;
}

}  // namespace

int journal_start(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body,
                  const DocumentIdentity* identity) {
  return start(j, header, body, identity, false);
}

int journal_replace(EditJournal* j, int64_t from, int64_t to, const char* bytes, int64_t n, int64_t cursor) {
  j->clean = 0;
  if (j->broken || j->file.fd < 0) return JOURNAL_FAILED;
  Record r;
  if (!record_new(&r, REC_REPLACE, j->generation, 24 + n)) {
    j->broken = 1;
    return JOURNAL_NO_MEMORY;
  }
  char* p = payload_of(&r);
  put_u64(p, static_cast<uint64_t>(from));
  put_u64(p + 8, static_cast<uint64_t>(to));
  put_u64(p + 16, static_cast<uint64_t>(cursor));
  if (n > 0) std::memcpy(p + 24, bytes, static_cast<size_t>(n));
  return append(j, &r);
}

int journal_identity(EditJournal* j, const DocumentIdentity* identity, int whole) {
  j->identity = *identity;
  j->clean = 0;
  if (j->broken || j->file.fd < 0) return JOURNAL_FAILED;
  Record r;
  if (!record_new(&r, REC_DOCUMENT, j->generation, identity_size(identity))) {
    j->broken = 1;
    return JOURNAL_NO_MEMORY;
  }
  put_identity(payload_of(&r), identity);
  int rc = append(j, &r);
  j->clean = rc == JOURNAL_OK && whole;
  return rc;
}

int journal_sync(EditJournal* j) {
  if (j->unsynced == 0 || j->file.fd < 0) return JOURNAL_OK;
  if (sync_records(j) != JOURNAL_OK) return JOURNAL_FAILED;
  j->unsynced = 0;
  return JOURNAL_OK;
}

namespace {

// journal_fold; with force false (the document on the disk is the safe copy
// of the same bytes) nothing is forced, as at a start.
int fold(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body, bool force) {
  if (!j->broken && j->records == 0) return JOURNAL_OK;
  if (j->file.fd < 0) return JOURNAL_FAILED;
  if (!j->begun) {
    // The working copy may hold edits the document does not: forced now.
    DocumentIdentity identity = j->identity;
    return start(j, header, body, &identity, true);
  }
  DurableReplacement r;
  int64_t length = 0;
  uint64_t hash = 0;
  int rc = write_whole(j, header, body, &r, &length, &hash);
  if (rc != JOURNAL_OK) return rc;
  // FOLD names the new working copy before it takes the old one's place:
  // whichever of the two a crash leaves, the journal says which it is.
  Record fold;
  if (!record_new(&fold, REC_FOLD, j->generation, 16)) {
    durable_replace_abort(&r);
    return JOURNAL_NO_MEMORY;
  }
  put_u64(payload_of(&fold), static_cast<uint64_t>(length));
  put_u64(payload_of(&fold) + 8, hash);
  int was_broken = j->broken;
  if (append(j, &fold) != JOURNAL_OK || (force && sync_records(j) != JOURNAL_OK)) {
    j->broken = was_broken;  // a FOLD that did not reach the disk breaks nothing
    durable_replace_abort(&r);
    return JOURNAL_FAILED;
  }
  j->broken = was_broken;
  if ((force ? durable_replace_commit(&r) : durable_replace_place(&r)) != DURABLE_OK) return JOURNAL_FAILED;
  // The working copy is now the fold's: records of this generation would be
  // read as already in it, so none may follow until the journal restarts.
  j->broken = 1;
  rc = restart(j, length, hash, force);
  if (rc == JOURNAL_OK && !force) j->work_unforced = 1;
  return rc;
}

}  // namespace

int journal_fold(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body) {
  return fold(j, header, body, true);
}

int journal_fold_at_end(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body) {
  return fold(j, header, body, !(j->clean && j->begun && !j->broken));
}

int journal_wants_fold(const EditJournal* j, int64_t size) {
  return j->broken || j->length > FOLD_AFTER_BYTES + size / 4;
}

namespace {

// The journal read whole, and its records walked one by one.
struct Reader {
  char* bytes;
  int64_t length;
  int64_t at;
};

// The next whole record of the generation (any generation when generation
// is 0), or false at the journal's end, a torn record or a stale one.
bool next_record(Reader* r, uint64_t generation, uint32_t* type, uint64_t* record_generation, const char** payload,
                 int64_t* n) {
  if (r->length - r->at < HEAD_SIZE + CHECK_SIZE) return false;
  const char* p = r->bytes + r->at;
  if (std::memcmp(p, MAGIC, 4) != 0) return false;
  uint64_t size = get_u64(p + 16);
  if (size > static_cast<uint64_t>(r->length - r->at - HEAD_SIZE - CHECK_SIZE)) return false;
  int64_t whole = HEAD_SIZE + static_cast<int64_t>(size);
  if (XXH3_64bits(p, static_cast<size_t>(whole)) != get_u64(p + whole)) return false;
  uint64_t g = get_u64(p + 8);
  if (generation != 0 && g != generation) return false;
  *type = get_u32(p + 4);
  *record_generation = g;
  *payload = p + HEAD_SIZE;
  *n = static_cast<int64_t>(size);
  r->at += whole + CHECK_SIZE;
  return true;
}

// Reads the working copy, handing it to load and hashing it.
int read_working_copy(const char* path, const JournalReplay* replay, int64_t* length, uint64_t* hash,
                      int* missing) {
  DurableFile f;
  *missing = 0;
  int rc = durable_open(path, 0, 0, &f);
  if (rc == DURABLE_MISSING) {
    *missing = 1;
    return JOURNAL_OK;
  }
  if (rc == DURABLE_REFUSED) return JOURNAL_REFUSED;
  if (rc != DURABLE_OK) return JOURNAL_FAILED;
  char* block = static_cast<char*>(std::malloc(READ_BLOCK));
  if (block == nullptr) {
    durable_close(&f);
    return JOURNAL_NO_MEMORY;
  }
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  *length = 0;
  int result = JOURNAL_OK;
  for (;;) {
    int64_t got = durable_read(&f, *length, block, READ_BLOCK);
    if (got < 0) {
      result = JOURNAL_FAILED;
      break;
    }
    if (got == 0) break;
    XXH3_64bits_update(&state, block, static_cast<size_t>(got));
    int stop = replay->load(replay->ctx, block, got);
    if (stop != 0) {
      result = stop;
      break;
    }
    *length += got;
  }
  std::free(block);
  durable_close(&f);
  *hash = XXH3_64bits_digest(&state);
  return result;
}

}  // namespace

int journal_resume(EditJournal* j, const JournalReplay* replay, ResumeResult* out) {
  std::memset(out, 0, sizeof *out);
  out->cursor = -1;
  out->identity.size = -1;
  Reader r = {nullptr, durable_length(&j->file), 0};
  if (r.length < 0) return JOURNAL_FAILED;
  if (r.length > 0) {
    r.bytes = static_cast<char*>(std::malloc(static_cast<size_t>(r.length)));
    if (r.bytes == nullptr) return JOURNAL_NO_MEMORY;
    if (durable_read(&j->file, 0, r.bytes, r.length) != r.length) {
      std::free(r.bytes);
      return JOURNAL_FAILED;
    }
  }
  // The start record: the working copy the journal applies to, and its document.
  uint32_t type = 0;
  uint64_t generation = 0;
  const char* payload = nullptr;
  int64_t n = 0;
  bool begun = next_record(&r, 0, &type, &generation, &payload, &n) && type == REC_BEGIN && n >= 16 &&
               get_identity(payload + 16, n - 16, &out->identity);
  int64_t base_length = begun ? static_cast<int64_t>(get_u64(payload)) : 0;
  uint64_t base_hash = begun ? get_u64(payload + 8) : 0;
  out->has_identity = begun ? 1 : 0;
  int64_t records_at = r.at;

  int64_t length = 0;
  uint64_t hash = 0;
  int missing = 0;
  int rc = read_working_copy(j->work_path, replay, &length, &hash, &missing);
  if (rc != JOURNAL_OK) {
    std::free(r.bytes);
    return rc;
  }
  if (missing) {
    out->kind = RESUME_MISSING;
  } else if (!begun) {
    out->kind = r.length == 0 ? RESUME_PLAIN : RESUME_UNKNOWN;
  } else {
    // Which working copy is on disk: the start's (the records apply) or a
    // fold's (they are in it already).
    bool base = length == base_length && hash == base_hash;
    bool folded = false;
    r.at = records_at;
    int64_t end = r.at;
    uint64_t g = 0;
    while (next_record(&r, generation, &type, &g, &payload, &n)) {
      end = r.at;
      if (type == REC_FOLD && n == 16 && static_cast<int64_t>(get_u64(payload)) == length &&
          get_u64(payload + 8) == hash) {
        folded = true;
      }
      if (type == REC_DOCUMENT) (void)get_identity(payload, n, &out->identity);
    }
    out->kind = base || folded ? RESUME_JOURNAL : RESUME_FOREIGN;
    j->begun = out->kind == RESUME_JOURNAL;
    j->generation = generation;
    j->length = end;
    j->records = 1;  // a resumed journal is folded into a fresh start
    if (base && !folded) {
      r.at = records_at;
      while (next_record(&r, generation, &type, &g, &payload, &n)) {
        if (type != REC_REPLACE) continue;
        if (n < 24) break;
        int64_t from = static_cast<int64_t>(get_u64(payload));
        int64_t to = static_cast<int64_t>(get_u64(payload + 8));
        int64_t cursor = static_cast<int64_t>(get_u64(payload + 16));
        if (replay->apply(replay->ctx, from, to, payload + 24, n - 24, cursor) != 0) {
          j->length = r.at - (HEAD_SIZE + n + CHECK_SIZE);
          break;
        }
        ++out->records;
        out->cursor = cursor;
      }
    }
  }
  if (out->has_identity) j->identity = out->identity;
  std::free(r.bytes);
  return JOURNAL_OK;
}
