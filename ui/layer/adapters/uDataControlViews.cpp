/*
 * Presents a grid's tool button and a dataset navigator as views whose properties and events are
 * reached by name. Both map a Russian name to its English one, act on the names they know and
 * leave the rest to the base view. The button's callbacks are turned into delegates. The navigator
 * gets its dataset through a data source that its view owns, makes at the first need and detaches
 * when it goes.
 */
#include "ui/layer/adapters/uDataControlViews.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uCoolGridView.h"

namespace mv {

namespace {

// The order is fixed by CreateDelegateForEvent: positions 0 to 6 index its array of handlers, and
// position 7 is treated apart.
constexpr std::string_view kToolEvents[] = {"Клик",
                                            "ДоСохраненияДанных",
                                            "ДоПринятияИзменений",
                                            "ДоОтменыИзменений",
                                            "ПослеОтменыИзменений",
                                            "АварийнаяЗагрузка",
                                            "АварийноеСохранение",
                                            "ПослеСохраненияДанных"};

}  // namespace

// --- TGridToolButtonView ---

std::string TGridToolButtonView::MapPropName(const std::string& name) {
  return MapThroughTable(name,
                         std::initializer_list<std::string_view>{"Грид", "ФункцияКнопки", "Датасет", "ЕстьИзменения"},
                         std::initializer_list<std::string_view>{"CoolGrid", "ToolKind", "Dataset", "UpdatesPending"});
}

Variant TGridToolButtonView::Get_PropValue(const std::string& name) {
  // Answers with the value last written through this view; the button itself is not asked.
  if (MapPropName(name) == "UpdatesPending") return Variant(pending_);
  return TControlView::Get_PropValue(name);
}

void TGridToolButtonView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TGridToolButton& button = Button();
  if (mapped == "CoolGrid") {
    auto view = value.AsInterface<IViewControl>();
    auto* grid = view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
    // A value that holds no view clears the button's grid, while a view over anything but a grid
    // raises. The class name is left empty when that view has no control.
    if (view && !grid) RaiseInvalidCast(view->GetControl() ? view->GetControl()->ClassName() : "", "TCoolGrid");
    return button.SetGrid(grid);
  }
  if (mapped == "Dataset") {
    TStaticSet* set = ObjectOfHandle<TStaticSet>(HandleOfValue(value), "TStaticSet");
    // The button can hold several datasets, and this property stands for the first: it replaces
    // entry 0, or adds one when the list is empty.
    return button.DataSetCount() > 0 ? button.SetDataSet(0, set) : button.AddDataSet(set);
  }
  if (mapped == "UpdatesPending") {
    pending_ = value.AsBool();
    return button.SetUpdatesPending(pending_);
  }
  TControlView::Set_PropValue(name, value);
}

ComPtr<IList> TGridToolButtonView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  TCoolGrid* grid = Button().Grid();
  list->Add(MakePropDescription("ЕстьИзменения", pkBoolean, Variant(pending_)));
  list->Add(MakePropDescription("Грид", pkObjectRef, Variant(grid ? grid->ObjectHandle() : 0)));
  return list;
}

ComPtr<IControllerDelegate> TGridToolButtonView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kToolEvents);
  if (event < 0) return TControlView::CreateDelegateForEvent(eventName);
  TGridToolButton& button = Button();
  const std::string name(kToolEvents[event]);
  // This callback also brings a failure flag, so its type does not fit the array below. The flag
  // reaches the listeners as "ФлагСбоя".
  if (event == 7) {
    auto wrapper = MakeCom<TControllerDelegate>(name, 1);
    button.AfterSave = [w = wrapper](TControl& sender, bool failed) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value(ViewParam::Object, Variant(sender.ObjectHandle()));
      params->Set_AsBoolean("ФлагСбоя", failed);
      w->Perform(params.Get());
    };
    return wrapper;
  }
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
  // Pointers to the button's own fields, in the order of kToolEvents: event 3,
  // "ДоОтменыИзменений", picks BeforeCancel. Event 7 has returned above, so the index stays within
  // the seven entries.
  std::function<void(TControl&)>* handlers[] = {&button.OnClick,     &button.BeforeSave,    &button.BeforeApply,
                                                &button.BeforeCancel, &button.AfterCancel,  &button.EmergencyLoad,
                                                &button.EmergencySave};
  *handlers[event] = [w = wrapper](TControl& sender) { w->NotifyEventConnector(&sender); };
  return wrapper;
}

