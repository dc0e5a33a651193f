/*
 * Runs the handbook dialog: it shows a layer's records as a list or a tree and lets the user
 * search, filter, mark and choose. ShowHandbook drives one showing: it binds the layer to the
 * view, prepares sorting, search fields, tree and options, runs the form modally and may narrow
 * the data to the chosen records. In tree mode the grid works on the tree's own copy of the data,
 * so code that reads or marks records goes through ShownData, and DoneTree brings the marks back
 * to the layer. The mark field holds 0 to 5, where an odd value means the record itself is marked;
 * marked_ follows the count for the status bar.
 */
#include "ui/layer/forms/uLayerHandbookForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uHandbookSelection.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uParsers.h"
#include "ui/layer/forms/uHandbookTree.h"

namespace mv {

namespace {

// Enter in the search box finds, and goes no further: it is not the form's default button.
class TFindOnEnter : public QObject {
 public:
  // The line is the parent as well as the watched object, so the filter is deleted with it and
  // needs no owner elsewhere.
  TFindOnEnter(QLineEdit& line, std::function<void()> find) : QObject(&line), find_(std::move(find)) {
    line.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    find_();
    // Returning true ends the key press here, for both the main and the keypad Enter.
    return true;
  }

 private:
  std::function<void()> find_;
};

constexpr const char* kSender = "TfLayerHandbookForm";
constexpr const char* kUnsavedQuestion = "Изменённые данные не были сохранены.\n\r\n\rПродолжить?";
constexpr const char* kFictiveChoice = "Нельзя выбрать фиктивную запись!";
constexpr const char* kNotFound = "Значение не найдено";
constexpr int kMarkedPanel = 3;
constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyF5 = 116, kKeyP = 80;

TToolBarButton* Button(TToolBar* bar, const char* name, const char* caption, int image, TToolBarButtonStyle style) {
  auto* button = new TToolBarButton(bar);
  button->SetName(name);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetImageIndex(image);
  button->SetStyle(style);
  return button;
}

TLabel* Label(TWinControl* parent, const char* name, const char* caption) {
  auto* label = new TLabel(parent);
  label->SetName(name);
  label->Label()->setText(QString::fromUtf8(caption));
  label->Label()->setAlignment(Qt::AlignVCenter);
  return label;
}

// The check marks of the check column: picture N for "$Selection" = N (0 to 5: none, marked,
// some below, marked with some below, all below, marked with all below).
ComPtr<TImageList> CheckImages() {
  auto list = MakeCom<TImageList>(16, 16);
  // Pictures are added in the order of the mark values, so a mark is its own picture index. Value
  // 3, for example, gets the light fill (2 or more) and the tick (odd); value 4 gets the dark fill
  // and no tick.
  for (int value = 0; value <= 5; ++value) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(2, 2, 11, 11);
    if (value >= 2) painter.fillRect(4, 4, 8, 8, value >= 4 ? QColor(90, 90, 90) : QColor(190, 190, 190));
    if (value % 2 == 1) {
      painter.setPen(QPen(Qt::darkGreen, 2));
      painter.drawLine(4, 8, 7, 11);
      painter.drawLine(7, 11, 12, 4);
    }
    // The painter has to let go of the picture before the list takes it.
    painter.end();
    list->Add(picture);
  }
  return list;
}

// Plain coloured pictures standing for node kinds (root, node closed, node open, leaf, and the
// same two of synthesized nodes) and for accepted / not accepted documents.
ComPtr<TImageList> ColourImages(std::initializer_list<QColor> colours) {
  auto list = MakeCom<TImageList>(16, 16);
  for (const QColor& colour : colours) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(3, 3, 9, 9);
    painter.end();
    list->Add(picture);
  }
  return list;
}

// Tells whether the record itself is marked: 1, 3 and 5 are, while 2 and 4 speak just of records
// below it.
bool IsOdd(int64_t value) { return value % 2 != 0; }

// A name of the filter language: plain names as they are, any other in brackets.
std::string FilterName(const std::string& name) {
  // Works on code points, not bytes, so that Cyrillic letters (0x400 to 0x4FF) pass as plain ones:
  // "Сумма" stays as it is, while "Сумма НДС" becomes "[Сумма НДС]" because of the space.
  for (char32_t c : ToCodePoints(name))
    if (!(c == U'_' || c == U'$' || c == U'.' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
          (c >= U'a' && c <= U'z') || (c >= 0x400 && c <= 0x4FF)))
      return "[" + name + "]";
  return name;
}

// Half a unit of the mask's last decimal: "#,##0.00" gives 0.005; without decimals 0.5; without
// a mask 0.005.
double Tolerance(const std::string& mask) {
  if (mask.empty()) return 0.005;
  const size_t point = mask.find('.');
  if (point == std::string::npos) return 0.5;
  int decimals = 0;
  // Counting stops at the first other character, so a second section of the mask adds nothing:
  // "0.00;-0.00" has 2 decimals and gives 0.005.
  for (size_t i = point + 1; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i) ++decimals;
  return 0.5 * std::pow(10.0, -decimals);
}

// Writes a mark into the record store: marks are no edit of the record.
void WriteMark(TStaticSet& set, RecBuf record, int64_t value) { set.FieldByName(kSelectionField).Sector().SetInteger(record, value); }

int64_t ReadMark(TStaticSet& set, RecBuf record) {
  // A record that has not been given a mark holds null, which counts as 0.
  const TSector sector = set.FieldByName(kSelectionField).Sector();
  return sector.IsNull(record) ? 0 : sector.AsInteger(record);
}

}  // namespace

TfLayerHandbookForm::TfLayerHandbookForm(bool control)
    : form(new TForm()), window_(form->Widget()), control_(control) {
  imCheck_ = CheckImages();
  imTree_ = ColourImages({Qt::white, Qt::yellow, QColor(255, 200, 0), Qt::green, Qt::lightGray, Qt::gray});
  imAcceptImages_ = ColourImages({Qt::green, Qt::red});
  BuildControls();
}

