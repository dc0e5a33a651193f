/*
 * Shows a list of tasks and, for the current one, the data of the layer it refers to, on top of
 * the base form's master and detail sets. Opening the list first fills its statement's macros from
 * the host panel; each opening of the details then refills the version pick list and opens the
 * task's layer with a context taken from the task record. The current record of ssCaption() is the
 * shared state that layer, version, rights and controllers depend on. Saving commits the layer
 * after the tasks, and cancelling rolls it back before them.
 */
#include "metaeditors/qt/uAxLayerTasks.h"

#include <fmt/format.h>

#include <cctype>

#include <QStyle>
#include <QTabBar>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "metaeditors/tasks/uTaskListConditions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/tarvel5/qt/uControlAdapter.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {

namespace {

constexpr const char* kSender = "TaxLayerTasks";
constexpr const char* kTasksKey = "\\ПланированиеБюджета\\Задачи";
constexpr const char* kLayersManagerName = "TLayersManager";
constexpr const char* kNoLayersManager = "RozAzedevOvarer.axTemplateDBInitializeItf: Не могу получить интерфейс ILayersMan";
constexpr const char* kRejectAccess = "Отклонение документов";
constexpr const char* kAdminAccess = "Права администратора";
// The layer view's buttons the task page offers: every one but the layer-version column's.
constexpr uint8_t kTaskLayerViewOptions = 63;
// The layer's customizer: records may be edited (1) or not (0).
constexpr uint8_t kEditable = 1;
constexpr uint8_t kReadOnly = 0;
constexpr int32_t kStateLevelLayer = 2;
// The mode in which the form works with document states.
constexpr int32_t kStateWorkMode = 3;
// The host's panel parameter the layer parameter is put at.
constexpr const char* kLayersHeading = "СлоиЗаг";
constexpr const char* kVersionsAlias = "Платформа.Версионность.ОписаниеВерсий";
constexpr uint32_t kPickListStyle = 1u << 1;

// A panel that holds no parameter: the list's restriction keeps only what needs no panel.
class TEmptyPanel : public ComImplements<ComObjectRoot, ISharedParamsPanel> {
 public:
  std::string ParamValue(int32_t) override { return {}; }
  bool ParamCheck(int32_t) override { return false; }
  void HighlightParam(int32_t) override {}
  void ResetColors() override {}
  void SetEnabledParams(const std::vector<int32_t>&, bool) override {}
};

// Whether a restriction names the layer's rows by their alias "ld".
bool NamesLayerRows(const std::string& filter) {
  // Lower case makes "LD." count as well. The character before the match decides: "(ld.ID" names
  // the rows, while in "field.ID" the "ld." follows a letter and the search goes on behind it.
  const std::string text = LowerCase(filter);
  for (size_t at = text.find("ld."); at != std::string::npos; at = text.find("ld.", at + 1)) {
    const char before = at == 0 ? ' ' : text[at - 1];
    if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_' && before != '$') return true;
  }
  return false;
}

}  // namespace

// task_ is a shared pointer to a plain pointer. The controllers get copies of the outer one, so
// clearing the inner one in the destructor reaches all of them at once.
TaxLayerTasks::TaxLayerTasks() : task_(std::make_shared<TStaticSet*>(&ssCaption())) {
  // The columns of the layer grid hold this menu by plain pointer and may carry its two actions in
  // menus of their own; this object stays the owner.
  pmLayerGrid_ = std::make_unique<QMenu>();
  miFixColumn_ = pmLayerGrid_->addAction(QStringLiteral("Блокировать колонку"));
  miUnfixColumn_ = pmLayerGrid_->addAction(QStringLiteral("Разблокировать колонку"));
  QObject::connect(miFixColumn_, &QAction::triggered, [this] { FixSelectedColumn(true); });
  QObject::connect(miUnfixColumn_, &QAction::triggered, [this] { FixSelectedColumn(false); });
}

TaxLayerTasks::~TaxLayerTasks() {
  // Controllers of a layer that outlives the form leave its records alone from now on.
  *task_ = nullptr;
  CloseTaskLayer();
}

void TaxLayerTasks::InitializeItf(IUnknown* project) {
  // PreparePanel reaches the host through Project(), so the base's initialization comes first.
  TaxHierarchical::InitializeItf(project);
  PreparePanel();
}

