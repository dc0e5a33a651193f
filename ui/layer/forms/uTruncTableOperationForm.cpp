/*
 * Shows a layer's operations in a grid and lets the user reorder them by exchanging order numbers
 * between neighbours. Create looks up the binding definition, the constructor builds the controls
 * and bindings, and SetOperations takes a layer, connects it to the grid the first time and
 * refreshes the local copy in ssOperations. Moves work on the grid's active data set, which must
 * be sorted by the order number for "previous" and "next" to mean neighbours. The picture and hint
 * callbacks read the current record of that same set.
 */
#include "ui/layer/forms/uTruncTableOperationForm.h"

#include <QFrame>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uEventedObject.h"
#include "ui/layer/adapters/uButtonViews.h"

namespace mv {

namespace {

constexpr const char* kFormClass = "TTruncTableOperationForm";
// The local field of ssOperations stands left of each "=", the layer's field right of it.
constexpr const char* kFieldMapping = "ID=Ид,Name=Комментарий,Show=Показать_Скрыть,Type=ТипОперации,OrderNumber=Номер";
constexpr const char* kOrderField = "НомерОперации";
constexpr const char* kNameField = "ИмяОперации";

// A 16 x 16 picture drawn by `draw` in `color`.
QImage Picture(const QColor& color, const std::function<void(QPainter&)>& draw) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 2));
  painter.setBrush(color);
  // The pen and the solid brush are only defaults: `draw` may replace them, as Eye does to get an
  // outline.
  draw(painter);
  return picture;
}

// The arrow down is the arrow up mirrored, each y becoming 16 - y: the tip moves from 2 to 14, the
// base of the head from 9 to 7, the end of the shaft from 14 to 2.
QImage Arrow(bool up) {
  return Picture(QColor(0x2e, 0x6d, 0xb4), [up](QPainter& p) {
    const QPolygonF head = up ? QPolygonF({{8, 2}, {14, 9}, {2, 9}}) : QPolygonF({{8, 14}, {14, 7}, {2, 7}});
    p.drawPolygon(head);
    p.drawLine(QPointF(8, up ? 9 : 7), QPointF(8, up ? 14 : 2));
  });
}

QImage Eye(bool open) {
  return Picture(open ? QColor(0x2f, 0x8f, 0x3a) : QColor(0x80, 0x80, 0x80), [open](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 5, 12, 6));
    p.drawPoint(QPointF(8, 8));
    if (!open) p.drawLine(QPointF(2, 14), QPointF(14, 2));
  });
}

// The position in this list is a button's image index, which BuildControls hands out by counting
// its table: the arrow up is 0, the recalculation 5. A picture inserted here needs a button at the
// same place there.
ComPtr<TImageList> OperationButtonImages() {
  auto list = MakeCom<TImageList>(16, 16);
  list->Add(Arrow(true));
  list->Add(Arrow(false));
  list->Add(Picture(QColor(0xc0, 0x30, 0x30), [](QPainter& p) {
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
  }));
  list->Add(Eye(true));
  list->Add(Eye(false));
  list->Add(Picture(QColor(0x2e, 0x6d, 0xb4), [](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: the arc starts at 60 degrees and spans 280,
    // leaving a gap of 80 for the arrow head.
    p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
    p.setBrush(QColor(0x2e, 0x6d, 0xb4));
    p.drawPolygon(QPolygonF({{11, 1}, {14, 5}, {9, 6}}));
  }));
  return list;
}

