/*
 * Exposes a parameter inspector and its rows as named properties, with events for the rows. The
 * view hands out one cached accessor for the whole inspector; reading a row's name from that
 * accessor makes an adapter for the row, and the adapter translates the property name and calls
 * the row. Adapters keep object handles instead of pointers and resolve them on use, so a row or
 * inspector that has gone is noticed before it is touched. An adapter that owns its row deletes it
 * on destruction, while those made by the accessor only borrow.
 */
#include "ui/layer/adapters/uParamsInspectorExView.h"

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uParamsRowEvents.h"

namespace mv {

namespace {

// Paired by position with kEnglish: "Уровень" at index 3 gives "Level". An entry added, removed or
// moved in one table alone would send names to the wrong property.
constexpr std::string_view kRussian[] = {"Заголовок", "Имя", "Значение", "Уровень", "ВыпадающийСписок", "Позиция",
                                         "Разрешен", "Установлен", "СостояниеМетки", "Свернутый", "Маска",
                                         "СтильРедактирования", "ХзЧтоЭто!!!", "Опции", "Редактируемость",
                                         "ТипЗначения", "Инспектор", "Себя"};
constexpr std::string_view kEnglish[] = {"Caption", "Name", "Value", "Level", "PickList", "Position",
                                         "Enabled", "Checked", "CheckState", "Collapsed", "EditMask",
                                         "EditStyle", "MultiCheckSet", "Options", "ReadOnly",
                                         "ValueType", "Inspector", "Self"};

// The position is the number handed to SetCheckState, so the order matters: "mcsLeftArrow" is 2.
constexpr std::string_view kCheckStates[] = {"mcsUnchecked", "mcsChecked",    "mcsLeftArrow", "mcsUpArrow",
                                             "mcsHorizontal", "mcsVertical",  "mcsRightArrow", "mcsDownArrow",
                                             "mcsBullet",    "mcsRequired",   "mcsCancel"};
// The position is the row's value type, used in both directions: "ptFloat" is written as 2, and 2
// is listed as "ptFloat".
constexpr std::string_view kValueTypes[] = {"ptString", "ptInteger", "ptFloat", "ptMemo", "ptDate"};
constexpr std::pair<std::string_view, int> kEditStyles[] = {
    {"ebsCheck", ebsCheck},         {"ebsPickList", ebsPickList},     {"ebsEllipsis", ebsEllipsis},
    {"ebsUpDown", ebsUpDown},       {"ebsCheckList", ebsCheckList},   {"ebsAutoSearch", ebsAutoSearch},
    {"ebsEditList", ebsEditList},   {"ebsCalendar", ebsCalendar},     {"ebsColorBox", ebsColorBox},
    {"ebsDrawList", ebsDrawList}};
constexpr std::pair<std::string_view, int> kOptions[] = {{"poUseDefault", poUseDefault}, {"poCheckType", poCheckType},
                                                         {"poPickListNames", poPickListNames}, {"poMarkable", poMarkable},
                                                         {"poLocked", poLocked},         {"poAccumulating", poAccumulating}};

std::string PickListText(TParamsProperty& row) {
  std::vector<std::string> items;
  for (const QString& item : row.PickList().Texts()) items.push_back(item.toStdString());
  return CommaText(items);
}

void SetPickList(TParamsProperty& row, const std::string& text) {
  QStringList items;
  for (const std::string& item : ReadCommaList(text)) items.append(QString::fromStdString(item));
  row.PickList().Assign(items);
}

// A number outside the table, such as -1 or 5, gives an empty string instead of an out-of-range
// read.
std::string ValueTypeName(int type) {
  return type >= 0 && type < static_cast<int>(std::size(kValueTypes)) ? std::string(kValueTypes[type]) : std::string();
}

}  // namespace

// Collects the bits of the names found in the text, then sets or clears them together and leaves
// the other bits of `flags` alone. With flags 5 and a text naming bit 4, a leading '-' gives 5 &
// ~4 = 1; without it the result is 5 | 4 = 5. Empty text and unknown names change nothing.
int ApplyFlagList(int flags, const std::string& text, std::span<const std::pair<std::string_view, int>> names) {
  const std::string lowered = LowerCase(text);
  if (lowered.empty()) return flags;
  int named = 0;
  // The commas searched for on both sides keep a name from matching inside a longer one:
  // ",ebsCheckList," does not set ebsCheck. The first and last names need their outer commas too,
  // so a bare "ebsCheck" matches nothing.
  for (const auto& [name, bit] : names)
    if (lowered.find("," + LowerCase(name) + ",") != std::string::npos) named |= bit;
  return lowered[0] == '-' ? flags & ~named : flags | named;
}

// --- one row ---

TPropertyAccessAdapter::TPropertyAccessAdapter(TParamsProperty& row, bool borrowed)
    : row_(row.ObjectHandle()), borrowed_(borrowed) {}

TPropertyAccessAdapter::~TPropertyAccessAdapter() {
  TParamsProperty* row = Row();
  // A row the inspector has already freed no longer resolves, so it is not deleted a second time.
  if (borrowed_ || !row) return;
  // Freeing a row moves the focus; the inspector must not be asked to focus a row that is going.
  TParamsObjectInspector& inspector = row->Inspector();
  // The hook is cleared explicitly because a move alone need not leave it empty. It goes back
  // afterwards since it belongs to the inspector, which outlives the row.
  auto hook = std::move(inspector.OnPropertyFocus);
  inspector.OnPropertyFocus = nullptr;
  inspector.DeleteRow(row);
  inspector.OnPropertyFocus = std::move(hook);
}

TParamsProperty* TPropertyAccessAdapter::Row() const { return dynamic_cast<TParamsProperty*>(ResolveHandle(row_)); }

// For callers to whom a missing row is an error; Row() is for those that can carry on without one.
// RaiseBadHandle must not return, as the pointer is dereferenced right after it.
TParamsProperty& TPropertyAccessAdapter::LiveRow() const {
  TParamsProperty* row = Row();
  if (!row) RaiseBadHandle(row_);
  return *row;
}

// Names outside the table, the English ones included, come back unchanged, so the exact
// comparisons in the getter and setter decide what happens to them.
std::string TPropertyAccessAdapter::MapPropName(const std::string& name) {
  if (name == "self") return name;
  const int index = IndexOfString(name, kRussian);
  return index >= 0 ? std::string(kEnglish[index]) : name;
}

// The names cross over: "Caption" is the row's Name() and "Name" is its Tab(). The setter and
// EnumProps use the same pairing and must stay in step. A property without a branch here, such as
// EditStyle, goes to the base class under the caller's name, not the mapped one.
Variant TPropertyAccessAdapter::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  TParamsProperty& row = LiveRow();
  if (mapped == "Caption") return Variant(row.Name());
  if (mapped == "Name") return Variant(row.Tab());
  if (mapped == "Value") return Variant(row.Value());
  if (mapped == "Level") return Variant(row.Level());
  if (mapped == "PickList") return Variant(PickListText(row));
  if (mapped == "Position") return Variant(row.Index());
  if (mapped == "Enabled") return Variant(row.Enabled());
  if (mapped == "Checked") return Variant(row.Checked());
  if (mapped == "CheckState") return Variant(row.CheckState());
  if (mapped == "Collapsed") return Variant(row.Collapsed());
  if (mapped == "EditMask") return Variant(row.EditMask());
  if (mapped == "Inspector") return Variant(row.Inspector().ObjectHandle());
  if (mapped == "self") return Variant(row.ObjectHandle());
  return TEventedObject::Get_PropValue(name);
}

