/*
 * Edits a field mapping in two grids and writes it back to the caller's field set. TGetFromMapping
 * is the form in which the data travels: LoadMapping fills the widgets from it, Mapping reads them
 * back, and WriteMapping passes it on to add missing fields and store the formulas. Execute sets
 * the host, the layers manager and the field set for the length of one call, so commands that
 * depend on them work only inside it. The source layer's descriptions are cached in source_, which
 * must be reset whenever the layer changes.
 */
#include "devtools/qt/fFormulaGetIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "engine/components/uProjectUtils.h"
#include "metaeditors/uLayersComServer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uModalFormItf.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfFormulaGetIn";
// The order must match the titles given to MakeGrid in the constructor, since cells are addressed
// by these numbers. Column 0 is the one MakeGrid hides.
enum DestColumn { DestNumber, DestCurrent, DestSource, DestCanInsert, DestAggregate, DestColumns };
enum KeyColumn { KeyNumber, KeyCurrent, KeySource, KeyColumns };

// A cell nobody has filled has no item at all; AddDestRow, for one, leaves both field columns that
// way. Such a cell reads as empty text.
QString Cell(const QTableWidget& table, int row, int column) {
  const QTableWidgetItem* item = table.item(row, column);
  return item ? item->text() : QString();
}

// The table owns the new item and deletes the one it replaces, so a pointer to a cell's earlier
// item must not be kept across this call.
void SetCell(QTableWidget& table, int row, int column, const std::string& text) {
  table.setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
}

QTableWidget* MakeGrid(QWidget* parent, const QStringList& titles) {
  auto* table = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  table->setHorizontalHeaderLabels(titles);
  table->verticalHeader()->setVisible(false);
  // The columns share the grid's width, so that their titles show whole.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Hiding a column does not renumber the others, so the column enums stay valid.
  table->setColumnHidden(0, true);
  return table;
}

// An editable drop-down over a cell, offering what `list` answers when it opens. A list that
// cannot be made is shown and leaves the drop-down empty.
class TPickListDelegate : public QStyledItemDelegate {
 public:
  // showError is kept by reference, so the function object must outlive the delegate. In return, a
  // handler assigned to the form later is the one that gets called.
  TPickListDelegate(QObject* parent, std::function<std::vector<std::string>()> list,
                    const std::function<void(const std::string&)>& showError)
      : QStyledItemDelegate(parent), list_(std::move(list)), showError_(showError) {}

  // The list is asked for anew at each opening, so it follows a change of source layer. The
  // exception is caught here because Qt does not support exceptions passing out through its event
  // handling.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    try {
      for (const std::string& name : list_()) box->addItem(QString::fromStdString(name));
    } catch (const std::exception& e) {
      showError_(e.what());
    }
    return box;
  }
  // Adding items to the empty box has already made the first one current; this puts the cell's own
  // text back. As the box is editable, a text that is not in the list, such as an expression, is
  // kept.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
  }
  // Takes the text as typed, with no check against the list.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  std::function<std::vector<std::string>()> list_;
  const std::function<void(const std::string&)>& showError_;
};

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// A grid's commands side by side under it, sharing its width.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout();
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

void SetPickList(QTableWidget& table, int column, QObject* owner, std::function<std::vector<std::string>()> list,
                 const std::function<void(const std::string&)>& showError) {
  // The view does not take ownership of a column delegate; `owner` as its parent is what deletes
  // it.
  table.setItemDelegateForColumn(column, new TPickListDelegate(owner, std::move(list), showError));
}

}  // namespace

