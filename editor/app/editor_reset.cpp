// Every record back to its start (see editor_reset.h).
#include "editor/app/editor_reset.h"

#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/display/screen_writer.h"
#include "editor/document/chord_machine.h"
#include "editor/document/line_edit.h"
#include "editor/document/main_screen.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/files/file_menu.h"
#include "editor/files/split_join.h"
#include "editor/ground/configuration.h"
#include "editor/ground/current_line.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

// Runs ground first, so the shared state and settings are back at their initial values before the
// resets of the floors above run. A module that gains state needs its reset added here on its
// floor, or its values carry over into the next test.
void reset_editor() {
  // Ground.
  reset_editor_state();
  reset_settings();
  reset_current_line();
  // Null drops a source that a test put in and brings back the real one.
  set_key_source(nullptr);
  // Device.
  reset_device_keys();
  reset_braille_output();
  // Display.
  reset_messages();
  reset_line_display();
  reset_kanji_dictionary();
  set_screen_writer(nullptr);
  // Document.
  reset_position();
  reset_status_line();
  reset_chord_machine();
  reset_line_edit();
  reset_main_screen();
  // Files.
  reset_file_menu();
  reset_split_join();
}