TfLayerHandbookForm::~TfLayerHandbookForm() {
  // The tree was built with a reference to this form, so it goes first, while the form's members
  // still exist.
  tree_.reset();
  if (fView) fView->SetLayer(nullptr, 0);
}

void TfLayerHandbookForm::BuildControls() {
  form->SetName("fLayerHandbookForm");
  form->SetCaption(QString::fromUtf8("Справочник"));
  form->SetPosition(TPosition::poDesktopCenter);
  form->SetBounds(0, 0, 1024, 480);
  tlbStandart = new TToolBar(form);
  tlbStandart->SetName("tlbStandart");
  tlbStandart->SetAlign(TAlign::alTop);
  tlbStandart->SetFlat(true);
  tlbStandart->SetList(true);
  tlbStandart->SetShowCaptions(true);
  tlbStandart->SetButtonWidth(75);
  tlbStandart->SetImages(CreateObjectAs<IImageList>("Представления.Ресурсы.Картинки.Кнопки"));
  tbOK = Button(tlbStandart, "tbOK", "OK", 0, TToolBarButtonStyle::tbsButton);
  tbCancel = Button(tlbStandart, "tbCancel", "Отмена", 5, TToolBarButtonStyle::tbsButton);
  tbDivider0 = Button(tlbStandart, "tbDivider0", "", -1, TToolBarButtonStyle::tbsDivider);
  btnTree = Button(tlbStandart, "btnTree", "Дерево", 6, TToolBarButtonStyle::tbsCheck);
  tbDivider1 = Button(tlbStandart, "tbDivider1", "", -1, TToolBarButtonStyle::tbsSeparator);
  btnMultiCheck = Button(tlbStandart, "btnMultiCheck", "Выбор", 9, TToolBarButtonStyle::tbsCheck);
  ToolButton1 = Button(tlbStandart, "ToolButton1", "", -1, TToolBarButtonStyle::tbsSeparator);
  btnSelectAll = new TImageButton(tlbStandart);
  btnSelectAll->SetName("btnSelectAll");
  btnSelectAll->SetHint(QString::fromUtf8("Выделить все"));
  // Shares the toolbar's list as it is at this moment, so the toolbar's SetImages has to come
  // before.
  btnSelectAll->SetImages(ComPtr<IImageList>(tlbStandart->Images()));
  btnSelectAll->SetImageIndex(4);
  // A fixed margin places the picture instead of centring it: the framed client starts at 2, so
  // the picture starts at x = 12.
  btnSelectAll->SetMargin(10);
  btnSelectAll->SetSpacing(0);
  btnSelectAll->SetBounds(0, 0, 34, 22);
  Label1 = Label(tlbStandart, "Label1", "   Поиск по   ");
  cbFieldByFind = new TComboBox(tlbStandart);
  cbFieldByFind->SetName("cbFieldByFind");
  cbFieldByFind->SetBounds(0, 0, 145, 21);
  Label2 = Label(tlbStandart, "Label2", "   Значение   ");
  ebTextByFind = new TButtonEdit(tlbStandart);
  ebTextByFind->SetName("ebTextByFind");
  ebTextByFind->SetBounds(0, 0, 121, 21);
  btnFind = Button(tlbStandart, "btnFind", "Найти", 7, TToolBarButtonStyle::tbsButton);
  btnFilterSep = Button(tlbStandart, "btnFilterSep", "", -1, TToolBarButtonStyle::tbsSeparator);
  btnFiltered = Button(tlbStandart, "btnFiltered", "Фильтр", 8, TToolBarButtonStyle::tbsCheck);
  btnEdit = Button(tlbStandart, "btnEdit", "Редактор", 3, TToolBarButtonStyle::tbsCheck);
  btnEdit->SetVisible(false);
  pView = new TPanel(form);
  pView->SetName("pView");
  pView->SetBevelOuter(TBevelCut::bvNone);
  pView->SetAlign(TAlign::alClient);
  fView = new TfLayerView();
  fView->PlaceOn(pView);
  // A double click chooses only in edit mode 0, as Enter does in GridKeyDown; in another mode it
  // is left without effect here.
  fView->cgLayerView->OnDblClick = [this](TCoolGrid&) {
    if (Layer() && Layer()->GetCustomizer()->GetEditMode() == 0) Choose(false);
  };
  if (!control_)
    fView->cgLayerView->OnGetImageIndex = [this](TCoolGrid&, const TCoolGrid::ImageSetter& setter) { SetRecordImage(setter); };
  tbOK->OnClick = [this](TControl&) { Choose(true); };
  tbCancel->OnClick = [this](TControl&) { form->SetModalResult(mrCancel); };
  btnTree->OnClick = [this](TControl&) {
    SetTreeMode(btnTree->Down());
    if (treeMode_ && tree_) tree_->RecalcTreeSelection();
  };
  btnMultiCheck->OnClick = [this](TControl&) {
    SetMultiCheck(btnMultiCheck->Down());
    btnMultiCheck->SetImageIndex(multiSelect_ ? 9 : 10);
  };
  btnSelectAll->OnClick = [this](TControl&) { SelectAllClick(); };
  btnFind->OnClick = [this](TControl&) { FindClick(); };
  btnFiltered->OnClick = [this](TControl&) { FilterClick(); };
  // filling_ is set while code changes the combo box or the search text, so that only the user's
  // own changes reach the handlers.
  cbFieldByFind->OnChange = [this](TControl&) {
    if (!filling_) FieldByFindChange();
  };
  // While the filter button is down the filter follows the typing, one run of FilterClick per
  // change of the text.
  QObject::connect(ebTextByFind->Edit(), &QLineEdit::textChanged, ebTextByFind->Edit(), [this] {
    if (!filling_ && btnFiltered->Down()) FilterClick();
  });
  new TFindOnEnter(*ebTextByFind->Edit(), [this] {
    // This runs inside a Qt event filter, and an exception must not pass through Qt's event
    // handling, so it is turned into a notice here.
    try {
      btnFind->Click();
    } catch (const std::exception& e) {
      Notice(e.what());
    }
  });
  form->OnCloseQuery = nullptr;
}

