// zodiconv: see exchange/zodiconv.h.
#include "exchange/zodiconv.h"

int main(int argc, char** argv) { return zodiconv_main(argc, argv); }
