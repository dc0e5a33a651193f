/*
 * Connects the text views to their controls by name. A property name first goes through the view's
 * name table, so the Russian and the English name reach the same branch; the memo answers the few
 * properties it handles itself and passes the rest to TStdEventsView. Events come from one table
 * shared by the edit and the memo, while NotifyHandler tells the base class which callback of the
 * control to hook.
 */
#include "ui/layer/adapters/uEditViews.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

namespace {

// "Изменение" must stay last: TListBoxView::Events takes all entries but the last to leave it out.
// It is also the one entry flagged true, the one NotifyHandler has a callback for.
constexpr TViewEvent kEditEventTable[] = {{"Клик", TStdEvent::Click},
                                          {"НажатиеКнопкиМыши", TStdEvent::MouseDown},
                                          {"ОтпусканиеКнопкиМыши", TStdEvent::MouseUp},
                                          {"ПеремещениеМыши", TStdEvent::MouseMove},
                                          {"ОтпусканиеКнопки", TStdEvent::KeyUp},
                                          {"НажатиеКнопки", TStdEvent::KeyDown},
                                          {"ПечатьСимвола", TStdEvent::KeyPress},
                                          {"ДвойнойКлик", TStdEvent::DblClick},
                                          {"ВызовМеню", TStdEvent::ContextPopup},
                                          {"Изменение", TStdEvent::Click, true}};

// Paired with kMemoEnglish by position, so a name added to one table needs its partner at the same
// place in the other.
constexpr std::string_view kMemoRussian[] = {"ПанелиПрокрутки", "РазрешитьПереносСтроки", "РазрешитьТабуляцию",
                                             "ПереноситьДлинныеСтроки", "Текст"};
constexpr std::string_view kMemoEnglish[] = {"ScrollBars", "WantReturns", "WantTabs", "WordWrap", "Text"};
// In the order of TScrollStyle.
constexpr std::string_view kScrollTexts[] = {"Нет", "Горизонтальная", "Вертикальная", "Обе"};

}  // namespace

const std::span<const TViewEvent> kEditEvents = kEditEventTable;

// The name is ignored because the table flags a single event. The pointer leads into the edit
// itself and is valid only while that control lives.
std::function<void(TControl&)>* TEditView::NotifyHandler(std::string_view) {
  return &ControlAs<TEdit>("TEdit").OnChange;
}

// --- TMemoView ---

std::function<void(TControl&)>* TMemoView::NotifyHandler(std::string_view) { return &Memo().OnChange; }

std::string TMemoView::MapPropName(const std::string& name) { return MapThroughTable(name, kMemoRussian, kMemoEnglish); }

Variant TMemoView::Get_PropValue(const std::string& name) {
  // "PopupMenu" is in neither table, so the test below relies on the mapping returning unknown
  // names unchanged.
  const std::string mapped = MapPropName(name);
  if (mapped == "PopupMenu") return Variant(Memo().PopupMenu());
  if (mapped == "Text") return Variant(Memo().Text().toStdString());
  return TStdEventsView::Get_PropValue(name);
}

void TMemoView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  if (mapped == "PopupMenu") return Memo().SetPopupMenu(static_cast<int32_t>(LiveHandleOfValue(value)));
  if (mapped == "Text") return Memo().SetText(QString::fromStdString(value.AsString()));
  // Only text is translated here; a number falls through to the base class. "Вертикальная" is at
  // index 2 of kScrollTexts and so becomes the TScrollStyle of value 2.
  if (mapped == "ScrollBars" && value.Type() == VarType::String) {
    const int style = IndexOfString(value.AsString(), kScrollTexts);
    if (style < 0)
      throw EBaseException(ClassName(),
                           "Неверное значение свойства \"ПанелиПрокрутки\" для класса \"РедакторТекста\": " +
                               value.AsString(),
                           "Set_PropValue");
    return Memo().SetScrollBars(static_cast<TScrollStyle>(style));
  }
  TStdEventsView::Set_PropValue(name, value);
}

// "Текст" is listed under its Russian name, which MapPropName turns back into "Text", so a listed
// name can be passed straight to Get_PropValue.
ComPtr<IList> TMemoView::EnumProps() {
  ComPtr<IList> list = TStdEventsView::EnumProps();
  list->Add(MakePropDescription("PopupMenu", pkObjectRef, Variant(Memo().PopupMenu())));
  list->Add(MakePropDescription("Текст", pkString, Variant(Memo().Text().toStdString())));
  return list;
}

// --- TFramerView ---

std::string TFramerView::MapPropName(const std::string& name) {
  return MapThroughTable(
      name, std::initializer_list<std::string_view>{"ПоказыватьЗаголовок", "ПоказыватьМеню", "ПоказыватьПанельИнструментов"},
      std::initializer_list<std::string_view>{"Titlebar", "Menubar", "Toolbars"});
}

}  // namespace mv
