// embosser.h - zodiemb: sends a range of pages of a ".zdi", ".bse" or BRF
// document, in copies, to a braille embosser on serial port 0.
//
// Start-up (file names from the program's path, message file, EmbossTable,
// trace file, document and header; a BRF, which has none, is read through
// once for its page format and once more for its page count), the choice of pages and copies from the
// arguments or prompts, then the run of emboss_run.h through the port: every
// byte waits for room in the transmit ring (none is lost), the progress shows
// the page the embosser is receiving, and the port is closed only once all
// has gone out and the far end has passed it on. The pause after each line
// or page follows emboss_pacing.h (the far end's kind, -f= of the command
// line or zodiemb.cfg). Esc, Ctrl+C or a stop signal ends the run early; so
// does a far end that fails or a document that cannot be read, and the run
// then ends with the reason and status 1: a run is reported done only when
// every byte reached the far end.
//
// State owned: the Embosser record (files, names, options, the run, the port
// output with its progress marks and the far end's failure) and the port's
// two rings.
// Invariants: the port is open from the first code to the end of the run;
// bytes_queued counts every byte put into the transmit ring, so bytes_queued
// minus serial_tx_count is what the embosser has been sent.
//
// May call: emboss_run.h, emboss_messages.h, emboss_pacing.h,
// serial/serial_driver.h and platform/ (file, program_path, console_in,
// console_out, clock, com_link).
#pragma once

// Result of reading a page or copies argument (or a typed line).
struct PageArgument {
  bool present;  // an argument was given (a typed line always is)
  int value;     // its decimal value (0 when it has no digits)
  bool mark;     // it holds "X" or "x"
};

PageArgument page_argument(const char* text);

// The document's kind from the extension of its name (".zdi", ".bse",
// ".brf"), without regard to case.
int emboss_kind_of(const char* name);

// The clamping rules, on page numbers counted from 1: a first page above the
// page count becomes the page count; a last page below the first becomes the
// first, above the page count the page count, and a ".zdi" run holds at most
// ten pages.
int clamp_first_page(int first, int page_count);
int clamp_last_page(int last, int first, int page_count, int kind);

// The whole program; its exit status.
int zodiemb_main(int argc, char** argv);
