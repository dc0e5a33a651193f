#pragma once
// Loading the change rows and field-change rows of requests, and tying field-change rows to
// their change rows. Every part of the change requests that shows or decides changes reads them
// through these.
//
// Requests are read 16 at a time: one condition per batch, the terms
// "(FacialAccCls<account condition>) AND (НомерЗаявки=<number>)" joined by OR. The condition is
// built from whole numbers only and read by the condition parser, which binds its values.
//
// Threads: the host thread. Errors: what creating and opening the layers raises (an unknown
// alias, a failing query); the target layers keep what was loaded before the failure.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "refdata/uRequestID.h"

namespace mv::requests {

// Which rows to load: change rows, field-change rows, or (0) both.
enum RequestRowKinds : int32_t { kBothRowKinds = 0, kChangeRows = 1, kFieldChangeRows = 2 };

inline constexpr size_t kRequestsPerCondition = 16;

using RequestList = std::vector<ComPtr<INCIRequestID>>;

// The "Condition" texts that read the rows of the requests, one per batch of 16; none for none.
std::vector<std::string> RequestConditions(const RequestList& requests);

// Pumps the rows of the requests into the target layers as unchanged rows, creating (and
// opening empty) a target that is not given; both targets get "КонтекстЗаголовка" when they lack
// it. `context` (may be null) is copied into the context every batch is read with.
void LoadRequestChanges(const RequestList& requests, int32_t kinds, IVariables* context, ComPtr<ILayer>& fieldChanges,
                        ComPtr<ILayer>& changes);

// As LoadRequestChanges for every request that changes `alias` (every request when empty).
void LoadLayerRequestChanges(const std::string& alias, IVariables* context, int32_t kinds, ComPtr<ILayer>& fieldChanges,
                             ComPtr<ILayer>& changes);

// Writes into "IDзаголовка" of every field-change row (the field added when missing) the ID of
// the change row with the same change key and request; rows without one keep what they hold.
// Does nothing unless both layers are given.
void LinkFieldChangesToChanges(ILayer* changes, ILayer* fieldChanges);

}  // namespace mv::requests
