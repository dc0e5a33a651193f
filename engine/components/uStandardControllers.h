#pragma once
// The general-purpose controllers of the component model, which metadata, pipelines and scripts
// call by their dotted names in "System.Controllers". Each is one shared instance without state;
// it checks its required parameters first ("Не задан обязательный параметр ..."), reads the
// others only when present, and answers in the named parameters below.
//
//   "Платформа.ПолучитьОбъект"         "Значение" := the value at the path "Маршрут" from
//                                      "ИсходныйОбъект" (through "Аксессор" when given); as a
//                                      value parser, the path text read from the source object
//   "Платформа.СоздатьОбъект"          "Объект" := the object factory's object "ИмяОбъекта" made
//                                      with "ПараметрыИнициализации" (empty when nothing makes it)
//   "Платформа.ЗаписатьОбъект"         writes "Значение" at "Маршрут" into "ИсходныйОбъект"
//   "Платформа.Селектор"               "Результат" := "ЗначениеЕслиДа" or "ЗначениеЕслиНет" by "Условие"
//   "Платформа.ФормулыВычислений.*"    the formula controllers (uFormulaExpression.h)
//   "Платформа.Контроллеры.Конвейеры.ЗагрузчикОписанийКонвейеров"
//                                      appends the steps of the pipeline "НаименованиеКонтроллера"
//                                      to the list "Описание" (EClassNotSupported when that is
//                                      not a pipeline definition)
//   "Платформа.ФинализироватьОбъект"   finalizes "Объект"
//   "Платформа.ВыполнитьАБЛ"           runs the macro "Узел" of the branch "Путь" with "Параметры"
//                                      as a variables collection, and copies the variables back
//   "Платформа.ПодключитьКонтроллер"   connects "ТипКонтроллера" (in a caller when there is a
//                                      mapping or a condition) to the event "ИмяТочкиПодключения"
//                                      of "Объект"
//   "Платформа.ОбновитьОбъект"         refreshes "Объект" when it can be refreshed
//   "Платформа.УничтожитьОбъектВКэше"  finalizes the object at "ПутьВКэше" of "Кэш" and clears the path
//   "Платформа.СоздатьПараметрыКом"    "Результат" := a new variables collection (a copy of "ИсточникЗначений")
//   "Платформа.СоздатьПараметры"       "Результат" := a new parameter collection from "ИсточникЗначений"
//                                      (only the comma list "ИменаПараметров" when given)
//   "Платформа.ОбработатьКаждуюСтрокуВСписке"
//                                      runs "Обработчик" once per item of the comma list "Строки",
//                                      the item in the parameter named "ИмяПараметраСтроки"
//   "Платформа.КонтроллерОтрицания"    "Значение" := not "Значение"; as a converter, the negation
//                                      (logical for Booleans, bitwise for integers)
//   "Платформа.ВызватьСобытиеУОбъекта" fires "ИмяСобытия" of "Объект" when "Вызвать" is given and not Null
//   "Платформа.ВыполнитьПодключения"   runs the delayed connections of the dynamic object
//                                      "ИмяДинОбъекта" kept by "Контейнер"
//   "Платформа.ПодключитьStdCaller"    connects one handler-connection definition to "Объект"
//   "Платформа.Системные.ОтложенноеПодключение"
//                                      a class: a new delayed connection per request
// Casts to a required interface raise "Объект не поддерживает интерфейс ..."; errors of the
// controllers, scripts and factories they call pass through unchanged.
// Threads: the caller's; the controllers hold nothing between calls.

namespace mv {

inline constexpr const char* kVariablesFactoryName = "КоллекцияПараметровКом";
inline constexpr const char* kParamValuesObjectName = "КоллекцияПараметров";

// Registers, in this order: the factory of variables collections "КоллекцияПараметровКом", an
// empty parameter collection under "КоллекцияПараметров" (copied on every request), the
// controllers above in "System.Controllers", last the delayed-connection class.
void RegisterControllersStd();

}  // namespace mv
