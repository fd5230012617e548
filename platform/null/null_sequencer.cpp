#include "platform/null/null_sequencer.h"
