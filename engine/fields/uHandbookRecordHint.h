#pragma once
// The hint of a grid cell that holds a handbook key: the natural key of the handbook record the
// owner's key values find (names, values and a "label: text" line each), or its "Name" when the
// handbook has one.
//
// Threads: the owner layer's thread. Errors: what the handler raises.

#include <string>
#include <vector>

#include "engine/fields/uHandbookItf.h"

namespace mv {

struct THandbookRecordText {
  std::vector<std::string> names;   // natural-key fields of the handbook
  std::vector<std::string> values;  // their values (whole numbers for integer and classifier codes)
  std::string text;
};

// The hint for the owner's current record, whatever the record's document state; empty when no
// record is found and while the handler's dialog is open. The handbook's position is put back.
THandbookRecordText HandbookRecordText(ILayerHandbookLookup& handler);

}  // namespace mv
