// Unit tests of zodiemb's readers and of the run on documents in memory:
// header rules, line readers, dot conversion, addresses and the pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embosser/emboss_document.h"
#include "embosser/emboss_pacing.h"
#include "embosser/emboss_run.h"

#include <cstdio>

namespace {

std::string zdi_header(const std::string& digits) { return std::string(54, ' ') + digits + "\r\n"; }

std::string bse_header(const std::string& digits) { return std::string(504, 'x') + digits + "\r\n"; }

struct Mem {
  std::string bytes;
  EmbossMemory memory;
  EmbossSource source;
  explicit Mem(std::string b) : bytes(std::move(b)) {
    source = emboss_memory_source(&memory, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<long>(bytes.size()));
  }
};

TEST(EmbossHeader, RulesChosenByLengthAndKind) {
  struct Case {
    const char* what;
    std::string text;
    int kind;
    int result;
    int pages;
    int format;
  };
  const Case cases[] = {
      {"zdi 3214", zdi_header("00053214"), EMB_KIND_ZDI, EMB_HEADER_OK, 5, 3214},
      {"zdi 3218, LF only", std::string(54, ' ') + "00203218\n", EMB_KIND_ZDI, EMB_HEADER_OK, 20, 3218},
      {"blanks before digits", zdi_header("  123218"), EMB_KIND_ZDI, EMB_HEADER_OK, 12, 3218},
      {"zdi rule refuses 3222", zdi_header("00013222"), EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
      {"61 characters", std::string(53, ' ') + "00013218\r\n", EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
      {"63 characters", std::string(55, ' ') + "00013218\r\n", EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
      {"page count 0", zdi_header("00003218"), EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
      {"bse 3235", bse_header("00073235"), EMB_KIND_BSE, EMB_HEADER_OK, 7, 3235},
      {"bse 3214 refused", bse_header("00073214"), EMB_KIND_BSE, EMB_HEADER_REFUSED, 0, 0},
      {"zdi header in a bse file", zdi_header("00023214"), EMB_KIND_BSE, EMB_HEADER_OK, 2, 3214},
      {"bse 3235 header on a zdi", bse_header("00013235"), EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
      {"bse 3218 header on a zdi", bse_header("00013218"), EMB_KIND_ZDI, EMB_HEADER_OK, 1, 3218},
      {"511 characters", std::string(503, 'x') + "00013218\r\n", EMB_KIND_BSE, EMB_HEADER_REFUSED, 0, 0},
      {"empty file", "", EMB_KIND_ZDI, EMB_HEADER_REFUSED, 0, 0},
  };
  for (const Case& c : cases) {
    Mem m(c.text + "BODY");
    EmbossHeader h{};
    ASSERT_EQ(emboss_read_header(&m.source, c.kind, &h), c.result) << c.what;
    if (c.result != EMB_HEADER_OK) continue;
    EXPECT_EQ(h.page_count, c.pages) << c.what;
    EXPECT_EQ(h.format_code, c.format) << c.what;
    EXPECT_EQ(h.lines_per_page, c.format % 100) << c.what;
    EXPECT_EQ(m.bytes.substr(static_cast<size_t>(emboss_tell(&m.source))), "BODY") << c.what;
  }
}

TEST(EmbossDecimal, ReadsLikeAtoi) {
  EXPECT_EQ(emboss_decimal("0012", 4), 12);
  EXPECT_EQ(emboss_decimal("  7x", 4), 7);
  EXPECT_EQ(emboss_decimal("-3", 2), -3);
  EXPECT_EQ(emboss_decimal("X", 1), 0);
  EXPECT_EQ(emboss_decimal("99999999999999", 14), 2147483647);
}

std::vector<std::string> zdi_lines(const std::string& body) {
  Mem m(body);
  std::vector<std::string> out;
  EmbossLine line;
  while (emboss_read_zdi_line(&m.source, &line) == EMB_LINE_OK) {
    out.emplace_back(reinterpret_cast<char*>(line.bytes), static_cast<size_t>(line.length));
    if (line.has_ff) out.back() += "<FF>";
  }
  return out;
}

TEST(EmbossZdiLines, EndAtLfOrFormFeedAndItsByte) {
  EXPECT_EQ(zdi_lines("AB\r\nCD\x0c CE\r\nx"),
            (std::vector<std::string>{"AB\r\n", "CD\x0c <FF>", "CE\r\n", "x"}));
  // The end mark ends the body, also right after a page break.
  EXPECT_EQ(zdi_lines("AB\r\nC\x1a" "DE\r\n"), (std::vector<std::string>{"AB\r\n", "C"}));
  EXPECT_EQ(zdi_lines("A\x0c\x1a" "B\r\n"), (std::vector<std::string>{"A\x0c<FF>"}));
  EXPECT_TRUE(zdi_lines("").empty());
}

TEST(EmbossZdiLines, OverlongLineIsOneLine) {
  std::string longline(1000, 'A');
  auto lines = zdi_lines(longline + "\r\nB\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(EMB_LINE_CAPACITY, 'A'));
  EXPECT_EQ(lines[1], "B\r\n");
}

TEST(EmbossBseLines, PartsEndMarkAndFormFeed) {
  std::string longline(700, 'a');
  Mem m(longline + "\n" + "x\x1ay\x0c" "\x1a" "z\n");
  EmbossLine line;
  ASSERT_EQ(emboss_read_bse_line(&m.source, &line, false), EMB_LINE_PARTIAL);
  EXPECT_EQ(line.length, EMB_LINE_CAPACITY);
  ASSERT_EQ(emboss_read_bse_line(&m.source, &line, true), EMB_LINE_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line.bytes), static_cast<size_t>(line.length)),
            std::string(60, 'a') + "\n");
  ASSERT_EQ(emboss_read_bse_line(&m.source, &line, false), EMB_LINE_OK);  // "x", 0x1A dropped
  EXPECT_EQ(line.length, 1);
  ASSERT_EQ(emboss_read_bse_line(&m.source, &line, false), EMB_LINE_OK);  // "y" FF
  EXPECT_TRUE(line.has_ff);
  EXPECT_EQ(emboss_read_bse_line(&m.source, &line, false), EMB_LINE_END);  // 0x1A first
}

TEST(EmbossSkipLines, EndWhereTheReadersEnd) {
  const std::string bodies[] = {
      "AB\r\nCD\x0c CE\r\nx",  "A\x0c\x1a" "B\r\n", "\x1a" "A\r\n", "AB\x1a" "C\n",
      std::string(700, 'a') + "\nb\x0c\x1a" "c\n\x0c", "\n\n\x0c\x0c", "x\x1ay\x0c" "\x1a" "z\n",
  };
  for (const std::string& body : bodies) {
    for (int kind : {EMB_KIND_ZDI, EMB_KIND_BSE, EMB_KIND_BRF}) {
      for (long chunk : {1L, 2L, 3L, 1000L}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", chunk " << chunk << " " << body.substr(0, 20));
        EmbossMemory rm, sm;
        const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
        long size = static_cast<long>(body.size());
        EmbossSource reading = emboss_memory_source(&rm, bytes, size, chunk);
        EmbossSource skipping = emboss_memory_source(&sm, bytes, size, chunk);
        EmbossLine line;
        for (int n = 0; n < 20; n++) {
          int read;
          bool has_ff;
          int skipped;
          if (kind == EMB_KIND_ZDI) {
            read = emboss_read_zdi_line(&reading, &line);
            skipped = emboss_skip_zdi_line(&skipping, &has_ff);
          } else {
            auto read_line = kind == EMB_KIND_BSE ? emboss_read_bse_line : emboss_read_brf_line;
            read = read_line(&reading, &line, false);
            while (read == EMB_LINE_PARTIAL) read = read_line(&reading, &line, true);
            skipped = kind == EMB_KIND_BSE ? emboss_skip_bse_line(&skipping, &has_ff)
                                           : emboss_skip_brf_line(&skipping, &has_ff);
          }
          ASSERT_EQ(skipped, read) << "line " << n;
          if (read == EMB_LINE_END) break;
          ASSERT_EQ(has_ff, line.has_ff) << "line " << n;
          ASSERT_EQ(emboss_tell(&skipping), emboss_tell(&reading)) << "line " << n;
        }
      }
    }
  }
}

EmbossTable small_table() {
  // Dot 1 for "A", dots 1 and 4 for "C", and a space with no dots.
  EmbossTable t{};
  const uint8_t entries[] = {0x40, 'A', 0x44, 'C', 0x00, ' '};
  for (size_t i = 0; i < sizeof entries; i++) t.bytes[i] = entries[i];
  for (int i = 3; i < EMB_TABLE_ENTRIES; i++) t.bytes[2 * i + 1] = 0x7f;
  return t;
}

TEST(EmbossDots, CellsOfALine) {
  EmbossTable t = small_table();
  EmbossLine line{};
  const std::string text = "A C0 1Z!A\r\n";
  line.length = static_cast<int>(text.size());
  std::copy(text.begin(), text.end(), line.bytes);
  uint8_t dots[EMB_CELLS_MAX];
  ASSERT_EQ(emboss_line_dots(&t, &line, dots), 5);
  EXPECT_EQ(dots[0], 0x40);  // "A "
  EXPECT_EQ(dots[1], 0xC4);  // "C0": dot 8 added
  EXPECT_EQ(dots[2], 0x88);  // " 1": dots 7 and 8 only
  EXPECT_EQ(dots[3], 0x08);  // "Z!": not in the table, dot 7 only
  EXPECT_EQ(dots[4], 0x40);  // "A\r"

  // Only the first 64 characters count; an odd last character still a cell.
  std::string wide = std::string(62, 'A') + "CA" + "CC";
  line.length = static_cast<int>(wide.size());
  std::copy(wide.begin(), wide.end(), line.bytes);
  ASSERT_EQ(emboss_line_dots(&t, &line, dots), 32);
  EXPECT_EQ(dots[31], 0x44);
  line.length = 3;
  ASSERT_EQ(emboss_line_dots(&t, &line, dots), 2);
}

TEST(EmbossAddress, TektronixPointBytes) {
  uint8_t b[4];
  emboss_address(0, 0, b);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x20, 0x60, 0x20, 0x40}));
  emboss_address(471, 721, b);  // last dot of a 32-cell line, line 13 of 3214
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x2E, 0x77, 0x36, 0x51}));
}

