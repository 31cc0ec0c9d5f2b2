// zoditext's bench: a generated Japanese text of about 1 MB (sentences of
// everyday prose with numbers, counters, names, Latin words and marks,
// drawn from fixed lists by a fixed-seed generator, so every run reads the
// same text), analysed by MeCab alone and translated by zoditext's rules
// through the same MeCab, each the best of five runs taken in turn (so
// that a load on the machine falls on both alike); prints both times and
// their ratio (target: 2 or less).
//
// usage: zoditext-bench KIT_DIR TEXT_OUT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "translate/translator.h"

namespace {

const char* const SUBJECTS[] = {"私は", "山田さんは", "子どもたちが", "先生は", "東京都の知事が", "国際会議で",
                                "彼女は", "日本の研究者が", "駅前の本屋で", "友だちと"};
const char* const OBJECTS[] = {"新しい本を", "三冊のノートを", "二十日の新聞を", "大きい荷物を", "NHKの番組を",
                               "電話番号を", "お茶を", "交通安全の資料を", "一万二千円の時計を", "Tシャツを"};
const char* const VERBS[] = {"読んでいる", "買いました", "見たことがある", "持ってきてください", "忘れてしまった",
                             "書き始めた", "探しているそうだ", "届けるつもりです", "比べてみたい", "選ぶことができる"};
const char* const TAILS[] = {"。", "と言った。", "のだろうか。", "、そして帰った。", "らしい。", "！", "？",
                             "（本当に）。", "「はい」と答えた。", "ようです。"};
const char* const TIMES[] = {"昨日", "2023年4月1日に", "午後三時に", "毎朝", "夏休みに", "十一月に", "5分後に",
                             "八日に", "週末に", "一人で"};

struct Rng {
  unsigned long s = 12345;
  size_t next(size_t n) {
    s = s * 6364136223846793005UL + 1442695040888963407UL;
    return static_cast<size_t>((s >> 33) % n);
  }
};

std::vector<std::string> make_text(size_t bytes) {
  Rng r;
  std::vector<std::string> lines;
  size_t total = 0;
  while (total < bytes) {
    std::string line;
    int sentences = 1 + static_cast<int>(r.next(4));
    for (int k = 0; k < sentences; ++k) {
      line += TIMES[r.next(10)];
      line += SUBJECTS[r.next(10)];
      line += OBJECTS[r.next(10)];
      line += VERBS[r.next(10)];
      line += TAILS[r.next(10)];
    }
    total += line.size() + 1;
    lines.push_back(std::move(line));
  }
  return lines;
}

double seconds_of(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return d.count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zoditext-bench KIT_DIR TEXT_OUT\n");
    return 1;
  }
  std::string kit = argv[1];
  std::vector<std::string> lines = make_text(1 << 20);
  if (FILE* f = std::fopen(argv[2], "wb")) {
    for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
  }
  static Translator t;
  std::string error;
  if (analyser_open(nullptr, &t.analyser, &error) != ANALYSER_OK) {
    std::fprintf(stderr, "zoditext-bench: MeCab: %s\n", error.c_str());
    return 1;
  }
  if (read_word_list((kit + "/zoditext.exc").c_str(), &t.kit, &error) != WORDS_OK ||
      read_reading_fixes((kit + "/zoditext.rdg").c_str(), &t.readings, &error) != READINGS_OK) {
    std::fprintf(stderr, "zoditext-bench: kit lists: %s\n", error.c_str());
    return 1;
  }
  long morphemes = 0;
  auto analyse = [&] {
    morphemes = 0;
    for (const std::string& l : lines) morphemes += analyse_only(t.analyser, l);
  };
  size_t cells = 0;
  auto translate_all = [&] {
    cells = 0;
    BrailleLine out;
    for (const std::string& l : lines) {
      LineReport report;
      if (translate_line(&t, l, &out, &report)) cells += out.size();
    }
  };
  double mecab = 1e9, translate = 1e9;
  for (int run = 0; run < 5; ++run) {
    mecab = std::min(mecab, seconds_of(analyse));
    translate = std::min(translate, seconds_of(translate_all));
  }
  std::printf("zoditext: %zu lines (1 MB) analysed by MeCab %.2f s (%ld morphemes), translated %.2f s (%zu cells): ratio %.2f (target 2 or less)\n",
              lines.size(), mecab, morphemes, translate, cells, translate / mecab);
  // One paragraph of 90 KB with no full stop and a date in its middle,
  // which the analysis must take again around the date.
  std::string paragraph;
  for (int k = 0; k < 1000; ++k) paragraph += "今日は天気がよかったので公園を散歩しながら";
  paragraph += "1日に";
  for (int k = 0; k < 500; ++k) paragraph += "花を見たり鳥の声を聞いたりして過ごした";
  double para_mecab = 1e9, para_translate = 1e9;
  for (int run = 0; run < 5; ++run) {
    para_mecab = std::min(para_mecab, seconds_of([&] { morphemes = analyse_only(t.analyser, paragraph); }));
    para_translate = std::min(para_translate, seconds_of([&] {
      BrailleLine out;
      LineReport report;
      (void)translate_line(&t, paragraph, &out, &report);
    }));
  }
  std::printf("zoditext: one paragraph of %zu KB, analysed by MeCab %.3f s, translated %.3f s: ratio %.2f\n",
              paragraph.size() / 1024, para_mecab, para_translate, para_translate / para_mecab);
  analyser_close(t.analyser);
  return 0;
}
