// zodiconv's readers and writers on books in memory: every reader gives the
// same book, or the same refusal, whatever blocks the file comes in (a cell,
// a character, a header or a CR LF cut anywhere); and books far larger than
// a writer's block, with a line longer than it, come back whole from every
// format.
#include "exchange/book_reader.h"
#include "exchange/byte_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The kit's cell table, or one whose entry for the pattern without_pattern
// has no character a document can hold.
ZdiTables tables_without(int without_pattern) {
  // The index is the dot pattern, dot 1 in the lowest bit: entry 1 (dot 1) is A, entry 3 (dots 1
  // and 2) is B and entry 63 (all six dots) is =. The order of this string therefore is the table,
  // and a character moved changes the cells of every ZDI document read or written here.
  static const char ascii[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
  CellTable table = {};
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) {
    uint8_t character = k == without_pattern ? 0x7e : static_cast<uint8_t>(ascii[k]);
    table.entries[k] = {static_cast<uint8_t>(k), character, {0x82, 0xA0}};
  }
  ZdiTables tables;
  zdi_build_tables(&table, &tables);
  return tables;
}

// Built on the first call and then shared by the tests, which is why it is handed out as const.
// The pointer stays good for the whole run, so it can be kept in ReadOptions.
const ZdiTables* kit_tables() {
  static const ZdiTables tables = tables_without(-1);
  return &tables;
}

// The outcome of one read, kept together so that two reads of the same bytes can be compared. The
// book counts only when rc is EXCHANGE_OK.
struct Read {
  int rc;
  std::string error;
  Book book;
};

// Hands the bytes to the reader at most block at a time. The notes are new for each call, so error
// holds nothing left from an earlier read.
Read read_in_blocks(int format, const std::string& bytes, size_t block) {
  ReadOptions options{format, PAGE_FORMAT_FROM_BOOK, false, kit_tables()};
  Read r;
  ExchangeNotes notes;
  r.rc = read_book_bytes(&options, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), block, &r.book, &notes);
  r.error = notes.error;
  return r;
}

void expect_same_book(const Book& a, const Book& b) {
  EXPECT_EQ(a.cells, b.cells);
  // The loop indexes both books by a's line count, so unequal counts must stop here. ASSERT leaves
  // only this function: the caller goes on with its next block size.
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < a.lines.size(); i++) {
    EXPECT_EQ(a.lines[i].first, b.lines[i].first) << "line " << i;
    EXPECT_EQ(a.lines[i].count, b.lines[i].count) << "line " << i;
    EXPECT_EQ(a.lines[i].end, b.lines[i].end) << "line " << i;
  }
  EXPECT_EQ(a.cells_per_line, b.cells_per_line);
  EXPECT_EQ(a.lines_per_page, b.lines_per_page);
}

std::string fixture(const std::string& name) {
  return zodi_test::read_file(std::string(ZODI_FIXTURES) + "/exchange/" + name);
}

// Changes the first occurrence only. Text that does not contain what comes back as it was, without
// a failure, so the calls below depend on the exact wording of the fixture.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
  size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}

std::string bse_header(const char* digits) { return std::string(504, ' ') + digits + "\r\n"; }

