/*
 * Presents two tree controls to callers that know properties and events only by name. A property
 * name, Russian or English, is mapped to its English form; the names a view handles itself act on
 * the control and the rest go to TControlView. Asking for an event's delegate creates a wrapper
 * and hooks it into the control's callback. When the callback fires, a connector packs its
 * arguments into a parameter set and calls Perform, and for asking events copies the answers back
 * into the callback's reference arguments. The event tables, enums and bindings are tied together
 * by position, so they must change together.
 */
#include "ui/layer/adapters/uTreeViews.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

namespace {

constexpr const char* kAllow = "РазрешитьДействие";
constexpr const char* kNode = "Узел";
constexpr const char* kText = "Текст";

// The order matters: CreateDelegateForEvent treats index 0 as the block click and uses the other
// indexes to pick from its array of standard events.
constexpr std::string_view kBlockEvents[] = {"Клик", "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши", "ПеремещениеМыши"};

// The values are positions in kStdTreeViewEvents: "СменаУзла" stands at index 7 there, which is
// kChange. An entry added or moved in one list must be added or moved in the other, or names bind
// to the wrong callback.
enum TreeEvent {
  kClick, kMouseDown, kMouseUp, kMouseMove, kKeyUp, kKeyDown, kKeyPress, kChange, kChanging, kCollapsed,
  kCollapsing, kDeletion, kEdited, kEditing, kExpanded, kExpanding, kImageIndex, kSelectedIndex, kDblClick,
  kPopup, kCustomDraw, kCustomDrawItem, kDragOver, kDragDrop
};

// The events every control has, by their place in an adapter's table.
struct StdBinding {
  int event;
  TStdEvent std;
};
// These eleven events are bound by BindStdEvent; the other thirteen of the enum have a case in
// BindNodeEvent. An event in neither place would still get a wrapper, but no callback would ever
// call it.
constexpr StdBinding kTreeStdEvents[] = {
    {kClick, TStdEvent::Click},       {kMouseDown, TStdEvent::MouseDown}, {kMouseUp, TStdEvent::MouseUp},
    {kMouseMove, TStdEvent::MouseMove}, {kKeyUp, TStdEvent::KeyUp},       {kKeyDown, TStdEvent::KeyDown},
    {kKeyPress, TStdEvent::KeyPress}, {kDblClick, TStdEvent::DblClick},   {kPopup, TStdEvent::ContextPopup},
    {kDragOver, TStdEvent::DragOver}, {kDragDrop, TStdEvent::DragDrop}};

// A null node is passed on as handle 0, so listeners find the key present even when the event
// concerns no node.
ComPtr<TParamValues> NodeParams(TTreeView& tree, TTreeNode* node) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(tree.ObjectHandle()));
  params->Set_Value(kNode, Variant(node ? node->ObjectHandle() : 0));
  return params;
}

// A disabled delegate answers nothing: the control keeps its own default.
bool AllowOf(IParamValues& params, bool fallback) {
  // The flag is missing only when Perform returned early, because an enabled delegate seeds it
  // before running its listeners. The fallback is the value the control passed in.
  return params.HasValue(kAllow) ? params.Get_AsBoolean(kAllow) : fallback;
}

// The cast gives null both for no list and for an image list of another class, so either reads as
// handle 0.
int32_t ListHandle(IImageList* images) {
  auto* list = dynamic_cast<TImageList*>(images);
  return list ? list->ObjectHandle() : 0;
}

}  // namespace

// --- wrappers ---

void TBlockClickEventWrapper::Connector(TBlockTree& tree, TBlock& block) {
  // Nothing is read back after Perform: a block click only informs its listeners.
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(tree.ObjectHandle()));
  params->Set_Value("Блок", Variant(block.ObjectHandle()));
  params->Set_AsString("ИмяБлока", block.name);
  Perform(params.Get());
}

// Seeds the permission with true, runs the listeners on copies of the set and merges each copy's
// answers into the original. With three listeners answering true, false and true, the merged flag
// is false. The connectors read the original right after this returns, so the answers must be in
// it by then.
void TStdTreeViewEventWrapper::Perform(IParamValues* params) {
  // This has to come before the seeding: a flag set here would make AllowOf take a disabled
  // delegate for one that consents.
  if (Get_Disabled()) return;
  params->Set_AsBoolean(kAllow, true);
  RunOnCopies(params, [params](IParamValues& copy) {
    MergeFlag(*params, copy, kAllow, false);
    MergeValue(*params, copy, kText);
  });
}

void TStdTreeViewEventWrapper::NodeConnector(TTreeView& tree, TTreeNode* node) {
  Perform(NodeParams(tree, node).Get());
}

void TStdTreeViewEventWrapper::AllowConnector(TTreeView& tree, TTreeNode* node, bool& allow) {
  auto params = NodeParams(tree, node);
  Perform(params.Get());
  // The incoming value serves as the fallback, so a disabled delegate leaves the control's own
  // decision untouched.
  allow = AllowOf(*params, allow);
}

