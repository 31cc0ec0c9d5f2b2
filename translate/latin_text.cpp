// Latin letters (see latin_text.h).
#include "translate/latin_text.h"

#include <cctype>
#include <vector>

#include "translate/utf8_text.h"

namespace {

// Turns Latin text into cells by three routes that first narrow full-width forms, because the
// tests and offsets here work on single ASCII bytes. Single words and the words of a phrase share
// word_letters, and its last argument tells it whether the letter sign is still owed; addresses go
// character by character instead. Cells are appended to out, which is not cleared, so a caller can
// build a line piece by piece.
std::string narrow_text(const std::string& s) {
  std::string out;
  for (char32_t c : code_points(s)) append_utf8(narrow(c), &out);
  return out;
}

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool letter(char c) { return upper(c) || lower(c); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Letters and digits of one word, capitals marked; a run of two or more
// capitals that ends the word or is followed by lower-case letters only
// where the word is all capitals takes the double sign.
void word_letters(const std::string& w, BrailleLine* out, bool letter_sign) {
  bool all_caps = true;
  int letters = 0;
  for (char c : w) {
    if (lower(c)) all_caps = false;
    if (letter(c)) ++letters;
  }
  // Digits and marks do not count against capitals: "MP3" is a capitals word, while "A4" has one
  // letter and takes the single sign.
  bool caps_word = all_caps && letters >= 2;
  bool in_number = false;
  bool need_sign = letter_sign;
  // A capitals word gets its letter sign before everything else; in other words the sign waits for
  // the first letter, so "3d" is number sign, 3, letter sign, d.
  if (caps_word && need_sign) {
    out->push_back(LETTER_SIGN);
    need_sign = false;
  }
  bool caps_marked = false;
  for (size_t i = 0; i < w.size(); ++i) {
    char c = w[i];
    if (digit(c)) {
      if (!in_number) out->push_back(NUMBER_SIGN);
      out->push_back(digit_cell(c - '0'));
      in_number = true;
      continue;
    }
    if (letter(c)) {
      // After digits, a letter a-j would read as a digit: the letter sign again.
      if (in_number || need_sign) out->push_back(LETTER_SIGN);
      need_sign = false;
      if (caps_word) {
        if (!caps_marked) {
          out->push_back(CAPITAL_SIGN);
          out->push_back(CAPITAL_SIGN);
          caps_marked = true;
        }
      } else if (upper(c)) {
        out->push_back(CAPITAL_SIGN);
      }
      out->push_back(letter_cell(static_cast<char>(upper(c) ? c + 32 : c)));
      in_number = false;
      continue;
    }
    // A mark ends the number even when it has no cell below, so digits after it take a new number
    // sign: "1-2" is sign 1, dots 3 6, sign 2.
    in_number = false;
    if (c == '-') out->push_back(dots(3, 6));
    else if (c == '\'') out->push_back(dots(3));
    else if (c == '.') out->push_back(dots(2, 5, 6));
    else if (c == ',') out->push_back(dots(2));
    else if (c == '?') out->push_back(dots(2, 3, 6));
    else if (c == '!') out->push_back(dots(2, 3, 5));
    else if (c == ';') out->push_back(dots(2, 3));
    else if (c == ':') out->push_back(dots(2, 5));
  }
}

// Information-processing braille of one character of an address.
void address_char(char c, BrailleLine* out) {
  // The address scan in print_scan.cpp accepts these same marks; one added there without a case
  // here would vanish from the braille.
  switch (c) {
    case '.': out->push_back(dots(2, 5, 6)); break;
    case '/': out->push_back(dots(3, 4)); break;
    case ':': out->push_back(dots(5)); out->push_back(dots(2)); break;
    case '@': out->push_back(dots(4)); break;
    case '-': out->push_back(dots(3, 6)); break;
    case '_': out->push_back(dots(6)); out->push_back(dots(3, 6)); break;
    case '~': out->push_back(dots(4)); out->push_back(dots(2, 6)); break;
    case '?': out->push_back(dots(2, 6)); break;
    case '=': out->push_back(dots(2, 3, 5, 6)); break;
    case '&': out->push_back(dots(1, 2, 3, 4, 6)); break;
    case '#': out->push_back(dots(3, 4, 5, 6)); break;
    case '%': out->push_back(dots(1, 4, 6)); break;
    case '+': out->push_back(dots(3, 4, 6)); break;
    default: break;
  }
}

}  // namespace

void latin_word_cells(const std::string& word, BrailleLine* out) { word_letters(narrow_text(word), out, true); }

// The opening mark already announces foreign text, so the words are passed without a letter sign.
// Capitals are judged word by word: in "NHK News" the first word takes the double sign, the second
// a single one.
void latin_phrase_cells(const std::string& phrase, BrailleLine* out) {
  std::string p = narrow_text(phrase);
  out->push_back(FOREIGN_OPEN);
  size_t i = 0;
  while (i < p.size()) {
    // Each blank of print gives one blank cell, so a double blank stays double.
    if (p[i] == ' ') {
      out->push_back(CELL_BLANK);
      ++i;
      continue;
    }
    size_t j = p.find(' ', i);
    // The last word has no blank after it and runs to the end of the text.
    if (j == std::string::npos) j = p.size();
    word_letters(p.substr(i, j - i), out, false);
    i = j;
  }
  out->push_back(FOREIGN_CLOSE);
}

void address_cells(const std::string& address, BrailleLine* out) {
  std::string a = narrow_text(address);
  out->push_back(FOREIGN_OPEN);
  bool in_number = false;
  for (char c : a) {
    if (digit(c)) {
      if (!in_number) out->push_back(NUMBER_SIGN);
      out->push_back(digit_cell(c - '0'));
      in_number = true;
      continue;
    }
    // Here k to z follow a digit without the letter sign, which word_letters writes before any
    // letter after digits. Each capital is marked by itself, so "AB" is sign a, sign b.
    if (letter(c)) {
      // A letter a-j after digits would read as a digit.
      if (in_number && std::tolower(c) <= 'j') out->push_back(LETTER_SIGN);
      if (upper(c)) out->push_back(CAPITAL_SIGN);
      out->push_back(letter_cell(static_cast<char>(upper(c) ? c + 32 : c)));
    } else {
      address_char(c, out);
    }
    in_number = false;
  }
  out->push_back(FOREIGN_CLOSE);
}
