#pragma once
// The named controllers of the newer parameter panel in "System.Controllers", one instance
// each, registered in the panel block's fixed order:
//   "Платформа.ПараметрыОграничений.Параметр.СтрокаПолучитьРезультат"       string result
//   "Платформа.ПараметрыОграничений.Параметр.ПеречислениеПолучитьРезультат" enumeration result
//   "Платформа.ПараметрыОграничений.Параметр.СлойПолучитьРезультат"         layer result
//   "Платформа.ПараметрыОграничений.Параметр.ФлагПолучитьРезультат"         flag result
//   "Платформа.ПараметрыОграничений.Параметр.ТипДатыУниверПолучитьРезультат" date-kind result
//   "Платформа.ПараметрыОграничений.Параметр.СостоянияПолучитьРезультат"    states result
//   "Платформа.ПараметрыОграничений.Параметр.СсылкаПолучитьРезультат"       reference result
//   "Платформа.ПараметрыОграничений.Параметр.ПолучитьРезультатПодчиненных"  children's result
//   "Платформа.ПараметрыОграничений.Параметр.ДатаИнтервалПолучитьРезультат" date-range result
//   "Платформа.ПараметрыОграничений.ПолучитьРезультат"                     the panel's result
//   "Платформа.ПараметрыОграничений.УдалитьПараметрПоИмени"                removes a parameter
// The controllers that show, edit and initialise parameters are not built yet.

namespace mv {

// Called once by the layers manager's start.
void RegisterConstraintParamsControllers();

}  // namespace mv