// Cuts each item at its first "=", so "Name=Комментарий" gives the pair Name, Комментарий; an item
// without "=" is skipped.
std::vector<std::pair<std::string, std::string>> ParseMapping(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> mapping;
  for (const std::string& item : SplitText(text, ',')) {
    const size_t equals = item.find('=');
    if (equals != std::string::npos) mapping.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return mapping;
}

// The layer's data controls and notifications stay off while it lives.
class TQuietSet {
 public:
  explicit TQuietSet(TStaticSet& set) : set_(set) {
    set_.DisableControls();
    set_.DisableEvents(SetEvents::Notifications);
  }
  ~TQuietSet() {
    // Undoes the constructor's two steps in reverse order.
    set_.EnableEvents(SetEvents::Notifications);
    set_.EnableControls();
  }
  TQuietSet(const TQuietSet&) = delete;
  TQuietSet& operator=(const TQuietSet&) = delete;

 private:
  TStaticSet& set_;
};

// One record a move renumbers: what it held before, so that a failed move can put it back.
struct TRenumbered {
  // PutBack finds the record by this buffer, whatever place the sort order has given it meanwhile.
  RecBuf record = kNoBuffer;
  Variant number;
  UpdateStatus status = UpdateStatus::Unmodified;
  bool changed = false;
};

// Expects the cursor on the record with `id`. The set is sorted by the number being written, so
// the post can move the record; it is located again by `id` before the status it had before the
// move is set on it.
void GiveNumber(TStaticSet& set, const Variant& id, const Variant& number, TRenumbered& renumbered) {
  set.Edit();
  set.FieldByName(kOrderField).SetValue(number);
  set.Post();
  // Set only once Post has returned, so PutBack leaves alone a record whose post failed.
  renumbered.changed = true;
  set.Locate("Ид", id, LocateOptions{.caseInsensitive = true});
  set.SetUpdateStatus(renumbered.status);
}

// Puts back the numbers and statuses of the records a failed move changed, and nothing else.
void PutBack(TStaticSet& set, const TRenumbered (&records)[2]) {
  // The failure may have come between Edit and Post, so an open edit is dropped first.
  if (set.State() == DataSetState::Edit || set.State() == DataSetState::Insert) set.Cancel();
  const TSector number = set.SectorByName(kOrderField);
  for (const TRenumbered& renumbered : records) {
    if (!renumbered.changed) continue;
    // The number is written into the record's buffer, without another Edit and Post.
    number.SetVariant(renumbered.record, renumbered.number);
    if (set.GotoRecord(renumbered.record)) set.SetUpdateStatus(renumbered.status);
  }
  set.Synchronize();
}

}  // namespace

TTruncTableOperationForm* TTruncTableOperationForm::Create() {
  // Looked up before the form is built, so a missing definition raises an exception and no form is
  // created.
  ComPtr<IObjectsBindDef> definition = FindBindDef(kOperationsBindName);
  if (!definition)
    throw EBaseException(kFormClass, std::string("Не удалось найти связь ") + kOperationsBindName, "FormCreate");
  return new TTruncTableOperationForm(definition);
}

TTruncTableOperationForm::TTruncTableOperationForm(ComPtr<IObjectsBindDef> bindDefinition) {
  SetClassName(kFormClass);
  SetBounds(0, 0, 182, 562);
  SetAlign(TAlign::alClient);
  BuildControls();

  ssOperations.SetIndexFieldNames("OrderNumber");
  mapping_ = ParseMapping(kFieldMapping);
  // The form's own record pictures come first: a hidden and a shown operation.
  ilRecImages->Add(Eye(false).scaled(12, 16));
  ilRecImages->Add(Eye(true).scaled(12, 16));
  // The resource's pictures follow the two eyes, so its picture i has index 2 + i in ilRecImages;
  // RecordImages computes with this layout. Without the resource, only the eyes are available.
  pictures_ = CreateObjectAs<IPictureResource>(kOperationPicturesName);
  if (pictures_)
    for (int i = 0; i < pictures_->Images()->Count(); ++i) ilRecImages->Add(pictures_->Images()->Picture(i));

  operationsBind_ = TStdObjectsBind::Create(bindDefinition.Get());
  propertiesBind_ = TStdObjectsBind::Create(bindDefinition.Get());
}

