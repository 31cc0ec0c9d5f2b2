// byte_sink.h - where zodiconv's writers put their bytes: a block of memory
// that is handed on each time it fills (to the output file being written,
// or to a string), so that a book of any length is written through the same
// few kilobytes, hot in the cache, and no output is ever held whole.
//
// State owned: the ByteSink record it is handed, with its block.
// Invariants: next lies within [block, block + SINK_BLOCK]; once a drain has
// failed, every later byte is dropped and failed stays set.
// May call: the C++ standard library only.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t SINK_BLOCK = 1 << 17;

struct ByteSink {
  char block[SINK_BLOCK];
  char* next;  // the next free byte of block
  // Takes n bytes on; false when they could not be written.
  bool (*drain)(void* target, const char* bytes, size_t n);
  void* target;
  bool failed;
};

void sink_start(ByteSink* sink, bool (*drain)(void*, const char*, size_t), void* target);
// A sink whose bytes are appended to out.
void sink_to_string(ByteSink* sink, std::string* out);

// Room for n bytes (n at most SINK_BLOCK) at the returned place; the writer
// fills what it uses and hands the end to sink_advance.
char* sink_room(ByteSink* sink, size_t n);
inline void sink_advance(ByteSink* sink, char* end) { sink->next = end; }

void sink_put(ByteSink* sink, const char* bytes, size_t n);
inline void sink_put(ByteSink* sink, const std::string& text) { sink_put(sink, text.data(), text.size()); }

// Hands on what is left; false when any byte could not be written.
bool sink_finish(ByteSink* sink);

// The bytes write(sink) puts into a sink, as a string (tests, fuzzers).
template <typename Write>
std::string sink_string(Write write) {
  static ByteSink sink;
  std::string out;
  sink_to_string(&sink, &out);
  write(&sink);
  sink_finish(&sink);
  return out;
}
