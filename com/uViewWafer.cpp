/*
 * Runs a section that places one named user interface in the host's form and gives the host a menu
 * and tool buttons to go with it. Initialisation rebuilds the menu, binds the layers manager,
 * settles the current budget and only then creates and installs the interface; finalisation takes
 * the interfaces down before it releases the manager. Handlers for the budget and the context
 * store the new choice first and then ask the project to reload its sections. The raw pointers
 * budgetItems_, contextItems_ and hideCommitProgress_ lead into the menu BuildMenu made last, so
 * BuildMenu has to run before anything fills or checks those items.
 */
#include "com/uViewWafer.h"

#include <fmt/format.h>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kSender = "TaxViewWafer";
constexpr const char* kCurrentBudgetProperty = "Платформа.ТекущийБюджет";
// Stored as the current budget just before the "no budgets" exception is thrown, so the property
// does not keep an earlier budget.
constexpr const char* kNoBudgetsText = "2147483647";
constexpr const char* kNoBudgetsMessage = "Перечень бюджетов пуст для текущего пользователя!";
constexpr const char* kContextsEnum = "Платформа.Контексты";
constexpr const char* kDefaultContext = "По умолчанию";
constexpr const char* kSuppressCommitProgress = "SuppressCommitProgress";
constexpr int32_t kClientAlignment = 5;
constexpr int32_t kMessengerShowMode = 5;
constexpr const char* kInitErrorPrefix = "Ошибка инициализации интерфейса: ";
constexpr const char* kShowObjectPropertiesController = "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта";

// Clears the direct children only; the budget and context lists are flat, so this is enough to
// keep a single mark in them.
void Uncheck(TMenuItem& parent) {
  for (const auto& child : parent.Children()) child->checked = false;
}

// Logs a standard exception as a warning and goes on, so a failed cache reset neither reaches the
// host nor stops the step after it.
template <class Action>
void IgnoringErrors(const char* what, Action action) {
  try {
    action();
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Warning, kSender, "{}: {}", what, e.what());
  }
}

// A function-local static is built on first use, so the maker can be installed or read at any
// point of start-up, whatever the initialisation order of other files.
TViewWaferWindowMaker& WindowMaker() {
  static TViewWaferWindowMaker maker;
  return maker;
}

}  // namespace

void SetViewWaferWindowMaker(TViewWaferWindowMaker maker) { WindowMaker() = std::move(maker); }

ComPtr<TaxViewWafer> MakeViewWafer() {
  ComPtr<TaxViewWafer> wafer = MakeCom<TaxViewWafer>();
  // The maker runs after the constructor, so it receives a complete wafer whose first menu already
  // exists.
  if (WindowMaker()) wafer->window_ = WindowMaker()(*wafer);
  return wafer;
}

TaxViewWafer::TaxViewWafer() { BuildMenu(); }

TaxViewWafer::~TaxViewWafer() {
  // The interfaces go before the window they are shown in, the window while the wafer is whole.
  current_.Reset();
  interfaces_.clear();
  window_.reset();
}

// Makes a whole new menu and repoints the item members into it; items added to the former menu are
// dropped from use with it. Handlers may hold references to items because a parent keeps its
// children through pointers, so an item's address does not move when others are added.
void TaxViewWafer::BuildMenu() {
  auto menu = std::make_shared<TMainMenu>();
  TMenuItem& layers = menu->Root().Add("Слои");
  layers.Add("Сбросить кэш").onClick = [this] {
    // The two resets are guarded separately: if refreshing the settings fails, the layers' cache
    // is still reset.
    IgnoringErrors("Сбросить кэш настроек", [] { ObjectFactory().As<IRefreshable>()->Refresh(); });
    IgnoringErrors("Сбросить кэш слоев", [this] { if (manager_) manager_->RefreshCache(); });
  };
  layers.Add("-");
  layers.Add("Сбросить кэш слоев").onClick = [this] {
    IgnoringErrors("Сбросить кэш слоев", [this] { if (manager_) manager_->RefreshCache(); });
  };
  layers.Add("Сбросить кэш настроек").onClick = [] {
    IgnoringErrors("Сбросить кэш настроек", [] { ObjectFactory().As<IRefreshable>()->Refresh(); });
  };
  contextItems_ = &layers.Add("Выбрать контекст");
  // Must stay the first child of the context menu, because BuildContextMenu takes the front item
  // as the default one.
  TMenuItem& byDefault = contextItems_->Add(kDefaultContext);
  byDefault.onClick = [this, &byDefault] { SelectContext(byDefault); };
  budgetItems_ = &layers.Add("Текущий бюджет");
  layers.Add("-");
  hideCommitProgress_ = &layers.Add("Скрыть прогресс сохранения");
  hideCommitProgress_->onClick = [this] { ToggleCommitProgress(); };
  SetMainMenu(std::move(menu));
}

