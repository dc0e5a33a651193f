#pragma once
// "НСИ.Заявки.Администратор.ПринятьЗаявки" (TApplayRequests): accepts the decided changes of the
// requests an administrator compares and applies them to the handbook.
//
// Parameters: "Слой" (the handbook level, required), "ПодокументнаяОбработка" (Boolean, false when
// absent). The change rows are the detail "Изменения" of the layer kept under "ИсторияИзменений"
// in the handbook's context. Rows whose "Состояние" is set and not 0 are applied (in the order of
// "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;FacialAccCls;НомерЗаявки"; where the rows carry
// the comparison's "ТипИзменений", only the rows heading a record's changes, "ТипИзменений = 1"):
// a deletion removes the stored record, a modification writes its field-change rows into it, an
// insertion appends a record under the row's natural key; detail levels with changed records
// follow, level by level. An insertion whose key is stored and a modification or deletion of a
// record that is not there are passed over. Every change applied, and every row that only heads
// changes of detail records, gets its "AcceptDate" (now) in the change rows, for the request's
// save to store; the rows passed over, and a comparison's own result rows, keep none. A result row
// applied dates the requests' changes it was made of instead: the chosen deletion, or else the
// chosen modifications and rows heading changed detail records (uComparisonSelection.h).
//
// Without per-document mode the handbook's data is changed in memory for the caller to save. In
// per-document mode each change row's record is opened alone ("$Layer.ID") in a work copy of the
// handbook and saved at once.
//
// "Слой" may be a comparison level (uComparisonLayer.h): its rows are the requests' copies of
// records, so the records looked up and changed are the stored ones it keeps
// (ComparisonStoredRecords); without per-document mode that layer holds the accepted changes for
// the caller to save with its ordinary commit.
//
// The current user needs the right "Изменение" on the handbook, asked of "RightSystemInfoManager"
// before anything is touched. Everything the acceptance saves is one update bracket of the
// handbook's query manager: a failure undoes every record saved before it.
//
// Errors (EBaseException): "НСИ: нет права на изменение справочника "<alias>"",
// "НСИ: подокументная обработка невозможна для записей без ID", "НСИ: ошибка при подокументной
// обработке записи с ID==<ID>, получено несколько или ни одной записи", and a failing save of one
// record as "НСИ: ошибка при подокументной обработке записи с ID==<ID>:\r\n<its message>". The
// change rows lose their filter and range whatever happens.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TApplayRequests : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