// --- IHandbookForm ---

void TfLayerHandbookForm::SetOwner(ILayer* owner, const std::string& mainField) {
  owner_ = ComPtr<ILayer>(owner);
  mainField_ = mainField;
}

void TfLayerHandbookForm::SetMultiCheckVisible(bool visible) {
  multiCheckVisible_ = visible;
  btnMultiCheck->SetVisible(visible);
}

// Null resets to the defaults. For multiSelect 1 means on, 2 means off and 0 means nothing
// remembered, and FormShow acts only on 2. For tree, ShowHandbook opens a layer that has a tree
// field in tree mode when the value is below 2.
void TfLayerHandbookForm::SetState(IVariables* saved) {
  state = {};
  if (!saved) return;
  state.multiSelect = static_cast<uint8_t>(saved->Get("MultiSelect").AsInt32Or(0));
  state.tree = static_cast<uint8_t>(saved->Get("Tree").AsInt32Or(0));
  state.searchText = saved->Get("SearchText").AsString();
  state.searchField = saved->Get("SearchField").AsString();
}

ComPtr<IVariables> TfLayerHandbookForm::GetState() {
  ComPtr<IVariables> saved = CoVariables::Create();
  saved->Set("MultiSelect", Variant(static_cast<int32_t>(state.multiSelect)));
  saved->Set("Tree", Variant(static_cast<int32_t>(state.tree)));
  saved->Set("SearchText", Variant(state.searchText));
  saved->Set("SearchField", Variant(state.searchField));
  return saved;
}

// Before InstallCheckColumn has run there is no column, so only the flag and the buttons change
// and the marks stay. Later, switching either way clears the marks, unless selectionState_ is 2,
// which ApplyOptions sets to keep them.
void TfLayerHandbookForm::SetMultiCheck(bool on) {
  if (on == multiSelect_) return;
  multiSelect_ = on;
  btnMultiCheck->SetDown(on);
  if (TCoolGridColumn* column = CheckColumn()) {
    if (on) ExcludeOrdinal(column->description.options, ColumnOption::Hidden);
    else IncludeOrdinal(column->description.options, ColumnOption::Hidden);
    fView->cgLayerView->GetActiveColumns().Changed();
    if (selectionState_ != 2) ClearSelection();
  }
  btnSelectAll->SetVisible(multiSelect_);
}

// --- showing ---

int32_t TfLayerHandbookForm::ShowHandbookCaptioned(ILayer* layer, const std::string& caption, IParamValues* options) {
  const QString previous = form->Caption();
  // The options are copied so that the caller's object does not gain the caption.
  auto withCaption = MakeCom<TParamValues>();
  if (options) withCaption->Assign(options);
  withCaption->Set_AsString("Заголовок", caption);
  // A guard object, so the previous caption comes back when ShowHandbook throws as well.
  struct TCaptionBack {
    TForm& form;
    QString caption;
    ~TCaptionBack() { form.SetCaption(caption); }
  } back{*form, previous};
  return ShowHandbook(layer, withCaption.Get());
}

// The order of the steps matters. The edit mode and filter are saved before the view is bound, the
// search fields are listed before the remembered one is looked up, and the tree stands before
// ApplyOptions, which marks records in whatever is shown. On an exception the state is remembered
// and the focus given back, just as on a normal return.
int32_t TfLayerHandbookForm::ShowHandbook(ILayer* layer, IParamValues* options) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data) throw EBaseException(kSender, "TfLayerHandbookForm.ShowHandbook: в Layer.Data требуется TStaticSet", "ShowHandbook");
  // A QPointer turns null if the widget is destroyed while the dialog runs, so the focus is not
  // set on a dead widget.
  QPointer<QWidget> focused = QApplication::focusWidget();
  savedEditMode_ = layer->GetCustomizer()->GetEditMode();
  // The filter the layer came with; ApplyFindFilter joins the search to it and goes back to it
  // when the search ends. Filter text that is not switched on counts as none.
  initialFilter_ = data->Filtered() ? data->Filter() : std::string();
  int32_t result = mrNone;
  try {
    BindView(*layer);
    SetCaptionFor(*layer, options && options->HasValue("Заголовок") ? options->Get_AsString("Заголовок") : std::string());
    StdSortRecords(*layer);
    treeFieldName_ = GetTreeFieldName(*layer);
    if (options && options->HasValue("NoTreeView") && options->Get_Value("NoTreeView").AsBoolOr(false)) treeFieldName_.clear();
    treeAvailable_ = !treeFieldName_.empty();
    btnTree->SetVisible(treeAvailable_);
    tbDivider0->SetVisible(treeAvailable_);
    selectionState_ = 0;
    defaultSelection_.clear();
    FillSearchFields(*layer);
    if (treeAvailable_ && state.tree < 2) SetTreeMode(true);
    filling_ = true;
    ebTextByFind->SetText(QString::fromStdString(state.searchText));
    const int remembered = cbFieldByFind->Combo()->findText(QString::fromStdString(state.searchField));
    filling_ = false;
    // When the remembered field is not in this layer's list, findText gives -1 and the choice of
    // FillSearchFields stays. The text set just before is kept by passing false.
    if (remembered >= 0) SelectSearchField(remembered, false);
    ApplyOptions(*layer, options);
    // Comes after ApplyOptions, which may rebuild the tree when it adds the mark field and would
    // lose the position.
    PositionTree(options);
    FormShow();
    result = form->ShowModal();
    if (result == mrOk && viewSelectionOnly_ != 0) {
      // Leaving the tree carries its marks back to the layer's data, which NarrowToSelection reads
      // next.
      if (treeMode_) SetTreeMode(false);
      NarrowToSelection(*data);
    }
  } catch (...) {
    RememberState();
    if (focused) focused->setFocus();
    throw;
  }
  RememberState();
  if (focused) focused->setFocus();
  return result;
}