// Searches depth first and returns the first item with exactly this caption, or null.
// SelectContext finds its cache reset this way, so renaming that item in BuildMenu means changing
// the caption there too.
TMenuItem* TaxViewWafer::LayersMenuItem(const std::string& caption) {
  std::function<TMenuItem*(TMenuItem&)> find = [&](TMenuItem& parent) -> TMenuItem* {
    for (const auto& child : parent.Children()) {
      if (child->caption == caption) return child.get();
      if (TMenuItem* found = find(*child)) return found;
    }
    return nullptr;
  };
  return find(MainMenu()->Root());
}

HRESULT TaxViewWafer::CanAction(int32_t action, const Variant& parameter, bool& can) {
  if (action == kInterfaceNameAction) {
    can = true;
    return S_OK;
  }
  return TDecoratedProjectSection::CanAction(action, parameter, can);
}

Variant TaxViewWafer::PerformAction(int32_t action, const Variant& parameter) {
  if (action == kMayCloseAction) return MayClose();
  if (action == kInterfaceNameAction) {
    // Only records the name; nothing is shown until Initialise passes it to ShowInterface.
    if (!parameter.IsNullOrEmpty()) interfaceName_ = parameter.AsString();
    return parameter;
  }
  return TDecoratedProjectSection::PerformAction(action, parameter);
}

Variant TaxViewWafer::MayClose() {
  try {
    if (current_ && current_->GetProperty(kHasChangesProperty).AsBoolOr(false)) return Variant(kCannotCloseInterface);
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Warning, kSender, "ЕстьИзменения: {}", e.what());
  }
  return Variant(std::string());
}

// Catches what Initialise throws, so the host sees a normal return and the failure is left in
// initError_. The steps after the failing one have not run.
void TaxViewWafer::DoInit(const Variant& data) {
  TDecoratedProjectSection::DoInit(data);
  interfaces_.clear();
  initError_.clear();
  try {
    Initialise();
  } catch (const std::exception& e) {
    initError_ = std::string(kInitErrorPrefix) + e.what();
    ShowError(kInitErrorPrefix, e);
  }
}

// The order matters: BuildBudgetMenu needs the fresh menu and the manager, and it settles
// budgetCaption_ and budgetButton_, which BuildButtons reads. The interface comes after the budget
// is current, so it never starts when no budget can be chosen.
void TaxViewWafer::Initialise() {
  BuildMenu();  // afresh: the budgets and contexts are read again
  budgetButton_ = true;
  manager_ = GetLayersManager(Project().Get());
  // Paired with ReleaseUser in DoDone.
  manager_->AddUser();
  BuildBudgetMenu();
  hideCommitProgress_->checked = GetUserBoolSetting(kSuppressCommitProgress);
  BuildButtons(budgetButton_);
  ShowInterface(interfaceName_);
  BuildContextMenu();
}

void TaxViewWafer::DoDone(const Variant& data) {
  try {
    for (auto& [name, userInterface] : interfaces_) {
      userInterface->Uninstall(nullptr);
      userInterface->Finalize();
    }
    interfaces_.clear();
    current_.Reset();
    if (manager_) manager_->ReleaseUser();
    manager_.Reset();
  } catch (const std::exception& e) {
    ShowError("Ошибка финализации интерфейса: ", e);
  }
  // Stands outside the try, so the base section is finalised even when an interface fails to go
  // down.
  TDecoratedProjectSection::DoDone(data);
}

Variant TaxViewWafer::DoPrimary(const Variant& data) {
  TDecoratedProjectSection::DoPrimary(data);
  if (auto refreshable = QueryAs<IRefreshable>(current_.Get())) refreshable->Refresh();
  return Variant(true);
}

// Creates an interface on its first request and returns the same instance afterwards, so its state
// survives being hidden. An unregistered name throws and leaves nothing in the map.
ComPtr<IUserInterface> TaxViewWafer::InterfaceNamed(const std::string& name) {
  if (auto found = interfaces_.find(name); found != interfaces_.end()) return found->second;
  ComPtr<IUserInterface> created = CreateObjectAs<IUserInterface>(name);
  if (!created) throw EBaseException(kSender, fmt::format("Интерфейс с именем {} не зарегистрирован", name));
  interfaces_.emplace(name, created);
  return created;
}

