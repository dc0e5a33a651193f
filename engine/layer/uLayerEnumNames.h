#pragma once
// A layer's rows with enumeration values shown by name: what a layer gives callers that want
// readable rows (reports, automation clients) instead of the stored integer codes. A field the
// description types as an enumeration (8) holds one value; a multi-enumeration (18) holds a set
// of values, bit i standing for the enumeration's i-th value in ascending order (bits 0 to 30).
//
// Threads: the layer's. Errors: the enumeration store's database errors reach the caller.

#include <string>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayerFieldsDescription;
class TEnumStore;

// The sizes of the text fields that hold the names of an enumeration and of a multi-enumeration.
inline constexpr int kEnumNameSize = 255;
inline constexpr int kMultiEnumNamesSize = 8192;

// Whether `fields` types any field of `data` as an enumeration (moves the description's cursor).
bool HasEnumFields(TStaticSet& data, ILayerFieldsDescription& fields);

// Gives `target` (emptied, its fields replaced) the fields of `data` with every field that
// `fields` types as an enumeration made a text field, and a copy of the visible rows of `data`,
// each enumeration holding the name of its value and each multi-enumeration the names of its
// set values joined by "; ". A value the enumeration lacks stays as its number in text.
void FillWithEnumNames(TStaticSet& data, ILayerFieldsDescription& fields, TEnumStore& store, TStaticSet& target);

}  // namespace mv
