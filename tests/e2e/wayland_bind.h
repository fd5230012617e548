// For the Wayland test clients: taking the compositor's globals they need as
// the registry announces them.
#pragma once

#include <wayland-client.h>

#include <cstring>

// Binds the announced global (name, interface) to global if it is of the
// wanted interface and global has none yet (a second output or seat is left
// alone). Says whether it bound.
template <typename T>
bool BindIf(wl_registry* registry, uint32_t name, const char* interface, const wl_interface& wanted,
            T*& global) {
  if (global != nullptr || std::strcmp(interface, wanted.name) != 0) return false;
  global = static_cast<T*>(wl_registry_bind(registry, name, &wanted, 1));
  return true;
}
