#pragma once
// Controllers that show or hide buttons of a screen.
//
//   TUnVisibleButtons          "Платформа.Представления.ОтключитьВидимостьКнопок":
//                              "Представление" (a tool bar view), "Имена" (comma list of the
//                              buttons' metadata names): hides, for each name, the first button
//                              whose component name is the name's transliteration; a name no
//                              button has is skipped. A view without a control raises
//                              "Невозможно получить панель инструментов".
//   TButtonResetFilter         "Платформа.Представления.Грид.КнопкаСбросаФильтров": "Грид" (a grid
//                              view), "Кнопка" (a grid tool button view): the grid's button images
//                              become the picture list kGridButtonPictures, the button shows its
//                              picture 0, is hidden, and is laid out with the grid (added to the
//                              grid view's layout container). A picture list that cannot be had
//                              raises as the picture lists do.
//   TButtonVisibleResetFilter  "Платформа.Представления.Грид.ВидимостьКнопкиСбросаФильтраНаГриде":
//                              "Грид" (a grid view), "Кнопка" (a grid tool button view): the
//                              button shows exactly while a column of the grid has a title filter
//                              that is not blank.
// Errors: a missing parameter (CheckRequiredParams); a control of another class (the
// invalid-cast error).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kGridButtonPictures = "КоллекцииКартинок.%root%\\Ресурсы\\Наборы картинок\\Грид";

#define MV_TOOL_BUTTON_CONTROLLER(Name)                         \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_TOOL_BUTTON_CONTROLLER(TUnVisibleButtons)
MV_TOOL_BUTTON_CONTROLLER(TButtonResetFilter)
MV_TOOL_BUTTON_CONTROLLER(TButtonVisibleResetFilter)

#undef MV_TOOL_BUTTON_CONTROLLER

}  // namespace mv
