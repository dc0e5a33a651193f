/*
 * Hosts sections in one Qt window, turning their menu arrays, tool button lists and status arrays
 * into widgets and remembering what it made so that it can be taken away again. Other item calls
 * are forwarded to the project given to the constructor. SetBars has to come before menus or
 * status panels are merged and before AddMetadataEditorsMenu. The service menu's items open forms
 * through OpenForm, and the services those forms look for are published on the project at first
 * need. The destructor withdraws them again.
 */
#include "demo/uDemoHostFrame.h"

#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "com/uLayersMan.h"
#include "engine/components/uProjectUtils.h"
#include "demo/uDemoClassifiers.h"
#include "metaeditors/qt/uAxHierarchical.h"
#include "metaeditors/tasks/uTaskListConditions.h"
#include "metaeditors/uLayersComServer.h"
#include "params/com/uspLayer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uHResult.h"
#include "platform/controls/uForm.h"
#include "platform/host/qt/uQtHandBooks.h"
#include "platform/host/qt/uQtModalForms.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostItemInterfaces.h"
#include "platform/host/uHostParamsCollection.h"
#include "platform/host/uServerLoader.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uHostQueryItf.h"

namespace mv {

namespace {

constexpr int32_t kMenuCommandAction = 20;
// Compared as a whole value, while the checked and disabled states are tested as bits of the same
// field. With -1 every bit is set, so the hidden test has to come first.
constexpr int32_t kHiddenItem = -1;
constexpr int32_t kCheckedItem = 8;
// Both bits must be set to disable an item: state 3 is disabled, 11 (8 + 3) is checked and
// disabled, and 1 alone stays enabled.
constexpr int32_t kDisabledItem = 3;
// Looked for in the field at index 1, not in the state field at index 2.
constexpr int32_t kRadioItem = 0x200;

QString Text(const Variant& value) { return QString::fromStdString(value.AsString()); }

// The children of a menu array (index 6), none when it has no such entry.
std::vector<Variant> ChildrenOf(const Variant& item) {
  const VariantArray& fields = item.Array();
  // Index 6 needs at least seven fields, so a shorter row is a plain command. A sixth index that
  // holds something other than an array counts as no children too.
  if (fields.Count() <= 6 || !fields.At(6).IsArray()) return {};
  return fields.At(6).Array().Items();
}

// Adds the items of `children` to `menu`; a click tells the section which command it was.
void AddItems(QMenu& menu, const std::vector<Variant>& children, IHostItem* item) {
  for (const Variant& child : children) {
    const VariantArray& fields = child.Array();
    const int32_t state = fields.At(2).AsInt32();
    if (fields.At(0).AsString() == "-") {
      // A hidden separator is left out, whereas hidden commands and submenus are added and made
      // invisible.
      if (state != kHiddenItem) menu.addSeparator();
      continue;
    }
    const std::vector<Variant> grandchildren = ChildrenOf(child);
    // A row with children becomes a submenu and its own command number is not read; an empty child
    // array leaves it a command.
    if (!grandchildren.empty()) {
      QMenu* sub = menu.addMenu(Text(fields.At(0)));
      sub->menuAction()->setVisible(state != kHiddenItem);
      AddItems(*sub, grandchildren, item);
      continue;
    }
    QAction* action = menu.addAction(Text(fields.At(0)));
    action->setVisible(state != kHiddenItem);
    if (state != kHiddenItem) {
      // A radio item is checkable even while unchecked, so kind 0x200 with state 0 gives an empty
      // mark. Any other kind becomes checkable only when its state has the checked bit.
      action->setCheckable(fields.At(1).AsInt32() == kRadioItem || (state & kCheckedItem) != 0);
      action->setChecked((state & kCheckedItem) != 0);
      action->setEnabled((state & kDisabledItem) != kDisabledItem);
    }
    const int32_t command = fields.At(3).AsInt32();
    // Not held: the section takes its menus away before it goes, and holding it would keep the
    // section and this frame (its project) alive through each other.
    IHostItem* section = item;
    QObject::connect(action, &QAction::triggered, [section, command] {
      Variant result;
      section->ExecAction(kMenuCommandAction, Variant(command), result);
    });
  }
}

// Closing the frame's window asks the frame's OnCloseQuery; a refusal keeps it open.
class TCloseQuery : public QObject {
 public:
  // Keeps a reference to the function, not a copy, so a question assigned after construction is
  // still the one asked. The function must therefore outlive the window, which owns this filter as
  // its child.
  TCloseQuery(QWidget& window, const std::function<bool()>& ask) : QObject(&window), ask_(ask) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning false lets the event go on to the window. That happens for events other than
    // Close, when no question is set, and when the answer is true.
    if (event->type() != QEvent::Close || !ask_ || ask_()) return false;
    // The filter swallows the event, so it must also be marked ignored: Qt reads the accepted flag
    // to decide whether the window closes.
    event->ignore();
    return true;
  }

