// The document format guards, the body position scan and the cell codes.
#include "common/document_file.h"
#include "fuzz/kit_fuzz_support.h"
#include "tests/support/byte_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Braille ASCII, by six-dot pattern.
const char BRAILLE_ASCII[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

CellTable test_table() {
  CellTable t = {};
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) {
    t.entries[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(BRAILLE_ASCII[k]), {0x82, static_cast<uint8_t>(0x9F + k)}};
  }
  return t;
}

using zodi_test::file_with;

std::string contents(FILE* f) { return zodi_test::bytes_in_place(f); }

std::string header(const char* digits, const std::string& label = std::string(54, ' ')) {
  return label + digits + "\r\n";
}

TEST(CheckHeader, EmptyFileGetsANewHeader) {
  FILE* f = file_with("");
  HeaderCheck hc;
  ASSERT_EQ(check_header(f, 32, 18, &hc), DOC_OK);
  EXPECT_EQ(hc.created, 1);
  EXPECT_EQ(contents(f), header("00013218"));
  fclose(f);

  f = file_with("");
  EXPECT_EQ(check_header(f, 100, 18, &hc), DOC_BAD_SETTINGS);  // would make a 65-byte header
  EXPECT_EQ(contents(f), "");
  fclose(f);
}

TEST(CheckHeader, AcceptsAndRefuses) {
  std::string label = std::string("ZODI;-k=1;") + std::string(44, ' ');
  struct Case {
    std::string bytes;
    int rc, cells, lines;
  } cases[] = {
      {header("00014014", label) + "AB\r\n", DOC_OK, 40, 14},  // the header zodiimp writes
      {header("xxxx0518"), DOC_OK, 5, 18},                     // page_count is not looked at
      {std::string(54, ' ') + "00013218\n", DOC_OK, 32, 18},   // cut at LF as well
      {std::string(54, ' ') + "0001321\r\n", DOC_REFUSED, 0, 0},
      {std::string(54, ' ') + "000132188\r\n", DOC_REFUSED, 0, 0},
      {std::string(54, ' ') + "00013a18\r\n", DOC_REFUSED, 0, 0},
      {std::string(54, ' ') + "0001 218\r\n", DOC_REFUSED, 0, 0},
      {std::string(2000, ' ') + "00013218\r\n", DOC_REFUSED, 0, 0},  // longer than 1023
      {std::string(54, ' ') + "0001\0" "218\r\n", DOC_REFUSED, 0, 0},
  };
  for (const Case& c : cases) {
    FILE* f = file_with(c.bytes);
    HeaderCheck hc;
    EXPECT_EQ(check_header(f, 32, 18, &hc), c.rc) << c.bytes;
    if (c.rc == DOC_OK) {
      EXPECT_EQ(hc.cells_per_line, c.cells);
      EXPECT_EQ(hc.lines_per_page, c.lines);
      EXPECT_EQ(hc.created, 0);
    }
    EXPECT_EQ(contents(f), c.bytes);  // never changes an existing header
    fclose(f);
  }
}

TEST(CheckBody, RefusesTheFirstForbiddenByte) {
  struct Case {
    std::string body;
    int rc, byte;
    long offset, end;
  } cases[] = {
      {"AB\r\n\x0C ", DOC_OK, -1, -1, 70},
      {"AB\x61 ", DOC_REFUSED, 0x61, 66, 66},
      {"AB\x1A\x61\x00", DOC_OK, -1, -1, 66},   // 0x1A ends the body
      {std::string("A\0", 2), DOC_REFUSED, 0, 65, 65},
      {"\x7F", DOC_REFUSED, 0x7F, 64, 64},
      {"\x1B[", DOC_REFUSED, 0x1B, 64, 64},
      {"", DOC_OK, -1, -1, 64},
  };
  for (const Case& c : cases) {
    FILE* f = file_with(header("00013218") + c.body);
    BodyCheck bc;
    EXPECT_EQ(check_body(f, &bc), c.rc) << c.body;
    EXPECT_EQ(bc.refused_byte, c.byte);
    EXPECT_EQ(bc.refused_offset, c.offset);
    EXPECT_EQ(bc.end_offset, c.end);
    EXPECT_EQ(ftell(f), static_cast<long>(64 + c.body.size()));  // left at the end
    fclose(f);
  }
}

TEST(CheckBody, FindsAByteFarIntoALargeBody) {
  std::string body(300000, 'A');
  body[200001] = '\xE0';
  FILE* f = file_with(header("00013218") + body);
  BodyCheck bc;
  EXPECT_EQ(check_body(f, &bc), DOC_REFUSED);
  EXPECT_EQ(bc.refused_byte, 0xE0);
  EXPECT_EQ(bc.refused_offset, 64 + 200001);
  fclose(f);
}

