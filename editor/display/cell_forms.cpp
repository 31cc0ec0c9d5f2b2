// The per-cell mappings from the CellTable (see cell_forms.h).
#include "editor/display/cell_forms.h"

#include <cstring>

#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

char cell_form[CELL_FORM_CAP];

// The CellTable entry whose character is c, searched in file order; nullptr
// when there is none. Empty entries hold a zero character and never match a
// cell character.
static const unsigned char* find_cell_entry(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return nullptr;
  for (int i = 0; i < CELL_TABLE_ENTRIES; i++) {
    const unsigned char* e = cell_dictionary + 4 * i;
    if (e[1] == static_cast<unsigned char>(c)) return e;
  }
  return nullptr;
}

void cell_to_text(char c) {
  const unsigned char* e = find_cell_entry(c);
  if (e != nullptr) {
    cell_form[0] = static_cast<char>(e[2]);
    cell_form[1] = static_cast<char>(e[3]);
  } else if (c == ' ') {
    cell_form[0] = ' ';
    cell_form[1] = ' ';
  } else {
    cell_form[0] = CELL_FORM_MISSING[0];
    cell_form[1] = CELL_FORM_MISSING[1];
  }
  cell_form[2] = '\0';
}

int cell_pattern(char c) {
  if (c == ' ') return 0;
  const unsigned char* e = find_cell_entry(c);
  return e != nullptr ? (e[0] & 0x3F) : -1;
}

uint8_t dots_to_device_byte(int pattern, int dot7, int dot8, int dot_layout) {
  unsigned low = static_cast<unsigned>(pattern) & 0x07;         // dots 1-3
  unsigned high = (static_cast<unsigned>(pattern) >> 3) & 0x07;  // dots 4-6
  unsigned b;
  if (dot_layout == 0) {
    b = (low << 1) | (high << 5) | (dot7 ? 0x01u : 0u) | (dot8 ? 0x10u : 0u);
  } else {
    b = low | (high << 4) | (dot7 ? 0x08u : 0u) | (dot8 ? 0x80u : 0u);
  }
  return static_cast<uint8_t>(b);
}

uint8_t cell_to_dots(char* p) {
  int pattern = cell_pattern(p[0]);
  unsigned second = static_cast<unsigned char>(p[1]);
  uint8_t b = 0;
  if (pattern >= 0) {
    b = dots_to_device_byte(pattern, second & 0x01, (second >> 4) == 3, settings.dot_layout);
  }
  // Remove the second character; a cell cut short by the NUL keeps it.
  if (second != 0) std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
  return b;
}

int cells_to_dots(char* text) {
  int n = 0;
  while (static_cast<unsigned char>(text[n]) >= 0x20) {
    uint8_t b = cell_to_dots(text + n);
    text[n] = static_cast<char>(b);
    n++;
  }
  return n;
}