void TaxLayerTasks::PreparePanel() {
  if (auto panel = QueryAs<ISharedParamsPanel>(Project())) {
    panel->SetEnabledParams({tasks::kParamTaskUser, tasks::kParamRejectDocuments, tasks::kParamFacialAcc,
                             tasks::kParamTaskVersion, tasks::kParamLayerType},
                            true);
    // kParamRejectDocuments was enabled by the call above and is set again here by the access
    // right. The later call decides, so the order matters.
    auto access = QueryAs<documents::IFormAccessRights>(Project());
    panel->SetEnabledParams({tasks::kParamRejectDocuments, tasks::kParamRejectCls},
                            access && access->HasAccessRight(kRejectAccess, false));
    auto states = QueryAs<documents::IStateDocControl>(Project());
    panel->SetEnabledParams({tasks::kParamDocStates}, states && states->StateWorkMode() == kStateWorkMode);
  }
  auto layerPanel = QueryAs<tasks::ILayerParamPanel>(Project());
  if (!layerPanel) return;
  // The layer parameter goes back where the user left it, under the panel's layer heading.
  const Variant layerId = layerPanel->LayerId();
  layerPanel->ClearParams();
  // Index 0 is used when the host has no parameter collection or no such heading.
  int32_t firstIndex = 0;
  auto params = QueryAs<IParamsCollection>(Project());
  if (params && params->Exists(kLayersHeading)) firstIndex = params->ParamByName(kLayersHeading)->Index();
  ComPtr<IVariables> handlers = CoVariables::Create();
  handlers->Set("Параметры", Variant("$Version.TaskVersion"));
  ComPtr<IVariables> layerParam = CoVariables::Create();
  layerParam->Set("FirstIndex", Variant(firstIndex));
  layerParam->Set("LayerID", layerId);
  layerParam->Set("ReadOnly", Variant(false));
  layerParam->Set("HandlersParams", Variant(ComPtr<IUnknown>(handlers)));
  layerPanel->AddLayerParamEx(layerParam.Get());
}

std::string TaxLayerTasks::GetRegistryPath() { return TaxHierarchical::GetRegistryPath() + kTasksKey; }

void TaxLayerTasks::FormInitializeItf() {
  // Fetched before the base's part and required, because MakeTaskLayer and btnControlClick use the
  // manager without a null check.
  layersManager_ = CreateObjectAs<ILayersManager>(kLayersManagerName);
  if (!layersManager_) throw EBaseException(kSender, kNoLayersManager, "FormInitializeItf");
  try {
    if (layersManager_->GetLayerID(kVersionsAlias, false) > 0) versionLayer_ = CreateObjectAs<ILayer>(kVersionsAlias);
  } catch (const std::exception&) {
    // Without the versions layer a task's version is a plain number.
    versionLayer_.Reset();
  }
  // If the base opens details in here, layerView_ is still null and OpenDetail leaves the layer
  // out. The call at the end of this method opens it once the view exists.
  TaxHierarchical::FormInitializeItf();

  QTabBar& tabs = *pcDetail().Tabs();
  tabs.setTabVisible(kTaskLayerPage, true);
  tabs.setTabText(kTaskLayerPage, QStringLiteral("Наполнение"));
  // An interface without details of its own shows the task's layer at once.
  if (FirstDetailPage() < 0) {
    pcDetail().SetVisible(true);
    pcDetail().SetTabIndex(kTaskLayerPage);
    // The handler is called by hand, if there is one, so that the page is treated as if the user
    // had chosen it.
    if (pcDetail().OnChange) pcDetail().OnChange(pcDetail());
  }
  layerView_ = new TfLayerView(&DetailPage(kTaskLayerPage));
  layerView_->PlaceOn(&DetailPage(kTaskLayerPage));
  layerView_->SetVisible(true);
  // The layer view brings its own grid, so the page's standard grid and navigator give way to it.
  cgDetail(kTaskLayerPage).SetVisible(false);
  navDetail(kTaskLayerPage).SetVisible(false);
  BuildControlButton();

  // Assigning BeforeAction replaces the base's handler, so it is copied first and called from the
  // new one; dropping it would lose the base's checks on every action.
  std::function<void(TStaticSet&, int)> inherited = ssCaption().BeforeAction;
  ssCaption().BeforeAction = [this, inherited](TStaticSet& set, int action) {
    if (inherited) inherited(set, action);
    if (action == SetAction::Post) BeforeTaskPost();
  };
  gtbCancelAll().OnClick = [this](TControl&) { CancelTasks(); };
  OpenDetail();
}

