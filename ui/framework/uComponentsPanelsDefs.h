#pragma once
// Components panels declared in metadata and the two factories that build their models
// (uComponentsPanelsModel.h):
//
//   "Платформа.ПанелиИнструментов" (captioned "Платформа.Интерфейсы.ПанелиИнструментов"): a new
//       group model for the "Name" of a row of "...ПанелиИнструментов.Группы" (any letter case),
//       holding the panels its rows of "...Группы.Состав" name, in the order the panel layer
//       gives them, each made through the object factory by its name and numbered from 0;
//   "Платформа.ПанельИнструментов": a new panel for the "Name" of a row of "...Панели", holding
//       one element per row of "...Компоненты" with its "ИдПанели", sorted by "Индекс" (equal
//       indexes in no fixed order). An element is named by "Name", created as the view
//       "Платформа.Представления.ПанельИнструментов.Кнопка" with the properties "Caption"
//       ("Name"), "Down" ("Нажата"), "Hint" ("Подсказка"), "ImageIndex" ("Картинка") and "Style"
//       ("Стиль"), in that order; "Note" is never shown.
//
// Both list their registered names, then the "Name" of every row, and answer every one of those
// names themselves (GetChild, and FindChild for the object factory's routing of a bare name)
// besides a registered child. An empty or unknown name raises EBaseException
// "TComponentsPanelsModel.Init: Описание компонентной панели отсутвует"; a panel name that the
// object factory answers with something else than a panel raises EBaseException and no group is
// returned. CreateObjectGetItf answers false, discarding the model, when it lacks the interface.
// Threads: the host thread.

#include "engine/components/uMetadataRowFactory.h"

namespace mv {

inline constexpr const char* kPanelGroupsLayer = "Платформа.Интерфейсы.ПанелиИнструментов.Группы";
inline constexpr const char* kPanelGroupMembersLayer = "Платформа.Интерфейсы.ПанелиИнструментов.Группы.Состав";
inline constexpr const char* kPanelsLayer = "Платформа.Интерфейсы.ПанелиИнструментов.Панели";
inline constexpr const char* kPanelElementsLayer = "Платформа.Интерфейсы.ПанелиИнструментов.Компоненты";
inline constexpr const char* kPanelGroupsFactoryName = "Платформа.ПанелиИнструментов";
inline constexpr const char* kPanelFactoryName = "Платформа.ПанельИнструментов";

// Maps the three panel layers to their list classes and registers the two factories. Called once
// by the layers manager's start.
void RegisterComponentsPanels();

}  // namespace mv
