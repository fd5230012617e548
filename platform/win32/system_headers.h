// The system's headers, for the files of this backend only. They define some
// names as macros that the program's own API uses for its own things.
#pragma once

#include <windows.h>

#undef CreateWindow
#undef DrawText
#undef LoadBitmap
#undef SRCCOPY
#undef SRCAND
#undef SRCPAINT
#undef BLACKNESS