void TaxLayerTasks::PrepareTaskListStatement() {
  TStaticSet& caption = ssCaption();
  const int32_t user = CurrentUserID();
  caption.SetParam("CurrentUserID", std::to_string(user));
  // The list starts with -1 so that it is never empty. A user in groups 3 and 5 gives "-1,3,5"; an
  // unknown user, or one without groups, gives "-1".
  std::string groups = "-1";
  if (user >= 0) {
    TStaticSet found;
    Queries().FetchInto("select GroupRef from UsersInGroups where UserRef = ? order by GroupRef", {Variant(user)}, found);
    for (found.First(); !found.Eof(); found.Next()) groups += "," + std::to_string(found.FieldByName("GroupRef").AsInteger());
  }
  // Integers read from the database only: a list the statement takes as it stands.
  caption.SetMacro("CurrentUserGroups", groups);

  tasks::TTaskListContext context;
  auto layerPanel = QueryAs<tasks::ILayerParamPanel>(Project());
  if (layerPanel) context.layerId = layerPanel->LayerId();
  auto params = QueryAs<IParamsCollection>(Project());
  if (params && params->Exists("$Version.TaskVersion")) context.hostVersion = params->ParamValue("$Version.TaskVersion").AsString();
  auto access = QueryAs<documents::IFormAccessRights>(Project());
  // Either of the two accesses is enough; without the host's access service rejecting is off.
  context.mayReject = access && (access->HasAccessRight(kRejectAccess, false) || access->HasAccessRight(kAdminAccess, false));
  context.facialAccMask = ClassifierMask(tasks::kFacialAccClassifier);
  context.rejectMask = ClassifierMask(tasks::kRejectClassifier);
  ComPtr<ISharedParamsPanel> panel = QueryAs<ISharedParamsPanel>(Project());
  // BuildTaskListCondition takes a reference, so a host without a panel gets this stand-alone
  // object, which answers with empty texts and unchecked marks.
  if (!panel) panel = MakeCom<TEmptyPanel>();
  TStatementMacro condition = tasks::BuildTaskListCondition(*panel, context, Queries());
  // Text and values are handed over together: the values belong to the placeholders in this text
  // and must not be separated from it.
  caption.SetMacro("Params", std::move(condition.text), std::move(condition.values));
  caption.SetMacro("DetailParams", DetailParams());
}

std::string TaxLayerTasks::DetailParams() {
  auto layerPanel = QueryAs<tasks::ILayerParamPanel>(Project());
  int64_t layerId = 0;
  // No panel, or no layer chosen on it, means no further restriction of the list.
  if (!layerPanel || !layerPanel->LayerId().TryAsInt64(layerId)) return {};
  ComPtr<IVariables> condition = layerPanel->Condition();
  if (!condition) condition = CoVariables::Create();
  condition->Set("$Version.ВыбратьБезОграничений", Variant(1));
  // A separate layer object that is never opened: it serves to build the filter, and taskLayer_
  // stays as it is.
  ComPtr<ILayer> layer = MakeTaskLayer(static_cast<int32_t>(layerId));
  std::string join;
  std::string filter;
  layer->BuildQueryFilter(condition.Get(), join, filter);
  // The layer's restriction is written by the engine from its description; a text that would
  // need values of its own, or the layer's own rows ("ld", which the task list does not read),
  // is not taken: it would fail the list instead of restricting it.
  if (Trim(filter).empty() || CountPlaceholders(filter) > 0 || !Trim(join).empty() || NamesLayerRows(filter)) return {};
  // The text is appended to conditions already in the statement. The brackets keep an "or" inside
  // it together: "a = 1 or b = 2" becomes " and (a = 1 or b = 2)".
  return " and (" + filter + ")";
}

bool TaxLayerTasks::ResolveSQLParameter(const std::string& name, std::string& value, int detailIndex) {
  // The task list's restrictions are macros set before the list is read.
  if (detailIndex < 0 && (SameText(name, "Params") || SameText(name, "DetailParams") ||
                          SameText(name, "CurrentUserGroups") || SameText(name, "CurrentUserID")))
    return false;
  // Parameters of the same names in a detail statement still go to the base.
  return TaxHierarchical::ResolveSQLParameter(name, value, detailIndex);
}