void TTruncTableOperationForm::BuildControls() {
  panelOperations = new TPanel(this);
  panelOperations->SetAlign(TAlign::alClient);
  panelOperations->SetBevelOuter(TBevelCut::bvNone);

  ilOperList = OperationButtonImages();
  tbOperList = new TToolBar(panelOperations);
  tbOperList->SetAlign(TAlign::alTop);
  tbOperList->SetFlat(true);
  tbOperList->SetImages(ilOperList);
  const std::pair<TToolBarButton**, const char*> buttons[] = {
      {&btnUpOper, "Поднять операцию"},    {&btnDownOper, "Опустить операцию"}, {&btnDelOper, "Удалить операцию"},
      {&btnShowOpers, "Показать операции"}, {&btnHideOpers, "Скрыть операции"},  {&btnRecalcOper, "Пересчитать операцию"},
  };
  int image = 0;
  for (const auto& [button, hint] : buttons) {
    *button = new TToolBarButton(tbOperList);
    (*button)->SetImageIndex(image++);
    (*button)->SetHint(QString::fromUtf8(hint));
  }
  btnUpOper->OnClick = [this](TControl&) { MoveUp(); };
  btnDownOper->OnClick = [this](TControl&) { MoveDown(); };

  cgOpersProperties = new TCoolGrid(panelOperations);
  cgOpersProperties->SetAlign(TAlign::alBottom);
  cgOpersProperties->SetBounds(0, 0, 182, 200);
  Splitter1 = new TControl(new QFrame());
  Splitter1->SetClassName("TSplitter");
  Splitter1->SetParent(panelOperations);
  Splitter1->SetAlign(TAlign::alBottom);
  Splitter1->SetBounds(0, 0, 182, 3);

  ilRecImages = MakeCom<TImageList>(12, 16);
  cgOperations = new TCoolGrid(panelOperations);
  cgOperations->SetAlign(TAlign::alClient);
  cgOperations->SetRecordImages(ilRecImages.Get());
  cgOperations->SetRowHeight(16);
  cgOperations->SetTitleSize(5);
  TGridColumn& name = cgOperations->ColumnsInterface()->Add();
  name.fieldName = name.name = name.caption = "Name";
  name.width = 176;

  // Each local name in kFieldMapping needs a field here, because CopyOperations writes through
  // FieldByName. "State" is not in the mapping and is not filled by the copy.
  ssOperations.AddField("ID", FieldType::Integer).SetVisible(false);
  ssOperations.AddField("Show", FieldType::Integer).SetVisible(false);
  ssOperations.AddField("Name", FieldType::String, 255);
  for (const char* field : {"State", "Type", "OrderNumber"}) ssOperations.AddField(field, FieldType::Integer);
  ssOperations.Open();
  dsOperations.SetDataSet(&ssOperations);
  cgOperations->SetDataSource(&dsOperations);

  operationsView = MakeCom<TCoolGridView>(cgOperations, false);
  propertiesView = MakeCom<TCoolGridView>(cgOpersProperties, false);
}

// The bindings let go first, then the grid drops its data source, a member that is about to be
// destroyed, and the views are finalized last.
TTruncTableOperationForm::~TTruncTableOperationForm() {
  for (const ComPtr<IObjectsBind>& bind : {operationsBind_, propertiesBind_}) {
    bind->Disconnect();
    bind->Finalize();
  }
  cgOperations->SetDataSource(nullptr);
  for (const auto& view : {operationsView, propertiesView}) view->Finalize();
}

// The list is applied when Bind runs, so it has to be set before the first SetOperations that
// passes a layer.
void TTruncTableOperationForm::SetVisibleFields(const std::string& commaText) { visibleFields_ = ParseCommaText(commaText); }

void TTruncTableOperationForm::SetOperations(ComPtr<ILayer> layer) {
  layer_ = std::move(layer);
  if (!layer_) return;
  // Sorting comes first: the copy is taken in this order, and Move finds an operation's neighbour
  // by stepping one record.
  layer_->GetData()->SetIndexFieldNames(kOrderField);
  if (!bound_) Bind();
  CopyOperations();
}

