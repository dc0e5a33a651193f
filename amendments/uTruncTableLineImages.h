#pragma once
// The keys an inserted line of the amendments table was attached to its operations under. A
// line inserted into the table and not yet stored has no old values in its dataset (to a save it
// is an insertion, nothing more), yet its operations' rows were keyed by its values as inserted:
// when the user then corrects its key, those rows have to follow. The table keeps, for each
// inserted line, its values as they were when it was first edited after its insertion.
//
// Only edits made through the dataset's controls' notifications are seen: an edit made while the
// table's controls are switched off keeps no image (the line then keeps none until its next edit
// with the controls on).
//
// Threads: the host thread.

#include <optional>
#include <string>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Starts keeping the images of `data`'s inserted lines; a second call for the same set does
// nothing. The images go with the set.
void KeepInsertedLineImages(TStaticSet& data);

// The value `field` of the current line had before its first edit since its insertion; nothing
// when the current line is not an inserted line, was not edited since, or the set keeps no images.
// Raises the set's unknown-field error for a field it lacks.
std::optional<Variant> InsertedLineValue(TStaticSet& data, const std::string& field);

}  // namespace mv
