// Unit tests of zodiemb's BRF: the survey that stands in for a header (page
// format, refusals, the page count), the end mark, and the run, whose pages
// must be the file's bytes as they stand. (The scanners are checked against
// the readers with the other kinds' in emboss_run_test.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embosser/emboss_document.h"
#include "embosser/emboss_run.h"

namespace {

std::string repeat_lines(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += line + "\r\n";
  return out;
}

struct Survey {
  int result;
  EmbossBrfSurvey survey;
  EmbossHeader header;
  int pages;
};

Survey survey_of(const std::string& body, long chunk = 0) {
  EmbossMemory memory;
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  EmbossSource source = emboss_memory_source(&memory, bytes, static_cast<long>(body.size()), chunk);
  Survey s{};
  s.result = emboss_survey_brf(&source, &s.survey, &s.header);
  if (s.result != EMB_HEADER_OK) return s;
  EXPECT_EQ(source.seek(&source, 0), 0);
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BRF;
  run.lines_per_page = s.header.lines_per_page;
  s.pages = emboss_count_pages(&run, &source);
  return s;
}

TEST(EmbossBrfSurvey, PageFormatAndCountAsZodiconvGivesThem) {
  struct Case {
    const char* what;
    std::string body;
    int format;
    int pages;
  };
  const Case cases[] = {
      {"two short pages, CR LF and FF", "AB C\r\n\r\n,5\r\n\f= (\r\n", 3218, 2},
      {"at least 32 cells and 18 lines", "A\r\n", 3218, 1},
      {"the longest line and page widen the format", std::string(40, 'A') + "\r\n" + repeat_lines("B", 24) + "\f",
       4025, 1},
      // A form feed after a page full by its count is that page's end, not
      // a page of its own: 3 pages of 25 lines, not 5.
      {"a form feed after every full page", repeat_lines("X", 25) + "\f" + repeat_lines("Y", 25) + "\f" +
                                                 repeat_lines("Z", 10),
       3225, 3},
      {"a form feed in a line ends line and page", "AB\fCD\r\n", 3218, 2},
      {"two form feeds make an empty page", "A\r\n\f\fB\r\n", 3218, 3},
      {"a form feed first is a page", "\fA\r\n", 3218, 2},
      {"LF alone ends a line; lower case", "ab\ncd\n\fef\n", 3218, 2},
      {"a page above 99 lines: the form's 25 lines", repeat_lines("A", 120), 3225, 5},
      {"the end mark ends the body", "A\r\n\f" + repeat_lines("B", 30) + "\x1a" + repeat_lines("C", 90), 3230, 2},
      {"over 99 cells: 99", std::string(150, 'A'), 9918, 1},
  };
  for (const Case& c : cases) {
    for (long chunk : {0L, 1L, 7L}) {
      SCOPED_TRACE(testing::Message() << c.what << ", chunk " << chunk);
      Survey s = survey_of(c.body, chunk);
      ASSERT_EQ(s.result, EMB_HEADER_OK);
      EXPECT_EQ(s.header.format_code, c.format);
      EXPECT_EQ(s.header.lines_per_page, c.format % 100);
      EXPECT_EQ(s.pages, c.pages);
    }
  }
}

TEST(EmbossBrfSurvey, RefusesBytesOfNoBrfWithTheirPlace) {
  struct Case {
    std::string body;
    long line;
    long column;
    int byte;
  };
  const Case cases[] = {
      {"AB\tC\r\n", 1, 3, 0x09},
      {"AB\r\n\fCD\x7f", 2, 3, 0x7f},
      {"AB\r\n\xe3\x81\x82", 2, 1, 0xe3},
      {std::string("A\0B", 3), 1, 2, 0},
  };
  for (const Case& c : cases) {
    Survey s = survey_of(c.body);
    SCOPED_TRACE(c.body);
    ASSERT_EQ(s.result, EMB_HEADER_REFUSED);
    EXPECT_EQ(s.survey.bad_line, c.line);
    EXPECT_EQ(s.survey.bad_column, c.column);
    EXPECT_EQ(s.survey.bad_byte, c.byte);
  }
  // Bytes after the end mark are not the book's.
  EXPECT_EQ(survey_of("A\r\n\x1a\t\xff").result, EMB_HEADER_OK);
  // Nothing to emboss: no page.
  EXPECT_EQ(survey_of("").pages, 0);
  EXPECT_EQ(survey_of("\x1a" "A\r\n").pages, 0);
}

TEST(EmbossBrfLines, TheEndMarkEndsTheBodyInsideALine) {
  EmbossMemory memory;
  std::string body = "AB\x1a" "CD\r\n";
  EmbossSource source =
      emboss_memory_source(&memory, reinterpret_cast<const uint8_t*>(body.data()), static_cast<long>(body.size()));
  EmbossLine line;
  ASSERT_EQ(emboss_read_brf_line(&source, &line, false), EMB_LINE_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line.bytes), static_cast<size_t>(line.length)), "AB");
  EXPECT_EQ(emboss_read_brf_line(&source, &line, false), EMB_LINE_END);
  EXPECT_EQ(emboss_read_brf_line(&source, &line, false), EMB_LINE_END);
}

