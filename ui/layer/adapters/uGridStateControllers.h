#pragma once
// Controllers that keep a layer grid's column state per user in the project's settings registry,
// and give a tool bar the pictures of a picture list:
//
//   "Платформа.Представления.Грид.СохранитьСостояние" (TCoolGridSaveState),
//   "Платформа.Представления.Грид.ЗагрузитьСостояние" (TCoolGridLoadState),
//   "Платформа.Представления.Грид.СброситьСостояние" (TCoolGridResetState): required "Грид" (a
//     view of a TCoolGrid), "Слой" (the layer shown) and "ВеткаРеестра" (text, may be empty),
//     optional "ДополнительнаяВеткаРеестра" (appended to the branch as it is) and, for saving,
//     "Контекст" (parameters whose "МаппингКолонок" is the column mapping of uGridColumnsState.h).
//     The state is a line "@<owner path>=<column state>" of the string value named by the last
//     part of the layer's alias, in the node <root branch>\Пользователи\<login>[\<branch>]\<the
//     alias's other parts>; so a layer shown by itself and as a detail of another keeps two
//     lines. Saving replaces the layer's line, loading applies it, resetting removes it and puts
//     the columns back as the layer's description orders them (hidden fields skipped; width 65
//     for a field without one; "DocStateRef" first, 110 wide). Without a registry (or its root)
//     nothing is stored or read, silently.
//   "Платформа.Представления.ПанельИнструментов.ЗагрузитьКартинки" (TLoadToolBarImagesController):
//     required "ПутьВРеестре" (a picture list's path) and "ПанельИнструментов" (a view of a
//     TToolBar): the bar takes the pictures of "КоллекцииКартинок.<path>".
//
// A view of another control raises the invalid-cast error; a missing parameter raises through
// CheckRequiredParams. Threads: the GUI thread.

#include <string>
#include <utility>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_GRID_STATE_CONTROLLER(Name)                          \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_GRID_STATE_CONTROLLER(TCoolGridSaveState)
MV_GRID_STATE_CONTROLLER(TCoolGridLoadState)
MV_GRID_STATE_CONTROLLER(TCoolGridResetState)
MV_GRID_STATE_CONTROLLER(TLoadToolBarImagesController)

#undef MV_GRID_STATE_CONTROLLER

// The node path and value name of a layer's settings below `nodePath`: the alias's parts but the
// last are appended as nodes, the last names the value (an alias without "." is the value name).
std::pair<std::string, std::string> SplitSettingsPath(const std::string& nodePath, const std::string& alias);

}  // namespace mv
