/*
 * Exposes a grid as a view whose properties are read and written by Russian or English name and
 * whose callbacks reach listeners as event delegates. Names are mapped to English first; those
 * this view handles go through a switch and the rest go to the base view. Data reaches the grid
 * through a data source made at the first need. Some handlers placed on the grid hold a bare
 * pointer to the view, so the destructor takes them off again. The column accessors at the end
 * hold no strong reference to grid or column and look both up at each call.
 */
#include "ui/layer/adapters/uCoolGridView.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uGridEventWrappers.h"
#include "ui/layer/adapters/uViewSysKeyEvent.h"

namespace mv {

namespace {

// Each entry pairs with the one at the same position in kEnglish, so the two tables must change
// together: the fourteenth here, "Слой", becomes "Layer".
constexpr std::string_view kRussian[] = {
    "ТолькоЧтение",         "РазвернутыйВид",          "Размеры.ПанельИндикаторов", "Размеры.ВысотаЗаголовков",
    "Размеры.ПанельМаркеров", "Размеры.ВысотаСтрок",   "Размеры.РазмерКнопок",      "КартинкиДляЗаписей",
    "ЧислоВыделенныхЗаписей", "Опции",                 "ИмяВыделеннойКолонки",      "Колонки",
    "КнопкиУправления",     "Слой"};
constexpr std::string_view kEnglish[] = {
    "ReadOnly",          "PlaneView",          "Dimensions.IndicatorSize", "Dimensions.TitleSize",
    "Dimensions.MarkerSize", "Dimensions.RowHeight", "Dimensions.ButtonSize", "RecordImages",
    "SelectionCount",    "Options",            "SelectedColumnName",       "Columns",
    "KeyMissions",       "Layer"};
// The names this view answers itself (the rest are the grid's published properties).
constexpr std::string_view kOwn[] = {"Dimensions.TitleSize", "RecordImages",       "SelectionCount",
                                     "SelectedColumnName",   "Columns",            "Layer",
                                     "Dataset"};
// The values are positions in kOwn, because the result of IndexOfString is switched on directly. A
// name outside kOwn gives a negative index, matches no case and ends in default.
enum Own { kTitleSize, kRecordImages, kSelectionCount, kSelectedColumnName, kColumns, kLayer, kDataset };

// The values are positions in kGridViewEvents, from kDblClick at 0 to kShowHint at 20, so both
// must keep one order. They also serve as bit numbers in bound_, whose 32 bits leave room for 11
// more events.
enum Event {
  kDblClick, kMouseDown, kMouseUp, kMouseMove, kImageIndex, kSortByColumns, kSelectRecords, kSelectColumn,
  kUnselectColumn, kDataStateChange, kGridAction, kRefineSortIndex, kColumnSettings, kBuildFilterList,
  kCloseFilterList, kSetColumnsFilter, kFilterByColumns, kBeforePaste, kAfterPaste, kDrawRow, kShowHint
};

// The notification code of the events that arrive through the grid's notifications.
const char* NotifyEventName(int code) {
  switch (code) {
    case GridNotify::ColumnUnselected: return "ОтменаВыбораКолонки";
    case GridNotify::ColumnSelected: return "ВыборКолонки";
    case GridNotify::SelectionChanged: return "ВыделениеЗаписей";
    case GridNotify::BeforePaste: return "ДоВставкиЗаписей";
    case GridNotify::AfterPaste: return "ПослеВставкиЗаписей";
    // Null tells GridNotify that the code has no event name here. ColumnsFilter is left out
    // because GridNotify names it itself and adds a parameter to it.
    default: return nullptr;
  }
}

}  // namespace

TCoolGridView::TCoolGridView(TControl* control, bool owns) : ComImplements(control, owns) {
  // A control of another class still gets a view, only without the key hook; the error comes
  // later, when GetGrid is called.
  auto* grid = dynamic_cast<TCoolGrid*>(control);
  if (!grid) return;
  // Saved before it is replaced, so that GridKeyDown can pass keys on and the destructor can put
  // it back.
  previousKeyDown_ = grid->OnKeyDown;
  grid->OnKeyDown = [this](TCoolGrid& sender, int& key, Qt::KeyboardModifiers shift) { GridKeyDown(sender, key, shift); };
}

TCoolGridView::~TCoolGridView() {
  // The grid may outlive its view: it must not call into a view that is gone.
  if (auto* grid = dynamic_cast<TCoolGrid*>(GetControl())) {
    grid->OnKeyDown = previousKeyDown_;
    // Only events recorded in bound_ are cleared, so handlers of events this view did not bind
    // stay. Binding "ВыделениеЗаписей", for example, sets bit 6, and the pass with event 6 then
    // clears OnNotify.
    for (int event = 0; event < static_cast<int>(kGridViewEvents.size()); ++event)
      if (bound_ & (1u << event)) UnbindGridEvent(*grid, event);
    // The grid must let go of source_ before the member is destroyed. If another source has been
    // set on the grid since, it is left in place.
    if (source_ && grid->GetDataSource() == source_.get()) grid->SetDataSource(nullptr);
  }
}

// Making the source and attaching it to the grid are one step, so the first call has an effect on
// the grid even when it comes from a read of "Dataset" or from EnumProps.
TDataSource& TCoolGridView::DataSource() {
  if (!source_) {
    source_ = std::make_unique<TDataSource>();
    GetGrid().SetDataSource(source_.get());
  }
  return *source_;
}

std::string TCoolGridView::MapPropName(const std::string& name) { return MapThroughTable(name, kRussian, kEnglish); }

Variant TCoolGridView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  switch (IndexOfString(mapped, kOwn)) {
    case kTitleSize: return Variant(GetGrid().GetTitleSize());
    case kSelectionCount: return Variant(GetGrid().SelectionCount());
    case kSelectedColumnName: {
      // With no column selected the name reads as an empty string, not as Null.
      TCoolGridColumn* column = GetGrid().GetSelectedColumn();
      return Variant(column ? column->FieldName() : std::string());
    }
    case kColumns: return Variant(ColumnsAccessor());
    case kLayer: return layer_ ? Variant(layer_) : Variant::Null();
    case kDataset: {
      TStaticSet* set = DataSource().DataSet();
      // Handle 0 stands for no dataset, in reading as in writing.
      return Variant(set ? set->ObjectHandle() : 0);
    }
    default: return TControlCompositeView::Get_PropValue(name);
  }
}

