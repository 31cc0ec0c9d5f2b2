// The plain reference of the two edit screens' edits: what each key of the
// main screen and of cell entry does to the document, stated the simple
// way over the plain document (reference_document.h). Moves are not
// modelled: the session takes the position the editor reached and checks
// only that it is a place a cursor may stand.
//
// The rules, as a user sees them:
//  - the unit under the cursor is a cell (two bytes, or one: a half cell
//    before the line's end), a line break (CR LF), a page break (FF and the
//    byte after it, whatever it is; FF alone at the end), or one other byte;
//  - a typed cell or blank goes in at the cursor; in overwrite mode it takes
//    the place of the cell under the cursor (the whole unit, a half cell
//    too); typing stops where the line would pass 510 cells;
//  - a line or page break goes in at the cursor, whatever the mode;
//  - Del takes the unit under the cursor; on a break it joins the next line,
//    refused where the joined line would pass 510 cells (an empty next line
//    always joins);
//  - Ctrl+Del takes the whole line with its end;
//  - a deletion on the main screen from a line of the marked block clears
//    the block (undo puts it back);
//  - the block copy puts the marked lines in before the current line;
//  - undo and redo as the store's history has them.
#pragma once

#include <cstdint>
#include <string>

#include "tests/editor/document/reference_document.h"

namespace reference {

constexpr int64_t kLineCellCap = 510;

enum { kStepTyping = 1, kStepBreak = 2, kStepDelete = 3, kStepDeleteLine = 4, kStepBlockCopy = 5 };

inline bool cell_char(char c) { return static_cast<unsigned char>(c) >= 0x20; }

struct Screens {
  Document doc;
  int insert_mode;

  Screens(const std::string& bytes, int lpp, int insert) : doc(bytes, lpp), insert_mode(insert) {}

  const std::string& bytes() const { return doc.now.bytes; }
  int64_t line_start() const { return doc.now.line_start; }
  int64_t column() const { return doc.now.column; }
  int64_t cursor() const { return line_start() + 2 * column(); }
  // Where the current line ends (the next line's start, or the end).
  int64_t line_end() const {
    int64_t n = doc.next_of(line_start());
    return n < 0 ? doc.length() : n;
  }
  bool last_line() const { return doc.next_of(line_start()) < 0; }
  char at(int64_t i) const {
    return i < line_end() ? bytes()[static_cast<size_t>(i)] : '\0';
  }
  // The cells of a line: its bytes from 0x20 up, from its start, in pairs.
  int64_t cells_of(int64_t start) const {
    int64_t end = doc.next_of(start);
    if (end < 0) end = doc.length();
    int64_t i = start;
    while (i < end && cell_char(bytes()[static_cast<size_t>(i)])) ++i;
    return (i - start) / 2;
  }
  int64_t cells() const { return cells_of(line_start()); }

  struct Unit {
    int64_t bytes;
    bool cell, is_break;
  };
  Unit unit_at(int64_t p) const {
    char c = at(p);
    if (p >= line_end()) return {0, false, false};
    if (cell_char(c)) return {cell_char(at(p + 1)) ? 2 : 1, true, false};
    if (c == '\r' && at(p + 1) == '\n') return {2, false, true};
    if (c == '\f') return {p + 1 < line_end() ? 2 : 1, false, true};
    return {1, false, c == '\n'};
  }

  // A cell or a blank typed (cell empty: none), then a break (' ', '\r',
  // '\n' for a page break, or 0). False when refused (nothing changed).
  bool type(const std::string& cell, char brk) {
    std::string put;
    int64_t replaced = 0, gained = 0;
    int64_t p = cursor();
    auto add_cell = [&](const std::string& c) {
      Unit u = unit_at(p + replaced);
      int64_t skip = insert_mode == 0 && u.cell ? u.bytes : 0;
      gained += skip == 0;
      replaced += skip;
      put += c;
    };
    if (!cell.empty()) add_cell(cell);
    if (brk == ' ') add_cell("  ");
    if (brk == '\r') put += "\r\n";
    if (brk == '\n') put += "\f ";
    if (put.empty()) return false;
    if (gained > 0 && cells() + gained > kLineCellCap) return false;
    bool breaks = brk == '\r' || brk == '\n';
    doc.replace(p, p + replaced, put, breaks ? kStepBreak : kStepTyping, kFollow,
                p + static_cast<int64_t>(put.size()));
    return true;
  }

  // The main screen's blank, line break or page break (a step of its own).
  bool put_unit(char unit) {
    int64_t p = cursor();
    Unit u = unit_at(p);
    bool overwrite = insert_mode == 0 && unit == ' ' && u.cell;
    if (!overwrite && unit == ' ' && cells() >= kLineCellCap) return false;
    std::string put = unit == '\r' ? "\r\n" : unit == '\n' ? "\f " : "  ";
    doc.replace(p, overwrite ? p + u.bytes : p, put, kStepBreak, kFollow, p + 2);
    return true;
  }

  bool join_too_long() const {
    if (last_line()) return false;
    int64_t next = cells_of(line_end());
    return next > 0 && column() + next > kLineCellCap;
  }

  // Del (and Backspace) on the unit under the cursor.
  bool delete_unit(bool main_screen) {
    int64_t p = cursor();
    Unit u = unit_at(p);
    if (u.bytes == 0) return false;
    if (u.is_break && join_too_long()) return false;
    int clear = main_screen ? kClearBlock : 0;
    doc.replace(p, p + u.bytes, "", kStepDelete, (u.is_break ? kJoin : kFollow) | clear, p);
    return true;
  }

  bool delete_line(bool main_screen) {
    int64_t end = line_end();
    if (end == line_start()) return false;
    doc.replace(line_start(), end, "", kStepDeleteLine, kWholeLine | (main_screen ? kClearBlock : 0), line_start());
    return true;
  }

  void set_block_mark(int which) { doc.now.marks[which] = line_start(); }

  bool copy_block() {
    int64_t* m = doc.now.marks;
    if (m[0] < kBody || m[1] < kBody) return false;
    if (m[1] < m[0]) m[1] = m[0];
    int64_t end = doc.next_of(m[1]);
    if (end < 0) end = doc.length();
    if (end <= m[0]) return false;
    std::string block = bytes().substr(static_cast<size_t>(m[0]), static_cast<size_t>(end - m[0]));
    doc.replace(line_start(), line_start(), block, kStepBlockCopy, kBlockCopy, cursor());
    return true;
  }
};

}  // namespace reference