void TfLayerHandbookForm::BindView(ILayer& layer) {
  btnTree->SetEnabled(true);
  fView->gtbApply->SetVisible(false);
  tbDivider0->SetVisible(false);
  fView->SetLayer(ComPtr<ILayer>(&layer), 0);
  TStaticSet* data = layer.GetData();
  if (!data) throw EBaseException(kSender, "TfLayerHandbookForm.EditModeView: в Layer.Data требуется TStaticSet", "EditModeView");
  data->SetReadOnly(true);
  // Puts back the mode ShowHandbook saved before the layer was given to the view.
  layer.GetCustomizer()->SetEditMode(savedEditMode_);
}

void TfLayerHandbookForm::SetCaptionFor(ILayer& layer, const std::string& caption) {
  std::string shown = caption;
  // An empty caption or the general word "Справочник", in upper or lower case, gives way to the
  // layer's own name. With a data version 3 in the context, "Товары" then becomes "Товары [Версия
  // 3]".
  if (shown.empty() || UpperCase(shown) == "СПРАВОЧНИК") shown = layer.GetDescription()->Get_Name();
  if (ComPtr<IVariables> context = layer.GetContextParams(); context && context->Has("$Version.ВерсияДанных"))
    shown += " [Версия " + context->Get("$Version.ВерсияДанных").AsString() + "]";
  form->SetCaption(QString::fromStdString(shown));
}

// Builds the index from the layer's role 1 fields in the order of FieldPosition, skipping those
// the data does not have: Code and Name give "Code;Name". With no such field the index is set to
// an empty list.
void TfLayerHandbookForm::StdSortRecords(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  if (!fields) throw EBaseException(kSender, "TfLayerHandbookForm.StdSortRecords: в FieldsInfo.Data требуется TStaticSet", "StdSortRecords");
  TStaticSet* data = layer.GetData();
  if (!data) throw EBaseException(kSender, "TfLayerHandbookForm.StdSortRecords: в Layer.Data требуется TStaticSet", "StdSortRecords");
  std::string index;
  TViewGuard order(fields->Data());
  fields->Data().SetIndexFieldNames("FieldPosition");
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() == 1 && data->FindField(fields->Get_FieldName()))
      index += (index.empty() ? "" : ";") + fields->Get_FieldName();
  data->SetIndexFieldNames(index);
}

void TfLayerHandbookForm::FillSearchFields(ILayer& layer) {
  filling_ = true;
  cbFieldByFind->Items().Clear();
  // Becomes the first listed field of type 3, or stays -1. Then the combo box has no selection and
  // searchFieldName_ stays empty, which makes FindClick do nothing and FilterClick fall back to
  // the initial filter.
  int chosen = -1;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  {
    TViewGuard order(fields->Data());
    fields->Data().SetIndexFieldNames("FieldPosition");
    for (fields->First(); !fields->Eof(); fields->Next()) {
      const int32_t role = fields->Get_FieldRole();
      if ((role != 1 && role != 2 && role != 4) || fields->IsHidden() || fields->IsHiddenMark()) continue;
      // Count() is read before the item is added and so equals its coming index: with 2 items
      // listed, this one becomes item 2. The field's ID goes along as item data, by which
      // SelectSearchField finds it again.
      if (chosen < 0 && fields->Get_FieldType() == 3) chosen = cbFieldByFind->Items().Count();
      cbFieldByFind->Combo()->addItem(QString::fromStdString(fields->Get_DisplayLabel().empty() ? fields->Get_FieldName()
                                                                                               : fields->Get_DisplayLabel()),
                                      QVariant(static_cast<int>(fields->Get_ID())));
    }
  }
  filling_ = false;
  const bool any = cbFieldByFind->Items().Count() > 0;
  // A layer without searchable fields hides the whole search group, labels and separator included.
  for (TControl* control : std::initializer_list<TControl*>{cbFieldByFind, ebTextByFind, btnFind, btnFilterSep, btnFiltered, Label1, Label2})
    control->SetVisible(any);
  searchFieldName_.clear();
  searchFieldType_ = 0;
  searchFieldLabel_.clear();
  if (!any) return;
  filling_ = true;
  cbFieldByFind->SetItemIndex(chosen);
  filling_ = false;
  if (chosen >= 0) SelectSearchField(chosen, true);
  else ebTextByFind->SetText({});
}

// Takes the search field of the list's item `index` (its description row by ID).
void TfLayerHandbookForm::SelectSearchField(int index, bool clearText) {
  const int id = cbFieldByFind->Combo()->itemData(index).toInt();
  ComPtr<ILayerFieldsDescription> fields = Layer()->GetDescription()->Fields();
  // Thrown before filling_ is set, so a failed lookup does not leave the change handlers switched
  // off.
  if (!fields->Locate("ID", Variant(id)))
    throw EBaseException(kSender, "TfLayerHandbookForm.btnFindClick: не найдено поле для поиска в текущем слое: ID = " + std::to_string(id),
                         "btnFindClick");
  filling_ = true;
  cbFieldByFind->SetItemIndex(index);
  searchFieldName_ = fields->Get_FieldName();
  searchFieldType_ = fields->Get_FieldType();
  searchFieldLabel_ = cbFieldByFind->Combo()->itemText(index).toStdString();
  if (clearText) ebTextByFind->SetText({});
  ebTextByFind->Edit()->setInputMask(QString());
  ebTextByFind->SetEditStyle(searchFieldType_ == 5 ? ebCalendar : 0);
  filling_ = false;
}

void TfLayerHandbookForm::FieldByFindChange() {
  if (!Layer() || cbFieldByFind->ItemIndex() < 0) return;
  SelectSearchField(cbFieldByFind->ItemIndex(), true);
  // The old filter belonged to the previous field, so the data goes back to its initial filter and
  // the filter button comes up.
  ApplyFindFilter({});
  btnFiltered->SetDown(false);
  btnFind->SetEnabled(true);
  MarkFilterError(false);
}

