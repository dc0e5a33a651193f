/*
 * Publishes list box, check list and combo box properties and events under the names scripts use.
 * Each view maps a name, answers what it knows and hands the rest to its base, so a check list
 * request can pass through TListBoxView on its way to TStdEventsView. Item lists are read as
 * handles of the control's own strings, while selections are read as indexes or text.
 */
#include "ui/layer/adapters/uListViews.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uEditViews.h"

namespace mv {

namespace {

// Paired with kListEnglish by position. The check list inherits this mapping; its own
// "ItemIndexChecked" and "ItemIndexState" are not in it and must come through unchanged.
constexpr std::string_view kListRussian[] = {"Элементы", "ТекстВыбранногоЭлемента", "ВыбранныйЭлемент"};
constexpr std::string_view kListEnglish[] = {"Items", "SelectedString", "ItemIndex"};

constexpr std::string_view kCheckClick = "КликЧек";

// Unlike in the edit's table, "Клик" is flagged true here: it is served by the combo's own
// OnClick, which NotifyHandler selects.
constexpr TViewEvent kComboEvents[] = {{"Клик", TStdEvent::Click, true},
                                       {"ОтпусканиеКнопки", TStdEvent::KeyUp},
                                       {"НажатиеКнопки", TStdEvent::KeyDown},
                                       {"ПечатьСимвола", TStdEvent::KeyPress},
                                       {"ДвойнойКлик", TStdEvent::DblClick},
                                       {"ВызовМеню", TStdEvent::ContextPopup},
                                       {"Изменение", TStdEvent::Click, true}};

}  // namespace

// With a, b and c in the list and a and c selected, the loop builds "a,c," and the result is
// "a,c". Nothing selected gives an empty text.
std::string SelectedTexts(const TListBox& box) {
  std::string texts;
  for (int i = 0; i < box.Items().Count(); ++i)
    if (box.Selected(i)) texts += box.Items().Get(i).toStdString() + ",";
  // The test is required, since pop_back on an empty string is undefined.
  if (!texts.empty()) texts.pop_back();
  return texts;
}

// --- TListBoxView ---

// The edit's events without "Изменение".
std::span<const TViewEvent> TListBoxView::Events() const { return kEditEvents.first(kEditEvents.size() - 1); }

std::string TListBoxView::MapPropName(const std::string& name) { return MapThroughTable(name, kListRussian, kListEnglish); }

Variant TListBoxView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "Items") return Variant(Box().Items().ObjectHandle());
  if (mapped == "SelectedString") return Variant(SelectedTexts(Box()));
  if (mapped == "ItemIndex") return Variant(Box().ItemIndex());
  return TStdEventsView::Get_PropValue(name);
}

void TListBoxView::Set_PropValue(const std::string& name, const Variant& value) {
  // The index is the only property set here; "Items" and "SelectedString" are answered on reading
  // but go to the base class on writing.
  if (MapPropName(name) == "ItemIndex") return Box().SetItemIndex(value.AsInt32());
  TStdEventsView::Set_PropValue(name, value);
}

ComPtr<IList> TListBoxView::EnumProps() {
  ComPtr<IList> list = TStdEventsView::EnumProps();
  // Listed under the Russian names, which MapPropName maps back for Get_PropValue.
  list->Add(MakePropDescription("Элементы", pkObjectRef, Variant(Box().Items().ObjectHandle())));
  list->Add(MakePropDescription("ТекстВыбранногоЭлемента", pkString, Variant(SelectedTexts(Box()))));
  list->Add(MakePropDescription("ВыбранныйЭлемент", pkInteger, Variant(Box().ItemIndex())));
  return list;
}

// --- TCheckBoxListView ---

// "КликЧек" follows the list box's events.
ComPtr<IControllerDelegate> TCheckBoxListView::CreateDelegateForEvent(const std::string& eventName) {
  // This event is not in the table from Events, so it has to be caught before the list box's
  // lookup and added to the names in EnumConnectionPoints.
  if (!SameText(eventName, kCheckClick)) return TListBoxView::CreateDelegateForEvent(eventName);
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(std::string(kCheckClick));
  // The callback holds its own reference to the wrapper, which keeps it alive while the control
  // may call it. The assignment replaces any earlier callback, so the delegate created last is the
  // one that gets the clicks.
  Checks().OnClickCheck = [w = wrapper](TControl& sender) { w->NotifyEventConnector(&sender); };
  return wrapper;
}

