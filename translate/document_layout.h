// Lays translated paragraphs out as the editor's document: each print line
// is a paragraph that starts with two blank cells; lines break only at
// blanks, never inside a word, and drop the blanks at the break; a word
// longer than a line is cut with the continuation sign (dots 3 6) at the
// end of each line it fills, never right after a sign that belongs to the
// cell after it. Pages end after lines_per_page lines, as the document
// format counts them.
//
// The document is written beside the output and renamed over it once it is
// complete and on the disk, so a failure leaves the old output as it was.
//
// Owns no state. Calls common/document_file, platform/file and
// platform/file_replace, braille_cells.
#pragma once

#include <string>
#include <vector>

#include "translate/braille_cells.h"

constexpr int PARAGRAPH_INDENT = 2;
constexpr int LAYOUT_MIN_WIDTH = 4;  // room for the indent and a cell with its continuation

// Appends the lines of one paragraph (an empty paragraph is one empty line).
void layout_paragraph(const BrailleLine& cells, int width, std::vector<BrailleLine>* lines);

// The whole document: header (page count, width, lines per page) and body.
std::string document_bytes(const std::vector<BrailleLine>& lines, int width, int lines_per_page);

constexpr int WRITE_OK = 0;
constexpr int WRITE_FAILED = -1;
// Writes bytes to path safely (beside it, forced to disk, renamed over it).
[[nodiscard]] int write_document(const char* path, const std::string& bytes);