TEST(BodyScan, PositionsOfOffsets) {
  struct Case {
    std::string body;
    int lines_per_page;
    long target;  // -1: the end
    long page, line, col;
  } cases[] = {
      {"", 18, -1, 0, 0, 0},
      {"AB\r\n", 18, 64, 0, 0, 0},
      // lines per page 2: two cells, one cell, one more cell
      {"ABCD\r\nEF\r\nGH", 2, 64 + 10, 1, 0, 0},
      {"ABCD\r\nEF\r\nGH", 2, 64 + 2, 0, 0, 1},
      // one cell, a page break, one cell and a line break
      {"AB\x0C CD\r\n", 18, 64 + 4, 1, 0, 0},  // the byte after FF is counted; halving absorbs it
      {"AB\x0C CDEF\r\n", 18, 64 + 6, 1, 0, 1},
      {"AB\x0C CD\r\n", 18, -1, 1, 1, 0},
      {"ABCDEF", 18, 10, 0, 0, 3},             // a target below 64 runs to the end
      {"ABCDEF", 18, 1000, 0, 0, 3},
      {"\n\n\n", 0, -1, 0, 3, 0},              // no implicit page ends without lines per page
  };
  for (const Case& c : cases) {
    FILE* f = file_with(header("00013218") + c.body);
    BodyPosition pos;
    long reached = 0;
    ASSERT_EQ(locate_body_offset(f, c.target, c.lines_per_page, &pos, &reached), DOC_OK);
    EXPECT_EQ(pos.page, c.page) << c.body << " @" << c.target;
    EXPECT_EQ(pos.line, c.line) << c.body << " @" << c.target;
    EXPECT_EQ(pos.column_bytes / 2, c.col) << c.body << " @" << c.target;
    EXPECT_EQ(ftell(f), reached);
    fclose(f);
  }
}

TEST(BodyScan, BlockScanAgreesWithByteScan) {
  std::mt19937 rng(7);
  const char alphabet[] = "AB  \r\n\r\n\x0C ";
  for (int round = 0; round < 200; round++) {
    std::string body;
    size_t n = rng() % 400;
    for (size_t i = 0; i < n; i++) body.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    int lpp = static_cast<int>(rng() % 5);
    size_t cut = n ? rng() % (n + 1) : 0;
    // In two pieces, as the scan meets block boundaries.
    BodyPosition got;
    body_position_reset(&got);
    scan_body_bytes(reinterpret_cast<const unsigned char*>(body.data()), cut, lpp, &got);
    scan_body_bytes(reinterpret_cast<const unsigned char*>(body.data()) + cut, n - cut, lpp, &got);
    BodyPosition want = kit_fuzz::byte_scan(reinterpret_cast<const uint8_t*>(body.data()), n, lpp);
    ASSERT_EQ(got.page, want.page) << round;
    ASSERT_EQ(got.line, want.line) << round;
    ASSERT_EQ(got.column_bytes, want.column_bytes) << round;
  }
}

// Long stretches without a page break, where the scan counts line breaks
// many at a time: stretches of nothing but LF, around the lengths where its
// counters are added up, and lines of cells.
TEST(BodyScan, LongStretchesAgreeWithByteScan) {
  std::vector<std::string> bodies;
  for (size_t n : {size_t{15}, size_t{16}, size_t{17}, size_t{4079}, size_t{4080}, size_t{4081}, size_t{10000}}) {
    bodies.push_back(std::string(n, '\n'));
  }
  std::string lines;
  while (lines.size() < 50000) lines += "A B C \r\n";
  bodies.push_back(lines + "D E");
  for (const std::string& body : bodies) {
    for (int lpp : {0, 1, 18}) {
      BodyPosition got;
      body_position_reset(&got);
      scan_body_bytes(reinterpret_cast<const unsigned char*>(body.data()), body.size(), lpp, &got);
      BodyPosition want = kit_fuzz::byte_scan(reinterpret_cast<const uint8_t*>(body.data()), body.size(), lpp);
      EXPECT_EQ(got.page, want.page) << body.size() << " lpp " << lpp;
      EXPECT_EQ(got.line, want.line) << body.size() << " lpp " << lpp;
      EXPECT_EQ(got.column_bytes, want.column_bytes) << body.size() << " lpp " << lpp;
    }
  }
}

