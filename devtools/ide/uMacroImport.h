#pragma once
// TImportMacrosesToURM, "Платформа.Контроллеры.ИмпортироватьМакросыНаУРМ" (optional "Проект"):
// how script macros reach the remote workplaces. Administrators put a macro into the metadata
// layer "Платформа.Контроллеры.Макросы" with "УРМЗапуск" = 1; every workplace that runs this
// controller takes the rows it has not handled yet ("УРМВыполнен" <> 1) and, by "ТипЗапуска":
//   0  stores "УРМ" as the macro at "ПолныйПуть" in the settings registry and, with
//      "АвтозапускУРМ" set, runs it there; the row is marked done;
//   1  with "АвтозапускУРМ" set, runs "УРМ" as a script text through "Проект"'s script executor
//      (IABLScriptExecutor) and marks the row done; without an executor the row waits;
//   2  hands "УРМ" to "Проект" as a registry stream (PassStreamToObject); marked done only when
//      the project took it, else it is offered again next time.
// Rows with an empty "УРМ", kind 1 without autorun and other kinds are left alone. Marking a row
// done sets "УРМВыполнен" = 1; after the walk the layer commits the marks.
//
// What a macro does runs with the workplace's rights, so only a trusted author may distribute
// one: a row whose author (the login in "UpdaterUser", else "CreaterUser") does not hold the
// right to change the settings registry (kRightModify on kObjectKindSettingsRegistry, asked
// through the project's IRightInfo) is neither stored nor run and stays unmarked; the refusal is
// logged. Every handled row is logged with its alias and path. Rows fail one by one: a row's
// error is kept as "<Алиас>: <message>" and the walk goes on; the marks of the rows that
// succeeded are committed, then the errors are raised together (EBaseException, one per line).
//
// Threads: the GUI thread of the workplace.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kMacrosLayerAlias = "Платформа.Контроллеры.Макросы";

namespace MacroLaunch {
inline constexpr int32_t Store = 0;
inline constexpr int32_t Run = 1;
inline constexpr int32_t HandToProject = 2;
}  // namespace MacroLaunch

class TImportMacrosesToURM : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
