#pragma once
// Regrouping a layer's rows in place: a copy of the set's visible rows is grouped back into the
// set by a grouping rule (TStaticSet::GroupData, uGroupData.h).
//
// With `replace`, the rows grouped from give way to the grouping's rows. They leave only once
// the grouping has succeeded: until then they are hidden from it, so the grouping sees the set as
// if they were cleared. When anything fails, the rows the grouping added leave again and the
// original rows stay as they were, with their values, update statuses, old values and place, and
// the error passes on. Without `replace` the grouping merges into the visible rows and is itself
// all or nothing.
//
// Threads: the set's thread. Errors: those of the grouping and of the set's hooks.

#include <string_view>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

void RegroupVisibleRows(TStaticSet& data, std::string_view rule, bool replace);

// Applies the items of a grouping rule to every visible row of the set itself, each row being its
// own source (GroupData without a source: all or nothing). Values computed this way are no
// edits: a row that was unchanged stays unchanged, the others keep their status and old values.
void GroupRowsInPlace(TStaticSet& data, std::string_view rule);

}  // namespace mv
