/*
 * Adapts a tab control: properties under Russian or English names, and events through delegate
 * wrappers. Set_PropValue and Get_PropValue handle the tab-specific conversions and leave the rest
 * to TControlCompositeView. CreateDelegateForEvent picks a wrapper by the event's index in
 * kTabControlEvents and installs it in the control's hook or in the standard input filter. The
 * Connector methods of the tab wrappers turn hook arguments into parameters, run the listeners
 * through Perform and, except for drawing, carry an answer back.
 */
#include "ui/layer/adapters/uTabControlView.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

namespace {

// Paired by position with kEnglish: "Закладки" at 8 gives "Tabs". The same word in kStyles is a
// value of the style and is looked up separately.
constexpr std::string_view kRussian[] = {"Картинки",       "Многострочный",  "МножественныйВыбор",   "Стиль",
                                         "ВысотаЗакладок", "ШиринаЗакладок", "РасположениеЗакладок", "ТекущаяЗакладка",
                                         "Закладки",       "ТекущийОбъект"};
constexpr std::string_view kEnglish[] = {"Images",   "MultiLine", "MultiSelect", "Style",    "TabHeight",
                                         "TabWidth", "TabPosition", "TabIndex",  "Tabs",     "CurrentObject"};
// In the order of TTabStyle and TTabPosition.
constexpr std::string_view kStyles[] = {"Закладки", "Кнопки", "ПлоскиеКнопки"};
constexpr std::string_view kPositions[] = {"Вверху", "Внизу", "Слева", "Справа"};

// These follow the order of kTabControlEvents, and the first six also index kStd, so kDragOver = 4
// stands for both "БуксировкаУзла" and TStdEvent::DragOver. kEnter is 10, outside kStd, and is
// mapped separately at the end of CreateDelegateForEvent.
enum Event { kPopup, kMouseDown, kMouseUp, kMouseMove, kDragOver, kDragDrop, kChange, kChanging, kImageIndex, kDrawTab, kEnter };
constexpr TStdEvent kStd[] = {TStdEvent::ContextPopup, TStdEvent::MouseDown, TStdEvent::MouseUp,
                              TStdEvent::MouseMove,    TStdEvent::DragOver,  TStdEvent::DragDrop};

constexpr const char* kTab = "ИндексЗакладки";
constexpr const char* kImage = "ИндексКартинки";

ComPtr<TParamValues> TabParams(TTabControl& tabs) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(tabs.ObjectHandle()));
  return params;
}

}  // namespace

// --- wrappers ---

void TTCChangingEventWrapper::Connector(TTabControl& tabs, bool& allow) {
  auto params = TabParams(tabs);
  // The control's own decision goes in first and stands when no listener changes it.
  params->Set_AsBoolean(ResultName(), allow);
  Perform(params.Get());
  allow = params->Get_AsBoolean(ResultName());
}

// A disabled wrapper merges nothing into params, which Connector takes as no answer. Only kImage
// is named for merging, so other changes a listener makes to its copy stay there.
void TTCGetImageIndexEventWrapper::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  RunOnCopies(params, [params](IParamValues& copy) { MergeValue(*params, copy, kImage); });
}

void TTCGetImageIndexEventWrapper::Connector(TTabControl& tabs, int tab, int& imageIndex) {
  // kImage must not be set before Perform: its presence afterwards is what shows that a listener
  // answered.
  auto params = TabParams(tabs);
  params->Set_AsInteger(kTab, tab);
  Perform(params.Get());
  // Nobody answering leaves the tab its own picture.
  if (params->HasValue(kImage)) imageIndex = params->Get_AsInteger(kImage);
}

void TTCDrawTabEventWrapper::Connector(TTabControl& tabs, int tab, const QRect& rect, bool active) {
  auto params = TabParams(tabs);
  params->Set_AsInteger(kTab, tab);
  params->Set_AsInteger("Область.Верх", rect.top());
  // QRect's bottom and right are the last pixels inside, so 1 is added to give the edges just
  // outside: top 10 with height 20 has bottom() 29 and sends 30.
  params->Set_AsInteger("Область.Низ", rect.bottom() + 1);
  params->Set_AsInteger("Область.Лево", rect.left());
  params->Set_AsInteger("Область.Право", rect.right() + 1);
  params->Set_AsBoolean("ЗакладкаАктивна", active);
  Perform(params.Get());
}

// --- the view ---

std::string TTabControlView::MapPropName(const std::string& name) { return MapThroughTable(name, kRussian, kEnglish); }