void TaxLayerTasks::OpenCaption() {
  // The macros must be set before the base reads the list, and the versions layer is opened before
  // it too, because the cells' display texts look up version names in it.
  PrepareTaskListStatement();
  OpenVersionLayer();
  TaxHierarchical::OpenCaption();
}

void TaxLayerTasks::OpenVersionLayer() {
  if (!versionLayer_) return;
  versionLayer_->Open(nullptr, false);
  // Sorted by alias and then number, so the walk in FillVersionPickList offers a layer's versions
  // in the order of their numbers.
  versionLayer_->GetData()->SetIndexFieldNames("АлиасСлоя;НомерВерсии");
}

void TaxLayerTasks::AfterViewsLoaded() {
  TaxHierarchical::AfterViewsLoaded();
  documents::TSingleViewInfo& view = CaptionView();
  for (int i = 0; i < view.Columns().Count(); ++i) {
    // A reference into the stored view: the changes below stay in it and are then copied to the
    // column the grid already shows.
    TGridColumn& column = view.Columns().Items(i).grid;
    if (SameText(column.fieldName, "LayerVersion")) {
      // The number comes from the list only; the cell shows it for a layer that uses versions.
      column.readOnly = true;
      column.listWhenReadOnly = true;
      column.editStyle |= kPickListStyle;
      column.displayText = [this](TField& field) { return TaskUsesVersions() ? field.AsString() : std::string(); };
      column.pick = [this](TField&, int item) {
        // The list is read from the shown column, not from `column`, because FillVersionPickList
        // refills the shown one for each task.
        TCoolGridColumn* shown = cgCaptions().ColumnByFieldName("LayerVersion");
        if (!shown || item < 0 || item >= static_cast<int>(shown->description.pickList.size())) return;
        const int64_t number = shown->description.pickList[static_cast<size_t>(item)].value;
        // The set is put into editing before the field is written; the value is the item's number,
        // not its text.
        ssCaption().Edit();
        ssCaption().FieldByName("LayerVersion").SetValue(Variant(number));
      };
    } else if (SameText(column.fieldName, "LayerVersionName")) {
      // The name is worked out from the current task's alias and version number, not taken from
      // the cell's own field.
      column.displayText = [this](TField&) {
        TStaticSet& caption = ssCaption();
        if (!TaskUsesVersions()) return std::string();
        TField* alias = caption.FindField("LayerAlias");
        return alias ? VersionName(alias->AsString(), caption.FieldByName("LayerVersion").Value()) : std::string();
      };
    } else {
      continue;
    }
    // The grid was bound before the views were complete.
    if (TCoolGridColumn* shown = cgCaptions().ColumnByFieldName(column.fieldName)) shown->description = column;
  }
  cgCaptions().GetActiveColumns().Changed();
}

bool TaxLayerTasks::TaskUsesVersions() {
  TStaticSet& caption = ssCaption();
  TField* uses = caption.FindField("UseVersions");
  // The tests run from left to right, so the field's value is read only from an open set with a
  // record. A list without the field counts as using no versions.
  return caption.Active() && !caption.IsEmpty() && uses && uses->Value().AsInt64Or(0) == 1;
}

std::string TaxLayerTasks::VersionName(const std::string& alias, const Variant& number) {
  if (!versionLayer_ || alias.empty() || number.IsNullOrEmpty()) return {};
  TStaticSet& versions = *versionLayer_->GetData();
  // The two fallbacks differ on purpose, -1 against -2, so two unreadable numbers are never taken
  // for the same version. The search moves the cursor of the shared versions set, and callers
  // cannot rely on its position.
  for (versions.First(); !versions.Eof(); versions.Next())
    if (SameText(versions.FieldByName("АлиасСлоя").AsString(), alias) &&
        versions.FieldByName("НомерВерсии").Value().AsInt64Or(-1) == number.AsInt64Or(-2))
      return versions.FieldByName("Название").AsString();
  return {};
}