void TCoolGridView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  switch (IndexOfString(mapped, kOwn)) {
    case kTitleSize: return GetGrid().SetTitleSize(static_cast<int>(value.AsInt64()));
    case kRecordImages:
      // A null or empty value is turned into handle 0 before AsInt64 could be asked to convert it.
      return GetGrid().SetRecordImages(ObjectOfHandle<TImageList>(value.IsNullOrEmpty() ? 0 : value.AsInt64(), "TImageList"));
    case kLayer: layer_ = value.IsNullOrEmpty() ? ComPtr<IUnknown>() : value.AsUnknown(); return;
    case kDataset: return SetDataset(value);
    default: TControlCompositeView::Set_PropValue(name, value);
  }
}

// Shows the dataset behind a handle, a null or empty value meaning none. Only an active set in
// browse state is moved to its first record; an inactive set, or one in another state such as
// editing, is attached without touching its position.
void TCoolGridView::SetDataset(const Variant& value) {
  TStaticSet* set = ObjectOfHandle<TStaticSet>(value.IsNullOrEmpty() ? 0 : value.AsInt64(), "TStaticSet");
  TDataSource& source = DataSource();
  if (set && set->Active() && set->State() == DataSetState::Browse) {
    // One refill of the grid, with the set on its first record.
    set->BeginUpdate();
    // BeginUpdate needs its EndUpdate on both ways out: without the catch, an exception from First
    // or SetDataSet would leave the set's update open.
    try {
      set->First();
      source.SetDataSet(set);
    } catch (...) {
      set->EndUpdate();
      throw;
    }
    set->EndUpdate();
    return;
  }
  source.SetDataSet(set);
}

// Adds this view's own properties to the base list. The current values are read here, so the list
// is a picture of the moment and does not follow later changes of the selection.
ComPtr<IList> TCoolGridView::EnumProps() {
  ComPtr<IList> list = TControlCompositeView::EnumProps();
  TStaticSet* set = DataSource().DataSet();
  TCoolGridColumn* column = GetGrid().GetSelectedColumn();
  list->Add(MakePropDescription("Dataset", pkObjectRef, Variant(set ? set->ObjectHandle() : 0)));
  list->Add(MakePropDescription("ЧислоВыделенныхЗаписей", pkInteger, Variant(GetGrid().SelectionCount())));
  list->Add(MakePropDescription("ИмяВыделеннойКолонки", pkString, Variant(column ? column->FieldName() : std::string())));
  list->Add(MakePropDescription("Колонки", pkObject, Variant(ColumnsAccessor())));
  list->Add(MakePropDescription("Размеры.ВысотаЗаголовков", pkInteger, Variant(GetGrid().GetTitleSize())));
  // The layer is kept for controllers, never listed.
  list->Add(MakePropDescription("Слой", pkObject, Variant::Null()));
  return list;
}

