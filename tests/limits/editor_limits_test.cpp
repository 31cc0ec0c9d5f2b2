// The editor at its limits, run as a user runs it: every numeric option at
// extreme values, document names and paths at and beyond their capacity,
// and documents of 9,999 and 10,000 pages. Each run must end normally
// (exit 0; under the sanitizers any overflow ends it otherwise) and leave
// the document as it was unless it was saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

const std::string kDoc = make_document("B C \r\nD E \r\n\x0C" "F ");

// Keys through the screens the options steer: cell entry (typing, moving,
// joining), the main screen, the settings screen, then the end, answered
// with Esc whenever asked.
int drive_and_end(EditorSession& s) {
  const std::vector<std::string> script = {"f.",        keys::kRight, "ff.",         keys::kDown,
                                           keys::kEnd,  keys::kDel,   keys::kTab,    keys::kDown,
                                           keys::kPgDn, keys::kCtrlEnd, keys::F(5), keys::kDown,
                                           keys::kRight, keys::kEsc};
  for (const std::string& k : script) {
    s.type(k);
    s.run().pump(5);
  }
  for (int i = 0; i < 6 && s.run().running(); ++i) {
    s.type(keys::kEsc);
    s.run().pump(40);
  }
  return s.finish(3000);
}

TEST(OptionLimits, EveryNumericOptionAtExtremeValuesRunsAndEnds) {
  const char* options[] = {"-a=", "-b=", "-d=", "-g=", "-i=", "-k=", "-l=", "-m=",
                           "-p=", "-q=", "-s=", "-x=", "-y=", "-z="};
  const char* values[] = {"-32768", "-1", "0", "128", "32767", "99999999999"};
  for (const char* o : options) {
    // The page layout options shape a new document's header.
    bool layout = std::string(o) == "-m=" || std::string(o) == "-p=" || std::string(o) == "-q=";
    for (const char* v : values) {
      for (bool fresh : {false, true}) {
        if (fresh && !layout) continue;
        SCOPED_TRACE(std::string(o) + v + (fresh ? " on a new document" : ""));
        EditorSession s;
        s.configure({std::string(o) + v});
        std::string doc = s.folder().file("book.zdi");
        if (!fresh) write_file(doc, kDoc);
        ASSERT_TRUE(s.start({"book.zdi"}));
        // A new document's header holds widths of 0 to 99 only: with any
        // other the header is refused and the editor cannot start.
        bool header_refused = fresh && std::string(o) != "-q=" && std::string(v) != "0";
        EXPECT_EQ(drive_and_end(s), header_refused ? 1 : 0);
        if (!fresh) {
          EXPECT_EQ(read_file(doc), kDoc);
        }
      }
    }
  }
}

// A folder path of exactly n bytes under base, made of nested folders.
std::string nested_path(const std::string& base, size_t n) {
  std::string p = base;
  while (p.size() + 1 < n) {
    size_t room = n - p.size() - 1;
    std::string part(room > 200 ? 200 : room, 'd');
    if (room > 200 && room - 200 < 2) part.resize(room - 2);  // leave room for one more part
    p += "/" + part;
    mkdir(p.c_str(), 0755);
  }
  return p;
}

TEST(NameLimits, DocumentNamesAtAndBeyondTheirCapacity) {
  struct Case {
    size_t length;  // of the whole document path
    bool opens;
  } cases[] = {{63, true}, {64, true}, {1000, true}, {1023, true}, {1024, false}, {1500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("a path of " + std::to_string(c.length) + " bytes");
    EditorSession s;
    std::string base = s.folder().path();
    ASSERT_LT(base.size() + 12, 63u) << "the temporary folder's path is too long for the 63-byte case";
    std::string folder = nested_path(base, c.length - 9);
    std::string doc = folder + "/book.zdi";
    ASSERT_EQ(doc.size(), c.length);
    ASSERT_TRUE(s.start({doc}));
    if (c.opens) {
      ASSERT_TRUE(s.wait_for(kit_message(2)));
      // A new document gets its header at once.
      EXPECT_EQ(read_file(doc).size(), 64u);
      s.type(keys::kEsc);
    } else {
      EXPECT_TRUE(s.wait_for(kit_message(13)));
    }
    EXPECT_EQ(s.finish(), c.opens ? 0 : 1);
    EXPECT_EQ(zodi_test::file_exists(doc), c.opens);
  }
}

// Documents of 9,999 and 10,000 pages: the editor walks to the end, and a
// save writes the page count, at most 9999, without touching the body.
TEST(PageLimits, TheLastPagesOfVeryLongDocuments) {
  for (int pages : {9999, 10000}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    std::string body;
    for (int i = 1; i < pages; ++i) body += "A \x0C";
    body += "B ";
    EditorSession s;
    std::string doc = s.folder().file("book.zdi");
    write_file(doc, make_document(body));
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type(keys::kCtrlEnd);
    s.type(keys::F(8));
    ASSERT_TRUE(s.wait_for(kit_message(8)));
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
    std::string saved = read_file(doc);
    ASSERT_EQ(saved.size(), 64 + body.size());
    EXPECT_EQ(saved.substr(54, 4), "9999");
    EXPECT_EQ(saved.substr(64), body);
  }
}

}  // namespace
