#pragma once
// The dataset adapter: a TStaticSet as an object scripts and automation clients call by name.
// Unless made owning, it does not own the set; whoever makes the adapter keeps the set alive
// while it is used.
//
// Members (names without regard to case):
//   First, Next, Eof, RecordCount        moving over the visible rows;
//   Append, Edit, Post, Cancel, Delete    editing the current row;
//   Locate(Поля, Значения)                true and the row made current when found;
//   FieldValue(Имя)                       the value of a field of the current row, read and assigned;
//   FieldExists(Имя)                      whether the set has the field.
// A missing field raises the set's "Поле ... не найдено".

#include <memory>

#include "platform/com/uDispatch.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// `owner` is the object the adapter is made for (the host project). The adapter does not hold
// it: the owner's script executor keeps adapters among the arguments of its runs.
ComPtr<IDispatch> GetDataSetAdapter(IUnknown* owner, TStaticSet& dataset);
// The same over a set the adapter owns: the set goes with the adapter's final release.
ComPtr<IDispatch> GetOwningDataSetAdapter(IUnknown* owner, std::unique_ptr<TStaticSet> dataset);

// What an adapter made here answers besides IDispatch: the set it reaches.
struct IDataSetAdapter : virtual IUnknown {
  MV_INTERFACE("{B9E33689-1A27-41DB-899B-ECFA78D5CDB4}", IUnknown);
  virtual TStaticSet& DataSet() = 0;
};
// The set behind `object` when it is an adapter made here; null otherwise.
TStaticSet* DataSetOfAdapter(IUnknown* object);

}  // namespace mv
