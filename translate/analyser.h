// The morphological analyser: MeCab with Debian's UniDic, through MeCab's
// C++ API. A line of UTF-8 text becomes its morphemes (UniDic's short
// units) with the fields the braille rules read: part of speech, conjugation,
// the kana of the spelling and of the pronunciation, the lemma.
//
// Spans that the caller has already recognised (numbers, Latin words,
// addresses, user dictionary words) are handed in as constraints: where
// MeCab's own analysis of the line cuts one up or runs across its edge, the
// few morphemes around it are analysed again with the span kept as one
// morpheme.
//
// State owned: the MeCab model, tagger and lattice of one Analyser, and the
// fields of the dictionary words it has read, by their feature's address
// (created by analyser_open, freed by analyser_close). Calls MeCab only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// UniDic's usual place in Debian (package unidic-mecab).
constexpr char ANALYSER_DEFAULT_DICTIONARY[] = "/var/lib/mecab/dic/unidic";
constexpr char ANALYSER_DICTIONARY_PACKAGE[] = "unidic-mecab";

constexpr int ANALYSER_OK = 0;
constexpr int ANALYSER_NO_DICTIONARY = -1;  // the folder has no UniDic system dictionary
constexpr int ANALYSER_FAILED = -2;         // MeCab could not start (message in error)

// The fields point into the analysed line and into MeCab's dictionary (or
// the constraint's feature): valid until the next analyse_line.
struct Morpheme {
  std::string_view surface;
  size_t begin = 0;             // byte offset in the line
  std::string_view pos[4];      // pos1-pos4: 名詞,普通名詞,一般,...
  std::string_view ctype;       // conjugation type: 五段-カ行, サ行変格, ...
  std::string_view cform;       // conjugated form: 連用形-一般, ...
  std::string_view lemma;
  std::string_view orth_base;   // the dictionary form as spelled
  std::string_view kana;        // the spelling in katakana (現代仮名遣い)
  std::string_view pron;        // the pronunciation in katakana (long vowels as ー)
  std::string_view goshu;       // word origin: 和, 漢, 外, 混, 固, 記号
  std::string_view itype;       // change at the word's start: カ濁 (a voiced form exists)
  std::string_view iform;       // the form used: 基本形, 濁音形
  bool unknown = false;         // not in the dictionary
};

// A span to keep as one morpheme: bytes [begin, end) (no blank at either
// end) with a UniDic-like feature ("名詞,数詞,*,*,*,*"), which must outlive
// the analysis. Spans come in order and do not overlap.
struct SpanConstraint {
  size_t begin;
  size_t end;
  const char* feature;
};

struct Analyser;

// Opens MeCab on the dictionary folder (nullptr or "": the default).
[[nodiscard]] int analyser_open(const char* dictionary, Analyser** out, std::string* error);
void analyser_close(Analyser* a);

// Analyses one line (no line break in it), which must stay unchanged while
// the morphemes are read. False when MeCab fails.
[[nodiscard]] bool analyse_line(Analyser* a, const std::string& line, const std::vector<SpanConstraint>& spans,
                                std::vector<Morpheme>* out);

// MeCab alone over a line, for the benchmark's reference: the morpheme count.
long analyse_only(Analyser* a, const std::string& line);
