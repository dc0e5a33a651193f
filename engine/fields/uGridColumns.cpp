/*
 * Gives bounds-checked access to a grid's columns: with three columns, indexes 0 to 2 work and 3
 * raises.
 */
#include "engine/fields/uGridColumns.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TGridColumn& TGridColumns::Items(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TGridColumns", "Индекс колонки вне границ: " + std::to_string(index), "Items");
  return columns_[static_cast<size_t>(index)];
}

}  // namespace mv
