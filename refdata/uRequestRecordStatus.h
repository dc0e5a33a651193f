#pragma once
// Recording the edits of a handbook shown inside a request, the request status of its records
// and the status filter of its views.
//
// "НСИ.Заявки.ОбновитьСтатусыЗаписей" (TUpdateRecordStatusController): "Слой" (the handbook
//   level, read without a required check). Turns the edit of the current record into a change row
//   (found by the full change key, as LocateChangeOfRecord matches it, so two records of the same
//   code under two owners keep their own rows) and one field-change row per changed field; the
//   first old value of a field is kept across edits. Then marks the owners (status 4).
// "НСИ.Заявки.ФильтрацияЗаписей" (TUpdateFilterRecords): "Слой" (required). Shows the records
//   whose "UpdateStatus" the context object "ОпцииФильтрации" asks for; without options the
//   filter is switched off.
//
// Threads: the host thread. Errors: conversion and dataset errors propagate; the change rows
// written so far stay.

#include <functional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv::requests {

// The field-change rows that belong to the current change row (a detail of it, or any layer
// holding field-change rows: they are matched by the change key and the field name).
using FieldChangesOfChange = std::function<ComPtr<ILayer>()>;

// Records the current record's edit of `handbook` into `changes`. Does nothing unless the
// handbook's data is editing or its record is inserted, or when the top level's record is deleted.
void RecordEdit(ILayer& handbook, ILayer& changes, const FieldChangesOfChange& fieldChanges);

// Sets "UpdateStatus" 4 on the owner's current record when a record of `layer` carries a status
// and the owner had none, and back to 0 when no record does any more; walks up the owners.
// The layer's records are read in place: its cursor and a pending edit stay as they are.
void PropagateDetailChangeStatus(ILayer& layer);

// The filter text of the filter options: the status codes asked for, in the order deleted (1),
// modified (2), inserted (3), unchanged (0 and 5), then always 4 and 6, as
// "(code=UpdateStatus)or(...)".
std::string StatusFilterText(IParamValues& options);

// Each channel x of the colour (0x00BBGGRR) becomes x ± x / 255 × percentage, clamped to
// 0…255 and rounded half to even.
uint32_t ShiftColor(uint32_t color, bool lighten, double percentage);

}  // namespace mv::requests

namespace mv {

class TUpdateRecordStatusController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUpdateFilterRecords : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