void TfLayerHandbookForm::ApplyOptions(ILayer& layer, IParamValues* options) {
  TStaticSet& data = *layer.GetData();
  data.SetReadOnly(true);
  // Null options count as having nothing, so the lines below need no check of their own.
  auto has = [options](const char* name) { return options && options->HasValue(name); };
  if (has("PlaneView")) fView->cgLayerView->SetPlaneView(options->Get_Value("PlaneView").AsBoolOr(false));
  if (has("ReadOnly")) data.SetReadOnly(options->Get_Value("ReadOnly").AsBoolOr(true));
  viewSelectionOnly_ = 0;
  // Without "MultiSelect" the other MultiSelect_ options are not read and the present multi-select
  // state stays.
  if (!has("MultiSelect")) return;
  const bool multi = options->Get_Value("MultiSelect").AsBoolOr(false);
  if (multi && !data.FindField(kSelectionField)) {
    AddSelectionColumn(layer);
    if (treeMode_) {  // the tree's copy takes the new field too
      SetTreeMode(false);
      SetTreeMode(true);
    }
  }
  // Must come before SetMultiCheck, which clears the marks of an installed column unless the state
  // is 2.
  if (has("MultiSelect_KeepSelection") && options->Get_Value("MultiSelect_KeepSelection").AsBoolOr(false)) selectionState_ = 2;
  if (has("MultiSelect_ViewSelectionOnly")) viewSelectionOnly_ = options->Get_Value("MultiSelect_ViewSelectionOnly").AsInt32Or(0);
  SetMultiCheck(multi);
  if (has("MultiSelect_SelectAll") && options->Get_Value("MultiSelect_SelectAll").AsBoolOr(false)) defaultSelection_ = "1=1";
  // Read after SelectAll on purpose of order: an explicit expression replaces "1=1", and an
  // explicit empty one cancels the select-all.
  if (has("MultiSelect_DefaultSelection")) defaultSelection_ = options->Get_AsString("MultiSelect_DefaultSelection");
  if (!defaultSelection_.empty() && multiSelect_) ApplyDefaultSelection(data);
}

void TfLayerHandbookForm::ApplyDefaultSelection(TStaticSet& data) {
  TStaticSet& shown = *ShownData();
  if (selectionState_ == 0) {
    // State 1 stops FormShow from clearing the marks made here. Records without a mark get 0
    // first, so the mark field holds a number throughout.
    selectionState_ = 1;
    for (RecBuf record : shown.RecordBuffers())
      if (shown.FieldByName(kSelectionField).Sector().IsNull(record)) WriteMark(shown, record, 0);
  }
  // The filter below only picks the records to mark; the guard is taken before it is set.
  TViewGuard view(shown);
  // The layer's own filter is kept in force only when the layer's data is what is shown: filter
  // "A=1" with selection "1=1" gives "(A=1) AND (1=1)". For the tree's copy the selection stands
  // alone.
  const std::string filter = shown.Filtered() && !shown.Filter().empty() && &shown == &data
                                 ? "(" + shown.Filter() + ") AND (" + defaultSelection_ + ")"
                                 : defaultSelection_;
  shown.SetFilter(filter);
  shown.SetFiltered(true);
  for (RecBuf record : shown.ViewRecords()) {
    if (!IsOdd(ReadMark(shown, record))) ++marked_;
    WriteMark(shown, record, 1);
  }
  if (tree_ && treeMode_) tree_->RecalcTreeSelection();
}

void TfLayerHandbookForm::PositionTree(IParamValues* options) {
  // Needs both the field name and the old value; with either one missing, or in the list, the
  // position is left alone.
  if (!treeMode_ || !tree_ || !options || !options->HasValue("FieldName") || !options->HasValue("OldValue")) return;
  tree_->Position(options->Get_AsString("FieldName"), options->Get_Value("OldValue"));
}

void TfLayerHandbookForm::FormShow() {
  btnMultiCheck->SetVisible(multiCheckVisible_);
  btnSelectAll->SetVisible(multiSelect_);
  fView->cgLayerView->OnKeyDown = [this](TCoolGrid&, int& key, Qt::KeyboardModifiers modifiers) { GridKeyDown(key, modifiers); };
  TStaticSet* data = Layer()->GetData();
  // The column is added once per layer view, and only if the data has the mark field, which
  // ApplyOptions adds for multi-selection.
  if (!CheckColumn() && multiSelect_ && data->FindField(kSelectionField)) {
    fView->cgLayerView->OnMouseDown = [this](TCoolGrid&, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
      GridMouseDown(button, modifiers, at);
    };
    marked_ = 0;
    InstallCheckColumn();
  }
  // State 0 means that neither a default selection nor a request to keep marks was made, so marks
  // from an earlier showing are wiped.
  if (data->FindField(kSelectionField) && CheckColumn() && selectionState_ == 0) ClearSelection();
  // Runs after the column is installed, so that SetMultiCheck finds the column and hides it.
  if (state.multiSelect == 2 && multiSelect_) SetMultiCheck(false);
  ShowMarkedCount();
}

void TfLayerHandbookForm::InstallCheckColumn() {
  TCoolGridColumn& column = fView->cgLayerView->GetActiveColumns().AddFirst();
  column.description.fieldName = kSelectionField;
  column.description.name = "CheckColumn";
  column.description.caption = "Выбор";
  column.description.width = 40;
  column.description.color = static_cast<int32_t>(0x8000000F);  // the colour of button faces
  column.images = imCheck_;
  // Asks ShownData at each call, so the same column serves the list and the tree after a switch.
  // The mark is used directly as the picture index in CheckImages; a missing field or a null mark
  // gives 0, the empty box.
  column.imageIndex = [this](TCoolGridColumn&) {
    TStaticSet* shown = ShownData();
    TField* mark = shown ? shown->FindField(kSelectionField) : nullptr;
    return mark && !mark->IsNull() ? static_cast<int>(mark->AsInteger()) : 0;
  };
  if (!multiSelect_) IncludeOrdinal(column.description.options, ColumnOption::Hidden);
  fView->cgLayerView->GetActiveColumns().Changed();
}

