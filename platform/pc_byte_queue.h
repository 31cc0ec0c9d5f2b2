// pc_byte_queue.h - a fixed-capacity first-in first-out queue of bytes, the
// shape of a UART's FIFO and of the buffers between a port and its far end.
// Invariant: count <= Capacity; head < Capacity. Callers check the room
// before queue_put and that count > 0 before queue_get.
// State: only the ByteQueue records callers hold. Calls: nothing.
#pragma once

#include <cstdint>

template <int Capacity>
struct ByteQueue {
  uint8_t bytes[Capacity];
  uint16_t head;   // oldest byte
  uint16_t count;  // bytes held
};

template <int Capacity>
uint16_t queue_room(const ByteQueue<Capacity>& q) {
  return static_cast<uint16_t>(Capacity - q.count);
}

template <int Capacity>
void queue_put(ByteQueue<Capacity>& q, uint8_t byte) {
  q.bytes[(q.head + q.count) % Capacity] = byte;
  q.count++;
}

template <int Capacity>
uint8_t queue_get(ByteQueue<Capacity>& q) {
  uint8_t byte = q.bytes[q.head];
  q.head = static_cast<uint16_t>((q.head + 1) % Capacity);
  q.count--;
  return byte;
}

template <int Capacity>
void queue_clear(ByteQueue<Capacity>& q) {
  q.head = 0;
  q.count = 0;
}
