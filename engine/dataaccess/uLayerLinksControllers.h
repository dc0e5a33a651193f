#pragma once
// Named controllers that show metadata and scripts the links pointing at a layer
// (uReferringLinks.h) and the records referring to a layer's records (uReferenceCheck.h).
//
// "Платформа.Слои.ПеречислитьСсылкиНаСлой" (TEnumLayerLinksController):
//   "Слой" (ILayer) or "Алиас" (required without "Слой"; the layer is then created), "Контекст"
//   (IVariables for opening layers), "Поля" (comma list of referred fields; only links copying
//   one of them count), "Обработчик" (a controller run once per referring layer, opened, with
//   "СлойСсылка", "Слой", "ПоляСсылки", "ПоляСлоя" and "ПараметрыОбработчика"; it may set
//   "ПрерватьОбход" to stop and "ПовторитьИтерацию" to see the same layer again),
//   "ПараметрыОбработчика" (IVariables), "КодСборки", "ТолькоИзСборки", "ВклПодчиненные"
//   (version context), "СвободныеСсылки", "СсылкиНаВладельца", "ТипыАгрегации".
//   Result "Ссылки": an IDataSetHolder over the referring-fields set.
// "Платформа.Слои.ПолучитьСсылающиесяЗаписи" (TFetchLinkedRecords):
//   "Слой" (required, open), "Поля", "ТолькоТекущаяЗапись", "СвободныеСсылки",
//   "СсылкиНаВладельца", "ТипыАгрегации". Result "результат": an IDataSetHolder with RecordID,
//   RefID, RefLayer, RefLayerAlias and RefLayerTable, one row per referring record; no result
//   when no link points at the layer. The layer's field flags are as before afterwards, also
//   after an error.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TEnumLayerLinksController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TFetchLinkedRecords : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers in "System.Controllers": "Платформа.Слои.ВключитьПоддержкуДлинныхПолей",
// "Платформа.Слои.СброситьПараметрыКаскадногоОбновления", "Платформа.Слои.ПеречислитьСсылкиНаСлой"
// and "Платформа.Слои.ПолучитьСсылающиесяЗаписи" (singletons). Part of the data-access
// registration of the layers manager.
void RegisterLayerLinksControllers();

}  // namespace mv
