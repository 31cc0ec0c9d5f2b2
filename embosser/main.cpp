// zodiemb: emboss pages of a braille document on the embosser at COM1.
#include "embosser/embosser.h"

int main(int argc, char** argv) { return zodiemb_main(argc, argv); }
