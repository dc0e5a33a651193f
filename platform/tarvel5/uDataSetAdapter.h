#pragma once
// The dataset adapter: a TStaticSet as an object scripts and automation clients call by name.
// An adapter made over a set it is given by reference does not own it: whoever makes the
// adapter keeps the set alive while it is used. One made over a set handed over frees it with
// its last reference.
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
ComPtr<IDispatch> GetDataSetAdapter(IUnknown* owner, std::unique_ptr<TStaticSet> dataset);

}  // namespace mv