 private:
  const std::function<bool()>& ask_;
};

}  // namespace

TDemoHostFrame::TDemoHostFrame(ComPtr<IUnknown> project) : project_(std::move(project)), window_(new QWidget()) {
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QToolBar(window_.get());
  client_ = new QWidget(window_.get());
  auto* clientLayout = new QVBoxLayout(client_);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toolBar_);
  // The stretch of 1 gives the client area the height the tool bar leaves over.
  layout->addWidget(client_, 1);
  // Not leaked: the window is its parent. OnCloseQuery is still empty here, which the filter
  // treats as consent.
  new TCloseQuery(*window_, OnCloseQuery);
}

// Takes back what the Publish methods gave the project, which may outlive this frame. Each group
// is tested separately, since a service exists only if one of the menu items needed it.
TDemoHostFrame::~TDemoHostFrame() {
  // handBooks_ stands for the classifier interfaces as well, because PublishHandBooks publishes
  // all five together. The casts repeat those used when publishing, so the same interface pointers
  // are named.
  if (auto published = QueryAs<IHostItemInterfaces>(project_.Get()); published && handBooks_) {
    published->WithdrawInterface(IHandBookCollection::IID, handBooks_.Get());
    published->WithdrawInterface(documents::IClsSelect::IID, static_cast<documents::IClsSelect*>(classifiers_.Get()));
    published->WithdrawInterface(documents::IClsRecords::IID, static_cast<documents::IClsRecords*>(classifiers_.Get()));
    published->WithdrawInterface(documents::IClsHint::IID, static_cast<documents::IClsHint*>(classifiers_.Get()));
    published->WithdrawInterface(documents::IClsCheck::IID, static_cast<documents::IClsCheck*>(classifiers_.Get()));
  }
  if (auto published = QueryAs<IHostItemInterfaces>(project_.Get()); published && modalForms_)
    published->WithdrawInterface(IModalFormX::IID, modalForms_.Get());
  // The reverse of the order in which PublishLayerPanel initialised them. The parameter collection
  // is withdrawn only afterwards, so it is still published while both items finish.
  for (IHostItem* item : {static_cast<IHostItem*>(layerPanel_.Get()), static_cast<IHostItem*>(layersMan_.Get())}) {
    Variant done;
    if (item) item->ExecAction(haDone, Variant(0), done);
  }
  if (auto published = QueryAs<IHostItemInterfaces>(project_.Get()); published && params_) {
    published->WithdrawInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    published->WithdrawInterface(ISharedParamsPanel::IID, static_cast<ISharedParamsPanel*>(params_.Get()));
  }
}

void TDemoHostFrame::SetBars(QMenuBar& menus, TWinControl& status) {
  // Held through guarded pointers, which turn null when a bar is destroyed. Items merged earlier
  // are not moved to the new bars.
  menuBar_ = &menus;
  status_ = &status;
}

QMenuBar& TDemoHostFrame::MenuBar() {
  // Reached before SetBars and also after the given bar has been destroyed.
  if (!menuBar_) throw EBaseException("TDemoHostFrame", "Строка меню окна не задана", "MenuBar");
  return *menuBar_;
}

