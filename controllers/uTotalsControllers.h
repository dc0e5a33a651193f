#pragma once
// Totals rows: a second, small layer beside a layer on a screen (the totals layer), with the
// layer's fields and an integer "_total_type", one row per kind of total. Kinds are the bits of
// "ТипыИтогов": 1 the total over every row of the layer, 2 the total over the rows its current
// filter shows. Summed are the money fields (types 4 and 23) whose aggregate function is "sum" (any
// letter case). Group rows of a grouped grid (fictive "_AutoGroupData" node words) never count.
// Singletons without state.
//
// "Платформа.Слои.РасчетИтогов.ПодготовитьСлойИтогов" (TPrepareTotalsLayer): "Слой",
//   "СлойИтогов". The totals layer takes the layer's field descriptions, is customised again
//   without linked fields, gets "_total_type" and opens, not editable.
// "Платформа.Слои.РасчетИтогов.ВычислитьСтрокиИтогов" (TCalcTotalsByLayer): "Слой", "СлойИтогов",
//   "ТипыИтогов". Builds the rows anew (kind 2 only while a filter text is on), each summed
//   field 0 rather than null, the rows indexed by "_total_type". The layer's filter, filter
//   callback, current record, events and controls are as they were afterwards, however it ends.
// "Платформа.Слои.РасчетИтогов.ОбновитьСтрокиИтоговНаИзменениеЗаписи" (TRecalcTotalsByLayerOnPost):
//   "Слой", "СлойИтогов", "ОменаИзменений" (Boolean, default false). Moves every non-null
//   floating-point field of every total row by the change of the layer's current record: on a
//   post by its value less its value before the change (while the record is being edited, the
//   value it had before this edit, so a record edited twice counts once; after a post, its
//   stored old value; none counts as 0), on a cancel (true) by its stored old value less its
//   value (none, for an inserted record, counts as 0). A totals field the layer lacks raises the
//   dataset's field-not-found error.
//
// Threads: the host thread. Errors: CheckRequiredParams's, the grouping's, as above.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TPrepareTotalsLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCalcTotalsByLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRecalcTotalsByLayerOnPost : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
