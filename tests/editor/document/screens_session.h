// One editing session through the real edit screens, driven by bytes (a
// fuzzer's input, or a seeded generator's): a document made from them, then
// keys chosen from them one at a time, each for the screen that reads it.
// After every key the document is compared with the plain model of the
// screens (screens_model.h): the bytes, the marks, the position after each
// edit, undo and redo; after a move the position the editor reached must
// be a line start with the cursor within the line, and the model takes it.
// The store's and the screens' own checks run at every key, and at the end
// the body a save writes passes the body check and holds the model's bytes.
//
// run_screens_session returns "" or what went wrong, with the keys so far.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/document_file.h"
#include "platform/console_out.h"
#include "editor/document/document_store.h"
#include "editor/document/line_edit.h"
#include "editor/document/main_screen.h"
#include "tests/editor/document/screens_model.h"
#include "tests/editor/document/scripted_keys.h"

namespace screens_session {

// The choices, read from the input; 0 once it has run out.
struct Choices {
  const uint8_t* data;
  size_t size, next = 0;
  bool ended() const { return next >= size; }
  unsigned pick(unsigned n) { return n == 0 || ended() ? 0 : data[next++] % n; }
  unsigned wide(unsigned n) {  // two bytes' worth
    unsigned hi = pick(256), lo = pick(256);
    return n == 0 ? 0 : (hi * 256 + lo) % n;
  }
};

constexpr size_t kBlockCopyCap = 256 * 1024;  // the book past which no block is copied

inline std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// A body: cells (whole and half), blanks, line ends, lone CRs and LFs,
// page breaks followed by anything a body may hold, now and then a line
// around the 510-cell limit.
inline std::string make_body(Choices& in) {
  static const char* const units[] = {"A ", "B ", "C ", "L ", "  ", "A0", "B1", "X!", "\r\n", "\r\n",
                                      "\r\n", "\f ", "\f\r", "\f\n", "\f\f", "\fA", "\f", "\r", "\n", "D"};
  std::string b;
  int count = static_cast<int>(in.pick(48));
  for (int i = 0; i < count; ++i) {
    unsigned u = in.pick(std::size(units) + 1);
    if (u < std::size(units)) {
      b += units[u];
    } else {
      int cells = 500 + static_cast<int>(in.pick(20)) - (in.pick(8) == 0 ? 0 : 400);
      for (int k = 0; k < cells; ++k) b += "B ";
    }
  }
  return b;
}

struct Command {
  enum Kind { MOVE, EDIT } kind;
  std::string keys;
  std::string name;
};

struct Session {
  explicit Session(Choices c) : in(c) {}
  Choices in;
  reference::Screens* model = nullptr;
  std::string failure;
  std::string log;          // the keys sent, by name
  Command last{Command::MOVE, "", ""};
  bool sent = false;
  int keys_left = 0;
  std::string cells[4];     // the four chords' cells
  std::string last_chord;   // the cell "." repeats ("": none yet)
};
inline Session* session = nullptr;

inline std::string store_bytes() {
  std::string out(static_cast<size_t>(store_length(&work)), '\0');
  (void)store_read(&work, 0, out.data(), store_length(&work));
  return out;
}

// Bytes shown with their control characters named.
inline std::string shown(const std::string& b) {
  std::string out;
  for (char c : b) {
    if (c == '\r') out += "<CR>";
    else if (c == '\n') out += "<LF>";
    else if (c == '\f') out += "<FF>";
    else out += c;
  }
  return out;
}

// Where two documents first differ, and the bytes around it in each.
inline std::string difference(const std::string& got, const std::string& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  size_t from = i > 24 ? i - 24 : 0;
  return " at " + std::to_string(i) + ": editor \"" + shown(got.substr(from, 48)) + "\" model \"" +
         shown(want.substr(from, 48)) + "\"";
}

inline void fail(const std::string& what) {
  if (!session->failure.empty()) return;
  // The last keys are the ones that matter.
  const std::string& log = session->log;
  size_t cut = log.size() > 600 ? log.find(" [", log.size() - 600) : 0;
  session->failure = what + " after keys: ..." + log.substr(cut == std::string::npos ? 0 : cut);
  session->keys_left = 0;
}

// The previous key's effect against the model.
inline void verify() {
  Session& s = *session;
  reference::Screens& m = *s.model;
  if (!s.failure.empty()) return;
  int code = ProgramMode == MODE_INPUT ? cell_entry_check() : position_check();
  if (code != 0) return fail("the editor's check " + std::to_string(code));
  if (store_check(&work, 1) != 0) return fail("the store's check");
  if (store_bytes() != m.bytes()) return fail("the bytes differ" + difference(store_bytes(), m.bytes()));
  if (s.last.kind == Command::EDIT) {
    if (work.line_start != m.line_start() || work.column != m.column()) {
      return fail("the position " + std::to_string(work.line_start) + "/" + std::to_string(work.column) +
                  " where the model has " + std::to_string(m.line_start()) + "/" + std::to_string(m.column()));
    }
  } else {
    // A move: the editor's place must be a line start, the cursor on it.
    reference::Lines lines = m.doc.lines();
    int64_t start = work.line_start;
    if (start < reference::kBody || lines.line_start(start - reference::kBody) + reference::kBody != start) {
      return fail("a move left the line start at " + std::to_string(start));
    }
    if (work.column < 0 || work.column > m.cells_of(start)) return fail("a move left the cursor off its line");
    m.doc.go_line(start, work.column);
  }
  for (int k = 0; k < 6; ++k) {
    if (work.marks[k] != m.doc.now.marks[k]) {
      return fail("mark " + std::to_string(k) + " at " + std::to_string(work.marks[k]) + " where the model has " +
                  std::to_string(m.doc.now.marks[k]));
    }
  }
}

// --- the keys of each screen, and what the model makes of them ---------------

inline Command cell_entry_key(Session& s) {
  reference::Screens& m = *s.model;
  static const char* const chords[] = {"1", "12", "123", "14"};
  unsigned k = s.in.pick(100);
  if (k < 36) {
    unsigned c = s.in.pick(4);
    unsigned end = s.in.pick(8);  // mostly '.', now and then a blank or a break after the cell
    char brk = end == 5 ? ' ' : end == 6 ? '\r' : end == 7 ? '\n' : 0;
    std::string keys = std::string(chords[c]) + (brk == 0 ? '.' : brk);
    s.last_chord = s.cells[c];
    m.type(s.cells[c], brk);
    return {Command::EDIT, keys, std::string("chord ") + chords[c] + (brk ? "+break" : "")};
  }
  if (k < 40) {
    m.type(s.last_chord, 0);
    return {Command::EDIT, ".", "repeat"};
  }
  if (k < 46) {
    unsigned b = s.in.pick(3);
    char brk = b == 0 ? ' ' : b == 1 ? '\r' : '\n';
    m.type("", brk);
    return {Command::EDIT, std::string(1, brk), b == 0 ? "blank" : b == 1 ? "Enter" : "Ctrl+J"};
  }
  if (k < 58) {
    unsigned d = s.in.pick(3);
    m.delete_unit(false);
    return {Command::EDIT, d == 0 ? ext(SCAN_DEL) : d == 1 ? "-" : "\x08", "Del"};
  }
  if (k < 61) {
    m.delete_line(false);
    return {Command::EDIT, ext(SCAN_CTRL_DEL), "Ctrl+Del"};
  }
  if (k < 70) {
    if (s.in.pick(3) == 0) {
      m.doc.redo();
      return {Command::EDIT, "\x19", "Ctrl+Y"};
    }
    m.doc.undo();
    return {Command::EDIT, "\x1a", "Ctrl+Z"};
  }
  if (k < 72) {
    m.insert_mode = 1 - m.insert_mode;
    return {Command::EDIT, ext(SCAN_INS), "Ins"};
  }
  if (k < 75) return {Command::MOVE, s.in.pick(2) ? "\t" : ext(SCAN_F2), "to the main screen"};
  static const uint8_t moves[] = {SCAN_LEFT, SCAN_RIGHT, SCAN_UP, SCAN_DOWN, SCAN_HOME, SCAN_END,
                                  SCAN_CTRL_LEFT, SCAN_CTRL_RIGHT, SCAN_CTRL_HOME, SCAN_CTRL_END};
  uint8_t move = moves[s.in.pick(std::size(moves))];
  return {Command::MOVE, ext(move), "move " + std::to_string(move)};
}

inline Command main_screen_key(Session& s) {
  reference::Screens& m = *s.model;
  unsigned k = s.in.pick(100);
  if (k < 20) {
    static const char units[] = {' ', '+', '\r', '\n'};
    char key = units[s.in.pick(4)];
    m.put_unit(key == '+' ? ' ' : key);
    return {Command::EDIT, std::string(1, key), std::string("put ") + std::to_string(key)};
  }
  if (k < 30) {
    bool minus = s.in.pick(2) == 0;
    m.delete_unit(true);
    return {Command::EDIT, minus ? "-" : ext(SCAN_DEL), "Del (main)"};
  }
  if (k < 33) {
    m.delete_line(true);
    return {Command::EDIT, ext(SCAN_CTRL_DEL), "Ctrl+Del (main)"};
  }
  if (k < 37) {
    m.set_block_mark(0);
    return {Command::EDIT, "(", "("};
  }
  if (k < 41) {
    m.set_block_mark(1);
    return {Command::EDIT, ")", ")"};
  }
  if (k < 45) {
    // Block copies can double the book each time, and the model keeps a
    // whole copy of it for every step of its history: past a few hundred
    // kilobytes the key sets a mark instead, so a run stays in memory.
    if (m.doc.now.bytes.size() > kBlockCopyCap) {
      m.set_block_mark(1);
      return {Command::EDIT, ")", ")"};
    }
    m.copy_block();
    return {Command::EDIT, "C", "block copy"};
  }
  if (k < 55) {
    if (s.in.pick(3) == 0) {
      m.doc.redo();
      return {Command::EDIT, "\x19", "Ctrl+Y (main)"};
    }
    m.doc.undo();
    return {Command::EDIT, "\x1a", "Ctrl+Z (main)"};
  }
  if (k < 57) {
    m.insert_mode = 1 - m.insert_mode;
    return {Command::EDIT, ext(SCAN_INS), "Ins (main)"};
  }
  if (k < 62) {
    static const char* const to_entry[] = {"\t", ",", "."};
    unsigned t = s.in.pick(4);
    return {Command::MOVE, t < 3 ? to_entry[t] : ext(SCAN_F3), "to cell entry"};
  }
  static const uint8_t moves[] = {SCAN_LEFT,      SCAN_RIGHT,      SCAN_UP,        SCAN_DOWN,      SCAN_HOME,
                                  SCAN_END,       SCAN_PGUP,       SCAN_PGDN,      SCAN_CTRL_PGUP, SCAN_CTRL_PGDN,
                                  SCAN_CTRL_LEFT, SCAN_CTRL_RIGHT, SCAN_CTRL_HOME, SCAN_CTRL_END};
  unsigned w = s.in.pick(std::size(moves) + 5);
  if (w >= std::size(moves)) {
    static const char* const plain[] = {"_", "*", "/", "[", "M"};
    return {Command::MOVE, plain[w - std::size(moves)], std::string("key ") + plain[w - std::size(moves)]};
  }
  return {Command::MOVE, ext(moves[w]), "move " + std::to_string(moves[w])};
}

// Called before each key is read: checks the last one, sends the next.
inline void on_key() {
  Session& s = *session;
  if (s.sent) verify();
  s.sent = false;
  settings.chord_timeout = 0;  // chords end by a key, never by time
  if (s.keys_left <= 0 || s.in.ended() || !s.failure.empty()) return;  // the script's end: Esc
  if (ProgramMode != MODE_EDIT && ProgramMode != MODE_INPUT) return;
  --s.keys_left;
  s.last = ProgramMode == MODE_INPUT ? cell_entry_key(s) : main_screen_key(s);
  s.log += " [" + s.last.name + "]";
  screens_unit::script.keys.push_back({0, s.last.keys});
  s.sent = true;
}

// The screens' messages go to the console's stdout: sent to /dev/null for
// the session.
struct QuietStdout {
  int saved;
  QuietStdout() {
    fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
  }
  ~QuietStdout() {
    console_flush();
    fflush(stdout);
    if (saved >= 0) {
      dup2(saved, 1);
      close(saved);
    }
  }
};

inline std::string run_screens_session(const uint8_t* data, size_t size, int key_cap = 400) {
  using namespace screens_unit;
  QuietStdout quiet;
  start_state();
  Session s(Choices{data, size});
  session = &s;
  int lpp_choices[] = {0, 1, 2, 3, 25};
  int lpp = lpp_choices[s.in.pick(5)];
  int insert = static_cast<int>(s.in.pick(2));
  char header[65];
  snprintf(header, sizeof header, "%54s0001%02d%02d\r\n", "", 32, lpp);
  std::string doc = std::string(header, 64) + make_body(s.in);
  if (position_load(doc.data(), static_cast<int64_t>(doc.size())) != 0) return "the document was refused";
  settings.insert_mode = static_cast<int16_t>(insert);
  reference::Screens model(doc, lpp, insert);
  s.model = &model;
  static const DotByte dots[] = {D1, D1 | D2, D1 | D2 | D3, D1 | D4};
  for (int c = 0; c < 4; ++c) {
    CellCode code = {};
    char kana[2];
    if (cell_from_dots(cell_table(), dots[c], &code, kana) != 1) return "the cell table lacks a chord";
    s.cells[c] = std::string{code.first, code.second};
  }
  locate_offset(static_cast<int32_t>(64 + s.in.wide(static_cast<unsigned>(doc.size() - 63))));
  model.doc.go_line(work.line_start, work.column);
  s.keys_left = key_cap;
  script.on_key = on_key;
  ProgramMode = s.in.pick(2) ? MODE_INPUT : MODE_EDIT;
  prev_mode = ProgramMode;
  for (int screens = 0; (ProgramMode == MODE_EDIT || ProgramMode == MODE_INPUT) && screens < 10000; ++screens) {
    if (ProgramMode == MODE_INPUT) {
      cell_entry_screen();
    } else {
      main_edit_screen();
    }
  }
  if (s.sent) verify();
  // The body a save writes: it passes the body check and holds the
  // model's bytes.
  std::string saved = store_bytes();
  BodyCheck check;
  if (check_body_bytes(reinterpret_cast<const unsigned char*>(saved.data()) + 64, saved.size() - 64, &check) !=
      DOC_OK) {
    fail("the body fails the body check");
  } else if (saved != model.bytes()) {
    fail("the document differs from the model's at the end");
  }
  end_state();
  session = nullptr;
  return s.failure;
}

}  // namespace screens_session