ComPtr<IList> TCheckBoxListView::EnumConnectionPoints() {
  return AppendEventNames(TListBoxView::EnumConnectionPoints(), std::initializer_list<std::string_view>{kCheckClick});
}

// A negative index means no current item; it is answered with 0 and not passed to State.
// Get_PropValue and EnumProps share this so that both report the same state.
int32_t TCheckBoxListView::CurrentState() const {
  const int current = Checks().ItemIndex();
  return current < 0 ? 0 : static_cast<int32_t>(Checks().State(current));
}

Variant TCheckBoxListView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (SameText(mapped, "ItemIndexChecked")) {
    const int current = Checks().ItemIndex();
    // Without a current item the answer is 0, the same as for an unchecked one; a caller that must
    // tell them apart reads "ItemIndex" too.
    return current < 0 ? Variant(0) : Variant(Checks().Checked(current));
  }
  if (SameText(mapped, "ItemIndexState")) return Variant(CurrentState());
  return TListBoxView::Get_PropValue(name);
}

ComPtr<IList> TCheckBoxListView::EnumProps() {
  ComPtr<IList> list = TListBoxView::EnumProps();
  const int current = Checks().ItemIndex();
  // The index test comes first, so Checked is not called with a negative index.
  list->Add(MakePropDescription("ItemIndexChecked", pkInteger, Variant(current >= 0 && Checks().Checked(current) ? 1 : 0)));
  list->Add(MakePropDescription("ItemIndexState", pkInteger, Variant(CurrentState())));
  return list;
}

// --- TComboBoxView ---

std::span<const TViewEvent> TComboBoxView::Events() const { return kComboEvents; }

std::function<void(TControl&)>* TComboBoxView::NotifyHandler(std::string_view name) {
  // Any name but "Клик" gets OnChange. That fits the two flagged entries of kComboEvents; a third
  // one would need its own branch here.
  return name == "Клик" ? &Combo().OnClick : &Combo().OnChange;
}

std::string TComboBoxView::MapPropName(const std::string& name) {
  // The index has a different Russian name here than in the list box, "ИндексВыбранногоЭлемента"
  // instead of "ВыбранныйЭлемент", though both map to "ItemIndex".
  return MapThroughTable(name, std::initializer_list<std::string_view>{"Элементы", "ИндексВыбранногоЭлемента"},
                         std::initializer_list<std::string_view>{"Items", "ItemIndex"});
}

Variant TComboBoxView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "Items") return Variant(Combo().Items().ObjectHandle());
  if (mapped == "ItemIndex") return Variant(Combo().ItemIndex());
  return TStdEventsView::Get_PropValue(name);
}

void TComboBoxView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  if (mapped == "ItemIndex") return Combo().SetItemIndex(value.AsInt32());
  if (mapped == "Items") {
    // The texts are copied into the combo's own list, so the source object is not kept and its
    // later changes do not show. If the handle gives no object, an empty list is assigned, which
    // clears the items.
    TStrings* texts = ObjectOfHandle<TStrings>(HandleOfValue(value), "TStrings");
    return Combo().Items().Assign(texts ? texts->Texts() : QStringList());
  }
  TStdEventsView::Set_PropValue(name, value);
}

ComPtr<IList> TComboBoxView::EnumProps() {
  ComPtr<IList> list = TStdEventsView::EnumProps();
  list->Add(MakePropDescription("Элементы", pkObjectRef, Variant(Combo().Items().ObjectHandle())));
  // Reports the index as it is when the list is built; a later selection does not update it.
  list->Add(MakePropDescription("ИндексВыбранногоЭлемента", pkInteger, Variant(Combo().ItemIndex())));
  return list;
}

}  // namespace mv
