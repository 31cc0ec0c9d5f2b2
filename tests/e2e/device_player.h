// The braille device played by an end-to-end test: it listens where the
// editor's COM1 connects (ZODI_COM1=unix:PATH), follows the cells and cursor
// the editor sends, and presses the device's keys, through the simulator's
// own protocol code. Also reads texts of the kit's message catalogue, so a
// test can wait for a message by its number rather than by its wording.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/devsim/device_wire.h"
#include "tools/devsim/sim_link.h"

namespace device_e2e {

constexpr int kWaitMs = 8000;

// Cells as a document holds them: each character a cell, followed by a blank
// second character ("ABC" gives "A B C ").
inline std::string cells(const std::string& chars) {
  std::string s;
  for (char c : chars) {
    s += c;
    s += ' ';
  }
  return s;
}

// A display of width cells showing text (cell characters, two per cell),
// padded with blank cells.
inline std::string padded(const std::string& text, int width = 40) {
  std::string s = text.substr(0, static_cast<size_t>(2 * width));
  s.resize(static_cast<size_t>(2 * width), ' ');
  return s;
}

class DevicePlayer {
 public:
  explicit DevicePlayer(const std::string& socket_path) : path_(socket_path) {
    sim_display_reset(&display_);
    sim_receiver_reset(&receiver_);
    listen_fd_ = sim_listen(path_.c_str());
  }
  ~DevicePlayer() {
    sim_close(link_fd_);
    sim_close(listen_fd_);
  }
  DevicePlayer(const DevicePlayer&) = delete;
  DevicePlayer& operator=(const DevicePlayer&) = delete;

  bool listening() const { return listen_fd_ >= 0; }
  // The dot layout the editor sends in (its -k= option).
  void set_layout(int layout) { layout_ = layout; }
  bool connected() const { return link_fd_ >= 0; }
  const SimDisplay& display() const { return display_; }

  // Waits for the editor to open the line, pumping its screen meanwhile.
  bool accept(zodi_test::PtyRunner* editor, int timeout_ms = kWaitMs) {
    for (int waited = 0; waited < timeout_ms && link_fd_ < 0; waited += 20) {
      link_fd_ = sim_accept(listen_fd_, 20);
      editor->pump(0);
    }
    return link_fd_ >= 0;
  }

  // Reads what the editor sent within ms. False when the line has closed.
  bool pump(int ms) {
    if (link_fd_ < 0) return false;
    uint8_t buf[1024];
    int n = sim_read(link_fd_, buf, sizeof buf, ms);
    if (n < 0) {
      sim_close(link_fd_);
      link_fd_ = -1;
      return false;
    }
    if (n > 0) {
      sim_receive(&receiver_, &display_, buf, n);
      raw_.insert(raw_.end(), buf, buf + n);
    }
    return true;
  }

  // Every byte the editor sent, as it came.
  const std::vector<uint8_t>& raw() const { return raw_; }

  // The display's cells as cell characters.
  std::string text() const {
    char out[2 * SIM_DISPLAY_CAP + 1];
    sim_display_text(&display_, layout_, out);
    return out;
  }

  // Waits until the display shows text (the whole display, cell characters)
  // and, when cursor >= 0, the cursor at that cell.
  ::testing::AssertionResult wait_display(zodi_test::PtyRunner* editor, const std::string& want,
                                          int cursor = -1, int timeout_ms = kWaitMs) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      if (text() == want && (cursor < 0 || display_.cursor == cursor))
        return ::testing::AssertionSuccess();
      editor->pump(0);
      if (!pump(10) && link_fd_ < 0) break;
    }
    return ::testing::AssertionFailure()
           << "display [" << text() << "] cursor " << display_.cursor << ", wanted [" << want
           << "] cursor " << cursor;
  }

  // Waits until the display shows something that contains part.
  ::testing::AssertionResult wait_display_contains(zodi_test::PtyRunner* editor,
                                                   const std::string& part,
                                                   int timeout_ms = kWaitMs) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      if (text().find(part) != std::string::npos) return ::testing::AssertionSuccess();
      editor->pump(0);
      if (!pump(10) && link_fd_ < 0) break;
    }
    return ::testing::AssertionFailure() << "display [" << text() << "] lacks [" << part << "]";
  }

  // Waits until the editor closes the line (its end).
  bool wait_closed(zodi_test::PtyRunner* editor, int timeout_ms = kWaitMs) {
    for (int waited = 0; waited < timeout_ms && link_fd_ >= 0; waited += 10) {
      editor->pump(0);
      pump(10);
    }
    return link_fd_ < 0;
  }

  // Presses a device key: one key packet.
  void press(uint8_t group, uint8_t code, uint8_t extra = 0) {
    uint8_t packet[SIM_KEY_PACKET_LEN];
    sim_key_packet(DeviceEvent{group, code, extra}, packet);
    ASSERT_GE(link_fd_, 0) << "the editor has not opened the line";
    ASSERT_EQ(sim_write(link_fd_, packet, SIM_KEY_PACKET_LEN), 0);
  }
  // A chord of the braille keys: dots as digits ("124").
  void chord(const std::string& dots) {
    uint8_t mask = 0;
    for (char d : dots) mask = static_cast<uint8_t>(mask | (1u << (d - '1')));
    press(DEVICE_GROUP_BRAILLE, sim_dotbyte_of(mask));
  }
  void enter() { press(DEVICE_GROUP_BRAILLE, DEVICE_KEY_ENTER); }
  void esc() { press(DEVICE_GROUP_COMMAND, DEVICE_CMD_ESC); }
  void cursor_key(uint8_t code) { press(DEVICE_GROUP_CURSOR, code); }
  void pan(uint8_t extra) { press(DEVICE_GROUP_FUNCTION, 0, extra); }
  void route(int key) { press(DEVICE_GROUP_ROUTING, static_cast<uint8_t>(key)); }

 private:
  std::string path_;
  int listen_fd_ = -1;
  int link_fd_ = -1;
  int layout_ = SIM_LAYOUT_DOTBYTE;
  SimDisplay display_;
  SimReceiver receiver_;
  std::vector<uint8_t> raw_;
};