ComPtr<IObjectPropsAccessor> TCoolGridView::ColumnsAccessor() {
  // Made once and then shared, so repeated reads of "Колонки" return the same object. It finds the
  // current column at each call and need not be remade when the selection moves.
  if (!columns_) columns_ = MakeCom<TGridColumnsAccessAdapter>(GetGrid());
  return columns_;
}

ComPtr<IList> TCoolGridView::EnumConnectionPoints() {
  return AppendEventNames(TControlCompositeView::EnumConnectionPoints(), kGridViewEvents);
}

// Six events arrive through the grid's single OnNotify, so a handler for each would push out the
// one before. Instead the delegates are stored under their event names, and one handler,
// GridNotify, finds the right one from the code. Setting OnNotify again for a second event
// installs an equivalent handler and loses nothing.
ComPtr<IControllerDelegate> TCoolGridView::NotifyDelegate(const std::string& eventName) {
  if (!notifyDelegates_) notifyDelegates_ = MakeCom<TInterfaceMap>();
  auto delegate = MakeCom<TControllerDelegate>(eventName, 1);
  notifyDelegates_->Put(eventName, delegate);
  GetGrid().OnNotify = [this](TCoolGrid&, int code) { GridNotify(code); };
  return delegate;
}

void TCoolGridView::GridNotify(int code) {
  // Holds a reference for the whole call, so a listener that lets go of the view cannot destroy it
  // before the code below uses it again.
  ComPtr<IView> self(this);
  if (notifyDelegates_) {
    const char* name = code == GridNotify::ColumnsFilter ? "ФильтроватьДанныеПоКолонкам" : NotifyEventName(code);
    // A code without a name, or a name without a stored delegate, gives a null pointer here and
    // skips only this part; the checks below still run.
    if (auto delegate = name ? QueryAs<IController>(notifyDelegates_->Get(name).Get()) : ComPtr<IController>()) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value(ViewParam::Object, Variant(self));
      if (code == GridNotify::ColumnsFilter) params->Set_AsString("Фильтр", GetGrid().GetColumnsFilter());
      delegate->Execute(params.Get());
    }
  }
  // Tested apart from the names above, because moved, resized and fixed columns have no event of
  // their own. ColumnSelected passes through both parts, its own event first.
  if (code == GridNotify::ColumnSelected || code == GridNotify::ColumnMoved || code == GridNotify::ColumnResized ||
      code == GridNotify::ColumnFixed) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value(ViewParam::Object, Variant(self));
    params->Set_AsInteger("ВидИзменения", code);
    FireEvent("ИзменениеНастроекКолонок", params.Get());
  }
  if (code == GridNotify::ModifyStatus && GetGrid().OnModifyStatus) {
    int status = 0;
    GetGrid().OnModifyStatus(GetGrid(), 1, status);
  }
}

void TCoolGridView::GridKeyDown(TCoolGrid& grid, int& key, Qt::KeyboardModifiers shift) {
  try {
    // A handled key ends here and is not shown to the previous handler.
    if (HandleViewHostKey(grid, key, shift)) return;
  } catch (const std::exception&) {
    // Moving between grids is a convenience: a failure leaves the key to the previous handler.
  }
  if (previousKeyDown_) previousKeyDown_(grid, key, shift);
}