// Every byte value at many places of a body, around the sixteen-byte runs
// the check passes at once, against a check of one byte at a time.
TEST(CheckBody, EveryByteAtEveryPlaceAgreesWithAByteCheck) {
  std::string cells;
  while (cells.size() < 70) cells += "A B C D E F G H I \r\nJ K \f ";
  cells.resize(70);
  for (int b = 0; b < 256; b++) {
    for (size_t at = 0; at < cells.size(); at++) {
      std::string body = cells;
      body[at] = static_cast<char>(b);
      BodyCheck want{-1, -1, DOC_HEADER_SIZE + static_cast<long>(body.size())};
      for (size_t i = 0; i < body.size(); i++) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (body_byte_allowed(c)) continue;
        want.end_offset = DOC_HEADER_SIZE + static_cast<long>(i);
        if (c != DOC_END_MARK) {
          want.refused_offset = want.end_offset;
          want.refused_byte = c;
        }
        break;
      }
      BodyCheck got;
      int rc = check_body_bytes(reinterpret_cast<const unsigned char*>(body.data()), body.size(), &got);
      ASSERT_EQ(rc, want.refused_offset >= 0 ? DOC_REFUSED : DOC_OK) << b << " at " << at;
      ASSERT_EQ(got.refused_offset, want.refused_offset) << b << " at " << at;
      ASSERT_EQ(got.refused_byte, want.refused_byte) << b << " at " << at;
      ASSERT_EQ(got.end_offset, want.end_offset) << b << " at " << at;
    }
  }
}

TEST(UpdatePageCount, CountsPagesAndRestoresThePosition) {
  std::string lf18, lf19;
  for (int i = 0; i < 18; i++) lf18 += "A \r\n";
  lf19 = lf18 + "A \r\n";
  struct Case {
    std::string body;
    int count;
  } cases[] = {
      {"", 1},
      {lf18, 1},
      {lf19, 2},
      {lf18 + "\x0C ", 2},
      {"A \x0C", 1},        // a page break at the end adds no empty page
      {"A \x0C B ", 2},     // a last page of one cell without a break still counts
      {"A \x0C ", 1},
      {lf18 + "AB", 2},
      {std::string(20000, '\x0C'), 9999},
  };
  for (const Case& c : cases) {
    FILE* f = file_with(header("00013218") + c.body);
    fseek(f, 66, SEEK_SET);
    PageCountUpdate u;
    ASSERT_EQ(update_page_count(f, 18, &u), DOC_OK);
    EXPECT_EQ(u.page_count, c.count) << c.body.size();
    char digits[5];
    snprintf(digits, sizeof digits, "%04d", c.count);
    EXPECT_EQ(contents(f), header("00013218").replace(54, 4, digits) + c.body);
    long expect_at = c.body.size() >= 2 ? 66 : static_cast<long>(64 + c.body.size());
    EXPECT_EQ(u.offset, 66);
    EXPECT_EQ(ftell(f), expect_at);
    fclose(f);
  }
}

TEST(CellFromDots, Cases) {
  CellTable t = test_table();
  struct Case {
    DotByte dots;
    int has;
    char first, second;
    unsigned char kana1;
  } cases[] = {
      {0x00, 0, 0, ' ', 0},
      {0x01, 1, ' ', '!', 0x40},       // dot 7 alone: space, full-width space
      {0x10, 1, ' ', '0', 0x40},       // dot 8 alone
      {0x11, 1, ' ', '1', 0x40},
      {0x02, 1, 'A', ' ', 0x9F + 1},   // dot 1
      {0x20, 1, '@', ' ', 0x9F + 8},   // dot 4
      {0xFF, 1, '=', '1', 0x9F + 63},  // all eight
      {0x80 | 0x10, 1, ',', '0', 0x9F + 32},
  };
  for (const Case& c : cases) {
    CellCode code;
    char kana[2] = {0, 0};
    EXPECT_EQ(cell_from_dots(&t, c.dots, &code, kana), c.has) << int(c.dots);
    EXPECT_EQ(code.first, c.first) << int(c.dots);
    if (c.has) {
      EXPECT_EQ(code.second, c.second);
      EXPECT_EQ(static_cast<unsigned char>(kana[1]), c.kana1);
    }
  }
}

TEST(CellFromDots, LooksForwardFromTheEntryOfThePattern) {
  CellTable t = {};
  // A table listing only patterns 1 and 3, in entries 1 and 2; then empty.
  t.entries[1] = {1, 'A', {'x', '1'}};
  t.entries[2] = {3, 'B', {'x', '3'}};
  CellCode code;
  char kana[2];
  EXPECT_EQ(cell_from_dots(&t, dots_of_pattern(1), &code, kana), 1);
  EXPECT_EQ(code.first, 'A');
  EXPECT_EQ(cell_from_dots(&t, dots_of_pattern(2), &code, kana), 0);  // entry 2 holds pattern 3: on to 3, empty
  EXPECT_EQ(code.first, 0);
  t.entries[3] = {2, 'C', {'x', '2'}};
  EXPECT_EQ(cell_from_dots(&t, dots_of_pattern(2), &code, kana), 1);  // found one entry further on
  EXPECT_EQ(code.first, 'C');
  t.entries[3] = {};
  EXPECT_EQ(cell_from_dots(&t, dots_of_pattern(3), &code, kana), 0);  // entry 3 empty: no entry
  // A full table whose last entry is wrong never reads past the table.
  CellTable full = test_table();
  full.entries[63].pattern = 62;
  EXPECT_EQ(cell_from_dots(&full, dots_of_pattern(63), &code, kana), 0);
}

