// The document store against its plain reference (reference_document.h):
// random command sequences of the kinds the edit screens make (typing,
// breaks, deletes, joins, whole lines, block copies, moves, marks, undo,
// redo, whole-document changes, a new page format), with the bytes, the
// position and the marks compared after every command; undo all and redo
// all; the marks at the edges the screens rely on; loading.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <string>

#include "editor/document/document_store.h"
#include "tests/editor/document/reference_document.h"

namespace {

// The header's 64 bytes hold the page count in four digits at 54 and the lines per page in two
// digits at 60. The body starts at 64, the offset that the literal positions in these tests build
// on.
const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

// Checks the count returned by store_read as well, so a short read fails here and not only in the
// caller's comparison.
std::string whole(const DocumentStore& s) {
  std::string out(static_cast<size_t>(store_length(&s)), '\0');
  EXPECT_EQ(store_read(&s, 0, out.data(), store_length(&s)), store_length(&s));
  return out;
}

// Owns a loaded store for the length of a test. The load has a fixed order: init, begin, the
// bytes, end. The checks are EXPECT because gtest's ASSERT returns from the function and cannot be
// used in a constructor.
struct Store {
  DocumentStore s;
  Store(const std::string& bytes, int lpp) {
    EXPECT_EQ(store_init(&s, lpp, nullptr), STORE_OK);
    StoreLoad load;
    store_load_begin(&s, &load);
    EXPECT_EQ(store_load_bytes(&load, bytes.data(), static_cast<int64_t>(bytes.size())), STORE_OK);
    EXPECT_EQ(store_load_end(&load, lpp, nullptr), STORE_OK);
  }
  ~Store() { store_free(&s); }
};

// One command, applied to both.
struct Pair {
  // Both members are references, so a Pair passed by value still works on the caller's store and
  // reference document.
  DocumentStore& s;
  reference::Document& r;

  // The cursor argument is where the cursor stands after the edit. A failed ASSERT leaves only
  // this function, before the reference is changed, so the two then differ and the next same()
  // reports it.
  void replace(int64_t from, int64_t to, const std::string& bytes, int kind, int rule, int64_t cursor) {
    StoreEdit edit = {kind, rule, cursor, 0};
    ASSERT_EQ(store_replace(&s, from, to, bytes.data(), static_cast<int64_t>(bytes.size()), &edit), STORE_OK);
    r.replace(from, to, bytes, kind, rule, cursor);
  }

