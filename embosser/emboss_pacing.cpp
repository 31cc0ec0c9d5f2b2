// emboss_pacing.cpp - the pause rule and zodiemb's pacing option.
#include "embosser/emboss_pacing.h"

#include "embosser/emboss_document.h"

#include <cstring>

namespace {

constexpr char OPTION_FLOW[] = "-f=";
constexpr int CONFIG_LINE_CAPACITY = 512;  // 511 characters a line, as zodi.cfg

// Applies text if it is an option line; true when it was one.
bool apply(const char* text, EmbossOptions* options) {
  size_t prefix = std::strlen(OPTION_FLOW);
  if (std::strncmp(text, OPTION_FLOW, prefix) != 0) return false;
  const char* value = text + prefix;
  options->flow_control = emboss_decimal(value, static_cast<int>(std::strlen(value))) != 0 ? 1 : 0;
  return true;
}

}  // namespace

void emboss_options_reset(EmbossOptions* options) { options->flow_control = 0; }

void emboss_read_config(FILE* file, EmbossOptions* options) {
  char line[CONFIG_LINE_CAPACITY];
  while (std::fgets(line, sizeof line, file) != nullptr) apply(line, options);
}

bool emboss_option(const char* argument, EmbossOptions* options) {
  return argument != nullptr && apply(argument, options);
}

EmbossPause emboss_pause_rule(const ComLinkState& link, const EmbossOptions& options) {
  if (!com_kind_is_serial_line(link.kind) || !link.paced) return EMB_PAUSE_NONE;
  return options.flow_control != 0 ? EMB_PAUSE_DRAINED : EMB_PAUSE_SECOND;
}
