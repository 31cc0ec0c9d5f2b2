// zoditext: Japanese print text into braille, as a transcriber writes it.
//
//   zoditext [options] INPUT OUTPUT.zdi   a document the editor opens
//   zoditext --unicode [options] [INPUT]  one line of Unicode braille per
//                                         line of print, on standard output
//
// Options: -w CELLS and -l LINES (page format, 32 x 18), --sjis (the input
// is Shift-JIS), -k (kanji as their eight-dot groups from zodikan.dic),
// -u FILE (the user dictionary; zoditext.usr next to the program by
// default), -d FOLDER (MeCab's UniDic). Exit status 0 done, 1 failed; every
// failure is one line on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/program_path.h"
#include "translate/document_layout.h"
#include "translate/kanji_groups.h"
#include "translate/text_input.h"
#include "translate/translator.h"

namespace {

// Runs one translation from the command line to a document or to Unicode braille on standard
// output. The options are parsed and the whole input is read before the word lists, the optional
// kanji groups and the analyser are loaded into one Translator, so a mistake in the command or the
// input is reported early. Input lines are then translated in order; their cells are either laid
// out into braille lines for the document or collected as text. The document is written after the
// last line has succeeded, so an analyser failure leaves the output file untouched.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int DEFAULT_WIDTH = 32;
constexpr int DEFAULT_LINES = 18;
constexpr char USER_DICTIONARY[] = "zoditext.usr";
constexpr char KIT_WORDS[] = "zoditext.exc";
constexpr char KIT_READINGS[] = "zoditext.rdg";
constexpr char KANJI_DICTIONARY[] = "zodikan.dic";

constexpr char USAGE[] =
    "usage: zoditext [-w CELLS] [-l LINES] [--sjis] [-k] [-u FILE] [-d FOLDER] INPUT OUTPUT.zdi\n"
    "       zoditext --unicode [--sjis] [-k] [-u FILE] [-d FOLDER] [INPUT]\n";

// The pointers are null until an option or file name sets them, and then point into argv, so
// nothing here is to be freed. A null input stands for standard input, a null user for the default
// dictionary.
struct Options {
  bool unicode = false;
  bool sjis = false;
  bool kanji = false;
  int width = DEFAULT_WIDTH;
  int lines = DEFAULT_LINES;
  const char* user = nullptr;
  const char* dictionary = nullptr;
  const char* input = nullptr;
  const char* output = nullptr;
};

// Returns the failing status so that a caller can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "zoditext: %s\n", message.c_str());
  return EXIT_FAILED;
}

// Refuses an empty text, anything left after the digits ("32x") and a value outside min to max. A
// number too large for long is clamped by strtol and so fails the range test as well. On false
// *out keeps its old value.
bool number_option(const char* text, int min, int max, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < min || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

// Parses the command line; false (with the reason) when it is wrong.
bool parse_options(int argc, char** argv, Options* o, std::string* why) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop does not take it for an option or a file name. The
    // value may itself start with a dash: "-w -5" reaches the range check with -5.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        *why = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--unicode") {
      o->unicode = true;
    } else if (a == "--sjis") {
      o->sjis = true;
    } else if (a == "-k") {
      o->kanji = true;
    } else if (a == "-w" || a == "-l") {
      const char* v = value(a.c_str());
      if (!v) return false;
      int* field = a == "-w" ? &o->width : &o->lines;
      int min = a == "-w" ? LAYOUT_MIN_WIDTH : 1;
      if (!number_option(v, min, 99, field)) {
        *why = a + " takes a number from " + std::to_string(min) + " to 99, not \"" + v + "\"";
        return false;
      }
    } else if (a == "-u" || a == "-d") {
      const char* v = value(a.c_str());
      if (!v) return false;
      (a == "-u" ? o->user : o->dictionary) = v;
    } else if (a.size() > 1 && a[0] == '-') {
      *why = "unknown option " + a;
      return false;
    } else {
      (files == 0 ? o->input : o->output) = argv[i];
      if (++files > 2) {
        *why = "too many file names";
        return false;
      }
    }
  }
  // File counts are judged after the loop because --unicode may stand after the file names.
  if (!o->unicode && files != 2) {
    *why = "an input and an output file are needed";
    return false;
  }
  if (o->unicode && files > 1) {
    *why = "--unicode writes to standard output: give at most the input";
    return false;
  }
  return true;
}

// The kit's files next to the program.
std::string kit_file(const char* name) {
  char dir[PLATFORM_PATH_CAP];
  // Without a program folder the bare name is used, which is looked for in the working directory.
  if (program_dir(dir, sizeof dir) != PROG_PATH_OK) return name;
  return std::string(dir) + name;
}

