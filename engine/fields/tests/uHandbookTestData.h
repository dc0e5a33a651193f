#pragma once
// Rows for the datasets of handbook tests.

#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv::testing {

// Appends a record of the values given in field order (an empty variant leaves a field null).
inline void AppendRow(TStaticSet& data, const std::vector<Variant>& values) {
  data.Append();
  for (size_t i = 0; i < values.size(); ++i)
    if (!values[i].IsEmpty()) data.Fields(static_cast<int>(i)).SetValue(values[i]);
  data.Post();
}

}  // namespace mv::testing
