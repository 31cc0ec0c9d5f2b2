// The body in chunks and its index: answers at page and line boundaries
// from a table, and random edits over many chunks compared after each one
// with the plain reference (tests/editor/document/reference_body.h).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor/document/body_text.h"
#include "tests/editor/document/reference_body.h"

namespace {

std::string content(const BodyText& t) {
  std::string out(static_cast<size_t>(t.length), '\0');
  EXPECT_EQ(body_read(&t, 0, out.data(), t.length), t.length);
  return out;
}

struct Body {
  BodyText t;
  explicit Body(const std::string& bytes, int lpp) {
    EXPECT_EQ(body_init(&t, lpp), BODY_OK);
    EXPECT_EQ(body_append(&t, bytes.data(), static_cast<int64_t>(bytes.size())), BODY_OK);
    EXPECT_EQ(body_rebuild(&t), BODY_OK);
  }
  ~Body() { body_free(&t); }
};

// The answers of the index against the reference: at every offset of a
// small body; of a large one, at every offset of a stretch in every step
// of `stride` bytes.
void expect_same_answers(const BodyText& t, const std::string& b, int lpp, const std::string& what,
                         int64_t stride = 1) {
  ASSERT_EQ(body_check(&t), 0) << what;
  ASSERT_EQ(content(t), b) << what;
  reference::Lines lines(b, lpp);
  size_t next = 0;  // the first line start after at, walked along
  for (int64_t at = 0; at <= static_cast<int64_t>(b.size()); ++at) {
    if (stride > 1 && at % stride > 64) continue;
    while (next < lines.starts.size() && lines.starts[next].offset <= at) ++next;
    int64_t expected_next = next < lines.starts.size() ? lines.starts[next].offset : -1;
    ASSERT_EQ(body_line_start(&t, at), lines.line_start(at)) << what << " at " << at;
    ASSERT_EQ(body_next_line_start(&t, at), expected_next) << what << " at " << at;
    BodyPlace p = body_place(&t, at);
    reference::Place r = lines.place(at);
    ASSERT_EQ(p.page, r.page) << what << " at " << at;
    ASSERT_EQ(p.line, r.line) << what << " at " << at;
  }
  for (int64_t page = 0; page < 8; ++page) {
    ASSERT_EQ(body_page_start(&t, page), lines.page_start(page)) << what << " page " << page;
  }
}

TEST(BodyText, LinesAndPagesAtTheirBoundaries) {
  struct Case {
    const char* what;
    std::string body;
    int lpp;
  } cases[] = {
      {"empty", "", 18},
      {"one line without a break", "A B C ", 18},
      {"a final line break", "A \r\n", 18},
      {"lines fill a page", "A \r\nB \r\nC \r\nD ", 2},
      {"lines per page 1", "A \r\nB \r\nC ", 1},
      {"lines per page 0: breaks only", "A \r\nB \r\n\f C \r\nD ", 0},
      {"a page break after a full page gives an empty page", "A \r\nB \r\n\f C ", 2},
      {"a page break followed by a line break", "A \f\nB \r\nC ", 2},
      {"a page break followed by a page break", "A \f\fB \f C ", 18},
      {"three FFs: the third starts a break", "A \f\f\fB C ", 18},
      {"a page break as the last byte", "A \f", 18},
      {"a page break and its second byte at the end", "A \f ", 18},
      {"a lone CR and a lone LF", "A\rB \nC \r\n", 18},
      {"an odd line", "ABC\r\nD", 18},
  };
  for (const Case& c : cases) {
    Body b(c.body, c.lpp);
    expect_same_answers(b.t, c.body, c.lpp, c.what);
  }
}

TEST(BodyText, PageCountParts) {
  struct Case {
    const char* body;
    int lpp;
    int pages;
  } cases[] = {
      {"", 18, 1},
      {"A \r\nB \r\n", 2, 1},      // ends right at a page boundary: no empty page
      {"A \r\nB \r\nC", 2, 1},     // half a cell on the next page does not count
      {"A \r\nB \r\nC ", 2, 2},
      {"A \f ", 18, 1},
      {"A \f \r\n", 18, 2},
      {"A \f\n", 18, 1},           // the LF belongs to the page break
      {"A \r\nB \r\n", 0, 1},
  };
  for (const Case& c : cases) {
    Body b(c.body, c.lpp);
    int has_cell = 0;
    BodyPlace end = body_end_place(&b.t, &has_cell);
    bool inside = end.line > 0 || has_cell;
    int pages = static_cast<int>((end.page == 0 || inside) ? end.page + 1 : end.page);
    EXPECT_EQ(pages, c.pages) << c.body;
    EXPECT_EQ(pages, reference::page_count(c.body, c.lpp)) << c.body;
  }
}

TEST(BodyText, ChangingTheLinesPerPageRecountsEveryPage) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += i % 97 == 0 ? "A \f " : "A B \r\n";
  Body b(body, 18);
  for (int lpp : {0, 1, 7, 18, 99}) {
    ASSERT_EQ(body_set_lines_per_page(&b.t, lpp), BODY_OK);
    ASSERT_EQ(body_check(&b.t), 0);
    reference::Lines lines(body, lpp);
    for (int64_t page : {1, 2, 17, 100, 400}) {
      EXPECT_EQ(body_page_start(&b.t, page), lines.page_start(page)) << lpp << " " << page;
    }
    for (int64_t at : {int64_t{0}, int64_t{12345}, static_cast<int64_t>(body.size())}) {
      BodyPlace p = body_place(&b.t, at);
      EXPECT_EQ(p.page, lines.place(at).page) << lpp << " " << at;
      EXPECT_EQ(p.line, lines.place(at).line) << lpp << " " << at;
    }
  }
}