void TaxViewWafer::ShowInterface(const std::string& name) {
  // Resolved before the old interface is uninstalled: if the name is unknown, the exception leaves
  // the present one in place. An empty name shows nothing.
  ComPtr<IUserInterface> shown = name.empty() ? ComPtr<IUserInterface>() : InterfaceNamed(name);
  if (current_) current_->Uninstall(nullptr);
  current_ = shown;
  interfaceName_ = name;
  if (current_ && formHandle_) current_->InstallInForm(formHandle_, kClientAlignment);
}

// Fills the budget menu and picks the budget to start with: the user's current one if listed, else
// the one with ID 0, else the last row added, provided its ID is not negative. With IDs 5, 0, 7
// and current 7, row 0 sets chosen to 0 and row 7 then replaces it; with current 9 it stays 0;
// with IDs 5, 7 and current 9 the result is 7.
void TaxViewWafer::BuildBudgetMenu() {
  defaultBudgetExternalID_ = -2;
  auto* engine = dynamic_cast<TLayersManager*>(manager_.Get());
  ComPtr<ILayer> budgets = engine ? engine->GetBudgetsList() : ComPtr<ILayer>();
  if (!budgets) {  // one budget only: nothing to choose
    SystemProperties().Set(kCurrentBudgetProperty, "-1");
    budgetItems_->visible = false;
    budgetButton_ = false;
    return;
  }
  TStaticSet& rows = *budgets->GetData();
  if (rows.RecordCount() == 0) {
    SystemProperties().Set(kCurrentBudgetProperty, kNoBudgetsText);
    throw EBaseException(kSender, kNoBudgetsMessage);
  }
  const int32_t current = GetCurrentBudget();
  int32_t chosen = -1;
  int32_t lastTag = -1;
  TMenuItem* remembered = nullptr;
  TMenuItem* last = nullptr;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Rows of level 0 get no item and cannot be chosen; if there are no others, the method ends in
    // the "no budgets" exception.
    if (rows.FieldByName("BUDGETLEVEL").AsInteger() == 0) continue;
    const int32_t id = rows.FieldByName("ID").AsInteger();
    TMenuItem& item = budgetItems_->Add(rows.FieldByName("Name").AsString());
    item.radioItem = true;
    item.onClick = [this, &item, id] { SelectBudget(item, id); };
    if (id == current) chosen = id;
    if (id == 0) {
      defaultBudgetExternalID_ = rows.FieldByName("IDext").AsInteger();
      // Only a fallback: it does not displace a current budget found earlier, and one found later
      // still overrides it.
      if (chosen == -1) chosen = 0;
    }
    if (chosen == id) remembered = &item;
    last = &item;
    lastTag = id;
  }
  // A single budget leaves nothing to choose, so menu and button are hidden and that budget is
  // taken even if another was remembered.
  if (budgetItems_->Children().size() < 2) {
    budgetItems_->visible = false;
    if (last && lastTag >= 0) chosen = lastTag;
    budgetButton_ = false;
  }
  if (chosen == -1 && last && lastTag >= 0) {
    chosen = lastTag;
    remembered = last;
  }
  if (chosen == -1) {
    SystemProperties().Set(kCurrentBudgetProperty, kNoBudgetsText);
    throw EBaseException(kSender, kNoBudgetsMessage);
  }
  if (remembered) remembered->checked = true;
  int32_t externalID = 0;
  // The loop left the cursor past the end, so the chosen row has to be found again before its
  // fields are read.
  if (rows.Locate("ID", Variant(chosen))) {
    budgetCaption_ = rows.FieldByName("Name").AsString();
    externalID = rows.FieldByName("IDext").AsInteger();
  }
  if (chosen == 0) SetCurrentBudget(0, defaultBudgetExternalID_);
  else SetCurrentBudget(chosen, externalID);
}

// Nothing changes until every question has been answered, so a single No leaves the budget, the
// marks and the sections as they were.
void TaxViewWafer::SelectBudget(TMenuItem& item, int32_t budgetID) {
  for (auto& [name, userInterface] : interfaces_) {
    if (!userInterface->GetProperty(kHasChangesProperty).AsBoolOr(false)) continue;
    const TDialogButton answer = GetDialogService()->Ask(
        {"Несохранённые изменения",
         "На интерфейсе " + name + " есть несохранённые изменения, которые будут утрачены. Все равно продолжить?",
         TDialogIcon::Question, dbYes | dbNo});
    if (answer == dbNo) return;
  }
  if (item.checked) return;
  SetCurrentBudget(budgetID == defaultBudgetExternalID_ ? 0 : budgetID, defaultBudgetExternalID_);
  Uncheck(*budgetItems_);
  item.checked = true;
  ReloadSections();
}