TEST(ExchangeReaders, TheSameBookOrRefusalInAnyBlocks) {
  // 54 blanks, eight digits and CR LF make 64 bytes, so of the block sizes tried below, 64 cuts
  // exactly between this header and the body, while the smaller ones cut inside it.
  const std::string zdi_header = std::string(54, ' ') + "00023218\r\n";
  const struct {
    const char* what;
    int format;
    std::string bytes;
  } cases[] = {
      {"tiny.zdi", FORMAT_ZDI, fixture("tiny.zdi")},
      {"tiny.brf", FORMAT_BRF, fixture("tiny.brf")},
      {"tiny-lower.brf", FORMAT_BRF, fixture("tiny-lower.brf")},
      {"tiny.txt", FORMAT_TXT, fixture("tiny.txt")},
      {"tiny.bse", FORMAT_BSE, fixture("tiny.bse")},
      {"tiny.pef", FORMAT_PEF, fixture("tiny.pef")},
      {"volumes.pef", FORMAT_PEF, fixture("volumes.pef")},
      {"zdi: eight dots, page breaks, an end mark", FORMAT_ZDI,
       zdi_header + "A!B0C1\r\n\f D \r\n\x1a" "garbage"},
      {"zdi: a bad unit", FORMAT_ZDI, zdi_header + "A B \r\nA\tB "},
      {"zdi: ends in the middle of a cell", FORMAT_ZDI, zdi_header + "A B C"},
      {"zdi: the header only, cut", FORMAT_ZDI, zdi_header.substr(0, 40)},
      {"brf: CR, LF, CR LF, FF in a line", FORMAT_BRF, "AB\rCD\nEF\r\nG\fH\r\n\f\fI"},
      {"brf: a bad byte late", FORMAT_BRF, "ABC\r\nDEF\r\nGH\tI"},
      {"text: a byte order mark, cells of all dots, spaces", FORMAT_TXT,
       "\xef\xbb\xbf\xe2\xa0\x81\xe2\xa3\xbf \xe2\xa1\x80\r\n\f\xe2\xa2\x80\n"},
      {"text: a letter", FORMAT_TXT, "\xe2\xa0\x81\xe2\xa0\x81x"},
      {"text: a kana", FORMAT_TXT, "\xe2\xa0\x81\n\xe3\x81\x82"},
      {"text: cut in a cell at the end", FORMAT_TXT, "\xe2\xa0\x81\xe2\xa0"},
      {"text: a four-byte character", FORMAT_TXT, "\xe2\xa0\x81\xf0\x9f\x98\x80"},
      {"bse: CR LF and FF", FORMAT_BSE, bse_header("00023218") + "AB\r\nC\fD\r\n\x1a" "x"},
      {"bse: LF after the header", FORMAT_BSE, std::string(504, ' ') + "00013218\nAB"},
      {"bse: a header cut short", FORMAT_BSE, bse_header("00023218").substr(0, 300)},
      {"bse: a bad byte", FORMAT_BSE, bse_header("00023218") + "AB\r\nC\x01"},
      {"pef: not well formed", FORMAT_PEF, fixture("tiny.pef").substr(0, 300)},
      // An encoding libxml2 does not know made it stop early when fed in
      // small pieces and take a broken end tag: a PEF is read as UTF-8.
      {"pef: an unknown encoding and a broken end tag", FORMAT_PEF,
       replaced(replaced(fixture("tiny.pef"), "UTF-8", "UTF.8"), "</section>", "</setion>")},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    // One block of the full size is the reference the cut reads are held against; no expected book
    // is written down. An empty input would make that comparison worthless, hence the check before
    // it.
    Read whole = read_in_blocks(c.format, c.bytes, c.bytes.size());
    // A braille character in UTF-8 has three bytes, so blocks of 3 can keep step with a run of
    // them, while 1, 2, 5 and 7 cut inside.
    for (size_t block : {1, 2, 3, 5, 7, 64}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << block);
      Read parts = read_in_blocks(c.format, c.bytes, block);
      ASSERT_EQ(parts.rc, whole.rc) << parts.error << " / " << whole.error;
      EXPECT_EQ(parts.error, whole.error);
      // After a refusal only the code and the message have to agree; what the reader had put in
      // the book by then is not compared.
      if (whole.rc == EXCHANGE_OK) expect_same_book(parts.book, whole.book);
    }
  }
}

// A book of many pages, with an empty page and a line of 50,000 cells:
// each format's bytes run through many of a sink's blocks.
Book large_book(bool eight_dots) {
  Book b;
  book_reset(&b);
  uint32_t n = 0;
  // Appends count cells and the line that holds them. n runs on over the whole book and has
  // already passed the line when it is recorded, so the line's first cell is n - count.
  auto line = [&](uint32_t count, uint8_t end) {
    for (uint32_t k = 0; k < count; k++, n++) {
      uint8_t cell = static_cast<uint8_t>((n * 7 + k) % 64);
      // Marks cells 0, 15 and 30 of a line with dot 7 and cells 5, 10, 20 and 25 with dot 8, so
      // every line that is not empty has at least one eight-dot cell.
      if (eight_dots && k % 5 == 0) cell |= (k % 3 == 0 ? BOOK_DOT7 : BOOK_DOT8);
      b.cells.push_back(cell);
    }
    b.lines.push_back(BookLine{n - count, count, end});
  };
  for (int page = 0; page < 1000; page++) {
    // Seventeen lines of 1 to 32 cells, none wider than the page; the line after the loop is the
    // eighteenth and fills it. That one is empty on every seventh page and ends with a page break
    // on every third, so full pages occur with and without a break.
    for (int l = 0; l < 17; l++) line(1 + (page + l) % 32, BOOK_END_LINE);
    line(page % 7 == 0 ? 0 : 5, page % 3 == 0 ? BOOK_END_PAGE : BOOK_END_LINE);
  }
  // Page 999 divides by 3 and so ended with a page break: this empty line stands alone on its
  // page.
  line(0, BOOK_END_PAGE);
  line(50000, BOOK_END_LINE);
  line(3, BOOK_END_NONE);
  b.cells_per_line = 32;
  b.lines_per_page = 18;
  book_settle_pages(&b);
  return b;
}

