// byte_sink.cpp - the writers' block; see byte_sink.h.
#include "exchange/byte_sink.h"

#include <cstring>

namespace {

// Collects written bytes in a fixed block and passes them to a drain callback when room runs out.
// Writers see no error on the way: the first failed drain sets a flag that sink_finish reports, so
// it must be called last, also to pass on the remainder.
bool append_to_string(void* target, const char* bytes, size_t n) {
  static_cast<std::string*>(target)->append(bytes, n);
  return true;
}

void drain_block(ByteSink* sink) {
  size_t n = static_cast<size_t>(sink->next - sink->block);
  if (n > 0 && !sink->failed && !sink->drain(sink->target, sink->block, n)) sink->failed = true;
  // Emptied even after a failure, so writers always find room and can run to their end.
  sink->next = sink->block;
}

}  // namespace

void sink_start(ByteSink* sink, bool (*drain)(void*, const char*, size_t), void* target) {
  sink->next = sink->block;
  sink->drain = drain;
  sink->target = target;
  sink->failed = false;
}

void sink_to_string(ByteSink* sink, std::string* out) { sink_start(sink, append_to_string, out); }

char* sink_room(ByteSink* sink, size_t n) {
  if (static_cast<size_t>(sink->block + SINK_BLOCK - sink->next) < n) drain_block(sink);
  return sink->next;
}

void sink_put(ByteSink* sink, const char* bytes, size_t n) {
  while (n > 0) {
    size_t room = static_cast<size_t>(sink->block + SINK_BLOCK - sink->next);
    if (room == 0) {
      drain_block(sink);
      room = SINK_BLOCK;
    }
    // Input larger than the room left is split across several blocks.
    size_t k = n < room ? n : room;
    std::memcpy(sink->next, bytes, k);
    sink->next += k;
    bytes += k;
    n -= k;
  }
}

bool sink_finish(ByteSink* sink) {
  drain_block(sink);
  return !sink->failed;
}
