// Dictionary file readers; see dictionary_files.h.
#include "common/dictionary_files.h"

#include <cstring>

namespace {

// Reads the whole file into area (cap bytes, the last kept for the zero
// terminator); sets *loaded. DICT_TOO_LONG when bytes were left over.
int load_area(FILE* f, uint8_t* area, size_t cap, size_t* loaded) {
  memset(area, 0, cap);
  *loaded = 0;
  if (!f || cap == 0) return DICT_IO_ERROR;
  size_t n = fread(area, 1, cap - 1, f);
  if (ferror(f)) return DICT_IO_ERROR;
  *loaded = n;
  area[n] = 0;
  if (n == cap - 1 && fgetc(f) != EOF) return DICT_TOO_LONG;
  return DICT_OK;
}

}  // namespace

void parse_cell_dictionary(const uint8_t* bytes, size_t n, CellDictionary* out) {
  memset(out, 0, sizeof *out);
  out->loaded = n;
  uint8_t table[CELL_TABLE_BYTES] = {};
  memcpy(table, bytes, n < sizeof table ? n : sizeof table);
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) {
    CellEntry* e = &out->cells.entries[k];
    e->pattern = table[k * CELL_ENTRY_BYTES];
    e->character = table[k * CELL_ENTRY_BYTES + 1];
    e->display[0] = table[k * CELL_ENTRY_BYTES + 2];
    e->display[1] = table[k * CELL_ENTRY_BYTES + 3];
  }
  // Pairs follow until an entry whose byte 0 is 0 (or the bytes run out).
  size_t at = CELL_TABLE_BYTES;
  // An entry cut off by the end of the loaded bytes is not taken.
  while (out->pairs.count < PAIR_TABLE_CAP && at + PAIR_ENTRY_BYTES <= n && bytes[at] != 0) {
    PairEntry* p = &out->pairs.entries[out->pairs.count];
    memcpy(p->pattern, bytes + at, 4);
    memcpy(p->replacement, bytes + at + 4, 4);
    out->pairs.count++;
    at += PAIR_ENTRY_BYTES;
  }
}

int read_cell_dictionary(FILE* f, size_t area_cap, CellDictionary* out) {
  static uint8_t area[CELL_DICT_AREA_EDITOR];
  if (area_cap > sizeof area) area_cap = sizeof area;
  size_t loaded = 0;
  int rc = load_area(f, area, area_cap, &loaded);
  parse_cell_dictionary(area, loaded, out);
  return rc;
}

void parse_key_dictionary(const uint8_t* bytes, size_t n, KeyTable* out) {
  memset(out, 0, sizeof *out);
  bool ended = false;
  for (int k = 0; k < KEY_ENTRIES; k++) {
    size_t at = static_cast<size_t>(k) * KEY_ENTRY_BYTES;
    KeyEntry* e = &out->entries[k];
    e->key = at < n ? bytes[at] : 0;
    e->value = at + 1 < n ? bytes[at + 1] : 0;
    e->kind = at + 2 < n ? bytes[at + 2] : 0;
    if (e->key == 0) ended = true;
    if (!ended) out->count++;
  }
}

int read_key_dictionary(FILE* f, KeyTable* out) {
  uint8_t area[KEY_DICT_AREA];
  size_t loaded = 0;
  int rc = load_area(f, area, sizeof area, &loaded);
  parse_key_dictionary(area, loaded, out);
  return rc;
}

const KeyEntry* find_key_entry(const KeyTable* keys, uint8_t key) {
  if (key == 0) return nullptr;
  for (int k = 0; k < keys->count; k++) {
    if (keys->entries[k].key == key) return &keys->entries[k];
  }
  return nullptr;
}
