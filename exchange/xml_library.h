// xml_library.h - libxml2, which reads PEF, opened the first time a PEF is
// read rather than linked: every other conversion then starts without
// loading it and the ICU libraries it brings (about a millisecond of each
// run). The functions are those of the libxml2 headers the build finds,
// from the library of the same soname (ZODI_LIBXML2_SONAME, read from that
// library by the build).
//
// State owned: the table of functions, filled once.
// Invariants: once xml_library has returned a table, every entry is set.
// May call: platform/shared_library, libxml2's headers (types only),
// exchange/exchange_notes.
#pragma once

#include "exchange/exchange_notes.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

struct XmlLibrary {
  decltype(&xmlInitParser) init_parser;
  decltype(&xmlCreatePushParserCtxt) create_push_parser;
  decltype(&xmlCtxtUseOptions) use_options;
  decltype(&xmlParseChunk) parse_chunk;
  decltype(&xmlStopParser) stop_parser;
  decltype(&xmlFreeParserCtxt) free_parser;
  decltype(&xmlSAX2GetLineNumber) line_number;
  decltype(&xmlGetUTF8Char) utf8_char;
};

// The library with its parser started; nullptr with the reason in notes
// when it cannot be opened.
const XmlLibrary* xml_library(ExchangeNotes* notes);
