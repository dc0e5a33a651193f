#pragma once
// The planner's edit of a balancing basis in the printed run: a plus/minus operation is added to
// the request on the basis, a new sum is typed into SUpd of one line, and the edit is saved into
// the request's last plus/minus operation, the basis posted and its changes accepted, by the
// controllers the table's metadata runs; the operation's rows are printed. Nothing is stored.
//
// Needs the engine started (the balancing table registered) and a manager whose current basis is
// prepared. Errors: those of the controllers and the datasets.

#include <ostream>
#include <string>

#include "amendments/balancing/uTruncBalanceMan.h"

namespace mv {

// `requests` is on the manager's request, `bindings` are its operation descriptions; the sum goes
// into the line of the basis whose "КБК" and "Год" are given.
void PrintSumTypedIntoBasis(ITruncBalanceManItf& balancing, ILayer& requests, ILayer& bindings, const std::string& code,
                            int32_t year, double typed, std::ostream& out);

}  // namespace mv
