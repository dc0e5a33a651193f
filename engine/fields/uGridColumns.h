#pragma once
// The column descriptions of one grid, kept in order (what the field types fill).

#include <deque>

#include "platform/zelmar5/uGridColumnItf.h"
#include "platform/com/uComObject.h"

namespace mv {

class TGridColumns : public ComImplements<ComObjectRoot, IGridColumns> {
 public:
  TGridColumn& Add() override { return columns_.emplace_back(); }
  int32_t Count() override { return static_cast<int32_t>(columns_.size()); }
  TGridColumn& Items(int32_t index) override;
  void Clear() override { columns_.clear(); }

 private:
  std::deque<TGridColumn> columns_;  // references stay valid as columns are added
};

}  // namespace mv