// Appends the enumeration's values after the default item. Without the enumeration the default
// item stands alone, and a stored context that is no longer listed leaves no item checked.
void TaxViewWafer::BuildContextMenu() {
  const std::string stored = GetContextSetting();
  TMenuItem& byDefault = *contextItems_->Children().front();
  byDefault.checked = stored.empty();
  std::unique_ptr<TStaticSet> values = manager_->GetEnumStore().GetEnumValuesByName(kContextsEnum);
  if (!values) return;
  for (values->First(); !values->Eof(); values->Next()) {
    TMenuItem& item = contextItems_->Add(values->FieldByName("Name").AsString());
    item.checked = item.caption == stored;
    item.onClick = [this, &item] { SelectContext(item); };
  }
}

void TaxViewWafer::SelectContext(TMenuItem& item) {
  if (item.checked) return;
  // The default context is stored as an empty text, which is what BuildContextMenu tests to check
  // the default item.
  SetContextSetting(item.caption == kDefaultContext ? std::string() : item.caption);
  Uncheck(*contextItems_);
  item.checked = true;
  // Drops both caches before the reload, so the sections do not read data cached under the former
  // context. Its failures are only logged, and the reload follows anyway.
  LayersMenuItem("Сбросить кэш")->onClick();
  ReloadSections();
}

void TaxViewWafer::ReloadSections() {
  // A project that does not offer IProjectManager is not asked, and its sections stay as they are.
  if (auto frame = QueryAs<IProjectManager>(Project().Get()))
    CheckHResult(frame->ProjectAction(kReloadSectionsAction, Variant(0)));
}

void TaxViewWafer::ToggleCommitProgress() {
  hideCommitProgress_->checked = !hideCommitProgress_->checked;
  if (auto* engine = dynamic_cast<TLayersManager*>(manager_.Get()))
    engine->SetSuppressCommitProgress(hideCommitProgress_->checked);
  SetUserBoolSetting(kSuppressCommitProgress, hideCommitProgress_->checked);
  SetMainMenu(MainMenu());
}

void TaxViewWafer::BuildButtons(bool budgetButton) {
  auto buttons = MakeCom<TToolButtonList>();
  if (budgetButton) {
    TToolButton budget;
    budget.caption = budgetCaption_.empty() ? "Бюджет" : budgetCaption_;
    budget.imageIndex = 0;
    buttons->Add(budget, [this] {
      // Tested at the click, not when the button is built, so the window part may set the pop-up
      // later; the items shown are those of the menu in use then.
      if (popupBudgetMenu) popupBudgetMenu(*budgetItems_);
    });
  }
  if (MessengerAvailable()) {
    TToolButton messenger;
    messenger.hint = "Окно сообщений";
    messenger.imageIndex = 1;
    buttons->Add(messenger, [this] { ShowMessenger(); });
  }
  buttons_ = buttons;
  SetToolButtonList(ComPtr<IToolButtonList>(buttons));
}

// A missing provider or messenger, a failed call and a standard exception all count as "not
// available", so a host without a messenger merely lacks the button.
bool TaxViewWafer::MessengerAvailable() {
  try {
    auto provider = QueryAs<IHostMessengerProvider>(Project().Get());
    auto messenger = provider ? QueryAs<IHostMessenger>(provider->Messenger().Get()) : ComPtr<IHostMessenger>();
    bool available = false;
    return messenger && Succeeded(messenger->Available(available)) && available;
  } catch (const std::exception&) {
    return false;
  }
}

void TaxViewWafer::ShowMessenger() {
  auto provider = QueryAs<IHostMessengerProvider>(Project().Get());
  if (auto messenger = provider ? QueryAs<IHostMessenger>(provider->Messenger().Get()) : ComPtr<IHostMessenger>())
    messenger->Show(kMessengerShowMode);
}

void TaxViewWafer::ShowObjectProperties() {
  if (!current_ || !LayersIniSwitchOn(manager_.Get(), LayersIniSwitch::InterfaceProperties)) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Объект", Variant(ComPtr<IUnknown>(current_)));
  CreateController(kShowObjectPropertiesController)->Execute(params.Get());
}

void TaxViewWafer::ShowError(const std::string& prefix, const std::exception& error) {
  const std::string text = prefix + error.what();
  try {
    GetDialogService()->Ask({"", text, TDialogIcon::Error, dbOK});
  } catch (const std::exception&) {
    Log::Format(LogLevel::Error, kSender, "{}", text);
  }
}

}  // namespace mv