void TCoolGridView::UnbindGridEvent(TCoolGrid& grid, int event) {
  switch (event) {
    case kDblClick: grid.OnDblClick = nullptr; break;
    case kMouseDown: grid.OnMouseDown = nullptr; break;
    case kMouseUp: grid.OnMouseUp = nullptr; break;
    case kMouseMove: grid.OnMouseMove = nullptr; break;
    case kImageIndex: grid.OnGetImageIndex = nullptr; break;
    case kSortByColumns: grid.OnSortByColumns = nullptr; break;
    // These six share OnNotify, so clearing it for one silences all of them. That suits the
    // destructor, where the whole view goes, but this method could not be used to unbind a single
    // one of them.
    case kSelectRecords:
    case kSelectColumn:
    case kUnselectColumn:
    case kFilterByColumns:
    case kBeforePaste:
    case kAfterPaste: grid.OnNotify = nullptr; break;
    case kGridAction: grid.OnGridAction = nullptr; break;
    case kBuildFilterList: grid.OnBuildFilterList = nullptr; break;
    case kCloseFilterList: grid.OnCloseFilterList = nullptr; break;
    case kSetColumnsFilter: grid.OnSetColumnsFilter = nullptr; break;
    case kDrawRow: grid.OnDrawRow = nullptr; break;
    case kShowHint: grid.OnShowHint = nullptr; break;
    // State change, sort refinement and column settings end here, as they put no handler on the
    // grid: the first sits on source_, the other two only hand out a delegate.
    default: break;
  }
}

// Most cases follow one pattern: make a wrapper, put a lambda on the grid that holds a reference
// to it and passes the callback's arguments to one of its connectors, and return the same wrapper
// as the delegate. The lambda's reference keeps the wrapper alive for as long as the handler is
// set, even if the caller drops the delegate.
ComPtr<IControllerDelegate> TCoolGridView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kGridViewEvents);
  if (event < 0) return TControlCompositeView::CreateDelegateForEvent(eventName);
  TCoolGrid& grid = GetGrid();
  // The grid's handlers call into this view: they go when the view goes.
  bound_ |= 1u << event;
  const std::string name(kGridViewEvents[event]);
  switch (event) {
    case kDblClick: {
      auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
      grid.OnDblClick = [w = wrapper](TCoolGrid& g) { w->NotifyEventConnector(&g); };
      return wrapper;
    }
    case kMouseDown:
    case kMouseUp: {
      auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
      // Both mouse events have the same signature, so one connector fits either field; the event
      // picks which one below.
      auto connector = [w = wrapper](TCoolGrid& g, Qt::MouseButton b, Qt::KeyboardModifiers s, QPoint p) {
        w->MouseEventConnector(&g, b, s, p);
      };
      (event == kMouseDown ? grid.OnMouseDown : grid.OnMouseUp) = connector;
      return wrapper;
    }
    case kMouseMove: {
      auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
      grid.OnMouseMove = [w = wrapper](TCoolGrid& g, Qt::KeyboardModifiers s, QPoint p) {
        w->MouseMoveEventConnector(&g, s, p);
      };
      return wrapper;
    }
    case kImageIndex: {
      auto wrapper = MakeCom<TGetImageIndexEventWrapper>(name);
      grid.OnGetImageIndex = [w = wrapper](TCoolGrid& g, const TCoolGrid::ImageSetter& setter) {
        w->Connector(g, setter);
      };
      return wrapper;
    }
    case kSortByColumns: {
      auto wrapper = MakeCom<TStdGridEventWrapper>(name, this);
      grid.OnSortByColumns = [w = wrapper](TCoolGrid& g, const std::string& names) { w->SortConnector(g, names); };
      return wrapper;
    }
    case kSelectRecords:
    case kSelectColumn:
    case kUnselectColumn:
    case kFilterByColumns:
    case kBeforePaste:
    case kAfterPaste: return NotifyDelegate(name);
    case kDataStateChange: {
      auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
      // Set on the data source, which is made here if there is none yet. The sender passed on is
      // the view's control, not the source.
      DataSource().OnStateChange = [w = wrapper, this](TDataSource&) { w->NotifyEventConnector(GetControl()); };
      return wrapper;
    }
    case kGridAction: {
      auto wrapper = MakeCom<TGridKeyMissionEventWrapper>(name);
      // The connector's result is returned to the grid, so listeners can influence what follows
      // the action.
      grid.OnGridAction = [w = wrapper](TCoolGrid& g, int action) { return w->Connector(g, action); };
      return wrapper;
    }
    // No grid callback is set for this event or the next one. GridNotify fires
    // "ИзменениеНастроекКолонок" by its name.
    case kRefineSortIndex: return MakeCom<TDirectControllerDelegate>(name, 1);
    case kColumnSettings: return MakeCom<TControllerDelegate>(name, 1);
    case kBuildFilterList: {
      auto wrapper = MakeCom<TStdGridEventWrapper>(name, this);
      grid.OnBuildFilterList = [w = wrapper](TCoolGrid& g, TCoolGridColumn& c, TField* f, QStringList& items) {
        // The null index marks the building of the list; closing uses the same connector but
        // passes the address of its index.
        return w->FilterListConnector(g, c, f, items, nullptr);
      };
      return wrapper;
    }
    case kCloseFilterList: {
      auto wrapper = MakeCom<TStdGridEventWrapper>(name, this);
      grid.OnCloseFilterList = [w = wrapper](TCoolGrid& g, TCoolGridColumn& c, TField* f, QStringList& items,
                                                   int index) { return w->FilterListConnector(g, c, f, items, &index); };
      return wrapper;
    }
    case kSetColumnsFilter: {
      auto wrapper = MakeCom<TStdGridEventWrapper>(name, this);
      grid.OnSetColumnsFilter = [w = wrapper](TCoolGrid& g, const std::string& filter) {
        w->ColumnsFilterConnector(g, filter);
      };
      return wrapper;
    }
    case kDrawRow: {
      auto wrapper = MakeCom<TGridEventWrapper>(name);
      grid.OnDrawRow = [w = wrapper](TCoolGrid& g, TRowDrawInfo& info) { w->DrawRowConnector(g, info); };
      return wrapper;
    }
    case kShowHint: {
      auto wrapper = MakeCom<TDelegateStdEventWrapper>(name);
      grid.OnShowHint = [w = wrapper](TCoolGrid& g, QString& hint) { w->HintShow(&g, hint); };
      return wrapper;
    }
  }
  // Each event of the enum returns from its own case, so this line serves only a name added to
  // kGridViewEvents without a case here.
  return TControlCompositeView::CreateDelegateForEvent(eventName);
}

