#pragma once
// The controllers of a handbook layer shown in its history mode (see uHistoryBuild.h).
//
// "НСИ.История.ИнициализацияДетали" (TNCICreateInPlaceDetailController): "Детализация" (the layer
//   that becomes a history detail) and "Слой" (its header layer; may be Null for a top layer)
//   required, checked as "Создание детализации с НСИ"; optional "ИмяДетализации". Sets
//   "$NSI.History" to 2, gives the data "СтатусИД", makes every detail the layer creates a history
//   detail too, hooks "НСИ.История.ОпределитьЦветаЗаписей" to the grid set-up of a detail not
//   named "Root", and connects the rebuild after each data open and the save blocker. Connecting
//   twice leaves one connection of each.
// "НСИ.История.ОткрытиеДанныхДетали" (TNCIOpenInPlaceDetailController): "Слой" required, checked
//   as "Открытие данных детализации с НСИ": rebuilds the layer's data (OpenHistoryData).
// "НСИ.История.БлокироватьСохранениеДанных" (TNCIBlockDetailUpdateSave): "Слой" required, checked
//   as "Сохранение данных в режиме истории НСИ": in history mode the layer's changes (and those of
//   its headers) are cancelled and the warning "Нельзя сохранять данные при включённом режиме
//   истории НСИ!" is shown for 10 seconds, so the save writes nothing.
// "НСИ.История.ПередатьПараметры" (TNCIHistoryAssignParams): source "Заголовок" (a layer) or
//   "КонтекстИсточник" (a variables collection, object or handle); target "Слой" or
//   "КонтекстЦель"; optional "ВключитьИсторию" (the mode written, 1 by default). Copies the
//   history parameters when the source holds "$NSI.History", its view date or its request list.
//   Errors: "Не задан параметр заголовка или контекста-источника в контроллере
//   НСИ.История.ПередатьПараметры", "Не задан параметр слоя или контекста в контроллере
//   НСИ.История.ПередатьПараметры".
//
// All are single instances holding nothing between calls. Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kHistoryInitController = "НСИ.История.ИнициализацияДетали";
inline constexpr const char* kHistoryOpenController = "НСИ.История.ОткрытиеДанныхДетали";
inline constexpr const char* kHistoryStyleController = "НСИ.История.ОпределитьЦветаЗаписей";
inline constexpr const char* kHistorySaveBlocker = "НСИ.История.БлокироватьСохранениеДанных";
inline constexpr const char* kHistorySaveBlockedMessage = "Нельзя сохранять данные при включённом режиме истории НСИ!";

class TNCICreateInPlaceDetailController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIOpenInPlaceDetailController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIBlockDetailUpdateSave : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIHistoryAssignParams : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
