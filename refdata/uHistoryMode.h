#pragma once
// Whether a layer shows the history of handbook records: its context holds a non-blank list of
// requests ("$NSI.History.Requests", "$NSI.History.PreprocessRequests" or
// "$NSI.History.PreprocessAppliedRequests", tried in this order), or a view date
// ("$NSI.History.view") that reads as a day before today.
//
// Threads: the host thread.

#include "platform/tarvel5/uVariables.h"

namespace mv::requests {

bool HistoryModeOn(IVariables& context);

}  // namespace mv::requests