TCoolGridColumn* TfLayerHandbookForm::CheckColumn() const { return fView->cgLayerView->FindColumn("CheckColumn"); }

// Both conditions count: SetTreeMode builds the tree before it sets treeMode_, so during the build
// this still returns the layer's own data.
TStaticSet* TfLayerHandbookForm::ShownData() const {
  if (tree_ && treeMode_) return &tree_->Data();
  return Layer() ? Layer()->GetData() : nullptr;
}

void TfLayerHandbookForm::RememberState() {
  if (treeMode_) SetTreeMode(false);
  state.tree = treeAvailable_ && btnTree->Down() ? 1 : treeAvailable_ ? 2 : state.tree;
  // With the button hidden the user had no say, so the earlier remembered value is kept.
  if (btnMultiCheck->Visible()) state.multiSelect = multiSelect_ ? 1 : 2;
  state.searchText = ebTextByFind->Text().toStdString();
  state.searchField = cbFieldByFind->Text().toStdString();
}

// Leaves the marked records in view through a range over the mark field. If the data has no such
// field, the range is the single ID of the current record.
void TfLayerHandbookForm::NarrowToSelection(TStaticSet& data) {
  if (data.IsEmpty()) return;
  if (!data.FindField(kSelectionField)) {
    const Variant id = data.FieldByName("ID").Value();
    data.SetIndexFieldNames("ID");
    data.SetRange({id}, {id});
    return;
  }
  // The ID and the record are taken first, because the new index and range can move the current
  // record.
  const Variant id = data.FieldByName("ID").Value();
  const RecBuf current = data.CurrentRecord();
  data.SetIndexFieldNames(kSelectionField);
  data.SetRange({Variant(1)}, {Variant(1)});
  // Bit 2 of viewSelectionOnly_ asks for the current record when nothing is marked: 3 has the bit
  // and 1 does not, so with 1 the result stays empty.
  if (!data.IsEmpty() || (viewSelectionOnly_ & 2) == 0) return;
  // The range holds no records here, so it has to go before the set can return to the remembered
  // one.
  data.CancelRange();
  data.GotoRecord(current);
  WriteMark(data, current, 1);
  data.SetIndexFieldNames("ID");
  data.SetRange({id}, {id});
}

// --- choosing ---

void TfLayerHandbookForm::Choose(bool fromOK) {
  ILayer* layer = Layer();
  if (!layer) return;
  // Unsaved changes are asked about only for the OK button, and not for the table "CalcData". An
  // answer other than yes leaves the dialog open.
  if (fromOK && !SameText(layer->GetDescription()->GetTableName(), "CalcData") && layer->GetData()->UpdatesPending()) {
    const TDialogButton answer = GetDialogService()->Ask({form->Caption().toStdString(), kUnsavedQuestion, TDialogIcon::Warning, dbYes | dbNo});
    if (answer != dbYes) {
      form->SetModalResult(mrNone);
      return;
    }
  }
  if (!CanSelectCurrent()) {
    Notice(kFictiveChoice);
    return;
  }
  // The owner's handlers may veto: the choice starts as accepted, and a handler can set
  // "Результат" to false and explain itself in "Сообщение". The parameters carry the record's ID,
  // null if there is no such field, and the handbook layer. A refusal without a message just keeps
  // the dialog open.
  auto params = MakeCom<TParamValues>();
  TStaticSet& data = *layer->GetData();
  params->Set_Value("ИДЗаписи", data.FindField("ID") ? data.FieldByName("ID").Value() : Variant::Null());
  params->Set_Value("СлойСправочника", Variant(ComPtr<IUnknown>(layer)));
  params->Set_Value("Результат", Variant(true));
  params->Set_AsString("ИмяГлавногоПоля", mainField_);
  if (owner_) owner_->Get_ConnectionPoints()->FireEvent(kBeforeHandbookChoiceEvent, params.Get());
  if (params->Get_Value("Результат").AsBoolOr(false)) {
    form->SetModalResult(mrOk);
    return;
  }
  if (params->HasValue("Сообщение") && !params->Get_AsString("Сообщение").empty()) Notice(params->Get_AsString("Сообщение"));
}

bool TfLayerHandbookForm::CanSelectCurrent() {
  if (!treeMode_ || !tree_) return true;
  return tree_->CanSelectCurrent();
}

void TfLayerHandbookForm::Notice(const std::string& text) {
  // The text is shown only if the project server offers IHostNotification; otherwise the notice is
  // dropped without an error.
  if (auto notices = QueryAs<IHostNotification>(GetProjectServer().Get())) notices->ShowMessage(text, 0, kHandbookNoticeMs);
}

void TfLayerHandbookForm::SetRecordImage(const TCoolGrid::ImageSetter& setter) {
  if (treeMode_) return;
  TStaticSet* data = fView->cgLayerView->GetActiveDataSet();
  TField* accepted = data ? data->FindField("AcceptDate") : nullptr;
  // This local hides the form's member of the same name. A null reference means the document has
  // no state, and the record gets no picture.
  TField* state = data ? data->FindField("DocStateRef") : nullptr;
  if (!accepted || !state || state->IsNull()) return;
  if (accepted->IsNull()) return setter({1}, "Документ еще не принят");
  setter({0}, "Документ принят");
}

// --- keys and mouse ---

void TfLayerHandbookForm::GridKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (key == kKeyP && ctrl && (modifiers & Qt::AltModifier)) {
    if (LayersIniSwitchOn(Layer()->GetManager().Get(), LayersIniSwitch::InterfaceProperties)) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Объект", Variant(ComPtr<IUnknown>(Layer())));
      CreateController("Платформа.Интерфейсы.ПоказатьСвойстваОбъекта")->Execute(params.Get());
    }
    key = 0;
  } else if (key == kKeyEnter) {
    if (Layer()->GetCustomizer()->GetEditMode() == 0) Choose(false);
    key = 0;
  } else if (key == kKeyEscape) {
    form->SetModalResult(mrCancel);
    key = 0;
  } else if (key == kKeySpace && multiSelect_) {
    ToggleSelection(ctrl);
    key = 0;
  } else if (key == kKeyF5 && refresh_) {
    RefreshData();
    key = 0;
  }
}

