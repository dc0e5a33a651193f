#pragma once
// The controllers that put a components panel group (uComponentsPanelsModel.h) on screen.
//
// "Платформа.Интерфейсы.ПанелиИнструментов.СоздатьПредставление": "Модель" (the group),
// "Подложка" (a composite view that is a layout container), optional "Кэш" (IObjectCache). Does
// nothing when the substrate is finalized, its control has no parent or it has no layout
// manager. Otherwise, panel by panel, each element's button view is placed into the substrate by
// "Платформа.Представления.ПоместитьПредставление", then a separator (a disabled button named
// "separator<n>", n counting the panels from 0). Views come from the cache under
// "<panel>.<element>" and "separator<n>" when it holds them; a new element view is created by
// the element's view kind and named after it, logged ("Создание представления <element>(<kind>)
// в компонентной панели <panel>"), gets the element's event delegates as listeners (so handlers
// connected to the element, and later swaps of them, reach the button), is kept in the cache
// (owned), and is set up: the group fires "НастройкаКнопки" with "Имя" = the element's name, the
// answers "Текст", "Нажата", "Хинт", "ИндексКартинки", "Стиль", "Видимость" are stored as the
// element's "Caption", "Down", "Hint", "ImageIndex", "Style", "Visible" for good, and every
// property of the element is set on the view. A view taken from the cache is placed as it is.
// The topmost control above the substrate sits on "FictiveForm" meanwhile (unless it is a form).
//
// "Платформа.Интерфейсы.ПанелиИнструментов.УдалитьПредставление": "Модель", "Подложка", "Кэш":
// takes the cached views of the group's elements and separators out of the substrate and its
// layout manager; they stay in the cache. Without a cache, or for a group without panels, it
// does nothing; a key the cache lacks is skipped.
//
// "Платформа.Интерфейсы.ПанелиИнструментов.ПодменитьОбработчикКнопки": "Панель" (the group),
// "Представление", "Кнопка", "НовыйОбработчик", optional "МаппингПараметров": in every element
// named exactly "Кнопка", the first standard caller among the listeners of its "Клик" is
// replaced by a standard caller over "Представление" with the mapping, calling the controller
// named "НовыйОбработчик". An element without a "Клик" delegate or without such a caller is left
// as it is.
//
// Required parameters are checked under the registered names (the replacing controller under
// "TComponentPanelsReplaceController"). Errors of the view factory, the setup handlers and the
// placing controller pass on; what was placed and cached before stays.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kInjectPanelsControllerName = "Платформа.Интерфейсы.ПанелиИнструментов.СоздатьПредставление";
inline constexpr const char* kReInjectPanelsControllerName = "Платформа.Интерфейсы.ПанелиИнструментов.УдалитьПредставление";
inline constexpr const char* kReplacePanelButtonControllerName =
    "Платформа.Интерфейсы.ПанелиИнструментов.ПодменитьОбработчикКнопки";

class TComponentPanelsInjectController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TComponentPanelsReInjectController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TComponentPanelsReplaceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The whole registration of components panels on screen: the definitions and factories
// (RegisterComponentsPanels), then the three controllers in "System.Controllers". Installed into
// the engine's registration table under "RegisterComponentsPanels".
void RegisterComponentsPanelsOnScreen();

}  // namespace mv
