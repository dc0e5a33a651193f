/*
 * Shows an object's properties as a tree that is loaded level by level. `model_` keeps the nodes,
 * and each tree item carries the address of its node, so the tree has to be cleared before the
 * model. LoadRoot makes the top item; expanding an item calls LoadItem, which has the model load
 * the node and then adds items for its new children. Events may run in the middle of a load, so
 * `loading_`, set by BeginLoad and cleared by EndLoad, keeps a second load from starting. Hiding
 * or closing the window stops the model, showing it restarts it.
 */
#include "devtools/qt/fPropertyView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "devtools/qt/uShowObjectData.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/controls/uControls.h"
#include "platform/controls/uPublishedProps.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfPropView";
constexpr int kNodeRole = Qt::UserRole;
constexpr const char* kCaption = "Свойства объекта";

// Red is the lowest byte here, the reverse of the usual RRGGBB: 0x40BBFF gives red 0xFF, green
// 0xBB and blue 0x40, an orange.
QColor FromTColor(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// The metadata layer and field that list the objects of a kind.
struct TMetadataKind {
  const char* kind;
  const char* layer;
  const char* field;
};
// `kind` is both the text offered in `cbType_` and the key ChooseKind looks up, so one string
// serves both and a new row needs no other change here.
constexpr TMetadataKind kMetadataKinds[] = {
    {"Слой", "Платформа.Слои.ОписанияСлоев", "АлиасСлоя"},
    {"Интерфейс", "Платформа.Интерфейсы.ОписаниеИнтерфейсов", "Наименование"},
    {"Схема состояний", "Платформа.Состояния.СхемыДокументооборота", "Название"},
    {"Схема блокировок", "Платформа.Блокировки.Схемы", "ИмяСхемы"},
    {"Регистр", "Платформа.Слои.Регистры.Регистры", "Алиас"},
};

// Runs again on an item after its node is loaded, so bold and italic are first put back. A failed
// node is white on red whatever its type (0x0000FF is red in this byte order); a type that is not
// in the map keeps the background it has.
void Paint(QTreeWidgetItem& item, const TPropertyNode& node) {
  static const std::map<int32_t, uint32_t> kBackgrounds{{0, 0xEEEEEE}, {1, 0xBBFFAA}, {2, 0xCCFFCC}, {3, 0xFFEEEE},
                                                        {4, 0xEEEEFF}, {6, 0xDDFFFF}, {10, 0xCCCCFF}, {13, 0xFFCCDD},
                                                        {14, 0x40BBFF}};
  item.setText(0, QString::fromStdString(node.text));
  QFont font = item.font(0);
  font.setBold(false);
  font.setItalic(false);
  if (node.failed) {
    item.setBackground(0, FromTColor(0x0000FF));
    item.setForeground(0, FromTColor(0xFFFFFF));
  } else {
    if (auto background = kBackgrounds.find(node.type); background != kBackgrounds.end())
      item.setBackground(0, FromTColor(background->second));
    if (node.type == PropertyType::Group) item.setForeground(0, Qt::black);
    // Bold marks a group or sub-accessor that has something to open; italic marks an object
    // already shown elsewhere in the tree, which a double click leads to.
    font.setBold((node.type == PropertyType::SubAccessor || node.type == PropertyType::Group) && node.expandable);
    font.setItalic(node.type == PropertyType::Object && node.repeated);
  }
  item.setFont(0, font);
}

// What the properties panel says of a control: its class and properties.
QString ControlDescription(TControl& control) {
  QString text = "Класс объекта: " +
                 QString::fromStdString(control.ClassName().empty() ? control.metaObject()->className()
                                                                    : control.ClassName()) +
                 "\n";
  for (const TPublishedProp* property : control.Published().All()) {
    QString value;
    // Each getter has its own try: one that throws shows its message in place of the value, and
    // the properties after it are still listed.
    try {
      value = QString::fromStdString(property->get(control).AsString());
    } catch (const std::exception& e) {
      value = e.what();
    }
    text += QString::fromStdString(property->name + "{" + PropertyTypeName(property->kind) + "}: ") + value + "\n";
  }
  // A control without a widget ends with its published properties. A Qt property whose type has no
  // text form is listed with an empty value.
  if (QWidget* widget = control.Widget()) {
    const QMetaObject* meta = widget->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      text += QString(property.name()) + "{" + property.typeName() + "}: " + property.read(widget).toString() + "\n";
    }
  }
  return text;
}

}  // namespace

