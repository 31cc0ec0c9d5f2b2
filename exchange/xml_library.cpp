// xml_library.cpp - libxml2 opened when first needed; see xml_library.h.
#include "exchange/xml_library.h"

#include "platform/shared_library.h"

namespace {

// Loads libxml2 at run time and hands out one shared table of its functions. The first call to
// xml_library runs load, which opens the library, binds each entry by name and starts the parser.
// Later calls get the same table or the same refusal.
constexpr size_t REASON_CAP = 256;

struct Loaded {
  XmlLibrary xml;
  bool ok;
  char reason[REASON_CAP];
};

// Binds entry to the library's function name; false with the reason.
template <typename Function>
bool bind(SharedLibrary* library, Function* entry, const char* name, Loaded* l) {
  *entry = reinterpret_cast<Function>(library_function(library, name, l->reason, REASON_CAP));
  return *entry != nullptr;
}

Loaded load() {
  Loaded l{};
  XmlLibrary& x = l.xml;
  SharedLibrary* library = library_open(ZODI_LIBXML2_SONAME, l.reason, REASON_CAP);
  // The chain stops at the first failure, so reason keeps the text of that one and init_parser is
  // not called on a half-filled table.
  l.ok = library != nullptr && bind(library, &x.init_parser, "xmlInitParser", &l) &&
         bind(library, &x.create_push_parser, "xmlCreatePushParserCtxt", &l) &&
         bind(library, &x.use_options, "xmlCtxtUseOptions", &l) && bind(library, &x.parse_chunk, "xmlParseChunk", &l) &&
         bind(library, &x.stop_parser, "xmlStopParser", &l) && bind(library, &x.free_parser, "xmlFreeParserCtxt", &l) &&
         bind(library, &x.line_number, "xmlSAX2GetLineNumber", &l) && bind(library, &x.utf8_char, "xmlGetUTF8Char", &l);
  if (l.ok) x.init_parser();
  return l;
}

}  // namespace

const XmlLibrary* xml_library(ExchangeNotes* notes) {
  static const Loaded loaded = load();  // once, whichever thread asks first
  // A failed load is kept too: it is not tried again.
  if (!loaded.ok) {
    exchange_refuse(notes, "cannot read PEF without libxml2 (%s)", loaded.reason);
    return nullptr;
  }
  return &loaded.xml;
}