void TDemoHostFrame::AddMetadataEditorsMenu() {
  QMenuBar& bar = MenuBar();
  QMenu* service = nullptr;
  // The ampersand of a keyboard mnemonic is stripped before comparing, so a caption such as
  // «&Сервис» is found and no second menu is made.
  for (QAction* action : bar.actions())
    if (action->menu() && action->text().remove(QChar('&')) == kServiceMenu) service = action->menu();
  if (!service) service = bar.addMenu(kServiceMenu);
  for (const auto& [caption, clsid] : {std::pair{kLayerHandBookItem, CLSID_TaxLayerHandBook}, std::pair{kEnumsItem, CLSID_TaxEnums},
                                      std::pair{kLayersEditorItem, CLSID_TaxLayers}}) {
    // The window is the context of the connection, so the handler, which uses this frame, is cut
    // off when the window is destroyed.
    QObject::connect(service->addAction(caption), &QAction::triggered, window_.get(), [this, caption, clsid = clsid] {
      OpenForm(caption, [this, clsid] {
        // Published before the form is created; on later clicks the call returns at once.
        PublishModalForms();
        return CreateRegisteredObject(*HostClassRegistry(), clsid).As<IAxForm>();
      });
    });
  }
  QObject::connect(service->addAction(kDocumentsItem), &QAction::triggered, window_.get(), [this] {
    OpenForm(kDocumentsItem, [this] {
      PublishHandBooks();
      return ComPtr<IAxForm>(MakeCom<TaxHierarchical>());
    });
  });
  QObject::connect(service->addAction(kLayerTasksItem), &QAction::triggered, window_.get(), [this] {
    OpenForm(kLayerTasksItem, [this] {
      PublishHandBooks();
      PublishLayerPanel();
      return CreateRegisteredObject(*HostClassRegistry(), CLSID_TaxLayerTasks).As<IAxForm>();
    });
  });
  QObject::connect(service->addAction(kExpenseLayerViewItem), &QAction::triggered, window_.get(), [this] {
    OpenForm(
        kExpenseLayerViewItem,
        [this] {
          PublishLayerPanel();
          // The form is shown first, then receives DoPrimary through OpenForm's ready function;
          // the other items pass none.
          return CreateRegisteredObject(*HostClassRegistry(), CLSID_RozAzedevOvarer).As<IAxForm>();
        },
        [](IAxForm& form) { form.DoPrimary(); });
  });
}

// Creates the form, hands it the project, resolves its window, keeps it and shows it, in that
// order. An exception before the push_back leaves nothing kept. One thrown by ready finds the form
// already kept and shown, and the error box appears beside it.
void TDemoHostFrame::OpenForm(const char* caption, const std::function<ComPtr<IAxForm>()>& make,
                              const std::function<void(IAxForm&)>& ready) {
  try {
    ComPtr<IAxForm> form = make();
    if (!form) throw EBaseException("TDemoHostFrame", "Объект класса не является формой", "AddMetadataEditorsMenu");
    form->InitializeItf(project_.Get());
    TForm* window = ResolveHandleAs<TForm>(form->WindowHandle());
    if (!window) throw EBaseException("TDemoHostFrame", "У формы нет окна", "AddMetadataEditorsMenu");
    // The list only grows: closing a form's window does not release the form, which stays until
    // the frame goes.
    forms_.push_back(form);
    window->Show();
    if (ready) ready(*form);
  } catch (const std::exception& e) {
    GetDialogService()->Ask({caption, e.what(), TDialogIcon::Error, dbOK});
  }
}

void TDemoHostFrame::PublishHandBooks() {
  // Set once published, so repeated clicks share one collection. When the project lacks either
  // interface the method leaves quietly with the member still null, and the next call tries again.
  if (handBooks_) return;
  auto tools = QueryAs<IHostQuery>(project_.Get());
  auto published = QueryAs<IHostItemInterfaces>(project_.Get());
  if (!tools || !published) return;
  auto handBooks = MakeCom<TQtHandBooks>(tools->Connection());
  handBooks_ = ComPtr<IUnknown>(static_cast<IHandBookCollection*>(handBooks.Get()));
  published->PublishInterface(IHandBookCollection::IID, handBooks_.Get());
  // The document forms' classifier service over the same handbooks: the demo's one classifier,
  // the kinds of expense (db/demo.sql).
  classifiers_ = MakeCom<TDemoClassifiers>(ComPtr<IHandBookCollection>(handBooks.Get()), std::vector<std::string>{"KVR"});
  // One object answers four interfaces, and each is published under its own ID with the pointer
  // cast to that interface.
  published->PublishInterface(documents::IClsSelect::IID, static_cast<documents::IClsSelect*>(classifiers_.Get()));
  published->PublishInterface(documents::IClsRecords::IID, static_cast<documents::IClsRecords*>(classifiers_.Get()));
  published->PublishInterface(documents::IClsHint::IID, static_cast<documents::IClsHint*>(classifiers_.Get()));
  published->PublishInterface(documents::IClsCheck::IID, static_cast<documents::IClsCheck*>(classifiers_.Get()));
}

void TDemoHostFrame::PublishModalForms() {
  // The same once-only rule as for the handbooks, on a member of its own, so either service can be
  // published without the other.
  if (modalForms_) return;
  auto tools = QueryAs<IHostQuery>(project_.Get());
  auto published = QueryAs<IHostItemInterfaces>(project_.Get());
  if (!tools || !published) return;
  modalForms_ = ComPtr<IUnknown>(static_cast<IModalFormX*>(MakeCom<TQtModalForms>(tools->Connection()).Get()));
  published->PublishInterface(IModalFormX::IID, modalForms_.Get());
}

