#pragma once
// Controllers that create, remove and refresh what shows a layer in a document editor: a view
// with the object bind that ties it to the layer (a visualizer), the current detail reopened, an
// interface put into a detail area, and the layouts of composite views. Each checks its required
// parameters under its class name first.
//
//   TCreateLayerVisualizer   "Модель" (a layer; Null writes Null), optional "ИмяПредставления"
//     and "ИмяСвязи": writes "Представление" and "Связь", the view and the bound bind. Without a
//     view name a layer with visible details gets the level view and its bind, any other the table
//     editor and its bind. A view name without a bind name raises "TCreateLayerVisualizer: не
//     определено имя связи модели с визуализатором"; names nothing answers raise "Представление с
//     именем \"<name>\" не зарегистрировано" / "Связь объектов \"<name>\" не зарегистрирована".
//     What was made is finalised before a failure passes on.
//   TRemoveVisualizer        "Владелец", "Подложка", "ПутьКПредставлению", "ПутьКСвязи": finalises
//     the bind and the view held at those paths of the owner (the view taken out of "Подложка"
//     first) and empties the paths.
//   TRefreshCurrentDetail    "Связь" (Null: nothing), optional "Параметры": reopens the layer of
//     the deepest bound detail bind (or refreshes the interface shown there); writes
//     "ПредставлениеУровня". A bind without a layer raises "Слой не задан. Укажите слой на панели
//     параметров".
//   TPutItfAsDetailView      "Кэш", "ПутьВКэше", "Подложка" (a layout container), optional
//     "Интерфейс" and "СвойстваРаскладки": the interface held at the path is taken out and
//     finalised, the new one placed and held there.
//   TLayoutContainerController "Представление" (a layout container), optional
//     "ИзменитьРаскладку" (true): lays the container out.
//   TInstallLayoutController "Представление" (a composite view), "ИмяРаскладки", optional
//     "ИзменитьРаскладку" (true): gives the view the named layout; an unknown name raises
//     "Описание раскладки с именем \"<name>\" не найдено".
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The views and binds a visualizer is made of.
inline constexpr const char* kLevelViewName = "Платформа.Интерфейсы.РедакторДокументов.ПредставлениеУровня";
inline constexpr const char* kLevelBindName = "Платформа.Интерфейсы.РедакторДокументов.СвязьУровняСоСлоем";
inline constexpr const char* kTableEditorViewName = "Платформа.Представления.РедакторТаблицы";
inline constexpr const char* kTableEditorBindName = "Платформа.Представления.РедакторТаблицы.СвязьСоСлоем";

#define MV_VISUALIZER_CONTROLLER(Name)                          \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_VISUALIZER_CONTROLLER(TCreateLayerVisualizer)
MV_VISUALIZER_CONTROLLER(TRemoveVisualizer)
MV_VISUALIZER_CONTROLLER(TRefreshCurrentDetail)
MV_VISUALIZER_CONTROLLER(TPutItfAsDetailView)
MV_VISUALIZER_CONTROLLER(TLayoutContainerController)
MV_VISUALIZER_CONTROLLER(TInstallLayoutController)

#undef MV_VISUALIZER_CONTROLLER

}  // namespace mv