// The text goes in under the same key it is read from, so if no listener changes it, or the
// delegate is disabled, the node gets the text it was given. The permission flag is not consulted
// here.
void TStdTreeViewEventWrapper::EditedConnector(TTreeView& tree, TTreeNode& node, QString& text) {
  auto params = NodeParams(tree, &node);
  params->Set_AsString(kText, text.toStdString());
  Perform(params.Get());
  text = QString::fromStdString(params->Get_AsString(kText));
}

void TStdTreeViewEventWrapper::DrawConnector(TTreeView& tree, const QRect& area, bool& defaultDraw) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(tree.ObjectHandle()));
  params->Set_AsInteger("Область.Верх", area.top());
  // QRect's bottom() and right() name the last pixel inside the rectangle, so one is added to give
  // an exclusive edge. For top 10 and height 20, bottom() is 29 and listeners get 30, making
  // bottom minus top the height.
  params->Set_AsInteger("Область.Низ", area.bottom() + 1);
  params->Set_AsInteger("Область.Лево", area.left());
  params->Set_AsInteger("Область.Право", area.right() + 1);
  Perform(params.Get());
  defaultDraw = AllowOf(*params, defaultDraw);
}

// --- TBlockTreeView ---

std::string TBlockTreeView::MapPropName(const std::string& name) {
  // The two lists pair by position, so "ТекущийБлок" becomes "Selected".
  return MapThroughTable(name, std::initializer_list<std::string_view>{"ВысотаБлоков", "ТекущийБлок"},
                         std::initializer_list<std::string_view>{"BlockHeight", "Selected"});
}

Variant TBlockTreeView::Get_PropValue(const std::string& name) {
  // Only the selection is answered here; the block height goes to the base class, under the name
  // the caller used.
  if (MapPropName(name) != "Selected") return TControlView::Get_PropValue(name);
  TBlock* block = Tree().Selected();
  return Variant(block ? block->ObjectHandle() : 0);
}

void TBlockTreeView::Set_PropValue(const std::string& name, const Variant& value) {
  if (MapPropName(name) != "Selected") return TControlView::Set_PropValue(name, value);
  TBlock* block = ObjectOfHandle<TBlock>(HandleOfValue(value), "TBlock");
  // A block of another tree has no index in this one and is refused before the selection changes.
  // A null block skips the test and clears the selection.
  if (block && Tree().IndexOf(block) < 0)
    throw EBaseException(ClassName(), "Блок не принадлежит дереву блоков", "Set_PropValue");
  Tree().SetSelected(block);
}

ComPtr<IList> TBlockTreeView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  list->Add(MakePropDescription("ТекущийБлок", pkObjectRef, Get_PropValue("Selected")));
  return list;
}

ComPtr<IControllerDelegate> TBlockTreeView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kBlockEvents);
  if (event < 0) return TControlView::CreateDelegateForEvent(eventName);
  const std::string name(kBlockEvents[event]);
  TBlockTree& tree = Tree();
  if (event == 0) {
    auto wrapper = MakeCom<TBlockClickEventWrapper>(name);
    // The lambda holds a counted reference, so the wrapper lives as long as the handler does. The
    // assignment replaces the previous handler, so the delegate created last receives the clicks.
    tree.OnBlockClick = [w = wrapper](TBlockTree& sender, TBlock& block) { w->Connector(sender, block); };
    return wrapper;
  }
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
  // The first entry is not reached, as the click has returned above; it keeps the indexes level
  // with kBlockEvents, so event 1 picks MouseDown.
  const TStdEvent std[] = {TStdEvent::Click, TStdEvent::MouseDown, TStdEvent::MouseUp, TStdEvent::MouseMove};
  BindStdEvent(tree, std[event], wrapper);
  return wrapper;
}

ComPtr<IList> TBlockTreeView::EnumConnectionPoints() {
  return AppendEventNames(TControlView::EnumConnectionPoints(), kBlockEvents);
}

// --- TStdTreeView ---

namespace {
// Paired by position with kTreeEnglish, so both arrays need the same length and order.
constexpr std::string_view kTreeRussian[] = {"РаскрытьВсеУзлы",  "ЗадержкаПереключения", "КартинкиДляУзлов",
                                             "КартинкиСостояний", "Данные",               "РежимБуксировки"};
constexpr std::string_view kTreeEnglish[] = {"AutoExpand", "ChangeDelay", "Images", "StateImages", "Data", "DragMode"};
// The properties this view handles itself, in the order of TreeOwn, whose values are the switch
// labels. AutoExpand and ChangeDelay are absent on purpose of the lookup: they reach the default
// branch and the base class.
constexpr std::string_view kTreeOwn[] = {"Images", "StateImages", "Data", "DragMode", "PopupMenu"};
enum TreeOwn { kImages, kStateImages, kData, kDragMode, kPopupMenu };
}  // namespace

std::string TStdTreeView::MapPropName(const std::string& name) {
  return MapThroughTable(name, kTreeRussian, kTreeEnglish);
}

