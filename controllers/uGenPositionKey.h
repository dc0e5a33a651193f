#pragma once
// TGenPositionKey, registered as "Платформа.ГенерироватьПозиционныйКод": positional codes of a
// layer kept as a hierarchy by reference. Each record has its classifier code and a parent field
// holding its parent's classifier code (empty for a root). A record's positional code is its
// parent's code followed by its own segment: its place among its siblings in classifier-code
// order, from 1, left-padded with "0" to W characters (W: the digits of the record count). Codes
// are right-padded with zero segments to L segments (L: the level passes made, one more than the
// deepest level reached); the code field gets the edit mask of L groups of W letters "a" joined
// by ".", in the data and in the layer's fields description, and the data is left ordered by it.
//
// Parameters: "Слой" (required); "ПолеКод" ("__poskey__"), "ПолеСсылка" ("ParentRef"),
// "ПолеКлассификатор" ("Код"), an empty value taking the default; "Данные" (optional, a dataset
// adapter or handle) to work on instead of the layer's data. Records that already have a code
// keep it.
//
// Broken hierarchies:
// - a record that is its own parent: on "Данные" its parent is ignored for the run and put back
//   afterwards; on the layer's data the user is asked (warning, Yes and No) "При генерации
//   позиционного кода обнаружена ошибка.\n\rЗапись с кодом %s ссылается сама на себя [ID: %s]
//   \n\rУдалить ссылку?"; Yes clears it and commits the layer at once, anything else raises
//   "Запись с кодом %s ссылается сама на себя [ID: %s]";
// - a cycle: the record met again gets "ControlResult" 3 and "ControlMessage" "Рекурсия в
//   настройке уровней классификатора!", a warning "Рекурсия в настройке уровней классификатора!
//   Код <code>" is shown and deeper levels are not numbered;
// - a record that reaches no root: "ControlResult" 3, "ControlMessage" "Ошибка в настройке
//   уровней классификатора" and the warning "Ошибка в настройке уровней классификатора! Код
//   изолирован от корневой(-ых) записей: <code>".
// (The marks are written when the data has those fields; warnings go through ShowWarning.)
// When the data has the code field but no parent field, "ГенерацияСсылкиНаПредка" is fired on the
// layer with "ПолеКод", "ПолеСсылка" and "Данные" (an adapter over a working copy that has an
// empty parent field) for its handlers to fill the parents; the codes come back by "ID".
//
// Errors: a missing "Слой"; "Данные" that is no dataset; a data without the code field.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGenPositionKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