// Widgets made without a parent get one when the layouts take them in. `vclProp_` belongs to no
// layout: it floats over the tree, and ShowControlProperties places it.
TfPropView::TfPropView(QWidget* parent)
    : QDialog(parent),
      propTree_(new QTreeWidget),
      edtSelFullName_(new QLineEdit),
      cbConn_(new QCheckBox("точки подключения")),
      cbProps_(new QCheckBox("свойства")),
      cbHier_(new QCheckBox("объекты")),
      cbType_(new QComboBox),
      cbAlias_(new QComboBox),
      btNewObject_(new QPushButton("Загрузить")),
      vclProp_(new QWidget(this)),
      vclPropList_(new QPlainTextEdit(vclProp_)) {
  caption_ = kCaption;
  setWindowTitle(caption_);
  resize(703, 548);
  // A default that can be replaced by assignment; every caught error of this window is reported
  // through it.
  ShowMessage = [](const std::string& text) { ShowWarning(text, kSender); };
  auto* label = new QLabel("Полное имя выбранного");
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  edtSelFullName_->setObjectName("edtSelFullName");
  edtSelFullName_->setReadOnly(true);
  propTree_->setObjectName("PropTree");
  propTree_->setHeaderHidden(true);
  propTree_->setIndentation(19);
  propTree_->setContextMenuPolicy(Qt::CustomContextMenu);
  cbConn_->setObjectName("cbConn");
  cbProps_->setObjectName("cbProps");
  cbHier_->setObjectName("cbHier");
  cbProps_->setChecked(true);
  cbHier_->setChecked(true);
  // The boxes double as a colour key: these are the backgrounds that Paint gives to types 14, 2
  // and 13.
  const std::pair<QCheckBox*, uint32_t> boxes[] = {{cbConn_, 0x40BBFF}, {cbProps_, 0xCCFFCC}, {cbHier_, 0xFFCCDD}};
  for (const auto& [box, colour] : boxes) {
    box->setFont(bold);
    box->setStyleSheet("background-color: " + FromTColor(colour).name());
    // `clicked` comes from the user and not from setChecked, so setting a box in code does not
    // reload the tree.
    connect(box, &QCheckBox::clicked, this, [this] { Reload(); });
  }
  cbType_->setObjectName("cbType");
  for (const TMetadataKind& kind : kMetadataKinds) cbType_->addItem(kind.kind);
  // Nothing is chosen at first, so no metadata layer is opened until the user picks a kind.
  cbType_->setCurrentIndex(-1);
  cbAlias_->setObjectName("cbAlias");
  cbAlias_->setEditable(true);
  btNewObject_->setObjectName("btNewObject");
  for (QWidget* chooser : {static_cast<QWidget*>(cbType_), static_cast<QWidget*>(cbAlias_),
                           static_cast<QWidget*>(btNewObject_)})
    chooser->setVisible(false);
  connect(cbType_, &QComboBox::textActivated, this, [this](const QString& kind) { ChooseKind(kind); });
  connect(btNewObject_, &QPushButton::clicked, this, [this] { LoadChosenObject(); });

  vclProp_->setObjectName("VCLProp");
  vclProp_->setVisible(false);
  vclProp_->resize(320, 240);
  vclPropList_->setObjectName("VCLPropList");
  vclPropList_->setReadOnly(true);
  auto* panelLayout = new QVBoxLayout(vclProp_);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(vclPropList_);
  vclPropList_->installEventFilter(this);

  treePopupMenu_ = new QMenu(this);
  menuShowData_ = treePopupMenu_->addAction("Показать свойства", this, [this] { ShowNodeData(); });
  menuShowHandlers_ = treePopupMenu_->addAction("Обработчики", this, [this] { ShowHandlers(); });
  connect(propTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = propTree_->itemAt(at);
    // This also makes the clicked item current, which both menu commands rely on. "Обработчики"
    // needs an object just as "Показать свойства" does, so testing the one action decides whether
    // there is a menu at all.
    PrepareNodeMenu(item);
    if (menuShowData_->isVisible()) treePopupMenu_->popup(propTree_->viewport()->mapToGlobal(at));
  });
  connect(propTree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { LoadItem(*item); });
  connect(propTree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  connect(propTree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { DoubleClicked(*item); });

  auto* chooser = new QHBoxLayout;
  chooser->addWidget(cbType_);
  chooser->addWidget(cbAlias_, 1);
  chooser->addWidget(btNewObject_);
  auto* switches = new QHBoxLayout;
  switches->addWidget(cbConn_);
  switches->addWidget(cbProps_);
  switches->addWidget(cbHier_);
  switches->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edtSelFullName_);
  layout->addLayout(chooser);
  layout->addWidget(propTree_, 1);
  layout->addLayout(switches);
  model_.onIdle = [this] {
    // Only an open window takes events between levels: a close request ends the load.
    if (open_) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
}

