// The safe formatter for message texts a user can edit (the editor's
// catalogue, zodiemb's message file): fills a text's conversions from typed
// values and never hands the text to printf. Each program says which
// conversions its texts may hold (MessageRules). A conversion the rules do
// not allow, one whose value is missing or of the other kind, or one wider
// than the rules allow (unless they hold it at their limit) is copied as it
// stands and takes no value, so that an edited text shows its conversions
// instead of reading values that were never given.
//
// State: none.
// Invariants: the output never runs past its capacity and is always
// terminated (cap > 0); values are taken in order, each by a conversion of
// its own kind.
// Calls: the C library.
#pragma once

#include <type_traits>

// One value for a message text: a number (any integer type) or a text.
struct MessageArg {
  bool is_text;
  long long number;
  const char* text;  // nullptr shows as ""
};
inline MessageArg message_arg(const char* text) { return MessageArg{true, 0, text}; }
template <typename T>
  requires std::is_integral_v<T>
MessageArg message_arg(T number) {
  return MessageArg{false, static_cast<long long>(number), nullptr};
}

// What a program's texts may hold. Every conversion may have the flags
// "-+ #0", a width and a precision; "s" takes a text.
struct MessageRules {
  const char* number_conversions;  // the letters that take a number ("c": as a character)
  const char* modifiers;           // length letters a number conversion may carry
  int max_modifiers;               // how many of them at most
  int width_limit;                 // the widest width or precision
  bool hold_wide;                  // wider: held at width_limit, else copied as it stands
};

// Fills format's conversions from args (count values) into out, at most
// cap - 1 bytes and a NUL; "%%" is a "%". Returns the length written.
int format_message_text(const char* format, const MessageArg* args, int count, const MessageRules& rules,
                        char* out, int cap);