TfFormulaGetIn::TfFormulaGetIn(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Получить данные из слоя");
  resize(760, 520);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Слой-источник", this), 0, 0);
  sourceLayer_ = new QLineEdit(this);
  sourceLayer_->setReadOnly(true);
  layout->addWidget(sourceLayer_, 0, 1);
  auto* choose = new QPushButton("...", this);
  layout->addWidget(choose, 0, 2);

  layout->addWidget(new QLabel("Куда закачивать данные", this), 1, 0, 1, 3);
  destFields_ = MakeGrid(this, {"Number", "Поле текущего слоя", "Поле слоя-источника", "Разрешена вставка", "Агрегат"});
  layout->addWidget(destFields_, 2, 0, 1, 3);
  auto* addDest = new QPushButton("Добавить поле", this);
  autoDest_ = NamedButton(this, "btnAutoDest", "Поля из источника");
  selectDest_ = NamedButton(this, "btnSelectDest", "Выбрать поля...");
  layout->addLayout(ButtonRow({addDest, autoDest_, selectDest_}), 3, 0, 1, 3);

  layout->addWidget(new QLabel("Как сопоставить слои", this), 4, 0, 1, 3);
  keys_ = MakeGrid(this, {"Number", "Поле текущего слоя", "Поле слоя-источника"});
  layout->addWidget(keys_, 5, 0, 1, 3);
  auto* addKey = new QPushButton("Добавить ключ", this);
  autoKeys_ = NamedButton(this, "btnAutoKeys", "Ключи из источника");
  selectKeys_ = NamedButton(this, "btnSelectKeys", "Выбрать ключи...");
  layout->addLayout(ButtonRow({addKey, autoKeys_, selectKeys_}), 6, 0, 1, 3);

  singleLine_ = new QCheckBox("Однострочная формула", this);
  layout->addWidget(singleLine_, 7, 0);
  priorityLabel_ = new QLabel("Приоритет", this);
  layout->addWidget(priorityLabel_, 7, 1);
  priority_ = new QLineEdit("-1", this);
  // The limit counts the minus sign and also applies to text set by LoadMapping.
  priority_->setMaxLength(3);
  layout->addWidget(priority_, 7, 2);
  layout->addWidget(new QLabel("Фильтр", this), 8, 0);
  filter_ = new QLineEdit(this);
  layout->addWidget(filter_, 8, 1, 1, 2);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Сохранить", QDialogButtonBox::AcceptRole);
  buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
  layout->addWidget(buttons, 9, 0, 1, 3);

  choose->setObjectName("ebSourceLayer");
  // What a command raises is shown, and the window stays as it was.
  auto guarded = [this](void (TfFormulaGetIn::*command)()) {
    // Captures `command` by value, because the returned handler outlives this constructor call.
    return [this, command] {
      try {
        (this->*command)();
      } catch (const std::exception& e) {
        showError(e.what());
      }
    };
  };
  connect(choose, &QPushButton::clicked, this, guarded(&TfFormulaGetIn::ebSourceLayerEditButtonClick));
  connect(autoKeys_, &QPushButton::clicked, this, guarded(&TfFormulaGetIn::btnAutoKeysClick));
  connect(autoDest_, &QPushButton::clicked, this, guarded(&TfFormulaGetIn::btnAutoDestClick));
  connect(selectKeys_, &QPushButton::clicked, this, guarded(&TfFormulaGetIn::btnSelectKeysClick));
  connect(selectDest_, &QPushButton::clicked, this, guarded(&TfFormulaGetIn::btnSelectDestClick));
  connect(addDest, &QPushButton::clicked, this, [this] { AddDestRow(); });
  connect(addKey, &QPushButton::clicked, this, [this] { AddKeyRow(); });
  connect(singleLine_, &QCheckBox::toggled, this, [this] { cbSingleLineClick(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  showError = [this](const std::string& message) {
    QMessageBox::critical(this, "Ошибка", QString::fromStdString(message));
  };
  // On a cancelled question the caller's prefix is left unchanged and false is returned.
  askPrefix = [this](std::string& prefix) {
    bool confirmed = false;
    const QString text = QInputDialog::getText(this, "Добавление полей", "Использовать префикс для добавляемых полей:",
                                               QLineEdit::Normal, QString(), &confirmed);
    if (confirmed) prefix = text.toStdString();
    return confirmed;
  };
  auto current = [this] { return CurrentPickList(); };
  auto source = [this] { return SourcePickList(); };
  // The delegates bind to the showError member itself, so a form whose handler is replaced needs
  // no new delegates.
  SetPickList(*destFields_, DestCurrent, this, current, showError);
  SetPickList(*keys_, KeyCurrent, this, current, showError);
  SetPickList(*destFields_, DestSource, this, source, showError);
  SetPickList(*keys_, KeySource, this, source, showError);
  // The box starts unchecked and has sent no toggled signal yet, so the priority box has to be
  // hidden by hand.
  cbSingleLineClick();
}

// fields_ is set only while Execute runs; at other times the list is empty.
std::vector<std::string> TfFormulaGetIn::CurrentPickList() {
  return fields_ ? CurrentFieldPickList(*fields_, columns_) : std::vector<std::string>();
}

std::vector<std::string> TfFormulaGetIn::SourcePickList() {
  return sourceLayer_->text().isEmpty() ? std::vector<std::string>() : Source().PickList();
}

// Builds the descriptions from the layer shown at the first call and then keeps returning them.
// Code that changes the source layer must reset source_, or the old layer's fields would still be
// offered. The returned reference is good until that reset.
const TGetFromSource& TfFormulaGetIn::Source() {
  if (!source_) source_.emplace(layers_, sourceLayer_->text().toStdString(), sourceName_);
  return *source_;
}

// Both grids are read, so a source field already used as a key is not added again as a
// destination, and the other way round. Rows without a source field contribute an empty string.
std::vector<std::string> TfFormulaGetIn::TakenSources() const {
  std::vector<std::string> taken;
  for (int row = 0; row < destFields_->rowCount(); ++row) taken.push_back(Cell(*destFields_, row, DestSource).toStdString());
  for (int row = 0; row < keys_->rowCount(); ++row) taken.push_back(Cell(*keys_, row, KeySource).toStdString());
  return taken;
}

// Only the source column is filled. The current-layer field stays empty until the user names it or
// WriteMapping adds a field for it.
void TfFormulaGetIn::AppendKeySources(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    AddKeyRow();
    SetCell(*keys_, keys_->rowCount() - 1, KeySource, name);
  }
}

void TfFormulaGetIn::AppendDestSources(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    AddDestRow();
    SetCell(*destFields_, destFields_->rowCount() - 1, DestSource, name);
  }
}

void TfFormulaGetIn::btnAutoKeysClick() {
  if (!sourceLayer_->text().isEmpty()) AppendKeySources(Source().AutoKeys(TakenSources()));
}

void TfFormulaGetIn::btnAutoDestClick() {
  if (!sourceLayer_->text().isEmpty()) AppendDestSources(Source().AutoDestinations(TakenSources()));
}

std::vector<std::string> TfFormulaGetIn::ChosenSourceFields() {
  // Outside Execute there is no layers manager, and the call below dereferences it; an empty
  // answer makes both select commands append nothing.
  if (sourceLayer_->text().isEmpty() || !layers_) return {};
  return Source().ChooseFields(*layers_, *GetDialogService(), TakenSources());
}

void TfFormulaGetIn::btnSelectKeysClick() { AppendKeySources(ChosenSourceFields()); }

void TfFormulaGetIn::btnSelectDestClick() { AppendDestSources(ChosenSourceFields()); }

void TfFormulaGetIn::cbSingleLineClick() {
  priority_->setVisible(singleLine_->isChecked());
  priorityLabel_->setVisible(singleLine_->isChecked());
}

// The number is the row's index from zero, so the third row gets "2". Destination rows have to be
// made here: LoadMapping and Mapping use the insert item without checking for null, and
// LoadMapping does the same with the aggregate box.
void TfFormulaGetIn::AddDestRow() {
  const int row = destFields_->rowCount();
  destFields_->insertRow(row);
  SetCell(*destFields_, row, DestNumber, std::to_string(row));
  auto* canInsert = new QTableWidgetItem();
  // Setting a check state, even the unchecked one, is what makes the cell show a check box.
  canInsert->setCheckState(Qt::Unchecked);
  destFields_->setItem(row, DestCanInsert, canInsert);
  auto* aggregate = new QComboBox(destFields_);
  for (const std::string& name : GetFromAggregates()) aggregate->addItem(QString::fromStdString(name));
  destFields_->setCellWidget(row, DestAggregate, aggregate);
}

void TfFormulaGetIn::AddKeyRow() {
  const int row = keys_->rowCount();
  keys_->insertRow(row);
  SetCell(*keys_, row, KeyNumber, std::to_string(row));
}

// Rebuilds both grids from nothing, so calling it again with another mapping leaves no old rows.
// It sets the alias text but does not touch source_ or sourceName_; a caller that changes the
// layer sees to those.
void TfFormulaGetIn::LoadMapping(const TGetFromMapping& mapping) {
  sourceLayer_->setText(QString::fromStdString(mapping.sourceAlias));
  destFields_->setRowCount(0);
  for (const TGetFromDestRow& dest : mapping.destRows) {
    AddDestRow();
    const int row = destFields_->rowCount() - 1;
    SetCell(*destFields_, row, DestCurrent, dest.currentField);
    SetCell(*destFields_, row, DestSource, dest.sourceField);
    destFields_->item(row, DestCanInsert)->setCheckState(dest.canInsert ? Qt::Checked : Qt::Unchecked);
    auto* aggregate = static_cast<QComboBox*>(destFields_->cellWidget(row, DestAggregate));
    // MatchFixedString ignores case, so a stored "sum" finds an entry "SUM". A result of -1 means
    // there is no such entry.
    const int index = aggregate->findText(QString::fromStdString(dest.aggregate), Qt::MatchFixedString);
    if (index >= 0) aggregate->setCurrentIndex(index);
    else aggregate->setCurrentText(QString::fromStdString(dest.aggregate));
  }
  keys_->setRowCount(0);
  for (const TGetFromKeyRow& key : mapping.keyRows) {
    AddKeyRow();
    SetCell(*keys_, keys_->rowCount() - 1, KeyCurrent, key.currentField);
    SetCell(*keys_, keys_->rowCount() - 1, KeySource, key.sourceField);
  }
  singleLine_->setChecked(mapping.singleLine);
  // Without the single-line box the mapping's priority is ignored and "-1" is shown, ready for
  // when the box is checked.
  priority_->setText(QString::fromStdString(mapping.singleLine ? mapping.priority : "-1"));
  filter_->setText(QString::fromStdString(mapping.filter));
  // setChecked sends toggled only when the state changes, so the priority box is brought into line
  // explicitly.
  cbSingleLineClick();
}

// Copies the widgets as they stand, with no validation: rows with empty cells are included, and
// the priority text is taken even while its box is hidden.
TGetFromMapping TfFormulaGetIn::Mapping() const {
  TGetFromMapping mapping;
  mapping.sourceAlias = sourceLayer_->text().toStdString();
  for (int row = 0; row < destFields_->rowCount(); ++row) {
    const auto* aggregate = static_cast<const QComboBox*>(destFields_->cellWidget(row, DestAggregate));
    mapping.destRows.push_back({Cell(*destFields_, row, DestCurrent).toStdString(),
                                Cell(*destFields_, row, DestSource).toStdString(),
                                destFields_->item(row, DestCanInsert)->checkState() == Qt::Checked,
                                aggregate ? aggregate->currentText().toStdString() : std::string()});
  }
  for (int row = 0; row < keys_->rowCount(); ++row)
    mapping.keyRows.push_back({Cell(*keys_, row, KeyCurrent).toStdString(), Cell(*keys_, row, KeySource).toStdString()});
  mapping.singleLine = singleLine_->isChecked();
  mapping.filter = filter_->text().toStdString();
  mapping.priority = priority_->text().toStdString();
  return mapping;
}

void TfFormulaGetIn::ebSourceLayerEditButtonClick() {
  // Without a host, as outside Execute, there is nothing to ask for the interface, and the command
  // ends in the exception below.
  ComPtr<IModalFormX> forms = host_ ? QueryAs<IModalFormX>(host_) : nullptr;
  if (!forms) throw EBaseException(kSender, "TfFormulaGetIn.GetModalFormEx: Не могу получить IModalFormX", "GetModalFormEx");
  ComPtr<IModalForm> handbook = forms->CreateForm(CLSID_TaxLayerHandBook);
  handbook->SetCaption("Выбор слоя");
  PrepareModalForm(*handbook);
  // A dismissed handbook and a chosen row without an alias both end as an empty Variant, so the
  // check below refuses either one before the window has been changed.
  const Variant alias = handbook->ShowModal() == 1 ? handbook->GetDataSetValue(kModalFormDetail, "ALIAS") : Variant();
  if (alias.IsNullOrEmpty())
    throw EBaseException(kSender, kLayerNotFromDetail, "ebSourceLayerEditButtonClick");
  const Variant name = handbook->GetDataSetValue(kModalFormDetail, "NAME");
  // Has to be read before the new alias is set, as afterwards the box would no longer tell whether
  // there had been a source.
  const bool hadSource = !sourceLayer_->text().isEmpty();
  sourceLayer_->setText(QString::fromStdString(alias.AsString()));
  sourceName_ = name.IsNullOrEmpty() ? std::string() : name.AsString();
  // The cached descriptions belong to the previous layer. Source() below then reads the new one,
  // using the alias and name just stored.
  source_.reset();
  // A first source starts the grids afresh; a new source keeps what was mapped to the fields it
  // has too.
  if (!hadSource) {
    destFields_->setRowCount(0);
    keys_->setRowCount(0);
    return;
  }
  // Taken after the alias was set, so the mapping already carries the new layer. Source names
  // unknown to that layer are dropped from it before it goes back into the grids.
  TGetFromMapping mapping = Mapping();
  DropUnknownSourceFields(mapping, Source());
  LoadMapping(mapping);
}

// Adds the missing fields first, because the formulas are then written to field rows that must
// exist. `mapping` is declared before showNames, so it is still alive when that destructor loads
// it into the grids, on success and on an exception alike.
void TfFormulaGetIn::WriteMapping(TStaticSet& fields, const TGetFromColumns& columns, const TGetFromLoaded& loaded) {
  TGetFromMapping mapping = Mapping();
  struct TShowNames {
    TfFormulaGetIn& form;
    const TGetFromMapping& mapping;
    // The grids show the names of the fields added, also when a later row was refused.
    ~TShowNames() { form.LoadMapping(mapping); }
  } showNames{*this, mapping};
  // The source is passed as a callback, so a mapping that needs no descriptions does not force
  // them to be read.
  AddMissingGetFromFields(fields, columns, mapping, [this]() -> const TGetFromSource& { return Source(); }, prefix_);
  ApplyGetFromMapping(fields, columns, mapping, loaded);
}

// Borrows host, layers and fields for the length of the call. The window opens again after a
// refused write with the user's entries still in the grids, and the loop ends with a successful
// write or a cancel.
void TfFormulaGetIn::Execute(IUnknown* host, ILayersManager* layers, TStaticSet& fields, const TGetFromColumns& columns) {
  host_ = host;
  layers_ = layers;
  fields_ = &fields;
  columns_ = columns;
  // Set up once before the loop, not at each attempt. The lambda goes through the askPrefix
  // member, so a replacement is picked up when the question is asked.
  prefix_ = {[this](std::string& prefix) { return askPrefix(prefix); }, std::nullopt};
  // Reading and writing the mapping may move the current row, so the row being edited is
  // remembered for the way back.
  const TBookmark edited = fields.GetBookmark();
  fields.DisableControls();
  // Runs on a return, a cancel and an exception alike. It drops the borrowed pointers together
  // with the descriptions built on them, pairs EnableControls with the DisableControls above, and
  // goes back to the edited row if its bookmark still holds.
  struct TRestore {
    TfFormulaGetIn& form;
    TStaticSet& fields;
    const TBookmark& edited;
    ~TRestore() {
      form.host_ = nullptr;
      form.layers_ = nullptr;
      form.fields_ = nullptr;
      form.source_.reset();
      fields.EnableControls();
      if (fields.BookmarkValid(edited)) fields.GotoBookmark(edited);
    }
  } restore{*this, fields, edited};
  const TGetFromLoaded loaded = LoadGetFromMapping(fields, columns);
  LoadMapping(loaded.mapping);
  // A loaded mapping holds just the source alias. The name becomes known when a layer is picked in
  // the handbook, and one from an earlier call must not be combined with this alias.
  sourceName_.clear();
  while (runModal(*this) == QDialog::Accepted) {
    try {
      WriteMapping(fields, columns, loaded);
      return;
    } catch (const EBaseException& e) {
      // The refused row's edit goes; the rows written before it stay.
      if (fields.State() == DataSetState::Edit || fields.State() == DataSetState::Insert) fields.Cancel();
      // An error without a message opens the window again with no box shown. Exceptions of other
      // types are not handled here and leave Execute, after TRestore has done its work.
      if (!e.Message().empty()) showError(e.Message());
    }
  }
}

}  // namespace mv::devtools
