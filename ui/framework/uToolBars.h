#pragma once
// Tool bars declared in metadata and put on screen.
//
// Definitions: the rows of "Платформа.Представления.ПанелиКнопок.ОписаниеПанелей" answer
// IToolBarDef, those of "...ОписаниеКнопок" IToolBarButtonDef; a bar's buttons are the button
// rows whose "СсылкаНаПанельКнопок" holds its "ИД" (kept once read, read again after that layer
// changed).
//
// "System.ToolBars" (captioned "ПанелиКнопок") makes a TButtonListHolder for a bar's "Название"
// (any letter case): one tool button view per button row, named by "Название", with caption
// "Текст", hint "Подсказка", picture "Картинка", style "Стиль" (a style outside the known ones
// is a plain button), pressed when "Нажата" is non-zero and tag "Индекс", ordered by "Индекс"
// (equal indexes in no fixed order). An unknown name raises EBaseException "Не удалось получить
// описание панели кнопок [<name>]. Возможно оно не зарегистрировано." with the method
// "CreateObject" or "CreateObjectGetItf"; CreateObjectGetItf asked for an interface the holder
// lacks answers false and reads nothing. Any child name that no child is registered under
// answers the factory itself. The root object factory routes a bar's bare name here (so a path
// "Объект[<name>]" from the object factory gives the holder).
//
// "Платформа.Представления.ПанелиКнопок.УстановитьПанелиКнопок" (TToolBarInjectController):
// required "Источник" (an object whose property "Объект" carries a holder's handle; the holder
// itself qualifies) and "Назначение" (the target composite view). When the target's control is
// a tool bar it shows hints as the holder says and lists captions beside pictures; a control of
// another class raises the invalid-cast error. Then each view of the holder, in order, is put
// into the target by "Платформа.Представления.ПоместитьПредставление". When the placing
// controller, the holder or the target is missing nothing happens; an error of the placing
// controller passes on with the buttons placed before it left in place.
//
// Threads: the GUI thread.

#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

inline constexpr const char* kToolBarDefsLayer = "Платформа.Представления.ПанелиКнопок.ОписаниеПанелей";
inline constexpr const char* kToolBarButtonDefsLayer = "Платформа.Представления.ПанелиКнопок.ОписаниеКнопок";
inline constexpr const char* kToolBarsFactoryName = "System.ToolBars";
inline constexpr const char* kInjectToolBarControllerName = "Платформа.Представления.ПанелиКнопок.УстановитьПанелиКнопок";

struct IToolBarButtonDef : virtual IEntity {
  MV_INTERFACE("{8E1371CB-55CB-4F82-A048-B9ABCCB945B9}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual int32_t Get_ToolBarID() = 0;
  virtual std::string Get_Name() = 0;
  virtual std::string Get_Text() = 0;
  virtual std::string Get_Hint() = 0;
  virtual int32_t Get_ImageIndex() = 0;
  virtual int32_t Get_Style() = 0;
  virtual int32_t Get_Down() = 0;
  virtual int32_t Get_Index() = 0;
};

struct IToolBarDef : virtual IEntity {
  MV_INTERFACE("{78C6A91E-09FC-4C8D-9288-96E76E7FEAD4}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_Name() = 0;
  virtual int32_t Get_ShowHints() = 0;
  // IToolBarButtonDef rows, in the layer's order.
  virtual ComPtr<IList> Get_Buttons() = 0;
};

// The button views of one tool bar, in bar order. Property "Элемент" is the map of the views by
// name, "Объект" the holder's own handle.
class TButtonListHolder : public ComImplements<TEventedObject> {
 public:
  // Appends the view and maps it under its name.
  void Add(ComPtr<IView> view);
  // IView items.
  ComPtr<IList> Views() const { return views_; }
  ComPtr<IInterfaceMap> ViewsByName() const { return byName_; }
  bool ShowHints() const { return showHints_; }
  void SetShowHints(bool show) { showHints_ = show; }

  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;

 private:
  ComPtr<IList> views_ = MakeCom<TArrayList>();
  ComPtr<TInterfaceMap> byName_ = MakeCom<TInterfaceMap>();
  bool showHints_ = false;
};

class TToolBarInjectController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Maps both definition layers to their list classes, registers "System.ToolBars" and the
// inject controller. Called once by the layers manager's start.
void RegisterToolBarDef();

}  // namespace mv