TEST(CellIndex, DotsFromCellIsTheInverse) {
  CellTable t = test_table();
  CellIndex index;
  build_cell_index(&t, &index);
  for (int dots = 1; dots < 256; dots++) {
    CellCode code;
    char kana[2];
    ASSERT_EQ(cell_from_dots(&t, static_cast<DotByte>(dots), &code, kana), 1);
    DotByte back = 0;
    ASSERT_EQ(dots_from_cell(&index, code, &back), 1);
    EXPECT_EQ(back, dots);
  }
  DotByte out;
  EXPECT_EQ(dots_from_cell(&index, CellCode{'a', ' '}, &out), 0);
  EXPECT_EQ(dots_from_cell(&index, CellCode{' ', ' '}, &out), 1);
  EXPECT_EQ(out, 0);
}

TEST(FormatHeader, AlwaysSixtyFourBytes) {
  DocumentHeader h;
  memset(h.label, ' ', sizeof h.label);
  h.page_count = 9999;
  h.cells_per_line = 99;
  h.lines_per_page = 0;
  char out[DOC_HEADER_SIZE];
  ASSERT_EQ(format_header(&h, out), DOC_OK);
  EXPECT_EQ(std::string(out, 64), header("99999900"));
  h.page_count = 10000;
  EXPECT_EQ(format_header(&h, out), DOC_BAD_SETTINGS);
}

}  // namespace

// --- walk_to_page against a walk one byte at a time ----------------------------

namespace {

// The page walk by the rules, one byte at a time.
PageWalk walk_reference(const std::string& bytes, long from, long target, int lines_per_page) {
  PageWalk w{from, 0, 0, 0};
  size_t at = static_cast<size_t>(from);
  while (w.page < target) {
    if (at >= bytes.size()) {
      w.ended = 1;
      break;
    }
    unsigned char c = static_cast<unsigned char>(bytes[at++]);
    if (c == DOC_LF) {
      if (++w.line == lines_per_page) {
        w.page++;
        w.line = 0;
      }
    } else if (c == DOC_FF) {
      w.page++;
      w.line = 0;
      if (at < bytes.size()) at++;
    }
  }
  w.offset = static_cast<long>(at);
  return w;
}

// A body of cells, CR LF, lone LF and CR, and page breaks, the page breaks
// also at the last byte of the scan's 64 KB blocks (read from the body's
// start), each followed by an LF that the page break takes as its second
// byte.
std::string random_body(std::mt19937* rng, size_t length) {
  std::string s(64, ' ');
  std::uniform_int_distribution<int> pick(0, 99);
  while (s.size() < length) {
    int r = pick(*rng);
    if (r < 6) {
      s += "\r\n";
    } else if (r < 7) {
      s += "\f ";
    } else if (r < 8) {
      s += '\n';
    } else if (r < 9) {
      s += '\f';
    } else {
      s += "A ";
    }
  }
  for (size_t edge = 64 + 65535; edge + 1 < s.size(); edge += 65536) {
    s[edge] = '\f';
    s[edge + 1] = '\n';
  }
  return s;
}

}  // namespace

TEST(WalkToPage, StopsWhereTheByteWalkStops) {
  std::mt19937 rng(7);
  for (size_t length : {size_t{64}, size_t{300}, size_t{70000}, size_t{200000}}) {
    std::string body = random_body(&rng, length);
    for (std::string tail : {"", "\f", "\f ", "\r\n"}) {
      std::string bytes = body + tail;
      FILE* f = file_with(bytes);
      ASSERT_NE(f, nullptr);
      for (int lines_per_page : {0, 1, 18, 25}) {
        for (long target : {-1L, 0L, 1L, 2L, 7L, 40L, 300L, 2000L, 100000L}) {
          SCOPED_TRACE("length " + std::to_string(bytes.size()) + " lpp " + std::to_string(lines_per_page) +
                       " target " + std::to_string(target));
          PageWalk want = walk_reference(bytes, DOC_HEADER_SIZE, target, lines_per_page);
          PageWalk got{};
          ASSERT_EQ(walk_to_page(f, DOC_HEADER_SIZE, target, lines_per_page, &got), DOC_OK);
          EXPECT_EQ(got.offset, want.offset);
          EXPECT_EQ(got.page, want.page);
          EXPECT_EQ(got.line, want.line);
          EXPECT_EQ(got.ended, want.ended);
          EXPECT_EQ(ftell(f), want.offset);
        }
      }
      fclose(f);
    }
  }
}