struct Sent {
  std::string bytes;  // "|" for each pause
  std::vector<int> pages;
};

// Runs pages first..last (from 0) of a BRF, surveyed as zodiemb does.
Sent run_brf(const std::string& body, int first, int last, int copies = 1, long chunk = 3) {
  Survey s = survey_of(body);
  EXPECT_EQ(s.result, EMB_HEADER_OK);
  EmbossMemory memory;
  EmbossSource source = emboss_memory_source(&memory, reinterpret_cast<const uint8_t*>(body.data()),
                                             static_cast<long>(body.size()), chunk);
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BRF;
  run.format_code = s.header.format_code;
  run.lines_per_page = s.header.lines_per_page;
  run.first_page = first;
  run.last_page = last;
  run.copies = copies;
  Sent sent;
  EmbossSink sink{&sent, [](void* c, uint8_t b) { static_cast<Sent*>(c)->bytes += static_cast<char>(b); },
                  [](void* c) { static_cast<Sent*>(c)->bytes += "|"; },
                  [](void* c, int, int page) { static_cast<Sent*>(c)->pages.push_back(page); }};
  emboss_skip(&run, &source);
  emboss_copies(&run, &source, &sink);
  return sent;
}

std::string without_pauses(std::string s) {
  std::erase(s, '|');
  return s;
}

TEST(EmbossBrfRun, PagesAreTheFileAsItStands) {
  // Page 0 full by its count (25 lines, the longest) and its form feed,
  // page 1 ended by a form feed in a line, page 2 the rest.
  std::string page0 = repeat_lines("AB", 25) + "\f";
  std::string page1 = "cd\r\nef\f";
  std::string page2 = "GH\r\nIJ";
  std::string body = page0 + page1 + page2;
  EXPECT_EQ(survey_of(body).pages, 3);
  // Each page ends with its pause; the last ends inside (the file ends), so
  // a page end closes it.
  EXPECT_EQ(run_brf(body, 0, 2).bytes, page0 + "|" + page1 + "|" + page2 + "\r\n\f");
  EXPECT_EQ(run_brf(body, 0, 2).pages, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(run_brf(body, 1, 1).bytes, page1 + "|");
  EXPECT_EQ(run_brf(body, 2, 2).bytes, page2 + "\r\n\f");
  // The pages one at a time are the book.
  std::string each;
  for (int p = 0; p < 3; p++) each += without_pauses(run_brf(body, p, p).bytes);
  EXPECT_EQ(each, body + "\r\n\f");
}

TEST(EmbossBrfRun, CopiesStartAgainAfterTheFormFeedOfAFullPage) {
  std::string page0 = repeat_lines("A", 18) + "\f";
  std::string page1 = repeat_lines("B", 18) + "\f";
  std::string body = page0 + page1;
  // Page 1 starts after page 0's form feed, not with it.
  Sent two = run_brf(body, 1, 1, 2, 5);
  EXPECT_EQ(without_pauses(two.bytes), page1 + page1);
  EXPECT_EQ(two.pages, (std::vector<int>{1, 1}));
}

}  // namespace
