/*
 * Takes ownership of a dataset and refuses an empty pointer, so DataSet() can dereference without
 * checking.
 */
#include "platform/zelmar5/uDataSetHolder.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TDataSetHolder::TDataSetHolder(std::unique_ptr<TStaticSet> dataSet) : dataSet_(std::move(dataSet)) {
  if (!dataSet_) throw EIllegalArgumentException("TDataSetHolder", "Набор данных не задан", "Create");
}

}  // namespace mv