// The row is resolved before the name is examined, so a freed row raises even for a name that has
// no branch; with a live row such a name is ignored and does not reach the base class. An unknown
// check state gives index -1, which std::max turns into 0. EditStyle and Options start from the
// row's current flags, so the text changes only the bits it names.
void TPropertyAccessAdapter::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TParamsProperty& row = LiveRow();
  if (mapped == "Caption") row.SetName(value.AsString());
  else if (mapped == "Name") row.SetTab(value.AsString());
  else if (mapped == "Value") row.SetValue(value.AsString());
  else if (mapped == "Level") row.SetLevel(value.AsInt32());
  else if (mapped == "PickList") SetPickList(row, value.AsString());
  else if (mapped == "Position") row.SetIndex(value.AsInt32());
  else if (mapped == "Enabled") row.SetEnabled(value.AsBool());
  else if (mapped == "Checked") row.SetChecked(value.AsBool());
  else if (mapped == "CheckState") row.SetCheckState(std::max(IndexOfString(value.AsString(), kCheckStates), 0));
  else if (mapped == "Collapsed") row.SetCollapsed(value.AsBool());
  else if (mapped == "EditMask") row.SetEditMask(value.AsString());
  else if (mapped == "EditStyle") row.SetEditStyle(ApplyFlagList(row.EditStyle(), value.AsString(), kEditStyles));
  else if (mapped == "Options") row.SetOptions(ApplyFlagList(row.Options(), value.AsString(), kOptions));
  else if (mapped == "ReadOnly") row.SetReadOnly(value.AsBool());
  else if (mapped == "ValueType") {
    // Unlike CheckState, an unknown name is not replaced by a default: the negative index skips
    // the call.
    if (const int type = IndexOfString(value.AsString(), kValueTypes); type >= 0) row.SetValueType(type);
  }
}