TfPropView::~TfPropView() { model_.Stop(); }

// An item without a stored address gives 0 and so nullptr. The address is good only while the
// model keeps the node.
TPropertyNode* TfPropView::NodeOf(const QTreeWidgetItem& item) const {
  return reinterpret_cast<TPropertyNode*>(item.data(0, kNodeRole).value<quintptr>());
}

// Walks the whole tree comparing addresses, so the cost grows with the items shown; nullptr when
// the node has no item.
QTreeWidgetItem* TfPropView::ItemOf(const TPropertyNode& node) const {
  for (QTreeWidgetItemIterator it(propTree_); *it; ++it)
    if (NodeOf(**it) == &node) return *it;
  return nullptr;
}

QTreeWidgetItem* TfPropView::NewItem(TPropertyNode& node, QTreeWidgetItem* parent) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(propTree_);
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  Paint(*item, node);
  // The arrow has to show before any child exists, or the user could not expand the item and start
  // its load. A repeated node gets none: its content is under the first occurrence.
  const bool mayLoad = node.expandable && !node.loaded && !node.repeated;
  item->setChildIndicatorPolicy(mayLoad ? QTreeWidgetItem::ShowIndicator
                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // AddItems calls NewItem for each child, so the two recurse through all levels the model has
  // already loaded.
  AddItems(node, item);
  return item;
}

// Child items stand in the order of `children`, so the items already there count as done: with 2
// items and 5 children it makes those at 2, 3 and 4. A second call adds nothing. This holds as
// long as new children go to the end.
void TfPropView::AddItems(TPropertyNode& node, QTreeWidgetItem* item) {
  for (int i = item->childCount(); i < static_cast<int>(node.children.size()); ++i)
    NewItem(*node.children[static_cast<size_t>(i)], item);
}

// Must be paired with EndLoad: Qt keeps override cursors on a stack, so a missed call would leave
// the busy cursor on, as well as the controls disabled.
void TfPropView::BeginLoad() {
  loading_ = true;
  for (QWidget* control : {static_cast<QWidget*>(cbConn_), static_cast<QWidget*>(cbProps_),
                           static_cast<QWidget*>(cbHier_), static_cast<QWidget*>(btNewObject_)})
    control->setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  setWindowTitle(caption_ + " [ЗАГРУЗКА]");
}

void TfPropView::EndLoad() {
  loading_ = false;
  for (QWidget* control : {static_cast<QWidget*>(cbConn_), static_cast<QWidget*>(cbProps_),
                           static_cast<QWidget*>(cbHier_), static_cast<QWidget*>(btNewObject_)})
    control->setEnabled(true);
  QApplication::restoreOverrideCursor();
  setWindowTitle(caption_);
  propTree_->viewport()->update();
}

