// The program's modules (the dialogs, the music): shared libraries of its
// own, loaded the first time a run needs what they hold, so that a run that
// needs none of it never loads their libraries.
#pragma once

namespace vx::platform {

// The module of that file name beside the executable (a build tree), else in
// libexec/vexlar beside its bin folder (installed), loaded and kept for the
// life of the process; null when there is none that loads.
void* OpenProgramModule(const char* name);

}  // namespace vx::platform
