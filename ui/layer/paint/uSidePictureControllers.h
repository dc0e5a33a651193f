#pragma once
// The controllers of side pictures (uSidePictures.h), registered as singletons in
// "System.Controllers" under "Платформа.Интерфейсы.РедакторДокументов.<name>". Each checks its
// required parameters (CheckRequiredParams under its class name). A grid view is an interface; a
// grid object, a dataset or an image list travels as its object handle.
//
//   ПодключитьБоковыеКартинки        "БоковыеКартинки" (scheme), "Грид" (a grid view, or a grid),
//       "Кэш": the grid's record images become the scheme's base images (kept in the cache as
//       "OldImages"), the grid shows the scheme's combined list, and for every picture i a bind
//       of "Платформа.Интерфейсы.РедакторДокументов.АспектБоковыхКартинокВнутренний" is kept as
//       "SidePicturesBind<i>" (owned) with "Объект" = the view, "БоковыеКартинки", "БоковаяКартинка",
//       and connected; "Не удалось найти связь <bind name>" without that bind's definition
//   ОтключитьБоковыеКартинки         "БоковыеКартинки", "Грид" (view), "Кэш": the grid's record
//       images back to "OldImages", or none
//   ПоказатьНовуюБоковуюКартинку     "БоковыеКартинки", "БоковаяКартинка", "Грид" (view), "Кэш": a
//       bind as above for the picture just added, kept under the scheme's last index;
//       "Не удалось создать связь <bind name>" when no bind of that name is made
//   ДобавитьБоковыеКартинкиВСхему    "Схема", "Картинки" (schemes): every picture of "Картинки"
//       added to "Схема" in order
//   ПолучитьКартинкиИзРеестра        "ПутьВРеестре": "Результат" = the image list (its handle) of
//       the picture list "КоллекцииКартинок.<path>"
//   ПолучитьИндексКартинки           "БоковаяКартинка", "БоковыеКартинки", optional "Грид" (a grid's
//       handle): "Индекс" in the combined list and "Хинт" when the picture answers, else nothing
//   ПолучитьИндексКартинкиПоДате     "Слой", optional "ПолеДатаПринятия", "ПолеДатаОтклонения"
//       (fields of the layer's current record; a missing field counts as empty): accepted 1
//       "Документ принят", else rejected 0 "Документ отклонен", else nothing
//   ПолучитьИндексКартинкиПоДатеОткрытия  "Грид" (a grid's handle): on a record of the grid's
//       dataset with "DateOpen" and "DateClose", 0 "Значение классификатора еще не вступило в
//       действие" before DateOpen, then 0 "Значение классификатора закрыто" from DateClose on
//   ПолучитьИндексКартинкиДляПрикрепленныхФайлов  "Грид": 0 "Документ имеет прикрепленные файлы"
//       when the record's "AttachedFiles" is above 0
// Dates are compared as day codes yyyymmdd, as handbooks compare them, whatever the column's
// type: a date column by its day, a text read as a date, a number as the code it holds.
// Threads: the UI thread. Errors: as above; a value lacking the interface asked for fails at the cast.

#include <cstdint>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kSidePicturesBindName = "Платформа.Интерфейсы.РедакторДокументов.АспектБоковыхКартинокВнутренний";

// The field's value as the day code yyyymmdd; 0 for null.
int32_t DayCodeOf(const TField& field);

void RegisterSidePictureControllers();

}  // namespace mv