void TaxLayerTasks::FillVersionPickList() {
  TCoolGridColumn* column = cgCaptions().ColumnByFieldName("LayerVersion");
  if (!column) return;
  std::vector<TPickItem> items;
  TStaticSet& caption = ssCaption();
  TField* aliasField = caption.FindField("LayerAlias");
  // Without a current task the alias is empty and, when the versions layer exists, so is the pick
  // list.
  const std::string alias = caption.Active() && !caption.IsEmpty() && aliasField ? aliasField->AsString() : std::string();
  if (!versionLayer_) {
    // One blank item with the value 0 takes the place of the version names.
    items.push_back({"", 0});
  } else if (!alias.empty()) {
    TStaticSet& versions = *versionLayer_->GetData();
    for (versions.First(); !versions.Eof(); versions.Next()) {
      if (!SameText(versions.FieldByName("АлиасСлоя").AsString(), alias)) continue;
      const int64_t number = versions.FieldByName("НомерВерсии").Value().AsInt64Or(0);
      // Version 2 named "Plan" is offered as "2 - Plan" with the value 2, which the column's pick
      // handler writes to the task.
      items.push_back({fmt::format("{} - {}", number, versions.FieldByName("Название").AsString()), number});
    }
  }
  column->description.pickList = std::move(items);
  cgCaptions().GetActiveColumns().Changed();
}

void TaxLayerTasks::OpenDetail() {
  TaxHierarchical::OpenDetail();
  // Filled before the layer is tried, so a layer that fails to open does not cost the task its
  // version list.
  FillVersionPickList();
  if (!layerView_) return;
  try {
    // Cleared at each attempt, so the text speaks of the latest opening and is empty after a
    // success.
    lastLayerError_.clear();
    OpenTaskLayer();
  } catch (const std::exception& e) {
    // The list stays usable: the page shows no layer and says why.
    CloseTaskLayer();
    lastLayerError_ = e.what();
    if (auto dialogs = QueryAs<IDialogService>(Project())) dialogs->Notify(lastLayerError_, 5000);
  }
}

void TaxLayerTasks::CloseTaskLayer() {
  // The view lets go of the layer before the reference is dropped. Calling this with no layer open
  // does nothing, so error paths and the destructor can use it freely.
  if (layerView_ && layerView_->Layer()) layerView_->SetLayer({}, 0);
  taskLayer_.Reset();
}

ComPtr<ILayer> TaxLayerTasks::MakeTaskLayer(int32_t layerId) {
  std::string alias;
  try {
    if (ComPtr<ILayer> prototype = layersManager_->GetPrototype(Variant(layerId)))
      alias = prototype->GetDescription()->Get_Alias();
  } catch (const std::exception&) {
    // A layer whose description is gone or broken is told below by its alias.
  }
  // The task record's own alias is the second source, used when the prototype gives none.
  if (alias.empty())
    if (TField* named = ssCaption().FindField("LayerAlias")) alias = named->AsString();
  ComPtr<ILayer> layer;
  try {
    if (!alias.empty()) layer = CreateObjectAs<ILayer>(alias);
  } catch (const std::exception&) {
    layer.Reset();
  }
  // An empty alias, a factory that throws and one that returns nothing all end in this one error.
  if (!layer) throw EBaseException(kSender, "Не удалось создать слой " + alias, "OpenTaskLayer");
  return layer;
}

