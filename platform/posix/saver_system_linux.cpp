/*
 * Answers a password change with a message only; the argument passed in is ignored.
 */
#include "platform/posix/saver_system_linux.h"

namespace vx::platform {

void LinuxSaverSystem::ChangePassword(intptr_t) {
  PlainBox(platform_,
           "Vexlar keeps no password of its own on this system.\r"
           "To protect your session, use your desktop's own screen lock.");
}

}  // namespace vx::platform
