#pragma once
// The controllers through which metadata and scripts connect object binds and attach aspects
// (binds added to a component's events). Each is a shared instance in "System.Controllers".
//
//   "Платформа.Компоненты.Соединения.РазорватьСоединение"   "Связь" (IObjectsBind): Disconnect
//   "Платформа.Компоненты.Соединения.УстановитьСоединение"  "Связь"; optional "ИменаОбъектов" (a
//       comma list of slots) and "Объект0", "Объект1", ... (the objects for them; absent or Null
//       leaves the slot as it is); Connect, its answer in "СоединениеУстановлено"
//   "Платформа.Компоненты.Соединения.ПодключитьАспекты"     "Аспекты" (IAspectConnectDef items),
//       "Объект"; optional "Владелец" (the context of the aspects' property settings, else
//       "Объект"). Each enabled aspect whose "Контекст" holds becomes a bind of
//       "System.ObjectBinds" added to the object as an aspect, given its property settings and
//       connections, and connected; the binds' own connections are appended to "Подключения"
//       (made when absent). On a failure every bind made by the call is finalized and the failure
//       raised again as a plain EBaseException with its message.
//   "Платформа.ПодключитьАспект"                           "ИмяАспекта" (passed through the
//       component-replacement service), "Объект"; optional "СохранитьВладельца". The handler
//       connections of the bind definition of that name are made with the call's parameters as
//       root (and "Объект" as the callers' container when "СохранитьВладельца" is true), then
//       those of its child binds; "Подключения" := the connections made. Raises "Не могу
//       получить описание аспекта \"<name>\"" for an unknown name; aspects nested deeper than 32
//       or leading back to themselves are refused.
//
// "Контекст" is empty (always holds) or pairs name=value separated by ";"; every pair but the
// last is trimmed, the last is taken as written; it holds when every named system property reads
// exactly its value (letter case counts); a pair without "=" never holds.
// Threads: the host thread.

#include <string>

#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kConnectAspectControllerName = "Платформа.ПодключитьАспект";

// Whether the system properties match the aspect context text (rules above).
bool AspectContextHolds(const std::string& context);

// The controller "Платформа.ПодключитьАспект", registered with the bind definitions.
ComPtr<IController> MakeConnectAspectController();

// Registers the first three controllers above, in that order.
void RegisterObjectsBindStd();

}  // namespace mv
