#pragma once
// One column of a description's rows, read at any row without moving the description's cursor.
//
// Walks that visit every field of a layer at each opening read the rows where they lie: stepping
// the cursor costs more than the reading and moves the position other readers of the description
// stand on. A column the description lacks reads as empty, as the description's own accessors
// answer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TDescriptionColumn {
 public:
  // `rows` is the description's dataset; the column is looked up once, by name in any case.
  TDescriptionColumn(TStaticSet& rows, std::string_view name);

  // The value at `row` (a record of `rows`); empty or 0 for a null value or an absent column.
  std::string Text(RecBuf row) const;
  int32_t Int(RecBuf row) const;

 private:
  TSector sector_;
};

// The rows a walk of the description visits, in its order. An edit in progress is posted first,
// as stepping the cursor would post it. Raises EStaticSetError for a closed description. Valid
// until the rows or their order change.
const std::vector<RecBuf>& DescriptionRows(TStaticSet& rows);

}  // namespace mv