void TfLayerHandbookForm::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  TCoolGrid& grid = *fView->cgLayerView;
  const QModelIndex index = grid.View()->indexAt(at);
  if (button != Qt::LeftButton || !index.isValid() || grid.ColumnAtSection(index.column()) != CheckColumn()) return;
  TStaticSet* shown = ShownData();
  const auto& rows = shown->ViewRecords();
  if (static_cast<size_t>(index.row()) >= rows.size()) return;
  // ToggleSelection works on the current record, so the clicked row is made current first; rows of
  // the view and ViewRecords share their numbering.
  shown->GotoRecord(rows[static_cast<size_t>(index.row())]);
  ToggleSelection(modifiers & Qt::ControlModifier);
}

void TfLayerHandbookForm::RefreshData() {
  const bool wasTree = treeMode_;
  // The tree is a copy of the old data, so it is taken down before the refresh, which also hands
  // its marks to the layer, and built anew from the sorted result.
  if (wasTree) SetTreeMode(false);
  refresh_();
  StdSortRecords(*Layer());
  if (wasTree) SetTreeMode(true);
}

// --- marks ---

void TfLayerHandbookForm::ToggleSelection(bool ctrl) {
  if (!multiSelect_) return;
  if (tree_ && treeMode_) {
    // The tree may change several marks at once and returns the difference for the counter.
    marked_ += tree_->ToggleSelection(ctrl);
  } else {
    TStaticSet& data = *Layer()->GetData();
    const RecBuf record = data.CurrentRecord();
    if (record == kNoBuffer || !data.FindField(kSelectionField)) return;
    // In the list a positive mark is cleared and a 0 or null one is set.
    const bool mark = ReadMark(data, record) <= 0;
    WriteMark(data, record, mark ? 1 : 0);
    marked_ += mark ? 1 : -1;
    data.Synchronize();
  }
  ShowMarkedCount();
}

// Works in two passes: if the records in view are all marked it clears them, otherwise it marks
// them. Records outside the view keep their marks.
void TfLayerHandbookForm::SelectAllClick() {
  TStaticSet* shown = ShownData();
  if (!shown || !shown->FindField(kSelectionField)) return;
  bool all = true;
  for (RecBuf record : shown->ViewRecords())
    if (!IsOdd(ReadMark(*shown, record))) all = false;
  for (RecBuf record : shown->ViewRecords()) {
    const bool was = IsOdd(ReadMark(*shown, record));
    WriteMark(*shown, record, all ? 0 : 1);
    // Counts only the records that change. With 2 of 5 marked, `all` is false and the 3 unmarked
    // ones add 3; a second click finds `all` true and takes off 5.
    if (was == all) marked_ += all ? -1 : 1;
  }
  if (tree_ && treeMode_) tree_->RecalcTreeSelection();
  shown->Synchronize();
  ShowMarkedCount();
}

void TfLayerHandbookForm::ClearSelection() {
  TStaticSet* shown = ShownData();
  if (shown && shown->FindField(kSelectionField)) {
    // Goes over the record buffers, not the view as SelectAllClick does, so marks on records
    // hidden by a filter go too and the counter can start at 0.
    for (RecBuf record : shown->RecordBuffers()) WriteMark(*shown, record, 0);
    shown->Synchronize();
  }
  marked_ = 0;
  ShowMarkedCount();
}

void TfLayerHandbookForm::ShowMarkedCount() {
  fView->sbLayer->SetPanelText(kMarkedPanel, marked_ >= 1 ? QString::number(marked_) : QString("---"));
}

// --- tree mode ---

std::string TfLayerHandbookForm::GetTreeFieldName(ILayer& layer) { return THandbookTree::TreeFieldOf(layer); }

void TfLayerHandbookForm::BuildTree() {
  tree_ = std::make_unique<THandbookTree>(*this, treeFieldName_);
  tree_->Build();
}

void TfLayerHandbookForm::DoneTree() {
  if (!tree_) return;
  // The count is replaced by what the tree reports. SetTreeMode clears treeMode_ only after this
  // call, because it is tested here.
  if (treeMode_ && multiSelect_) marked_ = tree_->CarryMarksBack();
  tree_.reset();
}

// Switching on while a tree stands would replace it without carrying its marks back, so
// ApplyOptions and RefreshData switch off first to rebuild.
void TfLayerHandbookForm::SetTreeMode(bool on) {
  if (on) {
    BuildTree();
    treeMode_ = true;
    if (multiSelect_) tree_->RecalcTreeSelection();
  } else {
    DoneTree();
    treeMode_ = false;
  }
  btnTree->SetDown(treeMode_);
  ShowMarkedCount();
}

// --- find and filter ---

void TfLayerHandbookForm::FindClick() {
  const std::string text = Trim(ebTextByFind->Text().toStdString());
  if (text.empty() || searchFieldName_.empty() || !Layer()) return;
  if (!Layer()->GetData())
    throw EBaseException(kSender, "TfLayerHandbookForm.btnFindClick: в fView.Layer.Data требуется TStaticSet", "btnFindClick");
  const std::string wanted = searchFieldType_ == 22 ? UnFormatClsStr(text, ebTextByFind->Edit()->inputMask().toStdString()) : text;
  const bool wasTree = treeMode_;
  if (!FindNext(wanted)) {
    Notice(kNotFound);
    return;
  }
  if (wasTree) {
    // The hit lies in the tree's copy, which SetTreeMode(false) destroys; the ID is saved so the
    // same record can be located in the list. When nothing is found the tree stays.
    const Variant id = ShownData()->FieldByName("ID").Value();
    SetTreeMode(false);
    Layer()->GetData()->Locate("ID", id);
  }
}

