// Counter readings (see counters.h).
#include "translate/counters.h"

#include "translate/numbers.h"

namespace {

// Readings by the last digit of the number, 0 to 9.
struct ByDigit {
  const char* counter;
  const char* kana[10];
};
constexpr ByDigit BY_DIGIT[] = {
    {"分", {"プン", "プン", "フン", "プン", "プン", "フン", "プン", "フン", "プン", "フン"}},
    {"本", {"ポン", "ポン", "ホン", "ボン", "ホン", "ホン", "ポン", "ホン", "ポン", "ホン"}},
    {"匹", {"ピキ", "ピキ", "ヒキ", "ビキ", "ヒキ", "ヒキ", "ピキ", "ヒキ", "ピキ", "ヒキ"}},
    {"杯", {"パイ", "パイ", "ハイ", "バイ", "ハイ", "ハイ", "パイ", "ハイ", "パイ", "ハイ"}},
    {"泊", {"パク", "パク", "ハク", "パク", "ハク", "ハク", "パク", "ハク", "パク", "ハク"}},
    {"発", {"パツ", "パツ", "ハツ", "パツ", "ハツ", "ハツ", "パツ", "ハツ", "パツ", "ハツ"}},
    {"歩", {"ポ", "ポ", "ホ", "ポ", "ホ", "ホ", "ポ", "ホ", "ポ", "ホ"}},
    {"階", {"カイ", "カイ", "カイ", "ガイ", "カイ", "カイ", "カイ", "カイ", "カイ", "カイ"}},
    {"軒", {"ケン", "ケン", "ケン", "ゲン", "ケン", "ケン", "ケン", "ケン", "ケン", "ケン"}},
    {"足", {"ソク", "ソク", "ソク", "ゾク", "ソク", "ソク", "ソク", "ソク", "ソク", "ソク"}},
};

}  // namespace

const char* counter_kana(std::string_view number, std::string_view counter) {
  std::string digits = number_digits(number);
  if (digits.empty()) return nullptr;
  int last = digits.back() - '0';
  long value = digits.size() <= 9 ? std::stol(digits) : -1;
  for (const ByDigit& c : BY_DIGIT)
    if (counter == c.counter) return c.kana[last];
  // Native readings: ひとり, ふたり; the days of the month with か.
  if (counter == "人") return value == 1 || value == 2 ? "リ" : "ニン";
  if (counter == "日") {
    bool ka = (value >= 2 && value <= 10) || value == 14 || value == 20 || value == 24;
    return ka ? "カ" : "ニチ";
  }
  if (counter == "つ" || counter == "ツ") return value >= 1 && value <= 9 ? "ツ" : nullptr;
  return nullptr;
}