// Random edits: small ones inside a line and large ones across many chunks,
// with page breaks of every kind, compared with the reference after each.
TEST(BodyText, RandomEditsAgreeWithTheReference) {
  std::mt19937 rng(20261225);
  const std::string units[] = {"A ", "B!", "  ", "\r\n", "\f ", "\f", "\n", "\f\n", "\f\f", "C", "\r"};
  auto some_bytes = [&](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += units[rng() % std::size(units)];
    return s;
  };
  for (int lpp : {2, 0, 18}) {
    std::string ref;
    BodyText t;
    ASSERT_EQ(body_init(&t, lpp), BODY_OK);
    for (int step = 0; step < 400; ++step) {
      int64_t size = static_cast<int64_t>(ref.size());
      int64_t from = size > 0 ? static_cast<int64_t>(rng() % (size + 1)) : 0;
      int64_t span = rng() % 4 == 0 ? static_cast<int64_t>(rng() % 20000) : static_cast<int64_t>(rng() % 6);
      int64_t to = from + span < size ? from + span : size;
      int kind = static_cast<int>(rng() % 10);
      std::string bytes = kind < 2 ? some_bytes(static_cast<int>(rng() % 6000)) : some_bytes(static_cast<int>(rng() % 3));
      if (kind == 9) bytes.clear();
      ASSERT_EQ(body_replace(&t, from, to, bytes.data(), static_cast<int64_t>(bytes.size())), BODY_OK);
      ref.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), bytes);
      ASSERT_EQ(body_check(&t), 0) << "step " << step;
      ASSERT_EQ(t.length, static_cast<int64_t>(ref.size()));
      // Spot answers every step, every answer now and then.
      if (step % 50 == 49) {
        expect_same_answers(t, ref, lpp, "step " + std::to_string(step), 1000);
      } else {
        reference::Lines lines(ref, lpp);
        for (int k = 0; k < 8; ++k) {
          int64_t at = static_cast<int64_t>(rng() % (ref.size() + 1));
          ASSERT_EQ(body_line_start(&t, at), lines.line_start(at)) << step << " " << at;
          ASSERT_EQ(body_next_line_start(&t, at), lines.next_line_start(at)) << step << " " << at;
          reference::Place r = lines.place(at);
          ASSERT_EQ(body_place(&t, at).page, r.page) << step << " " << at;
          ASSERT_EQ(body_place(&t, at).line, r.line) << step << " " << at;
        }
      }
    }
    body_free(&t);
  }
}

TEST(BodyText, OutOfRangeEditsChangeNothing) {
  Body b("A B \r\nC ", 18);
  EXPECT_EQ(body_replace(&b.t, 3, 2, "X", 1), BODY_BAD_RANGE);
  EXPECT_EQ(body_replace(&b.t, 0, 99, "X", 1), BODY_BAD_RANGE);
  EXPECT_EQ(body_replace(&b.t, -1, 0, "X", 1), BODY_BAD_RANGE);
  EXPECT_EQ(content(b.t), "A B \r\nC ");
  EXPECT_EQ(body_check(&b.t), 0);
}

// Edits in place at the end of a chunk that another follows: whatever the
// chunk's last byte comes to be (an FF above all, whose second byte lies
// in the next chunk), the index stays whole and right.
TEST(BodyText, EditsAtAChunksEndKeepTheNextChunkClean) {
  struct Case {
    const char* what;
    const char* tail;      // the first chunk's last bytes
    int64_t cut;           // bytes taken off its end
    const char* put;       // bytes put in their place
  };
  const Case cases[] = {
      {"the byte after an FF taken off", "A\fX", 1, ""},
      {"an FF put as the last byte", "AB", 1, "\f"},
      {"two FFs, the second one last", "A\f\fX", 1, ""},
      {"a break cut in its middle", "A\f ", 1, "\f\f\f"},
      {"a line end taken off", "\r\n", 2, "C "},
  };
  for (const Case& c : cases) {
    for (int lpp : {0, 3}) {
      std::string all(20000, 'B');
      for (size_t i = 0; i < all.size(); i += 40) all[i] = '\n';
      Body b(all, lpp);
      BodyText& t = b.t;
      ASSERT_GT(t.chunk_count, 1) << c.what;
      // The case's bytes written over the first chunk's end, in place.
      int64_t end = t.chunks[0]->len;
      std::string tail = c.tail;
      int64_t at = end - static_cast<int64_t>(tail.size());
      ASSERT_EQ(body_replace(&t, at, end, tail.data(), static_cast<int64_t>(tail.size())), BODY_OK);
      ASSERT_EQ(t.chunks[0]->len, end) << c.what;
      std::string ref = content(t);
      int64_t from = end - c.cut;
      std::string put = c.put;
      ASSERT_EQ(body_replace(&t, from, end, put.data(), static_cast<int64_t>(put.size())), BODY_OK) << c.what;
      ref.replace(static_cast<size_t>(from), static_cast<size_t>(c.cut), put);
      expect_same_answers(t, ref, lpp, c.what);
    }
  }
}

}  // namespace