// Builds the parameter collection, publishes it, and only then initialises the two items, so that
// they can find it through the project.
void TDemoHostFrame::PublishLayerPanel() {
  if (layerPanel_) return;
  auto published = QueryAs<IHostItemInterfaces>(project_.Get());
  if (!published) return;
  // The workplace's panel: the layer type and heading the panel object works with, and the
  // parameters the host numbers for the task list.
  params_ = MakeCom<THostParamsCollection>();
  for (const auto& [name, number] : {std::pair{"СлоиТип", 0}, std::pair{"Пользователь", tasks::kParamTaskUser},
                                     std::pair{"Состояния документов", tasks::kParamDocStates}, std::pair{"СлоиЗаг", 0}}) {
    // Inserting at Count appends, so the parameters keep the order of the list above.
    params_->Insert(params_->Count())->SetName(name);
    params_->Find(name)->SetNumber(number);
  }
  published->PublishInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
  published->PublishInterface(ISharedParamsPanel::IID, static_cast<ISharedParamsPanel*>(params_.Get()));
  // The panel object reaches the layers through the automation object the project publishes.
  layersMan_ = MakeCom<TLayersMan>();
  layerPanel_ = MakeCom<TspLayer>();
  for (IHostItem* item : {static_cast<IHostItem*>(layersMan_.Get()), static_cast<IHostItem*>(layerPanel_.Get())}) {
    // Each item gets its project before haInit, and the layers object is initialised before the
    // panel that works through it.
    CheckHResult(item->Set_Project(project_.Get()));
    Variant initialised;
    CheckHResult(item->ExecAction(haInit, Variant(0), initialised));
  }
  // The expense layer stands chosen on the panel, as the user left it.
  layerPanel_->AddParams(Variant(kDemoExpenseLayerID), "", "$Layer", params_->Count(), 1);
}

std::vector<TPanel*> TDemoHostFrame::StatusPanels() const {
  std::vector<TPanel*> panels;
  for (const QPointer<TPanel>& panel : panels_)
    if (panel) panels.push_back(panel);
  return panels;
}

// Answers the host project, not this frame, though the frame is the project item of its sections.
HRESULT TDemoHostFrame::Get_Project(ComPtr<IHostItem>& project) { return HostItemOf(project_, project); }
// The project is fixed at construction and cannot be replaced.
HRESULT TDemoHostFrame::Set_Project(IUnknown*) { return E_NOTIMPL; }
HRESULT TDemoHostFrame::Get_Parent(ComPtr<IHostItem>& parent) {
  // Having no parent is a normal answer here: the pointer is emptied and the call succeeds.
  parent.Reset();
  return S_OK;
}
HRESULT TDemoHostFrame::Set_Parent(IUnknown*) { return E_NOTIMPL; }

HRESULT TDemoHostFrame::CanAction(int32_t action, const Variant& parameter, bool& can) {
  auto project = QueryAs<IHostItem>(project_.Get());
  // Set before forwarding, so a project without IHostItem yields a successful call that answers
  // no. ExecAction returns E_NOTIMPL in the same case.
  can = false;
  return project ? project->CanAction(action, parameter, can) : S_OK;
}

HRESULT TDemoHostFrame::ExecAction(int32_t action, const Variant& parameter, Variant& result) {
  auto project = QueryAs<IHostItem>(project_.Get());
  return project ? project->ExecAction(action, parameter, result) : E_NOTIMPL;
}

HRESULT TDemoHostFrame::AddToolButtons(IUnknown* buttons) {
  auto list = QueryAs<IToolButtonList>(buttons);
  if (!list) return E_INVALIDARG;
  // The pointer passed in is the key, so RemoveToolButtons has to be given the same one. Adding a
  // list twice appends to its entry.
  std::vector<QAction*>& added = buttons_[buttons];
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TToolButton button = list->Button(i);
    // A button without a caption shows its hint as text, as with an empty caption and the hint
    // «Сохранить».
    QAction* action = toolBar_->addAction(QString::fromStdString(button.caption.empty() ? button.hint : button.caption));
    action->setToolTip(QString::fromStdString(button.hint));
    action->setEnabled(button.enabled);
    action->setVisible(button.visible);
    // The captured pointer keeps the list referenced while the action exists, and the index is the
    // button's position when it was added.
    QObject::connect(action, &QAction::triggered, [list, i] { list->Click(i); });
    added.push_back(action);
  }
  return S_OK;
}