// A sink that records bytes, with "|" for each pause and "<p>" for each page.
struct Recorder {
  std::string out;
  std::vector<std::pair<int, int>> pages;
};

EmbossSink recorder_sink(Recorder* r) {
  return EmbossSink{
      r, [](void* c, uint8_t b) { static_cast<Recorder*>(c)->out += static_cast<char>(b); },
      [](void* c) { static_cast<Recorder*>(c)->out += "|"; },
      [](void* c, int copy, int page) { static_cast<Recorder*>(c)->pages.emplace_back(copy, page); }};
}

std::string run_zdi(const std::string& body, int format, int first, int last, int copies,
                    Recorder* r) {
  Mem m(body);
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_ZDI;
  run.format_code = format;
  run.lines_per_page = format % 100;
  run.first_page = first;
  run.last_page = last;
  run.copies = copies;
  run.table = small_table();
  EmbossSink sink = recorder_sink(r);
  emboss_skip(&run, &m.source);
  emboss_copies(&run, &m.source, &sink);
  return r->out;
}

TEST(EmbossZdiRun, PausesOnlyAfterLinesThatSentBytes) {
  Recorder r;
  // Line 0 is blank but sends the page code, so it pauses; line 1 is blank
  // and does not; line 2 has dot 1 at a = 0, b = 80 + 7 = 87, and the form
  // feed ends the page after its pause.
  std::string out = run_zdi("  \r\n  \r\nA \x0c ", 3218, 0, 0, 1, &r);
  EXPECT_EQ(out, std::string("\x1b\x1bG|") + "\x20\x60\x22\x57|" + "\r\n\f");
  EXPECT_EQ(r.pages, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST(EmbossZdiRun, SkipCountsPagesByFormFeedAndByLines) {
  // Format 3214: page 0 ends at its form feed, page 1 after 14 lines, so
  // page 2 is the line "C".
  std::string body = "A\x0c ";
  for (int i = 0; i < 14; i++) body += "  \r\n";
  body += "C \r\n";
  Recorder r;
  std::string out = run_zdi(body, 3214, 2, 2, 1, &r);
  // Page 2 is even: dots 1 and 4 of "C" at b = 0 + 7, a = 0 and a = 6.
  EXPECT_EQ(out, std::string("\x1b\x1bG") + "\x20\x60\x20\x47" + "\x20\x66\x20\x47" + "|" + "\r\n\f");
  EXPECT_EQ(r.pages, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(EmbossZdiRun, CopiesStartAgainAtTheFirstChosenPage) {
  Recorder r;
  std::string out = run_zdi("  \x0c A \r\n", 3218, 1, 1, 2, &r);
  // Each copy ends inside page 1 (the file ends), so a page end follows it.
  std::string copy = std::string("\x1b\x1bG") + "\x20\x60\x20\x47|" + "\r\n\f";
  EXPECT_EQ(out, copy + copy);
  EXPECT_EQ(r.pages, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
}

TEST(EmbossBseRun, MarksAndPausePerPage) {
  Mem m("l1\nl2\x0cl3\n");
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BSE;
  run.format_code = 3218;
  run.lines_per_page = 18;
  run.first_page = 1;
  run.last_page = 1;
  run.copies = 1;
  run.first_mark = true;
  run.last_mark = true;
  Recorder r;
  EmbossSink sink = recorder_sink(&r);
  emboss_skip(&run, &m.source);
  emboss_copies(&run, &m.source, &sink);
  // The copy ends inside page 1 (end of file): no pause, no last mark, but
  // the partly sent page is closed.
  EXPECT_EQ(r.out, "\r\n\fl3\n\r\n\f");
  EXPECT_TRUE(run.embossed);
}

// The largest number of copies a user can type: the copy counter never
// passes it, and a run whose copies send nothing ends after the first
// instead of counting through two thousand million empty ones.
TEST(EmbossZdiRun, CopiesUpToTheLargestNumberEnd) {
  const struct {
    const char* what;
    std::string body;
    int first;
    std::string expected;
  } cases[] = {
      {"an empty body", "", 0, ""},
      {"the first page beyond the body", "A \x0c ", 1, ""},
  };
  for (const auto& c : cases) {
    Recorder r;
    EXPECT_EQ(run_zdi(c.body, 3218, c.first, c.first, 2147483647, &r), c.expected) << c.what;
    EXPECT_TRUE(r.pages.empty()) << c.what;
  }
}

// The pause after a line: only a paced serial line gets one; flow control
// turns it into a wait for the port's queue to drain.
TEST(EmbossPacing, PauseRuleByFarEnd) {
  const struct {
    ComKind kind;
    bool paced;
    EmbossPause plain;
    EmbossPause flow;
  } cases[] = {
      {COM_DEVICE, true, EMB_PAUSE_SECOND, EMB_PAUSE_DRAINED},
      {COM_PTY, true, EMB_PAUSE_SECOND, EMB_PAUSE_DRAINED},
      {COM_DEVICE, false, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
      {COM_PTY, false, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
      {COM_FILE, true, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
      {COM_UNIX, true, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
      {COM_TCP, true, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
      {COM_NONE, true, EMB_PAUSE_NONE, EMB_PAUSE_NONE},
  };
  for (const auto& c : cases) {
    ComLinkState link{c.kind, c.paced, false, 0};
    EmbossOptions options;
    emboss_options_reset(&options);
    EXPECT_EQ(emboss_pause_rule(link, options), c.plain) << int(c.kind) << " paced " << c.paced;
    options.flow_control = 1;
    EXPECT_EQ(emboss_pause_rule(link, options), c.flow) << int(c.kind) << " paced " << c.paced;
  }
}

TEST(EmbossPacing, OptionLinesAndArguments) {
  EmbossOptions options;
  emboss_options_reset(&options);
  // Only "-f=" at the very start of a line counts; the last one holds.
  std::string config = "Pacing:\n -f=1 (switched off)\n-f=1\r\n-F=0\n";
  FILE* f = fmemopen(config.data(), config.size(), "r");
  ASSERT_NE(f, nullptr);
  emboss_read_config(f, &options);
  std::fclose(f);
  EXPECT_EQ(options.flow_control, 1);
  EXPECT_TRUE(emboss_option("-f=0", &options));
  EXPECT_EQ(options.flow_control, 0);
  EXPECT_TRUE(emboss_option("-f=7", &options));
  EXPECT_EQ(options.flow_control, 1);
  for (const char* other : {"doc.zdi", "-1", "2X", "-f", "f=1"}) {
    EXPECT_FALSE(emboss_option(other, &options)) << other;
  }
  EXPECT_EQ(options.flow_control, 1);
}

}  // namespace
