#pragma once
// TEnableCascadeUpdates, registered as "Платформа.Слои.КаскадноеОбновление_Включить": switches
// cascade update and cascade delete on for fields of a layer. It sets the cascade bits in
// "FieldFlags" of the layer's own fields description (as marks of the run, not as edits of the
// description) and fills the layer's cascade options (uCascadeOptions.h): the confirmation table
// and the general flags, which the referential-integrity check reads when the layer saves.
//
// Parameters: "Слой" (required); "Поля" (comma list, empty or "*" for all fields);
// "МоментВызова" (0: letters and field flags; 2: letters only; 3: the confirmation flags
// "ФлагиЗапроса" for every field, as a cascade switches its referring layer); "ОбновлениеЗапрос"
// and "УдалениеЗапрос" (confirmation letters, up to three comma-separated: position 1 Y=1 N=2
// 0=4; 2 Y=8 N=16 C=32 0=64; 3 Y=128 N=256 0=512; other letters add nothing); "ФлагиОбщие" and
// "ОбновлениеИсторииНСИ" (its bit 1); "Обновление" and "Удаление" (modes 1 to 4; null leaves the
// bits alone, another value only clears them); the option Booleans "ОбновлениеТолькоПервые",
// "ОбновлениеНеРасширяя", "УдалениеТолькоПервые", "УдалениеНеРасширяя".
//
// Confirmation flags are or-ed onto a field's earlier ones (moments 0 and 2) or replace them
// (moment 3). Moment 0 connects "Платформа.Слои.СброситьПараметрыКаскадногоОбновления" to the
// layer's "ПослеСохраненияИзменений" and "ОшибкаСохраненияИзменений", so the options go once the
// save ends either way; general flags with bit 1 connect
// "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" to "ПередЗакрытиемТранзакции".
//
// Errors: a missing "Слой"; letters asking both to update accepted documents (16) and to set a
// zero reject date (128) raise "TEnableCascadeUpdates. Несовместимые варианты выбора (обновление
// утверждённых и простановка нулевой даты): " and the letters, before anything changes.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TEnableCascadeUpdates : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The confirmation letters as a flags word; false (and 0) for an empty text.
bool CascadeLettersToFlags(const std::string& letters, int32_t& flags);

}  // namespace mv