void TfPropView::LoadRoot() {
  // Cleared before the early return, so that the timer set in showEvent does not load a second
  // time.
  loadOnShow_ = false;
  if (!root_ || loading_) return;
  BeginLoad();
  try {
    TPropertyNode& top = model_.LoadRoot(root_.Get());
    QTreeWidgetItem* item = NewItem(top, nullptr);
    // Expanding signals LoadItem while `loading_` is still set: it returns at once for a loaded
    // node and closes the item again for one that is not. No nested load starts.
    item->setExpanded(true);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  // Stands after the catch, so that a failed load also gives back the controls, the cursor and the
  // title.
  EndLoad();
}

void TfPropView::LoadItem(QTreeWidgetItem& item) {
  TPropertyNode* node = NodeOf(item);
  if (!node || node->loaded) return;
  if (loading_) {
    // Closed again because the load hangs on the expanding signal: left open, the item would not
    // ask for its children a second time.
    item.setExpanded(false);
    return;
  }
  BeginLoad();
  try {
    model_.LoadNode(*node);
    AddItems(*node, &item);
    // Painted anew, since the load may have changed what the look depends on, such as a failure.
    Paint(item, *node);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  EndLoad();
}

// The switches reach the model even when there is no root or a load is running, and then count for
// the next load.
void TfPropView::Reload() {
  model_.showConnectionPoints = cbConn_->isChecked();
  model_.showPlainProperties = cbProps_->isChecked();
  model_.showObjects = cbHier_->isChecked();
  if (!root_ || loading_) return;
  // The tree goes first: a signal raised by clear() may still lead to a node through an item's
  // address.
  propTree_->clear();
  model_.Clear();
  LoadRoot();
}

void TfPropView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  open_ = true;
  model_.Restart();
  if (selectionType_ == 0)
    for (QWidget* chooser : {static_cast<QWidget*>(cbType_), static_cast<QWidget*>(cbAlias_),
                             static_cast<QWidget*>(btNewObject_)})
      chooser->setVisible(true);
  // A window shown again with its tree keeps it. Otherwise the load waits for the event loop, so
  // that the window can appear first, and the flag is checked again because another load may have
  // come in between.
  if (propTree_->topLevelItemCount() == 0 && root_) {
    loadOnShow_ = true;
    QTimer::singleShot(0, this, [this] {
      if (loadOnShow_) LoadRoot();
    });
  }
}

void TfPropView::closeEvent(QCloseEvent* event) {
  model_.Stop();
  open_ = false;
  QDialog::closeEvent(event);
}

// Repeats what closeEvent does because accept and reject hide a dialog without a close event.
void TfPropView::hideEvent(QHideEvent* event) {
  model_.Stop();
  open_ = false;
  QDialog::hideEvent(event);
}

void TfPropView::SelectionChanged() {
  // The panel describes the item that was current before. The full name, in contrast, stays when
  // no item is current.
  vclProp_->setVisible(false);
  QTreeWidgetItem* item = propTree_->currentItem();
  TPropertyNode* node = item ? NodeOf(*item) : nullptr;
  if (node) edtSelFullName_->setText(QString::fromStdString(PropertyFullName(*node)));
}

void TfPropView::DoubleClicked(QTreeWidgetItem& item) {
  TPropertyNode* node = NodeOf(item);
  if (!node) return;
  if (node->repeated) {
    // Making the first occurrence current also puts its full name in the edit, through
    // SelectionChanged. With no such node or item nothing moves.
    if (TPropertyNode* first = model_.FirstOccurrence(*node))
      if (QTreeWidgetItem* firstItem = ItemOf(*first)) propTree_->setCurrentItem(firstItem);
    return;
  }
  if (node->type == PropertyType::Control) ShowControlProperties(item);
}

void TfPropView::ShowControlProperties(QTreeWidgetItem& item) {
  TPropertyNode* node = NodeOf(item);
  if (!node || node->value.IsNullOrEmpty()) return;
  int64_t handle = 0;
  // The value is the control's handle as a number; it is read as one only after the numeric test,
  // and 0 means no control.
  if (!node->value.IsNumeric() || (handle = node->value.AsInt64()) == 0) return;
  auto* control = ResolveHandleAs<TControl>(handle);
  if (!control) return;  // gone: the node already says so
  vclPropList_->setPlainText(ControlDescription(*control));
  const QRect at = propTree_->visualItemRect(&item);
  vclProp_->move(propTree_->mapTo(this, at.bottomLeft()));
  // The tree joined the dialog after the panel was made and would otherwise cover it.
  vclProp_->raise();
  vclProp_->setVisible(true);
  // The focus is what lets the panel close: eventFilter waits for its loss or for Escape.
  vclPropList_->setFocus();
}

bool TfPropView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == vclPropList_ &&
      (event->type() == QEvent::FocusOut ||
       (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape))) {
    vclProp_->setVisible(false);
    // Escape is swallowed, or it would go on to the dialog and close the whole window; a loss of
    // focus is passed on for the edit to handle.
    return event->type() == QEvent::KeyPress;
  }
  return QDialog::eventFilter(watched, event);
}

