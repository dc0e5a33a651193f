#pragma once
// Controllers that reshape a layer at run time through its own copy of its description (never
// the metadata tables): the description of one field or of the layer, detail fields dropped or
// pointed at another layer, the link mapping of a detail field. Singletons without state.
//
// "Платформа.Слои.ЗадатьОписаниеПоля" (TSetFieldDescrForLayerField): "Слой" and "Имя" required.
//   "Вставить" true appends a field "Имя" ("FieldFlags" 4; "SaveIntoDB" set for roles 0 to 2),
//   else the field named exactly "Имя" (letter case counts) is changed ("FieldFlags" or 8). Each
//   further parameter given is applied in this order: "Заголовок" (also the data's field label),
//   "Показать" ("Hidden" := not it; absent: the field is shown), "Позиция", "Ширина",
//   "Редактируемость" (the read-only setter, then the data's field follows the description),
//   "РучнойВвод" (the run-time read-only setter with the opposite value: true lets the field be
//   typed into), "ЗначениеПоУмолчанию", "Обязательность" (also the data's field), "АгрегирующаяФункция",
//   "АлиасСлоя" ("ClsName"), "ГлавноеПоле" ("LinkedField" := the ID of that field, read before
//   the row is touched; empty text clears it), "НатуральныйКлюч" (the smallest natural-key number
//   no field of the layer uses), "ИмяПеречисления" ("EnumRef" := the "id" of the row
//   "Платформа.Слои.ОписанияПеречислений" gives for "$Layer.Имя"), "ИмяПоляБД", "Маска", "ИД",
//   "ОбработчикРазыменовок", "ПроверятьЗначение", "РазмерПоля", "РольПоля", "ТипВключения",
//   "ТипПоля" (a type 21 takes the applied type "ИмяПрикладногоТипа" through the layers manager;
//   any other type drops the substituted-type mark 1 of "FieldFlags"), "ТипРазыменовки",
//   "Формула". The field "FacialAccCls" shown ("Показать" true) becomes the personal-account
//   handbook field (type 6, role 1, "ClsName" "FacialAccCls", handler "FacialAcc") and gets its
//   handbook handler. Then "ВыполнитьПерекомпиляциюФормул" rebuilds the layer's solve
//   information and "ВыполнитьПеренастройкуСлоя" customises the layer again with its options.
//   Errors: "Не удалость найти главное поле с именем <name>", "Не удалость найти поле <name>",
//   "Не найдено перечисление с именем <name>", "Не найден прикладной тип с именем <name>"
//   (EBaseException), "Не задано имя прикладного типа при задании описания поля!" (plain). What
//   was applied before a failure stays in the description.
// "Платформа.Слои.ЗадатьОписаниеСлоя" (TSetLayerDescr): "Слой"; "Наименование" → "NAME",
//   "ТаблицаВБД" → "TABLENAME", "ТипСлоя" → "LAYERTYPE", "ТолькоЧтение" → "READONLY".
// "Платформа.Слои.УдалитьДетализацииИзОписанияСлоя" (TDeleteDetailsFromLayerDescription): "Слой",
//   "ИменаДетализаций" (comma text); each named detail field (type 14 or 19) is deleted, other
//   names are ignored.
// "Платформа.Слои.ЗаменитьСлойДетализацииВОписанииСлоя" (TReplaceDetailInCaptionDescription):
//   "Слой", "ИмяДетализации", "НовыйАлиасСлоя"; optional "НовыйТипВключения", "ТолькоЧтение". A
//   detail field of type 14 reads the new layer ("ClsName"); another field is left alone.
// "Платформа.Слои.ПолучитьСписокПолейОграниченияДетализации" (TGetLinkedFieldsByDetailFieldName):
//   "Слой", "ИмяПоля". "АлиасСлоя" := the detail's alias (type 14: its "ClsName"; type 19: the
//   current record's value of the field "ClsName" names; otherwise empty); "МаппингПолей" := the
//   detail field → header field (or constant) of each restricting link of the detail.
// "Платформа.Слои.ПодключитьАспектКДетализацииПоИмени" (TConnectAspectToLayerDetail):
//   "ИмяДетализации", "ИмяТекущейДетализации"; when they name the same detail (letter case
//   ignored) runs "Платформа.ПодключитьАспект" with the same parameters.
//
// Threads: the host thread. Errors: as above, CheckRequiredParams's, the description's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetFieldDescrForLayerField : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetLayerDescr : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteDetailsFromLayerDescription : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TReplaceDetailInCaptionDescription : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLinkedFieldsByDetailFieldName : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectAspectToLayerDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