// Searches in a circle and leaves the current record where it is: with 5 rows and start 3 it tries
// 3, 4, 0, 1, 2. The comparison ignores case and uses the field's text, read through the temporary
// buffer, which is released before the result is returned. An empty view gives kNoBuffer.
RecBuf FindRecordContaining(TStaticSet& set, TField& field, const std::string& text, size_t start) {
  const std::string wanted = FoldCase(text);
  const std::vector<RecBuf>& rows = set.ViewRecords();
  for (size_t step = 0; step < rows.size(); ++step) {
    const RecBuf record = rows[(start + step) % rows.size()];
    set.InitTempBuffer(record);
    const bool match = FoldCase(field.Text()).find(wanted) != std::string::npos;
    set.DoneTempBuffer();
    if (match) return record;
  }
  return kNoBuffer;
}

bool TfLayerHandbookForm::FindNext(const std::string& text) {
  TStaticSet& set = *ShownData();
  if (set.IsEmpty()) return false;
  size_t start = 0;
  // In the list the search starts after the current record, so repeated clicks walk through the
  // hits and the current one is tried last: at row 3 of 4 the start is (3 + 1) % 4 = 0. In the
  // tree it starts at the first row.
  if (!treeMode_) {
    const std::vector<RecBuf>& rows = set.ViewRecords();
    const auto at = std::find(rows.begin(), rows.end(), set.CurrentRecord());
    start = at == rows.end() ? 0 : (static_cast<size_t>(at - rows.begin()) + 1) % rows.size();
  }
  const RecBuf found = FindRecordContaining(set, set.FieldByName(searchFieldName_), text, start);
  if (found == kNoBuffer) return false;
  set.GotoRecord(found);
  return true;
}

// Builds the condition by the type of the search field. Text that is not a number or a date
// throws, and FilterClick turns that into the error mark; an empty result means there is not yet
// enough text to filter by.
std::string TfLayerHandbookForm::FilterExpression(const std::string& text) {
  const std::string field = FilterName(searchFieldName_);
  ComPtr<ILayerFieldsDescription> fields = Layer()->GetDescription()->Fields();
  const std::string mask = fields->Locate("FieldName", Variant(searchFieldName_)) ? fields->Get_Mask() : std::string();
  double number = 0;
  switch (searchFieldType_) {
    case 3:
    case 10: return QuoteExprString(text) + " in " + field;
    case 4: {
      if (!TryParseNumber(text, number)) throw EBaseException(kSender, "Не число: " + text, "FilterExpression");
      // Compares within half a unit of the last shown decimal, so a value is found by what the
      // user sees: with mask "0.00" and text 12.5, the stored 12.496 and 12.504 both match.
      const std::string n = ExprLiteral(Variant(number)), tolerance = ExprLiteral(Variant(Tolerance(mask)));
      return "((" + field + " - " + n + ") > -" + tolerance + ") and ((" + field + " - " + n + ") < " + tolerance + ")";
    }
    case 5: {
      const int32_t code = StringToDateEx(text);
      if (code == 0) throw EBaseException(kSender, "Не дата: " + text, "FilterExpression");
      // The code packs the date as year, month and day digits: 20240315 gives 20240315 / 10000 =
      // 2024, 202403 % 100 = 3 and 20240315 % 100 = 15.
      return field + "=" + ExprLiteral(Variant(EncodeDate(code / 10000, code / 100 % 100, code % 100)));
    }
    case 6:
    case 22: {
      const int count = searchFieldType_ == 6 ? ClsDigitCount(text) : ClsCharCount(text);
      if (count < 1) return {};
      return BuildClsFilter(text, mask, field, searchFieldType_);
    }
    default: {
      TField* data = ShownData()->FindField(searchFieldName_);
      if (data && data->IsNumeric()) {
        if (!TryParseNumber(text, number)) throw EBaseException(kSender, "Не число: " + text, "FilterExpression");
        return field + "=" + ExprLiteral(Variant(number));
      }
      return field + "=" + QuoteExprString(text);
    }
  }
}

void TfLayerHandbookForm::FilterClick() {
  btnFind->SetEnabled(!btnFiltered->Down());
  const std::string text = Trim(ebTextByFind->Text().toStdString());
  if (!btnFiltered->Down() || text.empty() || searchFieldName_.empty() || !Layer()) {
    ApplyFindFilter({});
    MarkFilterError(false);
    return;
  }
  // The filter is set on the layer's own data, which the tree's copy would not follow, so the tree
  // is left first.
  if (treeMode_) SetTreeMode(false);
  try {
    const std::string expression = FilterExpression(text);
    // While the typed text holds no digit or character yet, the filter in force stays as it is.
    if (expression.empty() && (searchFieldType_ == 6 || searchFieldType_ == 22)) return;
    ApplyFindFilter(expression);
    MarkFilterError(false);
  } catch (const std::exception&) {
    // A bad value drops back to the initial filter, so the list does not keep the result of an
    // earlier text under an error mark.
    ApplyFindFilter({});
    MarkFilterError(true);
  }
}

void TfLayerHandbookForm::ApplyFindFilter(const std::string& expression) {
  TStaticSet& data = *Layer()->GetData();
  std::string filter = initialFilter_;
  // Brackets keep an "or" inside either part from joining the other: "A=1 or A=2" with "B=3"
  // becomes "(A=1 or A=2)and(B=3)".
  if (!expression.empty()) filter = initialFilter_.empty() ? expression : "(" + initialFilter_ + ")and(" + expression + ")";
  data.SetFilter(filter);
  data.SetFiltered(!filter.empty());
}

void TfLayerHandbookForm::MarkFilterError(bool on) {
  filterError_ = on;
  QPalette palette = ebTextByFind->Edit()->palette();
  // In a Windows colour value the low byte is red, so 255 is pure red. Switching off takes the
  // application's text colour again.
  palette.setColor(QPalette::Text, on ? ColorOfWindowsValue(255) : QApplication::palette().color(QPalette::Text));
  ebTextByFind->Edit()->setPalette(palette);
  ebTextByFind->SetHint(on ? QString::fromStdString("Ошибка в строке фильтра для поля \"" + searchFieldLabel_ + "\"") : QString());
}

}  // namespace mv
