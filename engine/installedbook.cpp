#include "engine/guifiles.h"

// Each program names its own folder (the tests' engine one they fill).
const char INSTALLED_BOOK_FOLDER[] = ZERDO_INSTALLED_BOOK_DIR;
