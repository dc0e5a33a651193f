#pragma once
// The printed run's round of a change request of the codes handbook: a fresh request renames a
// code through the handbook opened in request mode under the request header, the administrator's
// controller accepts it, a fresh opening of the handbook shows the new name; a second request
// renames it back the same way, and both requests are removed, so every run starts from the same
// data.
//
// Threads: the host thread. Errors of the layers propagate.

#include <ostream>

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

void PrintRequestRound(ILayersManager& manager, std::ostream& out);

}  // namespace mv