// The editor on document doc, with its base in folder and COM1 joined to
// the device's socket without pacing.
inline zodi_test::RunOptions editor_options(const zodi_test::EditorFolder& folder,
                                            const std::string& doc, const std::string& socket) {
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {doc};
  o.env = {{"ZODI_BASE", folder.base()}, {"ZODI_COM1", "unix:" + socket}, {"ZODI_COM1_PACE", "0"}};
  return o;
}

// Message n of the catalogue in folder (the section after "#99"), as UTF-8,
// with its line end and ".CR" tail removed.
inline std::string catalogue_message(const std::string& catalogue_path, int n) {
  std::string all = zodi_test::read_file(catalogue_path);
  size_t pos = 0;
  bool in_list = false;
  int index = 0;
  std::string found;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;
    if (!in_list) {
      in_list = line.size() >= 3 && line[0] == '#' && std::atoi(line.c_str() + 1) == 99;
      continue;
    }
    if (index++ == n) {
      found = line;
      break;
    }
  }
  size_t cr = found.find(".CR");
  if (cr != std::string::npos) found = found.substr(0, cr + 1);
  // Shift-JIS to UTF-8.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return found;
  std::string out(found.size() * 3 + 4, '\0');
  char* in = found.data();
  size_t in_left = found.size();
  char* o = out.data();
  size_t o_left = out.size();
  iconv(cd, &in, &in_left, &o, &o_left);
  iconv_close(cd);
  out.resize(out.size() - o_left);
  return out;
}

// The plain text of a message as the screen shows it in one piece: its
// longest stretch between escape sequences or, with a value, the stretch
// holding its first conversion with the value put in.
inline std::string message_text(const std::string& catalogue_path, int n,
                                const std::string& value = "") {
  std::string m = catalogue_message(catalogue_path, n);
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] != '\x1b') {
      parts.back() += m[i];
      continue;
    }
    // Skip the sequence up to its final letter.
    while (i + 1 < m.size() && !std::isalpha(static_cast<unsigned char>(m[i + 1]))) ++i;
    ++i;
    parts.emplace_back();
  }
  std::string best;
  for (std::string& part : parts) {
    size_t conv = part.find('%');
    if (!value.empty()) {
      if (conv == std::string::npos) continue;
      size_t end = conv + 1;
      while (end < part.size() && std::strchr("-+ #0123456789.l", part[end])) ++end;
      best = part.substr(0, conv) + value + part.substr(end + 1 <= part.size() ? end + 1 : end);
      break;
    }
    // Without a value, the longest piece between conversions.
    for (size_t from = 0; from <= part.size();) {
      size_t to = part.find('%', from);
      if (to == std::string::npos) to = part.size();
      if (to - from > best.size()) best = part.substr(from, to - from);
      from = to + 1;
      while (from < part.size() && std::strchr("-+ #0123456789.lds", part[from])) ++from;
    }
  }
  size_t a = best.find_first_not_of(' ');
  size_t b = best.find_last_not_of(" \n");
  return a == std::string::npos ? std::string() : best.substr(a, b - a + 1);
}

}  // namespace device_e2e
