// The configuration reader and the chord time calculator (see
// configuration.h).
#include "editor/ground/configuration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/ground/editor_state.h"


EditorSettings settings;

void reset_settings() {
  settings = EditorSettings{};
  settings.cells_per_line = 32;
  settings.lines_per_page = 18;
  settings.index_width = 28;
  settings.timeout_scale = 1;
  settings.show_text = 1;
  settings.kanji_lookup = 1;
}

namespace {
struct ResetAtStart {
  ResetAtStart() { reset_settings(); }
} reset_at_start;
}  // namespace

int32_t read_decimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  int negative = 0;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  // Accumulate in 32 bits without overflow: the value wraps like the
  // original 32-bit arithmetic, but never through undefined behaviour.
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

namespace {

// The numeric options of the first pass, in the order they are tested.
struct NumericOption {
  const char* prefix;
  int16_t EditorSettings::*field;
};
constexpr NumericOption numeric_options[] = {
    {"-b=", &EditorSettings::backup_on_save}, {"-d=", &EditorSettings::announce_edits},
    {"-g=", &EditorSettings::latin_letters},  {"-k=", &EditorSettings::dot_layout},
    {"-i=", &EditorSettings::insert_mode},    {"-l=", &EditorSettings::keep_log},
    {"-m=", &EditorSettings::cells_per_line}, {"-p=", &EditorSettings::lines_per_page},
    {"-q=", &EditorSettings::index_width},
};
constexpr NumericOption device_options[] = {
    {"-x=", &EditorSettings::device_on},
    {"-y=", &EditorSettings::device_keys},
    {"-z=", &EditorSettings::display_width},
};

int starts_with(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int apply_option(const char* line) {
  for (const NumericOption& o : numeric_options) {
    if (starts_with(line, o.prefix)) {
      settings.*o.field = static_cast<int16_t>(read_decimal(line + 3));
      return 1;
    }
  }
  if (starts_with(line, "-o=")) {
    // The rest of the line as it stands; a name too long for the field is
    // refused and the earlier name kept.
    return set_text(document_name, NAME_CAP, line + 3) == 0 ? 1 : -1;
  }
  if (starts_with(line, "-s=")) {
    int16_t scale = static_cast<int16_t>(read_decimal(line + 3));
    settings.timeout_scale = scale < 1 ? 1 : scale;
    return 1;
  }
  for (const NumericOption& o : device_options) {
    if (starts_with(line, o.prefix)) {
      settings.*o.field = static_cast<int16_t>(read_decimal(line + 3));
      return 1;
    }
  }
  return 0;
}
