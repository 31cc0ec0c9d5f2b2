// The plain reference of the document store: the working copy as one
// string, the position and the marks as plain numbers, every question
// answered by reading the bytes from the start (reference_body.h), and a
// history that keeps whole copies of the state before and after each step.
// It states the store's rules the simple way, for the differential test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/editor/document/reference_body.h"

namespace reference {

constexpr int64_t kBody = 64;

enum { kFollow = 0, kJoin = 1, kWholeLine = 2, kBlockCopy = 3, kClearBlock = 0x10 };  // as MARKS_*
enum { kTyping = 1 };                                                // as STEP_TYPING

struct State {
  std::string bytes;  // header and body
  int64_t line_start = kBody;
  int64_t column = 0;
  int64_t marks[6] = {kBody, kBody, kBody, kBody, kBody, kBody};
};

struct Step {
  int kind;
  State before, after;
  int64_t offset, inserted;  // where the step's bytes went, and how many
  bool sealed = false;
};

struct Document {
  State now;
  int lpp;
  std::vector<Step> steps;
  size_t done = 0;

  Document(const std::string& bytes, int lines_per_page) : lpp(lines_per_page) { now.bytes = bytes; }

  std::string body() const { return now.bytes.substr(static_cast<size_t>(kBody)); }
  Lines lines() const { return Lines(body(), lpp); }
  int64_t length() const { return static_cast<int64_t>(now.bytes.size()); }

  // Bytes [start, its first CR, LF or FF) are the cells; the line ends at
  // the first LF, or FF and the byte after it.
  int64_t cells_of(int64_t start) const {
    int64_t i = start;
    while (i < length()) {
      char c = now.bytes[static_cast<size_t>(i)];
      if (c == '\r' || c == '\n' || c == '\f') break;
      ++i;
    }
    return (i - start) / 2;
  }
  int64_t next_of(int64_t start) const {  // -1 on the last line
    int64_t n = lines().next_line_start(start - kBody);
    return n < 0 ? -1 : n + kBody;
  }
  Place place() const { return lines().place(now.line_start - kBody); }

  void settle(int64_t start, int64_t column) {
    now.line_start = start;
    int64_t cells = cells_of(start);
    now.column = column < 0 ? 0 : column > cells ? cells : column;
  }
  void settle_at(int64_t at) {
    if (at < kBody) at = kBody;
    if (at > length()) at = length();
    int64_t start = lines().line_start(at - kBody) + kBody;
    settle(start, (at - start) / 2);
  }
  void seal() {
    if (done > 0) steps[done - 1].sealed = true;
  }
  // A move seals the newest step when the position changes.
  void seal_if_moved(int64_t start, int64_t column) {
    if (now.line_start != start || now.column != column) seal();
  }
  void go(int64_t at) {
    int64_t start = now.line_start, column = now.column;
    settle_at(at);
    seal_if_moved(start, column);
  }
  void go_line(int64_t start, int64_t column) {
    int64_t was_start = now.line_start, was_column = now.column;
    settle(start, column);
    seal_if_moved(was_start, was_column);
  }
  bool down() {
    int64_t n = next_of(now.line_start);
    if (n < 0) return false;
    go_line(n, now.column);
    return true;
  }
  bool up() {
    if (now.line_start <= kBody) return false;
    go_line(lines().line_start(now.line_start - kBody - 1) + kBody, now.column);
    return true;
  }

  void follow(int64_t from, int64_t to, const std::string& bytes, int how) {
    int64_t delta = static_cast<int64_t>(bytes.size()) - (to - from);
    bool moves_down = bytes.find_first_of("\n\f") != std::string::npos;
    int64_t& s = now.marks[0];
    int64_t& e = now.marks[1];
    int rule = how & ~kClearBlock;
    // An edit made from a line of the block clears it.
    if ((how & kClearBlock) && s >= kBody && now.line_start >= s && now.line_start <= e) s = e = 0;
    bool lost = false;
    if (s < kBody || e < kBody) {
      lost = true;
    } else if (rule == kBlockCopy) {
      if (from < s && from < e) {
        s += static_cast<int64_t>(bytes.size());
        e += static_cast<int64_t>(bytes.size());
      } else if (from > s && from <= e) {
        lost = true;
      }
    } else {
      for (int64_t m : {s, e}) {
        if (m > from && m < to) lost = true;
        if (rule == kWholeLine && m == from) lost = true;
        if (rule == kJoin && to > from && m == to) lost = true;
      }
      if (!lost) {
        for (int64_t* m : {&s, &e}) {
          if (*m > from && *m >= to) *m += delta;
          else if (*m == from && from == to && moves_down) *m += delta;
        }
      }
    }
    if (lost) s = e = 0;
    for (int k = 2; k < 6; ++k) {
      int64_t& m = now.marks[k];
      if (m > from && m < to) m = from;
      else if (m > from && m >= to) m += delta;
      else if (m == from && from == to && moves_down) m += delta;
    }
  }

  // A block mark the edit left inside a line (a cell that became a page
  // break's second byte) goes to the next line's start (or its own line's
  // start on the last line).
  void keep_marks_on_line_starts() {
    Lines l = lines();
    for (int k : {0, 1}) {
      int64_t& m = now.marks[k];
      if (m < kBody || l.line_start(m - kBody) == m - kBody) continue;
      int64_t next = l.next_line_start(m - kBody);
      m = (next >= 0 ? next : l.line_start(m - kBody)) + kBody;
    }
  }

  void replace(int64_t from, int64_t to, const std::string& bytes, int kind, int rule, int64_t cursor) {
    State before = now;
    now.bytes.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), bytes);
    if (from >= kBody) {
      follow(from, to, bytes, rule);
      keep_marks_on_line_starts();
      settle_at(cursor);
    }
    if (kind == 0) return;
    steps.resize(done);
    if (kind == kTyping && done > 0) {
      Step& last = steps[done - 1];
      if (last.kind == kTyping && !last.sealed && last.offset + last.inserted == from &&
          last.after.line_start == before.line_start) {
        last.after = now;
        last.inserted += static_cast<int64_t>(bytes.size());
        return;
      }
    }
    steps.push_back(Step{kind, before, now, from, static_cast<int64_t>(bytes.size())});
    done = steps.size();
  }

  int undo() {
    if (done == 0) return 0;
    Step& s = steps[--done];
    s.sealed = true;
    seal();
    now = s.before;
    return s.kind;
  }
  int redo() {
    if (done == steps.size()) return 0;
    Step& s = steps[done++];
    s.sealed = true;
    now = s.after;
    return s.kind;
  }
  void end_history() {
    steps.clear();
    done = 0;
  }
};

}  // namespace reference
