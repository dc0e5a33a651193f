#pragma once
// What a fields description's rows were when something was read from them, so that what was
// read may be kept while they stay as they were.
//
// A stamp is the description's count of row changes (IFieldsDescriptionChanges) with its
// store's version. Changes are only heard while the description counts them and its dataset
// lets its notifications go (controls enabled, no update bracket, notifications on): at other
// times there is no stamp, and nothing read from the rows may be kept.
// Threads: the description's (the calling) thread.

#include <cstdint>
#include <optional>

#include "engine/manager/uFieldsDescriptionChangesItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct TFieldsRowsStamp {
  uint64_t change = 0;
  uint64_t version = 0;
  bool operator==(const TFieldsRowsStamp&) const = default;
};

// The stamp of `rows`, the data of a description counting its changes through `changes` (null:
// one that counts none); nullopt while changes to them cannot be heard.
std::optional<TFieldsRowsStamp> StampOfRows(IFieldsDescriptionChanges* changes, TStaticSet& rows);

}  // namespace mv