void TaxLayerTasks::OpenTaskLayer() {
  TStaticSet& caption = ssCaption();
  const Variant layerRef =
      caption.Active() && !caption.IsEmpty() ? caption.FieldByName("LayerRef").Value() : Variant::Null();
  // No current task, or a task without a layer, empties the page and is not an error.
  if (layerRef.IsNullOrEmpty()) {
    CloseTaskLayer();
    return;
  }
  const int32_t layerId = layerRef.AsInt32();
  // Moving between tasks of the same layer keeps the object and just reopens it with a new
  // context. The controllers are connected at creation only, so reuse does not connect them twice.
  if (!taskLayer_ || taskLayer_->GetLayerID() != layerId) {
    CloseTaskLayer();
    ComPtr<ILayer> layer = MakeTaskLayer(layerId);
    ComPtr<IConnectionPoints> events = layer->Get_ConnectionPoints();
    events->ConnectController("НоваяЗапись", MakeCom<tasks::TLayerNewRecordController>(task_));
    events->ConnectController("ПроверкаЗначенияВПоле",
                              MakeCom<tasks::TLayerValidateController>(task_, ClassifierMask(tasks::kFacialAccClassifier)));
    // Stored once the controllers are in place; if connecting one fails, taskLayer_ stays empty
    // and the next call starts afresh.
    taskLayer_ = layer;
  }

  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.TaskRef", caption.FieldByName("ID").Value());
  // The account is passed only when the task has one; an empty value would otherwise enter the
  // context as a condition of its own.
  const Variant account = caption.FieldByName("FacialAccCls").Value();
  if (!account.IsNullOrEmpty()) context->Set("ЛицевойСчетЗадачи", account);
  ComPtr<ILayerDescription> description = taskLayer_->GetDescription();
  if (description->Get_UseVersions() != 0)
    context->Set("$Version.ВерсияДанных", caption.FieldByName("LayerVersion").Value());
  // A reused layer is still in the view here, and is taken out before it is opened again under the
  // new context.
  if (layerView_->Layer()) layerView_->SetLayer({}, 0);
  taskLayer_->Open(context.Get(), true);
  layerView_->SetLayer(taskLayer_, kTaskLayerViewOptions);
  OfferColumnItems();

  // A remembered record ID means something only within its own layer. After a save of record 15,
  // reopening the same layer returns to 15; a change of layer just notes the new alias.
  if (description->Get_Alias() != lastAlias_) {
    lastAlias_ = description->Get_Alias();
  } else if (!savedRecordID_.IsNullOrEmpty()) {
    taskLayer_->GetData()->Locate("ID", savedRecordID_);
  }
  // Set at every opening, even of the same layer, since owner, executer and document state differ
  // from task to task.
  ApplyLayerRights();
}

void TaxLayerTasks::OfferColumnItems() {
  TCoolGridColumns& columns = layerView_->cgLayerView->GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // A column without a menu gets the shared one; a column with its own keeps it and gains the
    // two commands. The tests pass over columns treated before, so the method can run after each
    // opening.
    if (!column.popupMenu) {
      column.popupMenu = pmLayerGrid_.get();
    } else if (column.popupMenu != pmLayerGrid_.get() && !column.popupMenu->actions().contains(miFixColumn_)) {
      column.popupMenu->addActions({miFixColumn_, miUnfixColumn_});
    }
  }
}

void TaxLayerTasks::FixSelectedColumn(bool fixed) {
  if (!layerView_) return;
  TCoolGrid& grid = *layerView_->cgLayerView;
  if (TCoolGridColumn* column = grid.GetSelectedColumn()) grid.SetColumnFixed(*column, fixed);
}

void TaxLayerTasks::BuildControlButton() {
  TPanel& page = DetailPage(0);
  auto* bar = new TToolBar(&page);
  bar->SetName("ToolBar4");
  bar->SetAlign(TAlign::alTop);
  // The page's navigator moves onto the bar: the button sits beside it, in one row.
  TDBNavigatorEx& navigator = navDetail(0);
  // Alignment is switched off first, so that the bounds set next decide the navigator's place and
  // width on the bar.
  navigator.SetAlign(TAlign::alNone);
  navigator.SetBounds(0, 0, navigator.Widget()->sizeHint().width(), navigator.Height());
  navigator.SetParent(bar);
  btnControl_ = new TSpeedButton(bar);
  btnControl_->SetName("btnControl");
  btnControl_->SetBounds(316, 0, 23, 22);
  btnControl_->SetFlat(true);
  const QIcon glyph = btnControl_->Widget()->style()->standardIcon(QStyle::SP_DialogApplyButton);
  btnControl_->SetGlyph(glyph.pixmap(16, 16).toImage());
  btnControl_->SetHint(QStringLiteral("Выполнить контроль и согласование"));
  btnControl_->OnClick = [this](TControl&) { RunCommand([this] { btnControlClick(); }); };
  page.AlignControls();
}

void TaxLayerTasks::btnControlClick() {
  TStaticSet& controls = ssDetail(0);
  // A control runs against the open layer of the current task, so without that layer or a current
  // control row the click does nothing.
  if (!taskLayer_ || !controls.Active() || controls.IsEmpty()) return;
  const Variant controlRef = controls.FieldByName("ControlRef").Value();
  // The control is itself a layer: its ID leads to a prototype, whose alias is what RunControl
  // takes. An empty reference ends in the same error as an unknown one.
  ComPtr<ILayer> prototype = controlRef.IsNullOrEmpty() ? nullptr : layersManager_->GetPrototype(controlRef);
  if (!prototype)
    throw EBaseException(kSender, "Не найден слой контроля с ID " + controlRef.AsString(), "btnControlClick");
  taskLayer_->RunControl(prototype->GetDescription()->Get_Alias(), nullptr, nullptr, true);
}

