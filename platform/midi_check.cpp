#include "platform/sequencer.h"
namespace vx::platform { bool CheckMidiBytes(std::span<const uint8_t>) { return true; } }