Variant TTabControlView::Get_PropValue(const std::string& name) {
  if (MapPropName(name) != "CurrentObject") return TControlCompositeView::Get_PropValue(name);
  TTabControl& tabs = Tabs();
  if (!tabs.Parent() || tabs.TabIndex() < 0) return Variant::Null();
  return Variant(tabs.TabObject(tabs.TabIndex()));
}

void TTabControlView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TTabControl& tabs = Tabs();
  const bool text = value.Type() == VarType::String;
  if (mapped == "Style" && text) {
    // The position in kStyles is the TTabStyle value: "Кнопки" gives 1. A number, or a text not in
    // the table, goes on to the base class at the end.
    if (const int style = IndexOfString(value.AsString(), kStyles); style >= 0)
      return tabs.SetStyle(static_cast<TTabStyle>(style));
  }
  if (mapped == "TabPosition" && text) {
    if (const int position = IndexOfString(value.AsString(), kPositions); position >= 0)
      return tabs.SetTabPosition(static_cast<TTabPosition>(position));
  }
  if (mapped == "Tabs") {
    QStringList texts;
    for (const std::string& item : ParseCommaText(value.AsString())) texts.append(QString::fromStdString(item));
    return tabs.SetTabTexts(texts);
  }
  if (mapped == "CurrentObject") return tabs.SetTabObject(tabs.TabIndex(), static_cast<int32_t>(HandleOfValue(value)));
  TControlCompositeView::Set_PropValue(name, value);
}

ComPtr<IList> TTabControlView::EnumProps() {
  ComPtr<IList> list = TControlCompositeView::EnumProps();
  TTabControl& tabs = Tabs();
  auto* images = dynamic_cast<TImageList*>(tabs.Images());
  list->Add(MakePropDescription("Стиль", pkString, Variant(std::string(kStyles[static_cast<int>(tabs.Style())]))));
  list->Add(MakePropDescription("РасположениеЗакладок", pkString,
                                Variant(std::string(kPositions[static_cast<int>(tabs.TabPosition())]))));
  list->Add(MakePropDescription("Картинки", pkObjectRef, Variant(images ? images->ObjectHandle() : 0)));
  // An unplaced control gets no entries for its texts or current object, in line with the Null
  // that Get_PropValue gives for the object in that state.
  if (!tabs.Parent()) return list;
  list->Add(MakePropDescription("Закладки", pkString, Variant(tabs.TabTexts().join('\n').toStdString())));
  if (tabs.TabIndex() >= 0)
    list->Add(MakePropDescription("ТекущийОбъект", pkObjectRef, Variant(tabs.TabObject(tabs.TabIndex()))));
  return list;
}

ComPtr<IControllerDelegate> TTabControlView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kTabControlEvents);
  if (event < 0) return TControlCompositeView::CreateDelegateForEvent(eventName);
  const std::string name(kTabControlEvents[event]);
  TTabControl& tabs = Tabs();
  switch (event) {
    case kChanging: {
      auto wrapper = MakeCom<TTCChangingEventWrapper>(name);
      // Assigning the hook replaces the wrapper bound there before; the closure keeps its own
      // reference to the new one.
      tabs.OnChanging = [w = wrapper](TTabControl& t, bool& allow) { w->Connector(t, allow); };
      return wrapper;
    }
    case kImageIndex: {
      auto wrapper = MakeCom<TTCGetImageIndexEventWrapper>(name);
      tabs.OnGetImageIndex = [w = wrapper](TTabControl& t, int tab, int& image) { w->Connector(t, tab, image); };
      tabs.RefreshImages();
      return wrapper;
    }
    case kDrawTab: {
      auto wrapper = MakeCom<TTCDrawTabEventWrapper>(name);
      tabs.OnDrawTab = [w = wrapper](TTabControl& t, int tab, const QRect& r, bool active) { w->Connector(t, tab, r, active); };
      return wrapper;
    }
    default: break;
  }
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
  // What reaches this point is the change, the focus and the six input events. Only the change is
  // a hook of the control; the others go through BindStdEvent.
  if (event == kChange) tabs.OnChange = [w = wrapper](TControl& t) { w->NotifyEventConnector(&t); };
  else BindStdEvent(tabs, event == kEnter ? TStdEvent::Enter : kStd[event], wrapper);
  return wrapper;
}

ComPtr<IList> TTabControlView::EnumConnectionPoints() {
  return AppendEventNames(TControlCompositeView::EnumConnectionPoints(), kTabControlEvents);
}

}  // namespace mv