void TaxLayerTasks::ApplyLayerRights() {
  TStaticSet& caption = ssCaption();
  const int32_t user = CurrentUserID();
  tasks::TTaskLayerAccess access;
  // An empty owner reads as -2, while CurrentUserID answers -1 for an unknown user, so the two
  // never match by accident. The executer below is compared in the same way.
  access.isOwner = caption.FieldByName("OwnerUser").Value().AsInt64Or(-2) == user;
  access.isExecuter = caption.FieldByName("ExecuterUser").Value().AsInt64Or(-2) == user;
  access.adminMode = AdminMode();
  access.layerRight = HasLayerRight(tasks::kRightEditLayerData, caption.FieldByName("LayerRef").Value());
  access.stateLayerData = StateAllows("LayerData", kStateLevelLayer);
  access.stateForOwner = StateAllows("LayerDataForOwner", kStateLevelLayer);
  access.stateForExecuter = StateAllows("LayerDataForExecuter", kStateLevelLayer);
  access.stateLock = StateAllows("Lock", kStateLevelLayer);
  // The facts are only gathered above; TaskLayerEditRights weighs them and answers separately for
  // the data and for the lock fields.
  const tasks::TLayerEditRights rights = tasks::TaskLayerEditRights(access);
  ComPtr<ILayerCustomizer> customizer = taskLayer_->GetCustomizer();
  customizer->SetEditMode(rights.editable ? kEditable : kReadOnly);
  customizer->SetLockFieldsEditable(rights.locksEditable);
}

void TaxLayerTasks::ApplySet(TStaticSet& set) {
  TaxHierarchical::ApplySet(set);
  // The task layer's data goes with the tasks, inside the bracket the save opened.
  if (&set != &ssCaption() || !taskLayer_) return;
  TStaticSet& data = *taskLayer_->GetData();
  // A record still being edited is settled first, so that its ID can be read and its changes are
  // part of the commit.
  data.CheckBrowseMode();
  const int64_t current = data.Active() && !data.IsEmpty() ? CurrentRecordID(data) : 0;
  // Kept for OpenTaskLayer, which puts the cursor back on this record. With no current record the
  // earlier ID stays.
  if (current != 0) savedRecordID_ = Variant(current);
  taskLayer_->CommitUpdates(true);
}

void TaxLayerTasks::SaveGridSettings() {
  TaxHierarchical::SaveGridSettings();
  // The view's settings are saved only while it shows a layer.
  if (layerView_ && layerView_->Layer()) layerView_->SaveViewSettings(false);
}

void TaxLayerTasks::DeleteGridSettings() {
  TaxHierarchical::DeleteGridSettings();
  // The form has confirmed the deletion already.
  if (layerView_ && layerView_->Layer()) layerView_->DeleteViewSettings(false);
}

ComPtr<IDispatch> TaxLayerTasks::FindScriptComponent(const std::string& name) {
  if (ComPtr<IDispatch> control = ControlAdapterByName(name)) return control;
  // Without an open layer this name gives an empty result at once; the base is not asked.
  // "LayerGrid" without a view does go on to the base.
  if (SameText(name, "LayerData"))
    return taskLayer_ ? GetDataSetAdapterByHandle(*taskLayer_->GetData()) : ComPtr<IDispatch>();
  if (SameText(name, "LayerGrid") && layerView_) return GetControlAdapter(Project(), layerView_->cgLayerView, 0);
  return TaxHierarchical::FindScriptComponent(name);
}

void TaxLayerTasks::CancelTasks() {
  // The layer is rolled back first, while taskLayer_ still belongs to the task whose changes are
  // being cancelled.
  if (taskLayer_) taskLayer_->Rollback(false);
  CancelAll();
}

void TaxLayerTasks::InitPKCaption(TStaticSet& set) {
  TaxHierarchical::InitPKCaption(set);
  // The owner of a new task is the current user, or -1 when the host cannot name one;
  // BeforeTaskPost may copy it to the executer.
  if (TField* owner = set.FindField("OwnerUser")) owner->SetValue(Variant(CurrentUserID()));
}

