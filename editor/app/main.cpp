// zodi, the braille editor.
#include "editor/app/program_entry.h"

int main(int argc, char** argv) { return run_editor(argc, argv); }