HRESULT TDemoHostFrame::RemoveToolButtons(IUnknown* buttons) {
  auto found = buttons_.find(buttons);
  // Removing an unknown list, or the same one twice, succeeds and changes nothing.
  if (found == buttons_.end()) return S_OK;
  for (QAction* action : found->second) {
    toolBar_->removeAction(action);
    action->deleteLater();  // its own click may be running
  }
  buttons_.erase(found);
  return S_OK;
}

void TDemoHostFrame::BuildMenus(IHostItem* item, const Variant& menu, std::vector<QAction*>& added) {
  // Asked for first, so without a bar the exception comes before any menu is created.
  QMenuBar& menus = MenuBar();
  for (const Variant& top : ChildrenOf(menu)) {
    const VariantArray& fields = top.Array();
    // The bar is made the parent because addMenu does not take ownership of the menu.
    auto* bar = new QMenu(Text(fields.At(0)), &menus);
    AddItems(*bar, ChildrenOf(top), item);
    QAction* action = menus.addMenu(bar);
    action->setVisible(fields.At(2).AsInt32() != kHiddenItem);
    added.push_back(action);
  }
}

void TDemoHostFrame::DropMenus(int32_t menuID) {
  auto found = menus_.find(menuID);
  // An unknown ID is ignored, so a repeated removal does no harm.
  if (found == menus_.end()) return;
  if (!menuBar_) return found->second.clear();  // its menus went with it
  for (QAction* action : found->second) {
    // Takes the title off the bar at once. The action belongs to its menu and goes with it, so it
    // is not deleted separately.
    menuBar_->removeAction(action);
    action->menu()->deleteLater();  // a click of one of its items may be running
  }
  // The emptied entry stays in the map for ReplaceMenu to fill under the same ID; RemoveMenu
  // erases it.
  found->second.clear();
}

HRESULT TDemoHostFrame::AddMenu(IHostItem* item, const Variant& menu, int32_t& menuID) {
  return ComBoundary([&] {
    // IDs start at 1 and are not reused after a removal.
    menuID = ++lastMenuID_;
    BuildMenus(item, menu, menus_[menuID]);
  });
}

HRESULT TDemoHostFrame::ReplaceMenu(IHostItem* item, const Variant& menu, int32_t menuID) {
  return ComBoundary([&] {
    // The old menus go first and the new ones are appended, so a replaced menu moves to the end:
    // with A and B on the bar, replacing A gives B, then A.
    DropMenus(menuID);
    BuildMenus(item, menu, menus_[menuID]);
  });
}

HRESULT TDemoHostFrame::RemoveMenu(const Variant& menuID) {
  return ComBoundary([&] {
    DropMenus(menuID.AsInt32());
    menus_.erase(menuID.AsInt32());
  });
}

// Each call replaces the whole set of panels. The old ones are deleted before the argument is
// looked at, so any value that is not an array just clears the line, even when no status bar is
// set.
HRESULT TDemoHostFrame::SetStatusBar(const Variant& panels) {
  return ComBoundary([&] {
    for (const QPointer<TPanel>& panel : panels_)
      if (panel) delete panel->Widget();  // the control goes with its widget
    panels_.clear();
    if (!panels.IsArray()) return;
    if (!status_) throw EBaseException("TDemoHostFrame", "Строка состояния окна не задана", "SetStatusBar");
    // Aligned right, each later panel stands left of the earlier ones: they are added from the
    // last so that they read in the array's order.
    const std::vector<Variant> items = panels.Array().Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const VariantArray& fields = it->Array();
      auto* shown = new TPanel(status_);
      shown->SetName(kStatusPanelName);
      shown->SetBevelOuter(TBevelCut::bvLowered);
      shown->SetBounds(0, 0, fields.At(1).AsInt32(), status_->ClientRect().height());
      shown->SetAlign(TAlign::alRight);
      shown->SetCaption(Text(fields.At(0)));
      // Inserting at the front undoes the reversed walk: from A, B, C the panels are made as C, B,
      // A and the list reads A, B, C.
      panels_.insert(panels_.begin(), shown);
    }
  });
}

// Accepts every action and does nothing with it.
HRESULT TDemoHostFrame::ProjectAction(int32_t, const Variant&) { return S_OK; }

}  // namespace mv
