#pragma once
// The controllers through which a header layer keeps its details in step (uLayerDetails.h). The
// header makes one of each when first needed, keeps it and connects it to the events of every
// detail it keeps; each holds a plain reference to the header, which disconnects them from its
// details before it goes.
//
// Threads: the layers'. Errors: EBaseException with the messages given below; the header's
// position, cursor-move events and bound controls are restored on every path.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayer;

// "ПолучитьСлойЗаголовка" of a detail: answers "Заголовок" = the header.
class TGetCaptionLayerListener : public ComImplements<TBaseObject, IController> {
 public:
  explicit TGetCaptionLayerListener(ILayer* header) : header_(header) {}
  void Execute(IParamValues* params) override;

 private:
  ILayer* header_;
};

// "НоваяЗапись" of a detail ("Слой" required): the new detail row takes the link values of the
// header record it belongs to; a null header value clears the detail field. Raises
// "TDetailNewRecordListener: не удалось добавить запись в детализацию из-за отсутствия заголовка"
// when that record is gone.
class TDetailNewRecordListener : public ComImplements<TBaseObject, IController> {
 public:
  explicit TDetailNewRecordListener(TLayer* header) : header_(header) {}
  void Execute(IParamValues* params) override;

 private:
  TLayer* header_;
};

// "ПослеПринятияИзменений", "ПослеУдаленияЗаписи", "ПослеОтменыИзмененийЗаписи" and
// "ДетальИзменена" of a detail: the header notes the detail as changed and fires its own
// "ДетальИзменена", so a change climbs the whole chain of headers.
class TDetailDataChangeListener : public ComImplements<TBaseObject, IController> {
 public:
  explicit TDetailDataChangeListener(TLayer* header) : header_(header) {}
  void Execute(IParamValues* params) override;

 private:
  TLayer* header_;
};

// Writes the restriction of a detail's rows to its header record into a context: "Слой" (the
// detail); "КонтекстСлоя" (the variables to fill; else the detail's context); "ОписаниеПривязки"
// (the link; else the one the header keeps for the detail, whose record the header is moved
// to); "ПоСтарымЗначениям" (the header values as read); "ИмяСсылкиЗаголовка" (the header's
// detail field). For a header record being inserted it joins null tests of the link fields into
// "Condition"; otherwise it writes "$Layer.<field>" and "$Layer.<field>.Ограничение" per link
// entry, the FUID test and the budget of a multi-budget header. Raises "TDetailConditionController:
// не удалось найти заголовочную запись для открытия детализации" when the record is gone.
class TDetailConditionController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TDetailConditionController(TLayer* header) : header_(header) {}
  void Execute(IParamValues* params) override;

 private:
  void Restrict(IParamValues& params, IVariables& context, IList& links);
  TLayer* header_;
};

// "ДоУдаленияЗаписи" of a header ("Слой"): before a header record goes, the rows of its details
// of kind 6 (or 2 when the header saves its own rows) are deleted: in the detail kept for the
// record, else at the save (TLayerDetails::DeleteRowsAtSave); details of kind 5 (or of any kind
// when the header skips its own rows) pass the deletion on to their own details, row by row.
class TDeleteCaptionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // Runs the deletion for the current record of `layer`.
  static void DeleteDetailsOf(ILayer& layer);
};

// "НоваяЗапись" of a detail ("Слой" required): the new row takes the document's system fields
// ("DocStateRef", "FacialAccCls", "AcceptDate", "RejectDate", "DateOpen", "DateClose",
// "SenderID") from the current record of the first layer up the header chain that saves its own
// rows.
class TDetalSetSystemFieldValueListener : public ComImplements<TBaseObject, IController> {
 public:
  explicit TDetalSetSystemFieldValueListener(ILayer* layer);
  void Execute(IParamValues* params) override;

 private:
  ILayer* layer_;
};

// "ПолучениеОграниченийДляСлоя" of a detail while it opens: a detail of a header record that is
// being inserted, or inserted and not saved, gets a restriction no row satisfies.
class TEmptyDetailForNewDocController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TEmptyDetailForNewDocController(ILayer* header) : header_(header) {}
  void Execute(IParamValues* params) override;
  // Whether the current record of `header` is not stored: inserted and not saved, or, for a
  // restriction of the query that reads the detail (`forQuery`), still being inserted.
  static bool HeaderRecordNotStored(ILayer& header, bool forQuery);

 private:
  ILayer* header_;
};

}  // namespace mv
