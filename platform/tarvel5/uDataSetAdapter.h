#pragma once
// The dataset adapter: a TStaticSet as an object scripts and automation clients call by name.
// It does not own the set: whoever makes the adapter keeps the set alive while it is used, or
// hands the adapter the object that owns the set (`keepAlive`), which the adapter then holds.
//
// Members (names without regard to case):
//   First, Next, Eof, RecordCount        moving over the visible rows;
//   Append, Edit, Post, Cancel, Delete    editing the current row;
//   Locate(Поля, Значения)                true and the row made current when found;
//   FieldValue(Имя)                       the value of a field of the current row, read and assigned;
//   FieldExists(Имя)                      whether the set has the field;
//   GroupData(Источник, Правила)          merges the rows of another dataset adapter by a
//                                         grouping option text (uGroupData.h).
// A missing field raises the set's "Поле ... не найдено".

#include <memory>

#include "platform/com/uDispatch.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The set behind a dataset adapter, for the engine's own code that receives an adapter back
// from a caller (customizing, grouping or copying its rows).
struct IStaticSet : virtual IUnknown {
  MV_INTERFACE("{9356FD67-1931-46B4-8B1C-FEA8D75A785A}", IUnknown);
  virtual TStaticSet& DataSet() = 0;
};

// `owner` is the object the adapter is made for (the host project). The adapter does not hold
// it: the owner's script executor keeps adapters among the arguments of its runs. `keepAlive`,
// when given, is held by the adapter for its whole life (the owner of `dataset`).
ComPtr<IDispatch> GetDataSetAdapter(IUnknown* owner, TStaticSet& dataset, ComPtr<IUnknown> keepAlive = {});
// An adapter that neither owns nor holds the set: it finds the set by its object handle on every
// call (uObjectHandles.h), so once the set is freed each call raises "Набор данных уже освобождён"
// instead of reaching freed memory. For owners that keep their adapter themselves.
ComPtr<IDispatch> GetDataSetAdapterByHandle(TStaticSet& dataset);
// The same over a set the adapter owns: the set goes with the adapter's final release.
ComPtr<IDispatch> GetOwningDataSetAdapter(IUnknown* owner, std::unique_ptr<TStaticSet> dataset);
// The set behind `object` when it is a dataset adapter; null otherwise.
TStaticSet* DataSetOfAdapter(IUnknown* object);
// A dataset as controllers receive one: a dataset adapter, or the integer handle of a set
// (uObjectHandles.h); null for anything else, a stale handle or null.
TStaticSet* DataSetOfValue(const Variant& value);

}  // namespace mv
