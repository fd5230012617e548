#!/usr/bin/env bash
# The music's costs, each measured in a process of its own so that memory one
# measurement freed cannot hide the next one's growth.
#   bench/music_cost.sh <build dir>
# Argument /1 uses the small TimGM6mb soundfont, /0 the system's choice.
set -euo pipefail
bench="${1:?usage: $0 <build dir>}/bench/sequencer_bench"
for name in BM_FirstFourOpens/1 BM_FirstFourOpens/0 BM_PlayingCost/1 BM_PlayingCost/0; do
  "$bench" --benchmark_filter="^${name}/" 2>/dev/null | grep '^BM_'
done