Variant TStdTreeView::Get_PropValue(const std::string& name) {
  TTreeView& tree = Tree();
  switch (IndexOfString(MapPropName(name), kTreeOwn)) {
    case kImages: return Variant(ListHandle(tree.Images()));
    case kStateImages: return Variant(ListHandle(tree.StateImages()));
    case kData: return Variant(tree.Selected() ? tree.Selected()->Data() : int64_t{0});
    case kDragMode: return Variant(static_cast<int32_t>(tree.DragMode()));
    case kPopupMenu: return Variant(tree.PopupMenu());
    default: return TControlView::Get_PropValue(name);
  }
}

void TStdTreeView::Set_PropValue(const std::string& name, const Variant& value) {
  TTreeView& tree = Tree();
  switch (IndexOfString(MapPropName(name), kTreeOwn)) {
    case kImages: return tree.SetImages(ObjectOfHandle<TImageList>(HandleOfValue(value), "TImageList"));
    case kStateImages: return tree.SetStateImages(ObjectOfHandle<TImageList>(HandleOfValue(value), "TImageList"));
    // Only 1 means automatic; every other number, not just 0, gives manual dragging.
    case kDragMode: return tree.SetDragMode(value.AsInt32() == 1 ? TDragMode::dmAutomatic : TDragMode::dmManual);
    case kPopupMenu: return tree.SetPopupMenu(static_cast<int32_t>(LiveHandleOfValue(value)));
    default: TControlView::Set_PropValue(name, value);
  }
}

// "Данные" is listed only while a node is selected, so the length of the list can differ between
// calls.
ComPtr<IList> TStdTreeView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  TTreeView& tree = Tree();
  list->Add(MakePropDescription("PopupMenu", pkObjectRef, Variant(tree.PopupMenu())));
  list->Add(MakePropDescription("КартинкиДляУзлов", pkObjectRef, Variant(ListHandle(tree.Images()))));
  list->Add(MakePropDescription("КартинкиСостояний", pkObjectRef, Variant(ListHandle(tree.StateImages()))));
  // The node's data is an integer of its owner's, listed as one.
  if (tree.Selected()) list->Add(MakePropDescription("Данные", pkInteger, Variant(tree.Selected()->Data())));
  list->Add(MakePropDescription("РежимБуксировки", pkInteger, Variant(static_cast<int32_t>(tree.DragMode()))));
  return list;
}

ComPtr<IControllerDelegate> TStdTreeView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kStdTreeViewEvents);
  if (event < 0) return TControlView::CreateDelegateForEvent(eventName);
  // The wrapper is named with the table's spelling, not the caller's string.
  const std::string name(kStdTreeViewEvents[event]);
  for (const StdBinding& binding : kTreeStdEvents) {
    if (binding.event != event) continue;
    auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
    BindStdEvent(Tree(), binding.std, wrapper);
    return wrapper;
  }
  return BindNodeEvent(event, name);
}

// Creates one wrapper and ties it to the callback for the event. The two shared lambdas cover the
// callbacks that take a node by reference, with or without a flag to answer; the others need a
// lambda of their own signature. Each lambda copies the counted pointer, so the wrapper outlives
// this call even if the caller drops the result.
ComPtr<IControllerDelegate> TStdTreeView::BindNodeEvent(int event, const std::string& name) {
  TTreeView& tree = Tree();
  auto w = MakeCom<TStdTreeViewEventWrapper>(name);
  auto node = [w](TTreeView& t, TTreeNode& n) { w->NodeConnector(t, &n); };
  auto allow = [w](TTreeView& t, TTreeNode& n, bool& a) { w->AllowConnector(t, &n, a); };
  switch (event) {
    // The node comes as a pointer here and may be null, which NodeParams turns into handle 0; the
    // shared lambda takes a reference and would not fit.
    case kChange: tree.OnChange = [w](TTreeView& t, TTreeNode* n) { w->NodeConnector(t, n); }; break;
    case kChanging: tree.OnChanging = [w](TTreeView& t, TTreeNode* n, bool& a) { w->AllowConnector(t, n, a); }; break;
    case kCollapsed: tree.OnCollapsed = node; break;
    case kCollapsing: tree.OnCollapsing = allow; break;
    case kDeletion: tree.OnDeletion = node; break;
    case kEdited: tree.OnEdited = [w](TTreeView& t, TTreeNode& n, QString& text) { w->EditedConnector(t, n, text); }; break;
    case kEditing: tree.OnEditing = allow; break;
    case kExpanded: tree.OnExpanded = node; break;
    case kExpanding: tree.OnExpanding = allow; break;
    case kImageIndex: tree.OnGetImageIndex = node; break;
    case kSelectedIndex: tree.OnGetSelectedIndex = node; break;
    case kCustomDraw: tree.OnCustomDraw = [w](TTreeView& t, const QRect& r, bool& d) { w->DrawConnector(t, r, d); }; break;
    // Here the answered flag decides on default drawing of the node rather than on permission,
    // though it travels under the same key.
    case kCustomDrawItem: tree.OnCustomDrawItem = allow; break;
  }
  return w;
}

ComPtr<IList> TStdTreeView::EnumConnectionPoints() {
  return AppendEventNames(TControlView::EnumConnectionPoints(), kStdTreeViewEvents);
}

}  // namespace mv
