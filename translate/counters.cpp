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
  // 一万, 三億: the number ends in its unit.
  bool ends_in_unit = digits.empty() && is_number_text(number);
  if (digits.empty() && !ends_in_unit) return nullptr;
  int last = ends_in_unit ? 0 : digits.back() - '0';
  long value = !ends_in_unit && digits.size() <= 9 ? std::stol(digits) : -1;
  // Thousands and 万 end in ン as 三 does: 千本 センボン, 一万匹 イチマンビキ.
  bool like_three = ends_in_unit || (digits.size() >= 4 && digits.ends_with("000"));
  for (const ByDigit& c : BY_DIGIT)
    if (counter == c.counter) return c.kana[like_three ? 3 : last];
  if (ends_in_unit) return nullptr;
  // Native readings: ひとり, ふたり; the days of the month with か.
  if (counter == "人") return value == 1 || value == 2 ? "リ" : "ニン";
  if (counter == "日") {
    bool ka = (value >= 2 && value <= 10) || value == 14 || value == 20 || value == 24;
    return ka ? "カ" : "ニチ";
  }
  if (counter == "つ" || counter == "ツ") return value >= 1 && value <= 9 ? "ツ" : nullptr;
  return nullptr;
}