// A book with a cell the cell table has no character for is refused with
// the page and line of its first such cell, whatever dots 7 and 8 it has.
TEST(ExchangeWriters, ADocumentRefusesACellItsTableCannotWrite) {
  EXPECT_TRUE(kit_tables()->every_cell_writable);
  ZdiTables lacking = tables_without(63);
  EXPECT_FALSE(lacking.every_cell_writable);
  Book book;
  book_reset(&book);
  BookBuilder b;
  builder_start(&b, &book);
  for (int line = 0; line < 20; line++) {
    builder_cell(&b, 1);
    builder_line_break(&b);
  }
  // The first cell can be written, so the refusal has to come from the second. That one carries
  // dot 7, which is why the message lists dots 1 to 7 although the table lacks the six-dot
  // pattern.
  builder_cell(&b, 2);
  builder_cell(&b, 63 | BOOK_DOT7);
  builder_cell(&b, 63);
  builder_finish(&b);
  ExchangeNotes notes;
  // Starts as the opposite of what is expected, so a writer that was never run cannot pass; the
  // second write below does the same.
  int written = EXCHANGE_OK;
  std::string bytes = sink_string([&](ByteSink* out) { written = write_zdi(&book, &lacking, out, &notes); });
  EXPECT_EQ(written, EXCHANGE_REFUSED);
  EXPECT_EQ(notes.error, "page 2, line 3: zodi.dic has no character for the cell of dots 1-2-3-4-5-6-7");
  EXPECT_EQ(bytes, "");
  written = EXCHANGE_REFUSED;
  bytes = sink_string([&](ByteSink* out) { written = write_zdi(&book, kit_tables(), out, &notes); });
  EXPECT_EQ(written, EXCHANGE_OK) << notes.error;
  // Two bytes a cell: pattern 2 gives "1 ", pattern 63 with dot 7 gives "=!" and plain 63 gives "=
  // ". No line end follows, because the last line was never broken.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "1 =!= ");
}

TEST(ExchangeWriters, LargeBooksComeBackFromEveryFormat) {
  for (int format : {FORMAT_ZDI, FORMAT_BRF, FORMAT_PEF, FORMAT_TXT, FORMAT_BSE}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    // These two formats get a book without dots 7 and 8, so that what is read back can equal what
    // was written.
    bool six = format == FORMAT_BRF || format == FORMAT_BSE;
    Book book = large_book(!six);
    ExchangeNotes notes;
    int written = EXCHANGE_REFUSED;
    std::string bytes = sink_string([&](ByteSink* out) {
      switch (format) {
        case FORMAT_ZDI: written = write_zdi(&book, kit_tables(), out, &notes); break;
        case FORMAT_BRF: write_brf(&book, out); written = EXCHANGE_OK; break;
        case FORMAT_PEF: {
          PefOptions options{"large", "", "2026-01-01", false, 0};
          written = write_pef(&book, &options, out, &notes);
          break;
        }
        case FORMAT_TXT: write_braille_text(&book, false, out, &notes); written = EXCHANGE_OK; break;
        default: written = write_bse(&book, out, &notes);
      }
    });
    ASSERT_EQ(written, EXCHANGE_OK) << notes.error;
    EXPECT_GT(bytes.size(), 2 * SINK_BLOCK);
    // A BRF file does not state its page size, so the reader is given the book's own.
    ReadOptions options{format, {book.cells_per_line, book.lines_per_page}, false, kit_tables()};
    Book back;
    ASSERT_EQ(read_book_bytes(&options, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, &back, &notes),
              EXCHANGE_OK)
        << notes.error;
    EXPECT_EQ(back.cells, book.cells);
    ASSERT_EQ(back.lines.size(), book.lines.size());
    // The book has 18,003 lines, so differences are counted and reported once instead of line by
    // line.
    size_t differing = 0;
    for (size_t i = 0; i < book.lines.size(); i++) {
      if (back.lines[i].count != book.lines[i].count || back.lines[i].end != book.lines[i].end) differing++;
    }
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
