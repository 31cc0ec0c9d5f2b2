// The kanji dictionary (see kanji_dictionary.h). Sections: the
// dictionary's line pieces, the index, find_kanji.
#include "editor/display/kanji_dictionary.h"

#include <cstring>

#include "editor/ground/editor_state.h"

char kanji_result[KANJI_RESULT_CAP];

// ---- Dictionary pieces -----------------------------------------------------
// The dictionary is read as the 128-byte line reader reads it: a piece ends
// after an LF or after 127 bytes. Blocks are read large; pieces are cut
// from them in memory.

constexpr int KANJI_BLOCK_CAP = 64 * 1024;

struct PieceReader {
  FILE* file;
  unsigned char block[KANJI_BLOCK_CAP];
  int len;     // bytes in block
  int pos;     // next byte to take
  long base;   // file offset of block[0]
};

static PieceReader piece_reader;

static void piece_reader_start(PieceReader* r, FILE* file, long offset) {
  r->file = file;
  r->len = r->pos = 0;
  r->base = offset;
  if (file != nullptr) std::fseek(file, offset, SEEK_SET);
}

// The next piece into piece (at most KANJI_LINE_CAP - 1 bytes, NUL added);
// its file offset in *offset. Returns its length, or -1 at the end.
static int next_piece(PieceReader* r, char* piece, long* offset) {
  int n = 0;
  *offset = r->base + r->pos;
  while (n < KANJI_LINE_CAP - 1) {
    if (r->pos == r->len) {
      r->base += r->len;
      r->pos = 0;
      r->len = r->file != nullptr ? static_cast<int>(std::fread(r->block, 1, KANJI_BLOCK_CAP, r->file)) : 0;
      if (r->len <= 0) {
        r->len = 0;
        break;
      }
    }
    int take = r->len - r->pos;
    if (take > KANJI_LINE_CAP - 1 - n) take = KANJI_LINE_CAP - 1 - n;
    const unsigned char* from = r->block + r->pos;
    const void* lf = std::memchr(from, '\n', static_cast<size_t>(take));
    if (lf != nullptr) take = static_cast<int>(static_cast<const unsigned char*>(lf) - from) + 1;
    std::memcpy(piece + n, from, static_cast<size_t>(take));
    n += take;
    r->pos += take;
    if (lf != nullptr) break;
  }
  piece[n] = '\0';
  return n > 0 ? n : -1;
}

// The key of a piece: its bytes from 2 up to the first CR, LF or NUL.
// Returns the key's length, or -1 when the piece has fewer than two bytes.
static int piece_key(const char* piece, const char** key) {
  int n = static_cast<int>(std::strcspn(piece, "\r\n"));
  if (n < 2) return -1;
  *key = piece + 2;
  return n - 2;
}

// ---- The index -------------------------------------------------------------

constexpr int KANJI_INDEX_SLOTS = 2 * KANJI_INDEX_CAPACITY;  // a power of two

struct KanjiEntry {
  uint8_t used;
  uint8_t key_len;
  char key[KANJI_GROUP_MAX];
  char kanji[2];
};

static KanjiEntry kanji_index[KANJI_INDEX_SLOTS];
static int kanji_count = 0;
static FILE* indexed_file = nullptr;  // the file the index was built from
static bool index_built = false;
static long kanji_rest_offset = -1;   // where the index stopped when it filled up; -1 whole file

static unsigned key_hash(const char* key, int n) {
  unsigned h = 2166136261u;
  for (int i = 0; i < n; i++) h = (h ^ static_cast<unsigned char>(key[i])) * 16777619u;
  return (h ^ static_cast<unsigned>(n)) & (KANJI_INDEX_SLOTS - 1);
}

// The slot holding key, or the empty slot where it belongs.
static KanjiEntry* index_slot(const char* key, int n) {
  unsigned i = key_hash(key, n);
  while (kanji_index[i].used &&
         !(kanji_index[i].key_len == n && std::memcmp(kanji_index[i].key, key, static_cast<size_t>(n)) == 0)) {
    i = (i + 1) & (KANJI_INDEX_SLOTS - 1);
  }
  return &kanji_index[i];
}

void reset_kanji_dictionary() {
  std::memset(kanji_index, 0, sizeof kanji_index);
  kanji_count = 0;
  indexed_file = nullptr;
  index_built = false;
  kanji_rest_offset = -1;
  kanji_result[0] = '\0';
}

int load_kanji_dictionary(FILE* file) {
  reset_kanji_dictionary();
  indexed_file = file;
  index_built = true;
  if (file == nullptr) return KANJI_DICT_OK;
  piece_reader_start(&piece_reader, file, 0);
  char piece[KANJI_LINE_CAP];
  long offset = 0;
  while (next_piece(&piece_reader, piece, &offset) >= 0) {
    const char* key = nullptr;
    int n = piece_key(piece, &key);
    if (n != 2 && n != 4 && n != 6) continue;  // only groups of one to three cells are looked up
    KanjiEntry* e = index_slot(key, n);
    if (e->used) continue;  // an earlier line has these cells: it wins
    if (kanji_count == KANJI_INDEX_CAPACITY) {
      kanji_rest_offset = offset;
      break;
    }
    e->used = 1;
    e->key_len = static_cast<uint8_t>(n);
    std::memcpy(e->key, key, static_cast<size_t>(n));
    e->kanji[0] = piece[0];
    e->kanji[1] = piece[1];
    kanji_count++;
  }
  bool failed = std::ferror(file) != 0;
  std::clearerr(file);
  return failed ? KANJI_DICT_READ_FAILED : KANJI_DICT_OK;
}

// The kanji of key in the part of the file the index does not cover.
static bool scan_rest(const char* key, int n, char* kanji) {
  piece_reader_start(&piece_reader, indexed_file, kanji_rest_offset);
  char piece[KANJI_LINE_CAP];
  long offset = 0;
  while (next_piece(&piece_reader, piece, &offset) >= 0) {
    const char* k = nullptr;
    if (piece_key(piece, &k) == n && std::memcmp(k, key, static_cast<size_t>(n)) == 0) {
      kanji[0] = piece[0];
      kanji[1] = piece[1];
      return true;
    }
  }
  return false;
}

// Byte length of the group of 8-dot cells starting at p; 0 when none starts there.
static int group_length(const char* p) {
  if (p[0] == ' ') return 0;
  if (p[1] == '1') return 2;
  if (p[1] != '0') return 0;
  int n = 2;
  for (const char* c = p + 2; static_cast<unsigned char>(c[0]) >= 0x20 && static_cast<unsigned char>(c[1]) >= 0x20;
       c += 2) {
    n += 2;
    if (c[1] == '!' || n > KANJI_GROUP_MAX) break;
  }
  return n;
}

int find_kanji(const char* p) {
  kanji_result[0] = '\0';
  if (!index_built || indexed_file != kanji_file) (void)load_kanji_dictionary(kanji_file);
  int n = group_length(p);
  if (n == 0 || n > KANJI_GROUP_MAX) return 0;
  char kanji[2];
  KanjiEntry* e = index_slot(p, n);
  if (e->used) {
    kanji[0] = e->kanji[0];
    kanji[1] = e->kanji[1];
  } else if (kanji_rest_offset < 0 || !scan_rest(p, n, kanji)) {
    return 0;
  }
  kanji_result[0] = kanji[0];
  kanji_result[1] = kanji[1];
  std::memset(kanji_result + 2, ' ', static_cast<size_t>(n - 2));
  kanji_result[n] = '\0';
  return n;
}