  // Returns "" when the two agree, otherwise the label and everything that differs, with the
  // store's value before the slash and the reference's after it. Handing back text lets
  // run_commands stop at the first bad command.
  std::string same(const std::string& what) const {
    std::string why;
    if (whole(s) != r.now.bytes) why += " bytes";
    if (s.line_start != r.now.line_start) why += " line_start " + std::to_string(s.line_start) + "/" + std::to_string(r.now.line_start);
    if (s.column != r.now.column) why += " column " + std::to_string(s.column) + "/" + std::to_string(r.now.column);
    reference::Place p = r.place();
    if (s.page != p.page || s.line != p.line) why += " page/line";
    // Slots 0 and 1 are the block's start and end, slots 2 to 5 the bookmarks.
    for (int k = 0; k < 6; ++k) {
      if (s.marks[k] != r.now.marks[k]) why += " mark " + std::to_string(k);
    }
    int check = store_check(&s, 1);
    if (check != 0) why += " check " + std::to_string(check);
    return why.empty() ? "" : what + ":" + why;
  }
};

// Each entry is one cell of two bytes. The blank cell is among them so that the whole-document
// change below finds something to remove.
const char* const kCells[] = {"A ", "B ", "C!", "D0", "E1", "  ", "#0"};

std::string body_of(std::mt19937& rng, int lines) {
  std::string b;
  for (int i = 0; i < lines; ++i) {
    int cells = static_cast<int>(rng() % 12);
    for (int c = 0; c < cells; ++c) b += kCells[rng() % std::size(kCells)];
    // Sixteen lines in twenty end in CR LF; the other four endings are rare. A bare FF takes the
    // first byte of whatever comes next as its second byte, which shifts the cells of that line by
    // one byte.
    int end = static_cast<int>(rng() % 20);
    b += end == 0 ? "\f " : end == 1 ? "\f\n" : end == 2 ? "\f" : end == 3 ? "  \r\n" : "\r\n";
  }
  // About half of the bodies get a last line without a break, where the next line start does not
  // exist.
  if (rng() % 2) b += "A B ";
  return b;
}

// Runs count random commands on both and compares after each; the name of
// the first command after which they differ, or "".
std::string run_commands(std::mt19937& rng, Pair p, int count) {
  for (int i = 0; i < count; ++i) {
    reference::Document& r = p.r;
    // The command's offsets are taken from the reference, so a store that has gone wrong cannot
    // steer the choice of commands.
    int64_t cursor = r.now.line_start + 2 * r.now.column;
    int64_t start = r.now.line_start;
    int64_t cells = r.cells_of(start);
    int64_t next = r.next_of(start);
    int64_t end = r.length();
    std::string what;
    switch (rng() % 20) {
      // Typing takes four of the twenty numbers and undo or redo three, so the history is both
      // filled and walked often.
      case 0: case 1: case 2: case 3: {  // a typed cell, inserted or over the one there
        std::string cell = kCells[rng() % std::size(kCells)];
        // Overwriting needs a cell under the cursor. At the line's end the two bytes replaced
        // would be the break, and the lines would join.
        bool over = rng() % 3 == 0 && r.now.column < cells;
        what = over ? "overwrite" : "type";
        p.replace(cursor, over ? cursor + 2 : cursor, cell, STEP_TYPING, MARKS_FOLLOW, cursor + 2);
        break;
      }
      case 4: {  // a line break, a page break or a blank cell put in
        const char* units[] = {"\r\n", "\f ", "  "};
        // The three units are all two bytes long, so cursor + 2 lies just behind whichever one was
        // put in.
        std::string unit = units[rng() % 3];
        what = "break";
        p.replace(cursor, cursor, unit, STEP_BREAK, MARKS_FOLLOW, cursor + 2);
        break;
      }
      case 5: {  // the unit under the cursor: a cell, or the break (a join)
        if (cursor >= end) break;
        // At or past the last cell the cursor stands on the break. Removing it joins two lines and
        // needs MARKS_JOIN, since a mark on the second line would no longer be at a line start.
        bool on_break = r.now.column >= cells;
        what = on_break ? "join" : "delete";
        // The last unit of the body can be a single byte, such as a bare FF, so the range is cut
        // off at the end.
        int64_t to = cursor + 2 < end ? cursor + 2 : end;
        p.replace(cursor, to, "", STEP_DELETE, on_break ? MARKS_JOIN : MARKS_FOLLOW, cursor);
        break;
      }
      case 6: {  // the whole line
        // The last line has no next start and reaches to the document's end. If it is empty there
        // is nothing to delete, and the command is skipped.
        int64_t to = next < 0 ? end : next;
        if (to == start) break;
        what = "delete line";
        p.replace(start, to, "", STEP_DELETE_LINE, MARKS_WHOLE_LINE, start);
        break;
      }
      case 7: {  // a mark on the current line
        int k = static_cast<int>(rng() % 2);
        what = "mark";
        // Marks are written straight into both sides, outside store_replace. Block marks are set
        // at line starts only, while bookmarks may stand at any cursor position.
        p.s.marks[k] = start;
        r.now.marks[k] = start;
        break;
      }
      case 8: {  // the block copied before the current line
        int64_t bs = r.now.marks[0], be = r.now.marks[1];
        // A mark below the body's start is unset, as a cleared mark is 0.
        if (bs < reference::kBody || be < reference::kBody) break;
        // An end before the start shrinks the block to the start's line. Both sides are changed
        // alike, so they still agree if the copy is then skipped.
        if (be < bs) {
          p.s.marks[1] = bs;
          r.now.marks[1] = be = bs;
        }
        // The end mark names the start of the block's last line, so the copy runs to the line
        // after it. With marks 68 and 72 over four-byte lines, bytes 68 to 75 are copied.
        int64_t after = r.next_of(be);
        if (after < 0) after = end;
        std::string block = r.now.bytes.substr(static_cast<size_t>(bs), static_cast<size_t>(after - bs));
        // A block without any break is a last line that would run into the current one, so it is
        // not copied.
        if (block.empty() || block.find_first_of("\n\f") == std::string::npos) break;
        what = "block copy";
        p.replace(start, start, block, STEP_BLOCK_COPY, MARKS_BLOCK_COPY, start);
        break;
      }
      case 9: {  // a bookmark at the cursor
        int k = 2 + static_cast<int>(rng() % 4);
        what = "bookmark";
        p.s.marks[k] = cursor;
        r.now.marks[k] = cursor;
        break;
      }
      case 10: {
        // Any offset from the body's start to its end, both included, also one in the middle of a
        // cell or a break. Store and reference must settle on the same line and column.
        int64_t at = reference::kBody + static_cast<int64_t>(rng() % (end - reference::kBody + 1));
        what = "go " + std::to_string(at);
        store_go(&p.s, at);
        r.go(at);
        break;
      }
      case 11:
        what = "down";
        // Besides the position, the two must agree on whether there was a line to move to.
        EXPECT_EQ(store_down(&p.s) == STORE_OK, r.down());
        break;
      case 12:
        what = "up";
        EXPECT_EQ(store_up(&p.s) == STORE_OK, r.up());
        break;
      case 13: {
        // Columns up to 13 often lie past the line's end, so this also compares how both treat a
        // column the line does not have.
        int64_t column = static_cast<int64_t>(rng() % 14);
        what = "column";
        store_set_column(&p.s, column);
        r.go_line(r.now.line_start, column);
        break;
      }
      case 14: {
        int64_t page = static_cast<int64_t>(rng() % 6);
        int64_t at = store_page_start(&p.s, page);
        int64_t expected = r.lines().page_start(page);
        // The store counts from the document's start and the reference from the body's, hence the
        // added kBody. For a page that does not exist both must answer with a negative number.
        if ((at < 0) != (expected < 0) || (at >= 0 && at != expected + reference::kBody)) return "page start";
        if (at >= 0) {
          what = "page";
          store_go(&p.s, at);
          r.go(at);
        }
        break;
      }
      case 15: case 16: case 17: {
        bool redo = rng() % 3 == 0;
        int kind = 0;
        what = redo ? "redo" : "undo";
        int rc = redo ? store_redo(&p.s, &kind) : store_undo(&p.s, &kind);
        int expected = redo ? r.redo() : r.undo();
        // The reference returns 0 when there is no step, which must match STORE_NOTHING. Otherwise
        // both must name the same kind of step; the bytes, position and marks are compared below
        // as for other commands.
        if ((rc == STORE_NOTHING) != (expected == 0) || (expected != 0 && kind != expected)) return what + " kind";
        break;
      }
      case 18: {  // a whole-document change: blank cells before breaks removed
        std::string body = r.body();
        std::string cleaned;
        for (size_t k = 0; k < body.size(); ++k) {
          if (body.compare(k, 3, "  \r") == 0 || body.compare(k, 3, "  \n") == 0) {
            // Skips the blank's second byte, and the loop's own step passes the first. In "A
            // \r\n" the match is at index 2, so copying goes on at the CR and gives "A \r\n".
            k += 1;
            continue;
          }
          cleaned += body[k];
        }
        what = "whole";
        p.replace(reference::kBody, end, cleaned, 0, MARKS_FOLLOW, reference::kBody);
        // Ended after the replacement, so a later undo reaches neither this change nor the steps
        // before it.
        store_end_history(&p.s);
        r.end_history();
        break;
      }
      case 19: {  // a new page format
        int lpp = static_cast<int>(rng() % 4);
        char digits[5];
        // Replaces four header bytes by four, as the header's length may not change; 2 lines per
        // page give "3202". The layout is then changed by a separate call, and the reference gets
        // the same value through lpp.
        std::snprintf(digits, sizeof digits, "32%02d", lpp);
        what = "format";
        p.replace(58, 62, digits, 0, MARKS_FOLLOW, cursor);
        EXPECT_EQ(store_set_lines_per_page(&p.s, lpp), STORE_OK);
        r.lpp = lpp;
        store_end_history(&p.s);
        r.end_history();
        break;
      }
    }
    // An empty label means the command found nothing to do, so there is nothing new to compare.
    if (what.empty()) continue;
    std::string diff = p.same(std::to_string(i) + " " + what);
    if (!diff.empty()) return diff;
  }
  return "";
}

TEST(DocumentStore, RandomCommandsAgreeWithTheReference) {
  for (int seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // Seeds 1, 2 and 3 give 2, 18 and 0 lines per page, and so on in turn: short pages, long
    // pages, and pages made by page breaks alone.
    int lpp = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 2 : 18;
    std::string doc = kHeader + body_of(rng, 5 + seed * 3);
    Store store(doc, lpp);
    reference::Document ref(doc, lpp);
    // Compared once before any command, so that a fault in loading is not blamed on the first
    // edit.
    ASSERT_EQ(Pair({store.s, ref}).same("load"), "");
    EXPECT_EQ(run_commands(rng, Pair{store.s, ref}, 1500), "") << "seed " << seed;
  }
}

TEST(DocumentStore, UndoAllGivesTheOriginalAndRedoAllTheFinal) {
  std::mt19937 rng(7);
  std::string doc = kHeader + body_of(rng, 30);
  Store store(doc, 18);
  reference::Document ref(doc, 18);
  std::mt19937 commands(99);
  Pair p{store.s, ref};
  // Edits only (no whole-document change, which ends the history).
  for (int i = 0; i < 400; ++i) {
    // The cursor comes from the store because the moves below are made on the store alone. The
    // reference is not compared in this test; the original and final bytes are the measure.
    int64_t cursor = store_cursor(&store.s);
    switch (commands() % 5) {
      case 0: p.replace(cursor, cursor, "A ", STEP_TYPING, MARKS_FOLLOW, cursor + 2); break;
      case 1: p.replace(cursor, cursor, "\r\n", STEP_BREAK, MARKS_FOLLOW, cursor + 2); break;
      case 2:
        if (cursor + 2 <= store_length(&store.s)) p.replace(cursor, cursor + 2, "", STEP_DELETE, MARKS_JOIN, cursor);
        break;
      // The remainder runs from 0 to length - 64, so the target lies between the body's start and
      // its end, both included.
      case 3: store_go(&store.s, 64 + static_cast<int64_t>(commands() % (store_length(&store.s) - 63))); break;
      case 4: (void)store_down(&store.s); break;
    }
  }
  std::string final_bytes = whole(store.s);
  int kind = 0;
  int undone = 0;
  while (store_undo(&store.s, &kind) == STORE_OK) ++undone;
  // Typed runs merge into one step, so far fewer than 400 are expected. The lower bound makes sure
  // that there was a real history to walk back.
  EXPECT_GT(undone, 50);
  EXPECT_EQ(whole(store.s), doc);
  EXPECT_EQ(store_check(&store.s, 1), 0);
  int redone = 0;
  while (store_redo(&store.s, &kind) == STORE_OK) ++redone;
  EXPECT_EQ(redone, undone);
  EXPECT_EQ(whole(store.s), final_bytes);
  EXPECT_EQ(store_check(&store.s, 1), 0);
}

TEST(DocumentStore, ARunOfTypedCellsIsOneStepAndTheCursorGoesBack) {
  Store store(kHeader + "A B \r\nC ", 18);
  store_go(&store.s, 66);  // after "A "
  // The cells go in at 66, 68, 70, 72 and 74, each where the last one left the cursor. The column
  // rises from 1 to 6, and one undo must take out all five and return to column 1.
  for (int i = 0; i < 5; ++i) {
    int64_t c = store_cursor(&store.s);
    StoreEdit edit = {STEP_TYPING, MARKS_FOLLOW, c + 2, 0};
    ASSERT_EQ(store_replace(&store.s, c, c, "D ", 2, &edit), STORE_OK);
  }
  EXPECT_EQ(store.s.column, 6);
  int kind = 0;
  ASSERT_EQ(store_undo(&store.s, &kind), STORE_OK);
  EXPECT_EQ(kind, STEP_TYPING);
  EXPECT_EQ(whole(store.s), kHeader + "A B \r\nC ");
  EXPECT_EQ(store.s.column, 1);
  // Nothing is left after a single undo, which proves that the run was one step and that loading
  // leaves no step behind.
  EXPECT_EQ(store_undo(&store.s, &kind), STORE_NOTHING);
  ASSERT_EQ(store_redo(&store.s, &kind), STORE_OK);
  EXPECT_EQ(whole(store.s), kHeader + "A D D D D D B \r\nC ");
  EXPECT_EQ(store.s.column, 6);
  // A move between two cells makes two steps; a move that leaves the
  // cursor where it stood does not.
  auto type = [&](const char* cell) {
    int64_t at = store_cursor(&store.s);
    StoreEdit edit = {STEP_TYPING, MARKS_FOLLOW, at + 2, 0};
    ASSERT_EQ(store_replace(&store.s, at, at, cell, 2, &edit), STORE_OK);
  };
  type("E ");
  // The cursor leaves column 7 and comes back, which ends the step that holds "E ". Setting column
  // 8 below moves nothing, so "F " and "G " share a step and one undo removes both.
  store_set_column(&store.s, 6);
  store_set_column(&store.s, 7);
  type("F ");
  store_set_column(&store.s, 8);
  type("G ");
  ASSERT_EQ(store_undo(&store.s, &kind), STORE_OK);
  EXPECT_EQ(whole(store.s), kHeader + "A D D D D D E B \r\nC ");
}

// The block marks at the edges the edit screens rely on (marks on "B" at
// 68 and "C" at 72 of A, B, C, D).
TEST(DocumentStore, BlockMarksFollowTheirLines) {
  // A break put in at 68 pushes "B" to 70 and its mark follows. A cell put in at 68 becomes the
  // line's new beginning, so that mark stays while the end mark moves to 74. The copied block is 8
  // bytes: before the block it shifts both marks by 8, at the block's first line the marks stay
  // and cover the new copy, and inside the block it clears them.
  struct Case {
    const char* name;
    int64_t from, to;
    std::string bytes;
    int rule;
    int64_t start, end;
  } cases[] = {
      {"a line break at the end of line 1", 66, 66, "\r\n", MARKS_FOLLOW, 70, 74},
      {"a line break at the marked line's start", 68, 68, "\r\n", MARKS_FOLLOW, 70, 74},
      {"a cell at the marked line's start", 68, 68, "E ", MARKS_FOLLOW, 68, 74},
      {"a cell deleted on line 1", 64, 66, "", MARKS_FOLLOW, 66, 70},
      {"line 1 joined to line 2", 66, 68, "", MARKS_JOIN, 0, 0},
      {"line 2 joined to line 3", 70, 72, "", MARKS_JOIN, 0, 0},
      {"the marked line deleted", 68, 72, "", MARKS_WHOLE_LINE, 0, 0},
      {"the line before the block deleted", 64, 68, "", MARKS_WHOLE_LINE, 64, 68},
      {"an edit after the block", 76, 76, "E ", MARKS_FOLLOW, 68, 72},
      {"a copy before the block", 64, 64, "B \r\nC \r\n", MARKS_BLOCK_COPY, 76, 80},
      {"a copy at the block's first line", 68, 68, "B \r\nC \r\n", MARKS_BLOCK_COPY, 68, 72},
      {"a copy into the block", 72, 72, "B \r\nC \r\n", MARKS_BLOCK_COPY, 0, 0},
  };
  for (const Case& c : cases) {
    Store store(kHeader + "A \r\nB \r\nC \r\nD ", 18);
    store.s.marks[MARK_BLOCK_START] = 68;
    store.s.marks[MARK_BLOCK_END] = 72;
    StoreEdit edit = {STEP_OTHER, c.rule, c.from, 0};
    ASSERT_EQ(store_replace(&store.s, c.from, c.to, c.bytes.data(), static_cast<int64_t>(c.bytes.size()), &edit),
              STORE_OK)
        << c.name;
    EXPECT_EQ(store.s.marks[MARK_BLOCK_START], c.start) << c.name;
    EXPECT_EQ(store.s.marks[MARK_BLOCK_END], c.end) << c.name;
    EXPECT_EQ(store_check(&store.s, 1), 0) << c.name;
  }
}

// A cell put right after a page break's FF that ends the body becomes the
// break's second byte: the line after the break now starts one byte later,
// and a block mark on it goes with it (a block copy from there would start
// inside the break).
TEST(DocumentStore, BlockMarksStayOnLineStartsWhenAPageBreakTakesItsSecondByte) {
  // Bytes holding a line break move the marked line down, as anywhere else.
  const std::pair<std::string, int64_t> cases[] = {{"A ", 66}, {"A \r\n", 69}, {"\r\n", 67}};
  for (const auto& [put, mark] : cases) {
    // The FF at 64 is the whole body, so the marked line starts at 65. "A " makes the A the
    // break's second byte and the line starts at 66. With "A \r\n" the bytes after the A end a
    // line and the mark goes to 69; with "\r\n" the CR is taken by the break, the LF ends a line,
    // and the mark goes to 67.
    Store store(kHeader + "\f", 18);
    store.s.marks[MARK_BLOCK_START] = 65;
    store.s.marks[MARK_BLOCK_END] = 65;
    StoreEdit edit = {STEP_OTHER, MARKS_FOLLOW, 65, 0};
    ASSERT_EQ(store_replace(&store.s, 65, 65, put.data(), static_cast<int64_t>(put.size()), &edit), STORE_OK);
    EXPECT_EQ(store.s.marks[MARK_BLOCK_START], mark) << put;
    EXPECT_EQ(store.s.marks[MARK_BLOCK_END], mark) << put;
    EXPECT_EQ(store_check(&store.s, 1), 0) << put;
  }
}

TEST(DocumentStore, BookmarksFollowTheirCells) {
  Store store(kHeader + "A B C \r\nD E ", 18);
  store.s.marks[MARK_BOOKMARK] = 68;      // "C" of line 1
  store.s.marks[MARK_BOOKMARK + 1] = 72;  // "D" of line 2
  StoreEdit edit = {STEP_OTHER, MARKS_FOLLOW, 64, 0};
  ASSERT_EQ(store_replace(&store.s, 64, 64, "\r\n", 2, &edit), STORE_OK);
  EXPECT_EQ(store.s.marks[MARK_BOOKMARK], 70);
  EXPECT_EQ(store.s.marks[MARK_BOOKMARK + 1], 74);
  // After the first edit "A B C " fills 66 to 71 and the first bookmark is at 70, inside the range
  // removed. It falls back to the range's start, 66, and is not cleared as a block mark would be.
  // The second one moves from 74 to 68.
  ASSERT_EQ(store_replace(&store.s, 66, 72, "", 0, &edit), STORE_OK);  // the cell under a bookmark goes
  EXPECT_EQ(store.s.marks[MARK_BOOKMARK], 66);
  EXPECT_EQ(store.s.marks[MARK_BOOKMARK + 1], 68);
}

TEST(DocumentStore, EditsThatNoBodyMayHoldAreRefused) {
  Store store(kHeader + "A B ", 18);
  StoreEdit edit = {STEP_TYPING, MARKS_FOLLOW, 66, 0};
  // The length is given because the NUL would end the literal early. A NUL and a lower-case letter
  // are both bytes that the store refuses in a body.
  EXPECT_EQ(store_replace(&store.s, 64, 64, std::string("\0 ", 2).data(), 2, &edit), STORE_BAD_RANGE);
  EXPECT_EQ(store_replace(&store.s, 64, 64, "a ", 2, &edit), STORE_BAD_RANGE);
  // Six bytes replace six, so the length is not the reason for the refusal: the range begins in
  // the header and ends in the body.
  EXPECT_EQ(store_replace(&store.s, 60, 66, "ABCDEF", 6, &edit), STORE_BAD_RANGE);  // across the header's end
  EXPECT_EQ(store_replace(&store.s, 58, 60, "ABC", 3, &edit), STORE_BAD_RANGE);     // the header's length
  EXPECT_EQ(store_replace(&store.s, 64, 99, "", 0, &edit), STORE_BAD_RANGE);
  EXPECT_EQ(whole(store.s), kHeader + "A B ");
  int kind = 0;
  // A refused edit must leave no step behind, or the next undo would take back something that was
  // never done.
  EXPECT_EQ(store_undo(&store.s, &kind), STORE_NOTHING);
}

TEST(DocumentStore, LoadingStopsAtTheEndMarkAndRefusesBytesNoBodyMayHold) {
  // The field refused is the byte's value, or -1 if none is refused, as 0 would mean a NUL. The
  // literal after \x1a is split because a, b and c are hex digits and would be read as part of the
  // escape.
  struct Case {
    const char* name;
    std::string bytes;
    int rc;
    std::string kept;
    int refused;
  } cases[] = {
      {"a plain document", kHeader + "A \r\nB ", STORE_OK, kHeader + "A \r\nB ", -1},
      {"0x1A ends the body", kHeader + "A \x1a" "abc\0", STORE_OK, kHeader + "A ", -1},
      {"0x1A in the header", std::string(30, ' ') + "\x1a" + "zzz", STORE_OK, std::string(30, ' '), -1},
      {"a NUL", kHeader + std::string("A \0 ", 4), STORE_REFUSED, "", 0},
      {"a lower-case letter", kHeader + "A a ", STORE_REFUSED, "", 'a'},
      {"a page break followed by a line break", kHeader + "A \f\nB ", STORE_OK, kHeader + "A \f\nB ", -1},
  };
  for (const Case& c : cases) {
    DocumentStore s;
    ASSERT_EQ(store_init(&s, 18, nullptr), STORE_OK);
    StoreLoad load;
    store_load_begin(&s, &load);
    // In pieces of three bytes, as a file is read in blocks.
    int rc = STORE_OK;
    // The 64-byte header is not a multiple of three, so one piece spans the header's end and the
    // body's first bytes. Loading stops at the first piece that is refused.
    for (size_t at = 0; at < c.bytes.size() && rc == STORE_OK; at += 3) {
      rc = store_load_bytes(&load, c.bytes.data() + at, static_cast<int64_t>(std::min<size_t>(3, c.bytes.size() - at)));
    }
    EXPECT_EQ(rc, c.rc) << c.name;
    if (rc == STORE_OK) {
      int64_t header = 0;
      ASSERT_EQ(store_load_end(&load, 18, &header), STORE_OK);
      // Only the first bytes are compared, because a header cut short by the end mark is filled up
      // to 64 bytes: 30 bytes are kept, yet the length is 64.
      EXPECT_EQ(whole(s).substr(0, c.kept.size()), c.kept) << c.name;
      EXPECT_EQ(store_length(&s), c.kept.size() < 64 ? 64 : static_cast<int64_t>(c.kept.size())) << c.name;
    } else {
      // After a refusal the load is not ended; the byte is read from the load itself, and the
      // store is still freed below.
      EXPECT_EQ(load.refused_byte, c.refused) << c.name;
    }
    store_free(&s);
  }
}

TEST(DocumentStore, PageCountAndLinesPerPageZero) {
  Store store(kHeader + "A \r\nB \r\nC \r\nD ", 0);
  // Lines per page 0: one page however many lines; Down stays on page 1.
  EXPECT_EQ(store_page_count(&store.s), 1);
  while (store_down(&store.s) == STORE_OK) {
  }
  EXPECT_EQ(store.s.page, 0);
  EXPECT_EQ(store.s.line, 3);
  EXPECT_EQ(store_page_start(&store.s, 1), -1);
  ASSERT_EQ(store_set_lines_per_page(&store.s, 2), STORE_OK);
  EXPECT_EQ(store.s.page, 1);
  EXPECT_EQ(store.s.line, 1);
  EXPECT_EQ(store_page_count(&store.s), 2);
  // Writes the count into the header's four digits at 54, which held "0001" from the load.
  ASSERT_EQ(store_update_page_count(&store.s), STORE_OK);
  EXPECT_EQ(whole(store.s).substr(54, 4), "0002");
}

}  // namespace