// Fills the kit words, the reading fixes and the user's words in turn, stopping at the first
// failure, which is already reported on return. The two kit files are required.
int load_lists(const Options& o, Translator* t) {
  std::string error;
  std::string kit = kit_file(KIT_WORDS);
  int rc = read_word_list(kit.c_str(), &t->kit, &error);
  if (rc == WORDS_MISSING) return fail("the kit's word list " + kit + " is missing");
  if (rc != WORDS_OK) return fail(error);
  std::string readings = kit_file(KIT_READINGS);
  rc = read_reading_fixes(readings.c_str(), &t->readings, &error);
  if (rc == READINGS_MISSING) return fail("the kit's reading list " + readings + " is missing");
  if (rc != READINGS_OK) return fail(error);
  std::string user = o.user ? o.user : kit_file(USER_DICTIONARY);
  rc = read_word_list(user.c_str(), &t->user, &error);
  // A missing user dictionary is an error when -u named it; the default one may be absent, and
  // t->user then stays empty.
  if (rc == WORDS_MISSING && o.user) return fail("the user dictionary " + user + " does not exist");
  if (rc != WORDS_OK && rc != WORDS_MISSING) return fail(error);
  return EXIT_DONE;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string why;
  if (!parse_options(argc, argv, &o, &why)) {
    std::fprintf(stderr, "zoditext: %s\n%s", why.c_str(), USAGE);
    return EXIT_FAILED;
  }
  InputText input;
  int rc = read_input(o.input, o.sjis, &input);
  std::string input_name = o.input ? o.input : "standard input";
  if (rc == INPUT_UNREADABLE) return fail(input_name + " cannot be read");
  if (rc == INPUT_INVALID)
    return fail(input_name + ": line " + std::to_string(input.bad_line) + ", column " +
                std::to_string(input.bad_column) + ": not " + (o.sjis ? "Shift-JIS" : "UTF-8") +
                " text" + (o.sjis ? "" : " (try --sjis)"));
  // Caught here so that a folder or device given as the output is refused before the dictionaries
  // are loaded and the text translated.
  if (o.output && !o.unicode && file_exists(o.output) && !file_is_regular(o.output))
    return fail(std::string(o.output) + " is not a file that can be written");

  // Static, like kanji below, so both last until the program ends: t keeps a pointer to kanji once
  // -k is given.
  static Translator t;
  if (load_lists(o, &t) != EXIT_DONE) return EXIT_FAILED;
  static KanjiGroups kanji;
  if (o.kanji) {
    std::string path = kit_file(KANJI_DICTIONARY);
    if (read_kanji_groups(path.c_str(), &kanji) != KANJI_OK) return fail("the kanji dictionary " + path + " cannot be read");
    t.kanji = &kanji;
  }
  std::string error;
  rc = analyser_open(o.dictionary, &t.analyser, &error);
  if (rc == ANALYSER_NO_DICTIONARY)
    return fail("MeCab's UniDic dictionary is missing (" + error + "); install the Debian package " +
                ANALYSER_DICTIONARY_PACKAGE);
  if (rc != ANALYSER_OK) return fail("MeCab cannot start: " + error);

  std::vector<BrailleLine> lines;
  std::string out;
  int status = EXIT_DONE;
  // A failed line leaves the loop by break rather than return, so that the analyser is still
  // closed below.
  for (size_t i = 0; i < input.lines.size(); ++i) {
    BrailleLine cells;
    LineReport report;
    if (!translate_line(&t, input.lines[i], &cells, &report)) {
      status = fail("the analyser failed on line " + std::to_string(i + 1));
      break;
    }
    // Characters without braille are reported and the run goes on; they do not change the exit
    // status.
    if (report.unread > 0)
      std::fprintf(stderr, "zoditext: line %zu: %d character(s) with no braille left out, the first \"%s\"\n", i + 1,
                   report.unread, report.first_unread.c_str());
    if (o.unicode) {
      out += unicode_braille(cells);
      out += '\n';
      // Text goes out in blocks of at least 64 KB, which bounds the memory held for a long input.
      // The results of these writes are not looked at here, because the stream remembers an error
      // until the check at the end.
      if (out.size() >= 65536) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    } else {
      // Adds to the lines of the paragraphs before it; the page length comes in later, when the
      // whole document is built.
      layout_paragraph(cells, o.width, &lines);
    }
  }
  analyser_close(t.analyser);
  if (status != EXIT_DONE) return status;
  if (o.unicode) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The flush brings out errors that show only when buffered output is really written, such as a
    // full disk; ferror finds those of the earlier blocks.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("standard output cannot be written");
    return EXIT_DONE;
  }
  std::string doc = document_bytes(lines, o.width, o.lines);
  if (write_document(o.output, doc) != WRITE_OK)
    return fail(std::string(o.output) + " cannot be written; it is left as it was");
  return EXIT_DONE;
}