ComPtr<IList> TGridToolButtonView::EnumConnectionPoints() {
  return AppendEventNames(TControlView::EnumConnectionPoints(), kToolEvents);
}

// --- TDBNavigatorView ---

TDBNavigatorView::~TDBNavigatorView() {
  // source_ is destroyed once this body ends, and the navigator may live on, so it must not keep
  // pointing there. A source set by someone else is left alone.
  if (auto* navigator = dynamic_cast<TDBNavigatorEx*>(GetControl()); navigator && source_)
    if (navigator->GetDataSource() == source_.get()) navigator->SetDataSource(nullptr);
}

// The first call also attaches the new source to the navigator, even when it comes from reading
// "Dataset" or listing the properties.
TDataSource& TDBNavigatorView::Source() {
  if (!source_) {
    source_ = std::make_unique<TDataSource>();
    Navigator().SetDataSource(source_.get());
  }
  return *source_;
}

std::string TDBNavigatorView::MapPropName(const std::string& name) {
  return MapThroughTable(
      name,
      std::initializer_list<std::string_view>{"ПлоскиеКнопки", "РазрешенПоУмолчанию", "РазрешенныеКнопки",
                                              "ЗапрещенныеКнопки", "Кнопки"},
      std::initializer_list<std::string_view>{"Flat", "Enabled", "EnabledButtons", "DisabledButtons", "VisibleButtons"});
}

Variant TDBNavigatorView::Get_PropValue(const std::string& name) {
  // "Dataset" is not in the mapping table, so this test relies on unlisted names coming back
  // unchanged.
  if (MapPropName(name) != "Dataset") return TControlView::Get_PropValue(name);
  TStaticSet* set = Source().DataSet();
  return Variant(set ? set->ObjectHandle() : 0);
}

void TDBNavigatorView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  if (mapped == "Dataset") return Source().SetDataSet(ObjectOfHandle<TStaticSet>(HandleOfValue(value), "TStaticSet"));
  if (mapped == "EnabledButtons") return Navigator().SetEnabledButtons(NavigatorButtonsOfText(value.AsString()));
  if (mapped == "DisabledButtons") return Navigator().SetDisabledButtons(NavigatorButtonsOfText(value.AsString()));
  if (mapped == "VisibleButtons") return Navigator().SetVisibleButtons(NavigatorButtonsOfText(value.AsString()));
  TControlView::Set_PropValue(name, value);
}

ComPtr<IList> TDBNavigatorView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  TStaticSet* set = Source().DataSet();
  list->Add(MakePropDescription("Dataset", pkObjectRef, Variant(set ? set->ObjectHandle() : 0)));
  return list;
}

// Turns a comma-separated list of button names into a mask with bit i for kNames[i]:
// "вначало,отмена" sets bits 0 and 8, which makes 257. Unknown names are skipped and an empty text
// gives 0. Spaces are not trimmed, so "вначало, отмена" sets only bit 0.
uint32_t NavigatorButtonsOfText(const std::string& text) {
  static constexpr const char* kNames[] = {",вначало,",   ",предыдущая,", ",следующая,", ",вконец,",
                                           ",вставка,",   ",удаление,",   ",редактирование,",
                                           ",сохранение,", ",отмена,",     ",обновление,"};
  // The outer commas let the first and last names match the same pattern as those between, and the
  // commas in the pattern keep a name from matching inside a longer word. Neighbours may share a
  // comma, because each search starts again from the beginning.
  const std::string items = "," + LowerCase(text) + ",";
  uint32_t buttons = 0;
  // kNames needs an entry for each bit below NavButton::Count, in the order of the button bits.
  for (int bit = 0; bit < NavButton::Count; ++bit)
    if (items.find(kNames[bit]) != std::string::npos) buttons |= 1u << bit;
  return buttons;
}

}  // namespace mv
