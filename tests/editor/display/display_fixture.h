// Shared set-up of the display tests: a small CellTable and PairTable in the
// editor's cell dictionary area, clean display state, screen output and
// device bytes captured, and Shift-JIS text turned into UTF-8 for readable
// expectations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/console_out.h"

namespace display_test {

// North American Braille ASCII, indexed by six-dot pattern.
constexpr char kBrailleAscii[65] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

inline std::string& screen() {
  static std::string s;
  return s;
}
inline std::vector<uint8_t>& device_bytes() {
  static std::vector<uint8_t> b;
  return b;
}
// Bytes the device sink still accepts; -1 for no limit.
inline int& device_room() {
  static int room = -1;
  return room;
}

inline int capture_room() { return device_room() < 0 ? 1 << 20 : device_room(); }

inline void capture_screen(const char* bytes, size_t n) { screen().append(bytes, n); }
inline int capture_device(uint8_t byte) {
  if (device_room() == 0) return 1;
  if (device_room() > 0) device_room()--;
  device_bytes().push_back(byte);
  return 0;
}

// Shift-JIS to UTF-8, as the console would show it.
inline std::string utf8(const std::string& sjis) {
  SjisTranscoder t;
  sjis_transcoder_reset(&t);
  std::string out(SJIS_UTF8_MAX_GROWTH * (sjis.size() + 1), '\0');
  size_t n = sjis_to_utf8(&t, sjis.data(), sjis.size(), out.data(), out.size());
  n += sjis_transcoder_finish(&t, out.data() + n, out.size() - n);
  out.resize(n);
  return out;
}

// Display forms (Shift-JIS) of the fixture's cells. Cells not listed show "・".
struct Form {
  char cell;
  const char* sjis;
};
constexpr Form kForms[] = {
    {' ', "  "},          {'A', "\x82\xA0"},  // あ
    {'B', "\x82\xA2"},    // い
    {'C', "\x82\xA4"},    // う
    {'D', "\x82\xE9"},    // る
    {'I', "\x82\xA8"},    // お
    {'J', "\x82\xEB"},    // ろ
    {'K', "\x82\xC8"},    // な
    {'*', "\x82\xA9"},    // か
    {'"', "\x81\xA1"},    // ■ (voicing prefix)
    {'@', "\x81\x9F"},    // ◆ (contraction prefix)
    {'#', "\x81\xA1"},    // ■ (number sign)
    {';', "\x81\xA1"},    // ■ (letter sign)
    {'8', "\x81\x9F"},    // ◆ (quotation open)
    {'0', "\x82\xF1"},    // ん
    {'1', "\x82\xC1"},    // っ
    {'7', "\x81\x69"},    // （
    {'-', "\x81\x75"},    // 「
    {',', "\x81\x9F"},    // ◆ (capital sign)
};
constexpr char kMissingCell = '=';  // pattern 63 has no entry in the fixture

// Fills the CellTable (every pattern but 63) and the PairTable: ■ か
// becomes が and two spaces; ◆ か becomes きゃ.
inline void load_fixture_tables() {
  std::memset(cell_dictionary, 0, sizeof cell_dictionary);
  for (int p = 0; p < 63; p++) {
    unsigned char* e = cell_dictionary + 4 * p;
    e[0] = static_cast<unsigned char>(p);
    e[1] = static_cast<unsigned char>(kBrailleAscii[p]);
    e[2] = 0x81;
    e[3] = 0x45;  // ・
    for (const Form& f : kForms) {
      if (f.cell == kBrailleAscii[p]) {
        e[2] = static_cast<unsigned char>(f.sjis[0]);
        e[3] = static_cast<unsigned char>(f.sjis[1]);
      }
    }
  }
  const char pairs[] =
      "\x81\xA1\x82\xA9" "\x82\xAA  "           // ■か -> が
      "\x81\x9F\x82\xA9" "\x82\xAB\x82\xE1";    // ◆か -> きゃ
  std::memcpy(cell_dictionary + 256, pairs, sizeof pairs - 1);
  cell_dictionary_length = 256 + static_cast<int>(sizeof pairs - 1) + 8;
}

// Puts line text (cells, a break, then the NUL) into line_buffer.
inline void set_line(const std::string& cells) {
  ASSERT_LT(cells.size(), LINE_BUFFER_CAP);
  std::memset(line_buffer, 0, LINE_BUFFER_CAP);
  std::memcpy(line_buffer, cells.data(), cells.size());
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    load_fixture_tables();
    screen().clear();
    device_bytes().clear();
    device_room() = -1;
    set_screen_writer(capture_screen);
    set_device_byte_sink(capture_device);
    set_device_room(capture_room);
  }
  void TearDown() override {
    set_screen_writer(nullptr);
    set_device_byte_sink(nullptr);
    if (kanji_file != nullptr) std::fclose(kanji_file);
    kanji_file = nullptr;
    reset_editor();
  }
  // Translates the line and gives the display text in UTF-8.
  std::string shown(const std::string& cells) {
    set_line(cells);
    translate_line();
    return utf8(display_text);
  }
  // A kanji dictionary with the given bytes, opened as the editor opens it.
  void use_kanji_dictionary(const std::string& bytes) {
    if (kanji_file != nullptr) std::fclose(kanji_file);
    kanji_file = std::tmpfile();
    ASSERT_NE(kanji_file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), kanji_file);
    std::fflush(kanji_file);
    ASSERT_EQ(load_kanji_dictionary(kanji_file), KANJI_DICT_OK);
  }
};

}  // namespace display_test
