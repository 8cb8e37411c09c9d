#pragma once
// Whether the table the user sits at is playing a round that its visit showed the deal of:
// from the table socket's "deal.started" to the round's end. Read and written with the GIL held.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

namespace py = pybind11;

void note_round_dealt();  // the table socket held showed a deal's start
void note_round_over();   // the round ended (or the table's game broke off)

// True while a round dealt at the table socket held in table_ws has not ended.
bool round_in_play();

}  // namespace quorv::quorvan::online
