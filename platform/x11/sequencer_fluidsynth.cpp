#include "platform/x11/sequencer_fluidsynth.h"