void TTruncTableOperationForm::Bind() {
  operationsBind_->Set_Obj("Модель", QueryAs<IObject>(layer_));
  operationsBind_->Set_Obj("Представление", ComPtr<IObject>(operationsView));
  // Both ends are set before connecting. BuildControls adds only a "Name" column, so the layer's
  // own columns are looked up after this call.
  operationsBind_->Connect();
  // Reached only when Connect has not thrown, so after a failure the next SetOperations tries
  // again.
  bound_ = true;
  HideColumnsNotListed();
  cgOperations->OnGetImageIndex = [this](TCoolGrid&, const TCoolGrid::ImageSetter& set) { set(RecordImages(), ""); };
  if (TCoolGridColumn* name = cgOperations->ColumnByFieldName(kNameField))
    name->description.hint = [this](TField&, std::string& hint) {
      hint = NameHint();
      return true;
    };
}

void TTruncTableOperationForm::HideColumnsNotListed() {
  // An empty list means no restriction, not that every column is hidden.
  if (visibleFields_.empty()) return;
  TCoolGridColumns& columns = cgOperations->GetActiveColumns();
  cgOperations->BeginLayout();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TGridColumn& column = columns.Column(i).description;
    const bool listed = std::any_of(visibleFields_.begin(), visibleFields_.end(),
                                    [&](const std::string& field) { return SameText(field, column.fieldName); });
    // The option is only ever added: a listed column keeps the options it already had, including
    // being hidden.
    if (!listed) column.options |= 1u << ColumnOption::Hidden;
  }
  cgOperations->EndLayout();
}

void TTruncTableOperationForm::CopyOperations() {
  TStaticSet& source = *layer_->GetData();
  ssOperations.Close();
  ssOperations.Open();
  // The walk below moves the layer's own cursor; the guard puts it back on leaving.
  TPositionGuard position(source, true);
  for (source.First(); !source.Eof(); source.Next()) {
    ssOperations.Append();
    // A field the layer lacks is skipped, and its local counterpart keeps no value.
    for (const auto& [local, field] : mapping_)
      if (TField* from = source.FindField(field)) ssOperations.FieldByName(local).SetValue(from->Value());
    ssOperations.Post();
  }
  // The copied rows are the starting state, so they must not count as pending changes.
  ssOperations.CommitUpdates();
}

// Asks the layer's listeners about the record its cursor stands on, so the caller positions it
// first. The reply comes back in the same parameters, and no reply counts as a refusal.
bool TTruncTableOperationForm::MayEditName() {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", layer_);
  params->Set_AsString("ИмяПоля", kNameField);
  params->Set_AsBoolean("ЭтоТекущаяЗапись", true);
  QueryAs<IConnectionPoints>(layer_)->FireEvent("МожноРедактироватьПоле", params.Get());
  return params->HasValue("Результат") && params->Get_AsBoolean("Результат");
}

// Example for moving up with A numbered 10, B numbered 20 and the cursor on B: records[0] keeps
// 20, the cursor steps to A, records[1] keeps 10, A is given 20, then B is given 10, and B sorts
// first. In between both carry 20, so records are found by "Ид", never by number.
void TTruncTableOperationForm::Move(bool up) {
  TStaticSet* set = cgOperations->GetActiveDataSet();
  if (!layer_ || !set) return;
  TQuietSet quiet(*layer_->GetData());
  // The first operation cannot go up nor the last one down; an empty set has nothing to move.
  if (set->RecordCount() == 0 || set->RecNo() == (up ? 1 : set->RecordCount())) return;
  TRenumbered records[2];
  // Each way out below has to call EndUpdate once.
  set->BeginUpdate();
  try {
    const Variant id = set->FieldByName("Ид").Value();
    // Number and status are taken before any write, both for the exchange and for PutBack.
    records[0] = {set->ActiveBuffer(), set->FieldByName(kOrderField).Value(), set->GetUpdateStatus()};
    up ? set->Prior() : set->Next();
    const Variant neighbourId = set->FieldByName("Ид").Value();
    // Only a move up asks, and it asks about the operation above, where the cursor now stands. No
    // number has changed yet, so ending the update is enough.
    if (up && !MayEditName()) return set->EndUpdate();
    records[1] = {set->ActiveBuffer(), set->FieldByName(kOrderField).Value(), set->GetUpdateStatus()};
    GiveNumber(*set, neighbourId, records[0].number, records[1]);
    // GiveNumber left the cursor on the neighbour.
    set->Locate("Ид", id, LocateOptions{.caseInsensitive = true});
    GiveNumber(*set, id, records[1].number, records[0]);
  } catch (const std::exception& error) {
    // Only this move's two numbers go back: the user's other pending edits stay.
    PutBack(*set, records);
    set->EndUpdate();
    cgOperations->ReportEditError(error.what());
    return;
  }
  set->EndUpdate();
}