void TaxLayerTasks::BeforeTaskPost() {
  TStaticSet& caption = ssCaption();
  const Variant layerRef = caption.FieldByName("LayerRef").Value();
  // A task without a layer passes unchecked, as does any task in administrator mode.
  if (!layerRef.IsNullOrEmpty() && !AdminMode() && !HasLayerRight(tasks::kRightManageTasks, layerRef))
    throw EBaseException(kSender, "У вас нет прав на создание задач по данному слою", "BeforeTaskPost");
  TField& executer = caption.FieldByName("ExecuterUser");
  // A task saved with no executer goes to its owner: owner 7 and an empty executer store 7 in both
  // fields.
  if (executer.IsNull()) executer.SetValue(caption.FieldByName("OwnerUser").Value());
}

bool TaxLayerTasks::CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) {
  // The base's refusal is final; the rules below can only narrow its consent.
  if (!TaxHierarchical::CanModifyColumn(grid, column)) return false;
  if (&grid == &cgCaptions() && SameText(column.FieldName(), "LayerVersion")) {
    // Tested before the administrator mode, so not even an administrator can set a version on a
    // task whose layer has none.
    const TField* layerRef = ssCaption().FindField("LayerRef");
    if (!layerRef || layerRef->IsNull() || !TaskUsesVersions()) return false;
  }
  if (AdminMode()) return true;
  TStaticSet& caption = ssCaption();
  // A new row may be filled in freely, because the right to the chosen layer is checked when it is
  // posted, in BeforeTaskPost.
  if (caption.State() == DataSetState::Insert) return true;
  const Variant layerRef = caption.Active() && !caption.IsEmpty() ? caption.FieldByName("LayerRef").Value() : Variant::Null();
  return layerRef.IsNullOrEmpty() || HasLayerRight(tasks::kRightManageTasks, layerRef);
}

bool TaxLayerTasks::CanDeleteRow(TStaticSet& set) {
  if (!TaxHierarchical::CanDeleteRow(set)) return false;
  // The rules below concern tasks; for the detail sets the base's answer stands.
  if (&set != &ssCaption() || set.IsEmpty()) return true;
  const bool isOwner = set.FieldByName("OwnerUser").Value().AsInt64Or(-2) == CurrentUserID();
  // A field the list does not have reads as Null, which for the layer reference means no right.
  auto value = [&set](const char* name) {
    TField* field = set.FindField(name);
    return field ? field->Value() : Variant::Null();
  };
  return tasks::CanDeleteTask(isOwner, HasLayerRight(tasks::kRightManageTasks, value("LayerRef")), value("AcceptDate"),
                              value("RejectDate"));
}

bool TaxLayerTasks::HasLayerRight(int32_t rightKind, const Variant& layerRef) {
  int64_t layerId = 0;
  // A reference that does not read as an integer, such as that of a task without a layer, gives no
  // right and the host is not asked.
  if (!layerRef.TryAsInt64(layerId)) return false;
  auto rights = QueryAs<IRightInfo>(Project());
  // Without the host's rights service nobody holds a right.
  return rights && rights->CheckRight(rightKind, Variant::Null(), static_cast<int32_t>(layerId), tasks::kLayerRightObjectKind);
}

bool TaxLayerTasks::StateAllows(const std::string& name, int32_t level) {
  auto states = QueryAs<documents::IStateDocControl>(Project());
  // Without the host's state service nothing is allowed. A task with no document state is asked
  // about as state 0.
  if (!states) return false;
  return states->CanModifyField(name, level, ssCaption().FieldByName("DocStateRef").Value().AsInt32Or(0));
}

int32_t TaxLayerTasks::CurrentUserID() {
  auto rights = QueryAs<IRightInfo>(Project());
  // -1 stands for an unknown user, whether the service is missing or fails.
  // PrepareTaskListStatement then skips the query for groups.
  if (!rights) return -1;
  try {
    return rights->GetCurrentUserID();
  } catch (const std::exception&) {
    return -1;
  }
}

std::string TaxLayerTasks::ClassifierMask(int32_t classifier) {
  auto masks = QueryAs<tasks::IClsMasks>(Project());
  return masks ? masks->EditMask(classifier) : std::string();
}

}  // namespace mv
