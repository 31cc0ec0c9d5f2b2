// A small model of the terminal screen the programs print to: 80 columns by
// 25 rows, the ANSI sequences the suite prints (cursor position, erase to
// the end of the row or screen, save and restore the cursor, cursor moves,
// autowrap on and off; colours and other modes are ignored), UTF-8 text with
// East Asian wide characters taking two columns and ambiguous-width ones
// (■ ◆ □ ...) one or two, as the model is set up. A cursor position request
// ("ESC [ 6 n") is answered as a terminal answers it: the reply waits in
// take_replies for the runner to type it. Tests read rows back as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace zodi_test {

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  ScreenModel();

  // Columns an ambiguous-width character takes (1, as most terminals draw
  // them, or 2, as CJK-set terminals do).
  void set_ambiguous_width(int columns) { ambiguous_width_ = columns == 2 ? 2 : 1; }
  int ambiguous_width() const { return ambiguous_width_; }

  // Replies the screen owes the program (cursor reports), taken once.
  std::string take_replies();

  // Feeds output bytes (may split sequences and characters anywhere).
  void feed(const std::string& bytes);

  // Row r (1 to 25) as UTF-8, trailing blanks removed.
  std::string row(int r) const;
  // All rows joined with "\n".
  std::string text() const;
  bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }

  int cursor_row() const { return row_ + 1; }  // from 1
  int cursor_col() const { return col_ + 1; }  // from 1

  // The character in row r, column c (both from 1) as UTF-8: " " for a
  // blank, "" for the second column of a two-column character.
  std::string at(int r, int c) const;

  void clear();

 private:
  void put_char(const std::string& ch, int width);
  void line_feed();
  void erase_row(int r, int from, int to);
  void run_csi(char final_byte);

  // Each cell holds one character's UTF-8 bytes; the second column of a wide
  // character holds an empty string.
  std::vector<std::vector<std::string>> cells_;
  int row_ = 0, col_ = 0;
  int saved_row_ = 0, saved_col_ = 0;
  int ambiguous_width_ = 1;
  bool autowrap_ = true;
  std::string replies_;    // cursor reports not yet taken
  int state_ = 0;          // 0 text, 1 after ESC, 2 in CSI
  std::string params_;     // CSI parameter bytes
  std::string utf8_;       // an unfinished UTF-8 character
  int utf8_need_ = 0;
};

// Display width of a code point in a terminal (1 or 2) that draws
// ambiguous-width characters in ambiguous_width columns.
int char_width(unsigned cp, int ambiguous_width = 1);

}  // namespace zodi_test