// Gives the text as the grid shows it: the column's own formatter goes before the field's display
// text. A missing column, set or field gives an empty text.
std::string TTruncTableOperationForm::ColumnText(const char* fieldName) {
  TCoolGridColumn* column = cgOperations->ColumnByFieldName(fieldName);
  TStaticSet* set = cgOperations->GetActiveDataSet();
  TField* field = column && set ? set->FindField(fieldName) : nullptr;
  if (!field) return {};
  return column->description.displayText ? column->description.displayText(*field) : field->DisplayText();
}

std::string TTruncTableOperationForm::NameHint() {
  auto has = [this](const char* field) { return cgOperations->ColumnByFieldName(field) != nullptr; };
  std::string hint = "Имя операции: " + ColumnText(kNameField) + "\r\n";
  if (has("CreaterUser")) hint += "Автор операции: " + ColumnText("CreaterUser") + "\r\n";
  if (has("CreateDate")) hint += "Дата создания операции: " + ColumnText("CreateDate") + "\r\n";
  const std::string updated = ColumnText("UpdateDate");
  // The dates are compared as displayed, so an update that displays the same as the creation
  // counts as none and adds no lines.
  if (has("CreateDate") && has("UpdateDate") && !updated.empty() && updated != ColumnText("CreateDate")) {
    if (has("UpdaterUser")) hint += "Автор последнего изменения: " + ColumnText("UpdaterUser") + "\r\n";
    hint += "Дата последнего изменения: " + updated + "\r\n";
  }
  return hint;
}

// Gives two indexes into ilRecImages, the subtype's picture and the shown or hidden eye; -1 stands
// for no picture.
std::vector<int> TTruncTableOperationForm::RecordImages() {
  TStaticSet* set = cgOperations->GetActiveDataSet();
  if (!set || !layer_) return {};
  int subtype = -1;
  auto handbook = QueryAs<ILayerHandbookObject>(LinkedFieldHandlerOf(*layer_->GetCustomizer(), "ПодТипОперацииПоправки"));
  TField* code = set->FindField("ПодТипОперации");
  if (handbook && code && pictures_) {
    TStaticSet& records = *handbook->GetHandbookLayer()->GetData();
    // The operation's subtype code selects the handbook record, whose picture name is then looked
    // up in the picture resource.
    if (records.Locate("Код", code->Value())) {
      const int picture = pictures_->IndexOfPicture(records.FieldByName("КартинкаИмя").AsString());
      // Count minus the resource's count is the number of pictures in front of the resource's.
      // With 2 eyes and 10 resource pictures, picture 3 becomes 3 + 12 - 10 = 5.
      if (picture >= 0) subtype = picture + ilRecImages->Count() - pictures_->Images()->Count();
    }
  }
  TField* shown = set->FindField("Показать_Скрыть");
  // The field's value serves directly as the index, which is why the closed eye must stay picture
  // 0 and the open eye picture 1.
  return {subtype, shown ? static_cast<int>(shown->AsInteger()) : -1};
}

}  // namespace mv