// The values are a snapshot taken while the list is built, and the base class's entries are not
// included. CheckState, EditStyle, MultiCheckSet, Options and Inspector are not listed, although
// the name table knows them.
ComPtr<IList> TPropertyAccessAdapter::EnumProps() {
  TParamsProperty& row = LiveRow();
  ComPtr<IList> list = MakeCom<TArrayList>();
  const std::pair<const char*, std::pair<PropKind, Variant>> props[] = {
      {"Заголовок", {pkString, Variant(row.Name())}},
      {"Имя", {pkString, Variant(row.Tab())}},
      {"Значение", {pkString, Variant(row.Value())}},
      {"Уровень", {pkInteger, Variant(row.Level())}},
      {"ВыпадающийСписок", {pkString, Variant(PickListText(row))}},
      {"Позиция", {pkInteger, Variant(row.Index())}},
      {"Разрешен", {pkBoolean, Variant(row.Enabled())}},
      {"Установлен", {pkBoolean, Variant(row.Checked())}},
      {"Свернутый", {pkBoolean, Variant(row.Collapsed())}},
      {"Маска", {pkString, Variant(row.EditMask())}},
      {"Редактируемость", {pkBoolean, Variant(row.ReadOnly())}},
      {"ТипЗначения", {pkString, Variant(ValueTypeName(row.ValueType()))}},
      {"Себя", {pkObjectRef, Variant(row.ObjectHandle())}}};
  for (const auto& [name, prop] : props) list->Add(MakePropDescription(name, prop.first, prop.second));
  return list;
}

// The index in kParamsRowEvents doubles as the event number given to Bind, and the wrapper takes
// the table's spelling of the name rather than the caller's.
ComPtr<IControllerDelegate> TPropertyAccessAdapter::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kParamsRowEvents);
  if (event < 0) return TEventedObject::CreateDelegateForEvent(eventName);
  auto wrapper = MakeCom<TParamsRowEventWrapper>(std::string(kParamsRowEvents[event]), TRowEventDialect::Newer);
  TParamsRowEventWrapper::Bind(wrapper, LiveRow(), event);
  return wrapper;
}

ComPtr<IList> TPropertyAccessAdapter::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kParamsRowEvents);
}

// --- every row ---

TParamsObjectInspectorEx* TPropertiesAccessAdapter::Inspector() const {
  return dynamic_cast<TParamsObjectInspectorEx*>(ResolveHandle(inspector_));
}

// A missing inspector and a missing row both end as Null. Passing `true` makes the adapter a
// borrower, so releasing the result leaves the row in the inspector.
Variant TPropertiesAccessAdapter::Get_PropValue(const std::string& name) {
  TParamsObjectInspectorEx* inspector = Inspector();
  TParamsProperty* row = inspector ? inspector->FindRow(name) : nullptr;
  if (!row) return Variant::Null();
  return Variant(ComPtr<IUnknown>(ComPtr<IObjectPropsAccessor>(MakeCom<TPropertyAccessAdapter>(*row, true))));
}

// Gives row handles and makes no adapters, unlike Get_PropValue. Once the inspector has gone, the
// list is empty.
ComPtr<IList> TPropertiesAccessAdapter::EnumProps() {
  ComPtr<IList> list = MakeCom<TArrayList>();
  if (TParamsObjectInspectorEx* inspector = Inspector())
    for (int i = 0; i < inspector->RowCount(); ++i)
      list->Add(MakePropDescription(inspector->Row(i).Tab(), pkObjectRef, Variant(inspector->Row(i).ObjectHandle())));
  return list;
}

// --- the view ---

TParamsObjectInspectorExView::TParamsObjectInspectorExView(TControl* control, bool owns) : ComImplements(control, owns) {
  // The lambda captures nothing, so the hook does not depend on the lifetime of this view. A row
  // may have no editor, hence the check.
  Inspector().OnPropertyFocus = [](TParamsObjectInspector&, TParamsProperty& row) {
    if (QWidget* editor = row.Editor()) editor->setFocus();
  };
}

std::string TParamsObjectInspectorExView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"Параметры"},
                         std::initializer_list<std::string_view>{"Properties"});
}

// The accessor holds the inspector's handle, so a caller that keeps it longer than the control
// gets Null and empty lists, not a dangling pointer.
ComPtr<IObjectPropsAccessor> TParamsObjectInspectorExView::Accessor() {
  if (!accessor_) accessor_ = ComPtr<IObjectPropsAccessor>(MakeCom<TPropertiesAccessAdapter>(Inspector()));
  return accessor_;
}

Variant TParamsObjectInspectorExView::Get_PropValue(const std::string& name) {
  if (MapPropName(name) == "Properties") return Variant(ComPtr<IUnknown>(Accessor()));
  return TControlView::Get_PropValue(name);
}

// Listing creates the accessor if nothing has read it yet; later reads return that same object.
ComPtr<IList> TParamsObjectInspectorExView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  list->Add(MakePropDescription("Параметры", pkObject, Variant(ComPtr<IUnknown>(Accessor()))));
  return list;
}

}  // namespace mv