// A click beside the items gives a null `item`: both actions are hidden and the current item
// stays.
void TfPropView::PrepareNodeMenu(QTreeWidgetItem* item) {
  TPropertyNode* node = item ? NodeOf(*item) : nullptr;
  const bool object = node && (node->type == PropertyType::Object || node->type == PropertyType::Evented) &&
                      !node->value.IsNull() && node->Object();
  menuShowData_->setVisible(object);
  menuShowHandlers_->setVisible(object && QueryAs<IEventedObject>(node->Object()));
  if (item) propTree_->setCurrentItem(item);
}

void TfPropView::ShowNodeData() {
  TPropertyNode* node = propTree_->currentItem() ? NodeOf(*propTree_->currentItem()) : nullptr;
  // The ComPtr holds its own reference, so the object lives through the call even if its node
  // goes.
  ComPtr<IUnknown> object = node ? node->Object() : nullptr;
  if (!object) return;
  try {
    if (!ShowObjectData(object.Get())) ShowMessage("У объекта нет данных для показа");
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TfPropView::ShowHandlers() {
  TPropertyNode* node = propTree_->currentItem() ? NodeOf(*propTree_->currentItem()) : nullptr;
  auto evented = node ? QueryAs<IEventedObject>(node->Object()) : ComPtr<IEventedObject>();
  if (!evented) return;
  try {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Интерфейс", evented);
    CreateController("Платформа.Интерфейсы.ПоказатьСтруктуруИнтерфейса")->Execute(params.Get());
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TfPropView::ChooseKind(const QString& kind) {
  // Emptied before anything can fail, so that names of the former kind do not stay under the new
  // one. The new names are added in one go at the end; an error while reading leaves the list
  // empty.
  cbAlias_->clear();
  const std::string chosen = kind.toStdString();
  auto found = std::find_if(std::begin(kMetadataKinds), std::end(kMetadataKinds),
                            [&](const TMetadataKind& k) { return chosen == k.kind; });
  if (found == std::end(kMetadataKinds)) return;
  try {
    auto layer = CreateObjectAs<ILayer>(found->layer);
    if (!layer) return;
    layer->Open(nullptr, false);
    TStaticSet& data = *layer->GetData();
    QStringList names;
    for (data.First(); !data.Eof(); data.Next())
      names << QString::fromStdString(data.FieldByName(found->field).AsString());
    names.sort();
    cbAlias_->addItems(names);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

// The name alone decides what is created; the chosen kind merely fills the list, and a name may be
// typed in as well. The old tree, nodes and root are dropped before the new object is made, so
// after a failure the window is empty and Reload does nothing.
void TfPropView::LoadChosenObject() {
  const std::string name = Trim(cbAlias_->currentText().toStdString());
  if (name.empty() || loading_) return;
  propTree_->clear();
  model_.Clear();
  root_.Reset();
  try {
    root_ = CreateObjectAs<IObject>(name);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  if (root_) LoadRoot();
}

int32_t TPropViewFormObject::ShowModal() {
  TfPropView form;
  form.SetSelectionType(selectionType_);
  form.SetRoot(object_);
  const int32_t result = form.exec();
  // The object is let go after the window closes, so a further call shows no object unless one is
  // set again.
  object_.Reset();
  return result;
}

}  // namespace mv::devtools
