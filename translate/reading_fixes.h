// Readings the analyser gives that braille does not use: UniDic often
// picks a formal or colloquial reading (私 ワタクシ, 本当 ホント, 日本
// ニッポン) where a transcriber reads the common one. The kit's list
// (zoditext.rdg, UTF-8) has one fix a line:
//
//     print form   the analyser's kana   the kana to write    # comment
//
// A fix applies to a morpheme with that print and that kana, anywhere in
// a word (日本 in 日本語 too). Where the print form is a verb's or an
// adjective's dictionary form (解ける ホドケ トケ), the fix applies to each
// of its forms whose kana starts with the analyser's kana, that start
// replaced (解けなかった ホドケ... is written トケ...).
//
// State owned: the fixes of one ReadingFixes. Calls platform/file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ReadingFix {
  std::string from;  // the analyser's kana
  std::string to;    // the kana to write
};

struct ReadingFixes {
  std::map<std::string, std::vector<ReadingFix>, std::less<>> by_print;
};

constexpr int READINGS_OK = 0;
constexpr int READINGS_MISSING = 1;
constexpr int READINGS_BAD = -1;

[[nodiscard]] int read_reading_fixes(const char* path, ReadingFixes* out, std::string* error);
[[nodiscard]] int parse_reading_fixes(const std::string& text, const char* name, ReadingFixes* out, std::string* error);

// The kana to write for a morpheme (its print, its dictionary form as
// spelled, its kana) into out; false when no fix applies.
bool reading_fix(const ReadingFixes& fixes, std::string_view print, std::string_view base, std::string_view kana,
                 std::string* out);
