// The screen model (see screen_model.h).
#include "tests/support/screen_model.h"

#include <cstdlib>
#include <uniwidth.h>

namespace zodi_test {

// Turns a byte stream into a grid of 25 by 80 cells and reads it back as text. feed is a state
// machine that sorts bytes into control codes, escape sequences and UTF-8 characters; finished
// sequences go to run_csi and finished characters to put_char, with the width found here. The
// state lives in members, so a sequence may begin in one call and end in the next. Positions are
// kept from 0 inside and given from 1 outside.
int char_width(unsigned cp, int ambiguous_width) {
  // Ambiguous: narrow by the Unicode tables, wide by the CJK ones.
  if (ambiguous_width == 2 && uc_width(cp, "UTF-8") == 1 && uc_width(cp, "EUC-JP") == 2) return 2;
  // Code points outside these ranges take one column, so the result is never 0: U+3042 gives 2 and
  // U+0041 gives 1.
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
      (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
      (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

ScreenModel::ScreenModel() { clear(); }

// Only the cells and the cursor are reset; the saved cursor, autowrap, waiting replies and a
// half-read sequence stay.
void ScreenModel::clear() {
  cells_.assign(kRows, std::vector<std::string>(kCols, " "));
  row_ = col_ = 0;
}

// The column stays as it is; only a carriage return sets it to 0. On the last row the top row is
// dropped, which keeps the count at kRows.
void ScreenModel::line_feed() {
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.push_back(std::vector<std::string>(kCols, " "));
}

std::string ScreenModel::take_replies() {
  std::string r;
  r.swap(replies_);
  return r;
}

std::string ScreenModel::at(int r, int c) const {
  if (r < 1 || r > kRows || c < 1 || c > kCols) return " ";
  return cells_[r - 1][c - 1];
}

// Wrapping waits for the next character: the 80th one leaves col_ at 80 on the same row, and the
// 81st moves to the next row first. A wide character at col_ 79 does not fit (79 + 2 > 80), so it
// wraps whole.
void ScreenModel::put_char(const std::string& ch, int width) {
  if (col_ + width > kCols) {
    if (!autowrap_) {
      // The character stays on the row's last columns, as a terminal does.
      col_ = kCols - width;
    } else {
      col_ = 0;
      line_feed();
    }
  }
  cells_[row_][col_] = ch;
  if (width == 2) cells_[row_][col_ + 1] = "";
  col_ += width;
  if (col_ > kCols) col_ = kCols;
}

// Clears from up to but not including to, both counted from 0. Either may lie past the edge, since
// col_ can be 80 after a full row.
void ScreenModel::erase_row(int r, int from, int to) {
  for (int c = from; c < to && c < kCols; ++c) cells_[r][c] = " ";
  // A wide character cut in half leaves a blank.
  if (from > 0 && from < kCols && cells_[r][from].empty()) cells_[r][from] = " ";
}

namespace {
// An empty field becomes 0 and the result has at least one entry, so p[0] can be read unchecked:
// "3;5" gives 3 and 5, an empty string gives 0.
std::vector<int> parse_params(const std::string& p) {
  std::vector<int> out;
  std::string cur;
  for (char c : p) {
    if (c == ';') {
      out.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
      cur.clear();
    } else if (c >= '0' && c <= '9') {
      cur += c;
    }
  }
  out.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
  return out;
}
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void ScreenModel::run_csi(char f) {
  if (!params_.empty() && params_[0] == '?') {
    if (params_ == "?7" && (f == 'h' || f == 'l')) autowrap_ = f == 'h';
    return;  // other private modes
  }
  std::vector<int> p = parse_params(params_);
  // Moves count a missing or zero number as 1; K and J read p[0] itself, because 0 is a mode of
  // its own there.
  int n = p[0] == 0 ? 1 : p[0];
  switch (f) {
    case 'H':
    case 'f':
      // "3;5H" gives row_ 2 and col_ 4; a row of 99 is held at 24.
      row_ = clamp((p[0] == 0 ? 1 : p[0]) - 1, 0, kRows - 1);
      col_ = clamp((p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1, 0, kCols - 1);
      break;
    case 'A': row_ = clamp(row_ - n, 0, kRows - 1); break;
    case 'B': row_ = clamp(row_ + n, 0, kRows - 1); break;
    case 'C': col_ = clamp(col_ + n, 0, kCols - 1); break;
    case 'D': col_ = clamp(col_ - n, 0, kCols - 1); break;
    case 'G': col_ = clamp(n - 1, 0, kCols - 1); break;
    case 'K':
      if (p[0] == 0) erase_row(row_, col_, kCols);
      else if (p[0] == 1) erase_row(row_, 0, col_ + 1);
      else erase_row(row_, 0, kCols);
      break;
    case 'J':
      if (p[0] == 0) {
        erase_row(row_, col_, kCols);
        for (int r = row_ + 1; r < kRows; ++r) erase_row(r, 0, kCols);
      } else if (p[0] == 1) {
        for (int r = 0; r < row_; ++r) erase_row(r, 0, kCols);
        erase_row(row_, 0, col_ + 1);
      } else {
        for (int r = 0; r < kRows; ++r) erase_row(r, 0, kCols);
      }
      break;
    case 'n':
      if (p[0] == 6) replies_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
      break;
    case 's': saved_row_ = row_; saved_col_ = col_; break;
    case 'u': row_ = saved_row_; col_ = saved_col_; break;
    default: break;  // colours (m) and the rest change no text
  }
}

void ScreenModel::feed(const std::string& bytes) {
  for (unsigned char b : bytes) {
    if (state_ == 1) {
      if (b == '[') {
        state_ = 2;
        params_.clear();
      } else {
        if (b == '7') { saved_row_ = row_; saved_col_ = col_; }
        if (b == '8') { row_ = saved_row_; col_ = saved_col_; }
        state_ = 0;
      }
      continue;
    }
    if (state_ == 2) {
      // A byte from 0x40 to 0x7E ends the sequence; anything before it is collected as a
      // parameter.
      if (b >= 0x40 && b <= 0x7E) {
        run_csi(static_cast<char>(b));
        state_ = 0;
      } else {
        params_ += static_cast<char>(b);
      }
      continue;
    }
    if (utf8_need_ > 0) {
      if ((b & 0xC0) == 0x80) {
        utf8_ += static_cast<char>(b);
        if (--utf8_need_ == 0) {
          unsigned cp = 0;
          unsigned char lead = static_cast<unsigned char>(utf8_[0]);
          int len = static_cast<int>(utf8_.size());
          // The lead byte keeps only its data bits and each later byte adds six: E3 81 82 gives 3,
          // then 193, then 12354 (U+3042).
          cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
          for (int i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8_[i]) & 0x3F);
          put_char(utf8_, char_width(cp, ambiguous_width_));
        }
        continue;
      }
      utf8_need_ = 0;  // broken sequence: drop it, handle this byte afresh
      put_char("?", 1);
    }
    if (b == 0x1B) {
      state_ = 1;
    } else if (b == '\r') {
      col_ = 0;
    } else if (b == '\n') {
      line_feed();
    } else if (b == '\b') {
      if (col_ > 0) --col_;
    } else if (b == '\t') {
      // Goes to the next multiple of 8: column 3 moves to 8, and 75 would reach 80 but is held at
      // 79.
      col_ = clamp((col_ / 8 + 1) * 8, 0, kCols - 1);
    } else if (b < 0x20 || b == 0x7F) {
      // other control bytes show nothing
    } else if (b < 0x80) {
      put_char(std::string(1, static_cast<char>(b)), 1);
    } else if ((b & 0xE0) == 0xC0) {
      utf8_ = std::string(1, static_cast<char>(b)); utf8_need_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_ = std::string(1, static_cast<char>(b)); utf8_need_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      utf8_ = std::string(1, static_cast<char>(b)); utf8_need_ = 3;
    } else {
      put_char("?", 1);
    }
  }
}

// The empty second cell of a wide character adds nothing, so a position in this string is not a
// screen column.
std::string ScreenModel::row(int r) const {
  if (r < 1 || r > kRows) return "";
  std::string s;
  for (const std::string& c : cells_[r - 1]) s += c;
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string ScreenModel::text() const {
  std::string s;
  for (int r = 1; r <= kRows; ++r) {
    if (r > 1) s += '\n';
    s += row(r);
  }
  return s;
}

}  // namespace zodi_test
