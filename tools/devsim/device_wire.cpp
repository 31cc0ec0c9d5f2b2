// The device's side of the packet protocol.
#include "tools/devsim/device_wire.h"

#include <cstring>

namespace {

// North American Braille ASCII, indexed by the six-dot pattern (bit k is
// dot k+1): the cell characters the kit's documents use.
const char BRAILLE_ASCII[65] =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// Bit of each dot 1 to 8 in the two layouts.
const uint8_t DOTBYTE_BIT[8] = {1, 2, 3, 5, 6, 7, 0, 4};
const uint8_t COLUMN_BIT[8] = {0, 1, 2, 4, 5, 6, 3, 7};

const uint8_t* layout_bits(int layout) {
  return layout == SIM_LAYOUT_DOTBYTE ? DOTBYTE_BIT : COLUMN_BIT;
}

void apply_packet(const SimReceiver* r, SimDisplay* d) {
  if (r->header[2] == DEVICE_CMD_CELLS) {
    std::memcpy(d->cells, r->data, static_cast<size_t>(r->data_len));
    d->width = r->data_len;
    d->cells_packets++;
  } else {
    d->cursor = r->data[0];
    d->cursor_dots = r->data[1];
    d->cursor_packets++;
  }
}

// A header the simulator acts on: cells with up to SIM_DISPLAY_CAP bytes,
// or the two-byte cursor packet.
bool known_header(const uint8_t h[DEVICE_HEADER_SIZE], int* length) {
  *length = h[4] | (h[5] << 8);
  if (h[0] != 0xFF || h[1] != 0xFF || h[3] != 0x00) return false;
  if (h[2] == DEVICE_CMD_CELLS) return *length <= SIM_DISPLAY_CAP;
  if (h[2] == DEVICE_CMD_CURSOR) return *length == 2;
  return false;
}

// Drops the first byte of a held header that cannot start a packet, keeping
// the rest, so that the reader finds the next FF FF.
void resync(SimReceiver* r) {
  r->stray_bytes++;
  std::memmove(r->header, r->header + 1, static_cast<size_t>(r->header_len - 1));
  r->header_len--;
}

}  // namespace

void sim_key_packet(DeviceEvent e, uint8_t out[SIM_KEY_PACKET_LEN]) {
  std::memcpy(out, DEVICE_KEYS_HEADER, DEVICE_HEADER_SIZE);
  out[6] = e.group;
  out[7] = e.code;
  out[8] = e.extra;
}

void sim_display_reset(SimDisplay* d) {
  std::memset(d, 0, sizeof *d);
  d->cursor = -1;
}

void sim_receiver_reset(SimReceiver* r) { std::memset(r, 0, sizeof *r); }

int sim_receive(SimReceiver* r, SimDisplay* d, const uint8_t* bytes, int count) {
  int done = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (r->header_len < DEVICE_HEADER_SIZE) {
      r->header[r->header_len++] = b;
      // Keep only a prefix that can still become FF FF cmd 00.
      while (r->header_len > 0 &&
             ((r->header_len >= 1 && r->header[0] != 0xFF) ||
              (r->header_len >= 2 && r->header[1] != 0xFF) ||
              (r->header_len >= 4 && r->header[3] != 0x00)))
        resync(r);
      if (r->header_len < DEVICE_HEADER_SIZE) continue;
      int length = 0;
      if (!known_header(r->header, &length)) {
        resync(r);
        continue;
      }
      r->data_len = length;
      r->data_got = 0;
      if (length > 0) continue;
    } else {
      r->data[r->data_got++] = b;
      if (r->data_got < r->data_len) continue;
    }
    apply_packet(r, d);
    r->header_len = 0;
    done++;
  }
  return done;
}

uint8_t sim_dots_of(uint8_t byte, int layout) {
  const uint8_t* bit = layout_bits(layout);
  uint8_t dots = 0;
  for (int dot = 0; dot < 8; ++dot)
    if (byte & (1u << bit[dot])) dots = static_cast<uint8_t>(dots | (1u << dot));
  return dots;
}

uint8_t sim_byte_of(uint8_t dots, int layout) {
  const uint8_t* bit = layout_bits(layout);
  uint8_t byte = 0;
  for (int dot = 0; dot < 8; ++dot)
    if (dots & (1u << dot)) byte = static_cast<uint8_t>(byte | (1u << bit[dot]));
  return byte;
}

uint8_t sim_dotbyte_of(uint8_t dots) { return sim_byte_of(dots, SIM_LAYOUT_DOTBYTE); }

int sim_braille_utf8(uint8_t dots, char out[3]) {
  unsigned cp = 0x2800u + dots;
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

void sim_cell_code(uint8_t dots, char out[2]) {
  out[0] = BRAILLE_ASCII[dots & 0x3F];
  out[1] = static_cast<char>(0x20 | ((dots & 0x40) ? 0x01 : 0) | ((dots & 0x80) ? 0x10 : 0));
}

void sim_display_text(const SimDisplay* d, int layout, char* out) {
  int n = 0;
  for (int i = 0; i < d->width && i < SIM_DISPLAY_CAP; ++i) {
    sim_cell_code(sim_dots_of(d->cells[i], layout), out + n);
    n += 2;
  }
  out[n] = '\0';
}
