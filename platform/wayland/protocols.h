// The generated protocol headers the driver uses, in one place. The
// layer-shell header names a parameter "namespace", which C++ reserves.
#pragma once

#include <wayland-client.h>

#include "ext-idle-notify-v1-client.h"
#include "fractional-scale-v1-client.h"
#include "kde-idle-client.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-shell-client.h"
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
