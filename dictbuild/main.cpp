// zodimkd: builds zodi.dic and zodikey.dic in the current directory from
// zodi.da1, zodi.da2 and zodi.ke1. No arguments. Progress texts are
// Shift-JIS, printed through the console layer.
#include "dictbuild/dictionary_builder.h"
#include "platform/console_out.h"
#include "platform/file.h"

#include <cstdio>

namespace {

// The builder's own texts, in Shift-JIS.
// "%sから%sを作成します。\n"
const char TEXT_START[] = "%s\x82\xa9\x82\xe7%s\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb7\x81" "B\n";
// "%d件のデータを登録しました。\n"
const char TEXT_COUNT[] = "%d\x8c\x8f\x82\xcc\x83" "f\x81[\x83^\x82\xf0\x93o\x98^\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\n";
// "ファイル %s がオープンできません。\n"
const char TEXT_OPEN_FAILED[] = "\x83t\x83@\x83" "C\x83\x8b %s \x82\xaa\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "ファイル %s に書き込めません。\n"
const char TEXT_WRITE_FAILED[] = "\x83t\x83@\x83" "C\x83\x8b %s \x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "警告: %s が %ld バイトになりました。ほかのプログラムが読めるのは 1023 バイトまでです。\n"
const char TEXT_TOO_LARGE[] =
    "\x8cx\x8d\x90: %s \x82\xaa %ld \x83o\x83" "C\x83g\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81" "B"
    "\x82\xd9\x82\xa9\x82\xcc\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xaa\x93\xc7\x82\xdf\x82\xe9\x82\xcc\x82\xcd 1023 "
    "\x83o\x83" "C\x83g\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B\n";
// "警告: %s の %ld 行目の点の並びが順番どおりではありません。\n"
const char TEXT_UNORDERED[] =
    "\x8cx\x8d\x90: %s \x82\xcc %ld \x8ds\x96\xda\x82\xcc\x93_\x82\xcc\x95\xc0\x82\xd1\x82\xaa\x8f\x87\x94\xd4\x82\xc7"
    "\x82\xa8\x82\xe8\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
const char TEXT_END[] = "End.\n";

const char DA1[] = "zodi.da1";
const char DA2[] = "zodi.da2";
const char KE1[] = "zodi.ke1";
const char DIC[] = "zodi.dic";
const char KEYDIC[] = "zodikey.dic";

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;

FILE* open_or_report(const char* name, const char* mode) {
  FILE* f = dos_fopen(name, mode);
  if (!f) console_printf(TEXT_OPEN_FAILED, name);
  return f;
}

// Ends a pass that could not write its result: the file stays as far as it got.
int write_failed(const char* name) {
  console_printf(TEXT_WRITE_FAILED, name);
  return EXIT_FAILED;
}

// Opens the files of one pass in order; the first that fails is reported
// and the ones already open are closed.
bool open_in_order(const char* const* names, const char* const* modes, FILE** files, int count) {
  for (int i = 0; i < count; i++) {
    files[i] = open_or_report(names[i], modes[i]);
    if (files[i]) continue;
    while (--i >= 0) fclose(files[i]);
    return false;
  }
  return true;
}

// Closes a pass's sources and its result; the pass's result code decides.
// A source that opened but cannot be read (a folder, say) is reported as
// one that cannot be opened.
int finish_pass(int rc, FILE** sources, const char* const* source_names, int count, FILE* result,
                const char* result_name) {
  for (int i = 0; i < count; i++) {
    if (rc == BUILD_READ_FAILED && ferror(sources[i])) console_printf(TEXT_OPEN_FAILED, source_names[i]);
    fclose(sources[i]);
  }
  if (fclose(result) != 0 || rc == BUILD_WRITE_FAILED) return write_failed(result_name);
  return rc == BUILD_OK ? EXIT_DONE : EXIT_FAILED;
}

int build_dic() {
  const char* const names[] = {DA1, DA2, DIC};
  const char* const modes[] = {"rb", "rb", "wb"};
  FILE* f[3];
  if (!open_in_order(names, modes, f, 3)) return EXIT_FAILED;
  long count = 0;
  console_printf(TEXT_START, DA1, DIC);
  int rc = build_cell_table(f[0], f[2], &count);
  if (rc == BUILD_OK) {
    console_printf(TEXT_COUNT, static_cast<int>(count));
    rewind(f[0]);
    long unordered = first_unordered_cell_line(f[0]);
    if (unordered > 0) console_printf(TEXT_UNORDERED, DA1, unordered);
    console_printf(TEXT_START, DA2, DIC);
    rc = build_pair_table(f[1], f[2], &count);
  }
  if (rc == BUILD_OK) console_printf(TEXT_COUNT, static_cast<int>(count));
  long size = ftell(f[2]);
  rc = finish_pass(rc, f, names, 2, f[2], DIC);
  if (rc == EXIT_DONE && size > CELL_DICT_FILE_MAX) console_printf(TEXT_TOO_LARGE, DIC, size);
  return rc;
}

int build_keydic() {
  const char* const names[] = {KE1, KEYDIC};
  const char* const modes[] = {"rb", "wb"};
  FILE* f[2];
  if (!open_in_order(names, modes, f, 2)) return EXIT_FAILED;
  long count = 0;
  console_printf(TEXT_START, KE1, KEYDIC);
  int rc = build_key_table(f[0], f[1], &count);
  if (rc == BUILD_OK) console_printf(TEXT_COUNT, static_cast<int>(count));
  return finish_pass(rc, f, names, 1, f[1], KEYDIC);
}

}  // namespace

int main() {
  int rc = build_dic();
  if (rc == EXIT_DONE) rc = build_keydic();
  if (rc == EXIT_DONE) console_printf("%s", TEXT_END);
  console_flush();
  return rc;
}
