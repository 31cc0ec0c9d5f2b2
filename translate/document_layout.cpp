// Document layout and writing (see document_layout.h).
#include "translate/document_layout.h"

#include <cstdio>
#include <cstring>

#include "common/document_file.h"
#include "platform/file.h"
#include "platform/file_replace.h"

namespace {

// Cells that say how to read the cell after them: a line may not end on one.
bool leading_sign(Cell c) {
  // Judges the cell alone, without its context. The cases given as dots are the kana signs of
  // braille_cells.cpp; dot 6, the semi-voiced sign, is already covered by CAPITAL_SIGN.
  switch (c) {
    case NUMBER_SIGN:
    case LETTER_SIGN:
    case CAPITAL_SIGN:
    case FOREIGN_OPEN:
    case dots(4):
    case dots(5):
    case dots(4, 5):
    case dots(4, 6):
    case dots(2, 6):
    case dots(2, 5, 6):
    case dots(4, 5, 6):
      return true;
    default:
      return false;
  }
}

struct Word {
  int blanks_before;
  BrailleLine cells;
};

// Blanks at the end are dropped, and a line of blanks only gives no words.
std::vector<Word> words_of(const BrailleLine& cells) {
  std::vector<Word> words;
  int blanks = 0;
  for (Cell c : cells) {
    if (c == CELL_BLANK) {
      ++blanks;
      continue;
    }
    // The first word needs the empty() test, as no blank may come before it.
    if (words.empty() || blanks > 0) words.push_back({blanks, {}});
    words.back().cells.push_back(c);
    blanks = 0;
  }
  return words;
}

}  // namespace

// Appends to lines without clearing it. A word that does not fit moves to a new line without
// indent; the paragraph's first word is never moved, only cut.
void layout_paragraph(const BrailleLine& cells, int width, std::vector<BrailleLine>* lines) {
  BrailleLine line(PARAGRAPH_INDENT, CELL_BLANK);
  bool line_has_word = false;
  for (const Word& w : words_of(cells)) {
    // Blanks count only between two words on the same line; where a line breaks they vanish.
    size_t gap = line_has_word ? static_cast<size_t>(w.blanks_before) : 0;
    if (line_has_word && line.size() + gap + w.cells.size() > static_cast<size_t>(width)) {
      lines->push_back(line);
      line.clear();
      line_has_word = false;
      gap = 0;
    }
    line.insert(line.end(), gap, CELL_BLANK);
    size_t at = 0;
    // A word longer than the room left is cut, the continuation sign ending
    // each full line.
    while (w.cells.size() - at > static_cast<size_t>(width) - line.size()) {
      // One cell is held back for the continuation sign: at width 32 an empty line takes at most
      // 31 cells of the word.
      size_t room = static_cast<size_t>(width) - line.size() - 1;
      size_t take = room;
      while (take > 1 && leading_sign(w.cells[at + take - 1])) --take;
      line.insert(line.end(), w.cells.begin() + static_cast<long>(at), w.cells.begin() + static_cast<long>(at + take));
      line.push_back(CONNECTOR);
      lines->push_back(line);
      line.clear();
      at += take;
    }
    line.insert(line.end(), w.cells.begin() + static_cast<long>(at), w.cells.end());
    line_has_word = true;
  }
  // A blank print line becomes one empty line, not a bare indent.
  if (!line_has_word) line.clear();
  lines->push_back(line);
}

std::string document_bytes(const std::vector<BrailleLine>& lines, int width, int lines_per_page) {
  std::string body;
  for (const BrailleLine& l : lines) {
    for (Cell c : l) append_cell_code(c, &body);
    body += "\r\n";
  }
  BodyPosition end;
  body_position_reset(&end);
  // The header comes first in the file but needs the page count, so the finished body is scanned
  // before it is built.
  scan_body_bytes(reinterpret_cast<const unsigned char*>(body.data()), body.size(), lines_per_page, &end);
  DocumentHeader h;
  std::memset(h.label, ' ', sizeof h.label);
  h.page_count = page_count_at_end(&end);
  h.cells_per_line = width;
  h.lines_per_page = lines_per_page;
  char header[DOC_HEADER_SIZE];
  // The empty string means failure; test for it before write_document, which would write it as an
  // empty file.
  if (format_header(&h, header) != DOC_OK) return std::string();
  return std::string(header, DOC_HEADER_SIZE) + body;
}

int write_document(const char* path, const std::string& bytes) {
  // Written beside the document and renamed over it once whole and on the
  // disk; a link at the name is followed.
  FileReplacement r;
  if (replace_begin(path, REPLACE_THROUGH_LINK, nullptr, &r) != REPLACE_OK) return WRITE_FAILED;
  if (std::fwrite(bytes.data(), 1, bytes.size(), r.out) != bytes.size()) {
    // Giving up here keeps a partly written file from replacing the document.
    replace_abandon(&r);
    return WRITE_FAILED;
  }
  // fwrite may only have buffered the bytes, so success is known only from the commit.
  return replace_commit(&r) == REPLACE_OK ? WRITE_OK : WRITE_FAILED;
}