// --- column accessors ---

Variant TGridColumnsAccessAdapter::Get_PropValue(const std::string& name) {
  if (!SameText(name, "Текущая")) return TBaseObject::Get_PropValue(name);
  // grid_ is a QPointer and turns null when the grid is destroyed, so an accessor that outlives
  // the grid gives Null.
  TCoolGridColumn* column = grid_ ? grid_->GetSelectedColumn() : nullptr;
  if (!column) return Variant::Null();
  // Each read makes a new accessor tied to the column selected now; it stays with that column when
  // the selection moves on.
  return Variant(ComPtr<IObjectPropsAccessor>(MakeCom<TGridColumnAccessAdapter>(*grid_, *column)));
}

ComPtr<IList> TGridColumnsAccessAdapter::EnumProps() {
  ComPtr<IList> list = TBaseObject::EnumProps();
  if (grid_ && grid_->GetSelectedColumn()) list->Add(MakePropDescription("Текущая", pkObject, Get_PropValue("Текущая")));
  return list;
}

// Finds the column from its handle at each call, because a stored pointer would dangle once the
// column is deleted. Callers must check for null.
TCoolGridColumn* TGridColumnAccessAdapter::Column() const {
  return grid_ ? ResolveHandleAs<TCoolGridColumn>(column_) : nullptr;
}

namespace {
// A fixed column's title is bold.
void ShowFixed(TCoolGridColumn& column) { column.TitleFont().setBold(column.GetFixed()); }
}  // namespace

Variant TGridColumnAccessAdapter::Get_PropValue(const std::string& name) {
  TCoolGridColumn* column = Column();
  if (!SameText(name, "Зафиксирована") || !column) return TBaseObject::Get_PropValue(name);
  // Reading also brings the title in line with the flag, so a column fixed by other means gets its
  // bold title here.
  ShowFixed(*column);
  return Variant(column->GetFixed());
}

void TGridColumnAccessAdapter::Set_PropValue(const std::string& name, const Variant& value) {
  TCoolGridColumn* column = Column();
  // Other names, and a column that can no longer be found, are ignored without an error, while a
  // read in the same situation goes to the base class.
  if (!SameText(name, "Зафиксирована") || !column) return;
  grid_->SetColumnFixed(*column, SameText(value.AsString(), "да"));
  // Must follow SetColumnFixed, since the weight is taken from the column's own flag and not from
  // the value given.
  ShowFixed(*column);
}

ComPtr<IList> TGridColumnAccessAdapter::EnumProps() {
  ComPtr<IList> list = TBaseObject::EnumProps();
  if (TCoolGridColumn* column = Column())
    list->Add(MakePropDescription("Зафиксирована", pkBoolean, Variant(column->GetFixed() ? 1 : 0)));
  return list;
}

}  // namespace mv
