/*
 * Runs a two-level editing window: a master grid above, detail grids on tabs below, and one save
 * and one cancel for them together. The constructor makes and wires the controls; data arrives
 * when InitializeItf keeps the host's project, obtains the query manager and opens the master.
 * OpenDetail then reads the details by the ID of the master's current row, and runs again when
 * that cursor moves, except while openingCaption_ is set. ApplyAll sends the sets as one batch,
 * master first. Derived forms steer this through overrides such as CanModifyColumn and
 * InitPKDetail. Grid views are stored per login, and scripts reach controls and sets by name.
 */
#include "metaeditors/qt/uAxMasterDetail.h"

#include <fmt/format.h>

#include <optional>

#include <QWidget>

#include "engine/components/uProjectUtils.h"
#include "metaeditors/documents/uModalFormSetParamEvent.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uStdControls.h"
#include "platform/tarvel5/qt/uControlAdapter.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"
#include "ui/layer/forms/uGridViewSettings.h"

namespace mv {

namespace {

constexpr const char* kSender = "TaxMasterDetail";
constexpr int kCaptionHeight = 260;
// Each run advances the generator, so an ID drawn for a row that is later cancelled is not handed
// out again: gaps in the numbers are normal.
constexpr const char* kNextIdSql = "select Gen_Id(G_Shared, 1) from Single";
constexpr const char* kReadOnlyCell = "Поле недоступно для изменения";

// The first item keeps the bare name and the rest count from 2: index 0 gives "ssDetail", index 1
// gives "ssDetail2". Page, grid, navigator and set names follow this, and SetByName looks sets up
// by the same rule.
std::string Numbered(const std::string& name, int index) {
  return index == 0 ? name : name + std::to_string(index + 1);
}

// The control named `name` (without regard to case) among the descendants of `parent`.
TControl* FindDescendant(const TWinControl& parent, const std::string& name) {
  // Depth first: a child's own name is tested before its descendants, and the first match ends the
  // search. The parent's own name is not compared.
  for (TControl* child : parent.Controls()) {
    if (SameText(child->Name(), name)) return child;
    if (const auto* container = dynamic_cast<const TWinControl*>(child))
      if (TControl* found = FindDescendant(*container, name)) return found;
  }
  return nullptr;
}

}  // namespace

// A count of zero or less still gives one detail page.
TaxMasterDetail::TaxMasterDetail(int detailCount) { BuildWindow(std::max(detailCount, 1)); }

TaxMasterDetail::~TaxMasterDetail() {
  // A script may keep the bridge: from now on it answers that the form is gone.
  if (scriptBridge_) scriptBridge_->Detach();
  // The grids and navigators go with the window, before the sets and sources they show.
  window_.reset();
}

QWidget* TaxMasterDetail::Window() const { return window_.get(); }

// The set and the source belong to the returned TGridSet, while the navigator and the grid belong
// to the window under `parent`. Both objects sit on the heap, so the pointers taken here stay
// valid when the TGridSet is moved into caption_ or details_.
TaxMasterDetail::TGridSet TaxMasterDetail::MakeGridSet(TWinControl& parent, const std::string& suffix) {
  TGridSet gridSet;
  gridSet.set = std::make_unique<TStaticSet>();
  gridSet.source = std::make_unique<TDataSource>();
  gridSet.source->SetDataSet(gridSet.set.get());
  gridSet.navigator = new TDBNavigatorEx(&parent);
  gridSet.navigator->SetName("nav" + suffix);
  gridSet.navigator->SetAlign(TAlign::alTop);
  gridSet.navigator->SetDataSource(gridSet.source.get());
  gridSet.grid = new TCoolGrid(&parent);
  gridSet.grid->SetName("cg" + suffix);
  gridSet.grid->SetAlign(TAlign::alClient);
  gridSet.grid->SetDataSource(gridSet.source.get());
  return gridSet;
}

void TaxMasterDetail::BuildWindow(int detailCount) {
  form_ = new TForm();
  // window_ takes charge of the form's widget; form_ stays a plain pointer and must not be used
  // once window_ is reset.
  window_.reset(form_->Widget());
  form_->Widget()->resize(900, 640);

  tbMain_ = new TToolBar(form_);
  tbMain_->SetName("tbMain");
  tbMain_->SetAlign(TAlign::alTop);
  // The form's commands are words without pictures: each button as wide as its caption.
  tbMain_->SetShowCaptions(true);
  tbMain_->SetList(true);
  // Commands the window is too narrow for go to a second row, and the pages below move down.
  tbMain_->SetWrapable(true);
  tbMain_->SetAutoSize(true);
  gtbAll_ = new TGridToolButton(tbMain_);
  gtbAll_->SetName("gtbAll");
  gtbAll_->SetToolKind(TGridToolKind::Save);
  gtbAll_->OnSave = [this](TGridToolButton&) { ApplyAll(); };
  gtbCancelAll_ = new TGridToolButton(tbMain_);
  gtbCancelAll_->SetName("gtbCancelAll");
  gtbCancelAll_->SetToolKind(TGridToolKind::Cancel);
  gtbCancelAll_->OnClick = [this](TControl&) { CancelAll(); };
  // The bar sizes its own buttons only; these two are as wide as their captions with the mark
  // of pending changes, so that the mark never cuts the word.
  for (TGridToolButton* button : {gtbAll_, gtbCancelAll_}) {
    // The width is the button's natural width for its caption plus the width of the mark, measured
    // in the button's own font.
    QToolButton& widget = *button->Button();
    const int width = widget.sizeHint().width() + widget.fontMetrics().horizontalAdvance(QStringLiteral("● "));
    button->SetBounds(0, 0, width, tbMain_->ButtonHeight());
  }
  // The cancel is CancelAll's alone: the button's own pass over its sets finds nothing left.
  BuildSettingsCommands();

  tsMain_ = new TTabControl(form_);
  tsMain_->SetName("tsMain");
  tsMain_->SetAlign(TAlign::alBottom);
  tsMain_->SetTabPosition(TTabPosition::tpBottom);
  tsMain_->SetBounds(0, 0, 100, 28);
  tsMain_->SetVisible(false);

  mainPage_ = new TPanel(form_);
  mainPage_->SetName("pnMain");
  mainPage_->SetAlign(TAlign::alClient);
  secondPage_ = new TPanel(form_);
  secondPage_->SetName("pnSecond");
  secondPage_->SetAlign(TAlign::alClient);
  secondPage_->SetVisible(false);

  auto* captionPanel = new TPanel(mainPage_);
  captionPanel->SetName("pnCaption");
  captionPanel->SetAlign(TAlign::alTop);
  captionPanel->SetBounds(0, 0, 100, kCaptionHeight);
  caption_ = MakeGridSet(*captionPanel, "Captions");
  // MakeGridSet has just named it "navCaptions". The grid keeps its name "cgCaptions", under which
  // its view settings are stored.
  caption_.navigator->SetName("navCaption");
  WireGrid(caption_);
  caption_.set->OnNewRecord = [this](TStaticSet& set) { InitPKCaption(set); };
  // Two states hold the details back: the master being read, when OpenCaption opens them once
  // afterwards, and a form without a query manager yet, when there is nothing to read them with.
  caption_.set->OnCursorMove = [this](TStaticSet&) {
    if (!openingCaption_ && queries_) OpenDetail();
  };

  pcDetail_ = new TTabControl(mainPage_);
  pcDetail_->SetName("pcDetail");
  pcDetail_->SetAlign(TAlign::alClient);
  // Tabs, detailPages_ and details_ are filled in step, so one index serves for all three; the tab
  // handler below and GetDetailGrid count on that.
  for (int i = 0; i < detailCount; ++i) {
    auto* page = new TPanel(pcDetail_);
    page->SetName(Numbered("tsDetail", i));
    page->SetAlign(TAlign::alClient);
    page->SetVisible(i == 0);
    pcDetail_->AddTab(QString::fromStdString(i == 0 ? "Детализация" : "Детализация " + std::to_string(i + 1)));
    detailPages_.push_back(page);
    details_.push_back(MakeGridSet(*page, Numbered("Detail", i)));
    WireGrid(details_.back());
    // The virtual call happens when a row is added, not now. Called directly during construction
    // it would reach this class's version and miss an override such as that of TaxLayers.
    details_.back().set->OnNewRecord = [this](TStaticSet& set) { InitPKDetail(set); };
  }
  // The pages share the same client area, so the handler shows the chosen one, hides the others
  // and lays them out again.
  pcDetail_->OnChange = [this](TTabControl& tabs) {
    for (size_t i = 0; i < detailPages_.size(); ++i)
      detailPages_[i]->SetVisible(static_cast<int>(i) == tabs.TabIndex());
    pcDetail_->AlignControls();
  };

  // This must follow the loop that makes the details, because AllSets reads details_; a set added
  // later would be unknown to both buttons.
  for (TStaticSet* set : AllSets()) {
    gtbAll_->AddDataSet(set);
    gtbCancelAll_->AddDataSet(set);
  }
  gtbAll_->SetGrid(caption_.grid);
  gtbCancelAll_->SetGrid(caption_.grid);
  form_->AlignControls();
}

void TaxMasterDetail::BuildSettingsCommands() {
  tbSaveSettings_ = new TToolBarButton(tbMain_);
  tbSaveSettings_->SetName("tbSaveSettings");
  tbSaveSettings_->SetCaption(QStringLiteral("Сохранить настройки"));
  // RunCommand keeps a failure of the registry from leaving the click handler and shows it as a
  // message.
  tbSaveSettings_->OnClick = [this](TControl&) { RunCommand([this] { SaveGridSettings(); }); };
  tbDeleteSettings_ = new TToolBarButton(tbMain_);
  tbDeleteSettings_->SetName("tbDeleteSettings");
  tbDeleteSettings_->SetCaption(QStringLiteral("Удалить настройки"));
  tbDeleteSettings_->OnClick = [this](TControl&) { RunCommand([this] { DeleteGridSettings(); }); };
}

// The handlers copy the grid and set pointers and do not hold `gridSet` itself: the details live
// in a vector that moves its elements as it grows, which would leave a kept reference dangling.
void TaxMasterDetail::WireGrid(TGridSet& gridSet) {
  TCoolGrid* grid = gridSet.grid;
  grid->OnCellEditRefusal = [this, grid](TCoolGridColumn& column, TStaticSet&) {
    // An empty string means that the cell may be edited; other text is the reason for the refusal.
    return CanModifyColumn(*grid, column) ? std::string() : EditRefusalHint(*grid, column);
  };
  gridSet.navigator->OnCanAction = [this, set = gridSet.set.get()](TDBNavigatorEx&, int button) {
    if (button == NavButton::Insert) return CanInsertRow(*set);
    if (button == NavButton::Delete) return CanDeleteRow(*set);
    return true;
  };
}

// The master comes first. ApplyAll writes in this order, so a new master row is sent before the
// detail rows that belong to it.
std::vector<TStaticSet*> TaxMasterDetail::AllSets() {
  std::vector<TStaticSet*> sets{caption_.set.get()};
  for (TGridSet& detail : details_) sets.push_back(detail.set.get());
  return sets;
}

std::vector<TCoolGrid*> TaxMasterDetail::AllGrids() {
  std::vector<TCoolGrid*> grids{caption_.grid};
  for (TGridSet& detail : details_) grids.push_back(detail.grid);
  return grids;
}

// Page 0 is the main page and other numbers show the second one. Both fill the same area, so they
// are switched together.
void TaxMasterDetail::ShowPage(int page) {
  mainPage_->SetVisible(page == 0);
  secondPage_->SetVisible(page != 0);
  form_->AlignControls();
}

bool TaxMasterDetail::SecondPageShown() const { return secondPage_->Visible(); }

// The manager exists from FormInitializeItf on; saving or drawing an ID before that ends in this
// exception rather than in a null call.
IQueryManager& TaxMasterDetail::Queries() const {
  if (!queries_) throw EBaseException(kSender, "Форма не инициализирована: нет менеджера запросов", "Queries");
  return *queries_;
}

void TaxMasterDetail::InitializeItf(IUnknown* project) {
  // The project is kept first because the steps below may ask it for services. Stored views are
  // loaded last, over the columns that an override of FormInitializeItf may have made.
  project_ = ComPtr<IUnknown>(project);
  FormInitializeItf();
  LoadGridSettings();
}

void TaxMasterDetail::FormInitializeItf() {
  queries_ = CreateObjectAs<IQueryManager>(kFormsQueryManager);
  if (!queries_)
    throw EBaseException(kSender, std::string("Не найден менеджер запросов ") + kFormsQueryManager, "FormInitializeItf");
  // The sets need the manager before OpenCaption opens them. When none was found the exception
  // above leaves queries_ empty, so OpenData can try the initialisation again.
  for (TStaticSet* set : AllSets()) set->SetQueryManager(queries_);
  OpenCaption();
}

void TaxMasterDetail::FormDoPrimary() { OpenCaption(); }

void TaxMasterDetail::OpenCaption() {
  OpenMaster();
  // Called explicitly, since the cursor moves made while the master was read were ignored.
  OpenDetail();
}

void TaxMasterDetail::OpenMaster() {
  // The rows come in and the cursor settles before the detail follows the master once.
  openingCaption_ = true;
  // Clears the flag on an exception too. If a failed Open left it set, the details would no longer
  // follow the master's cursor.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{openingCaption_};
  TStaticSet& master = *caption_.set;
  {
    // The grid rebuilds its rows and fits its columns once, to the rows read.
    std::optional<TCoolGridLayout> layout;
    if (caption_.grid) layout.emplace(*caption_.grid);
    master.Close();
    master.Open();
  }
  // Still runs under the flag, which falls when the function returns, so this move does not open
  // the details either.
  master.First();
}

void TaxMasterDetail::OpenDetail() {
  TStaticSet& master = *caption_.set;
  const TField* id = master.FindField("ID");
  // Empty text stands for "no master row": the set has no ID field, is closed or holds no rows.
  const std::string masterId = id && master.Active() && !master.IsEmpty() ? id->AsString() : std::string();
  for (TGridSet& detail : details_) {
    TStaticSet& set = *detail.set;
    // A detail with unsaved changes is left as it stands, parameter and rows alike, even if the
    // master has moved to another row. It follows again at the first call that finds nothing
    // pending.
    if (set.Active() && set.UpdatesPending()) continue;
    // The parameter goes in before Reopen, whose statements read the rows of this master.
    set.SetParam(kMasterIdParam, masterId);
    if (!masterId.empty()) {
      set.Reopen();
      continue;
    }
    // No master row: the detail opens empty, its statements not run for a master there is not.
    set.Close();
    set.SetQueryManager({});
    set.Open();
    // The manager goes back at once, so that the set can run its statements again when a master
    // row appears.
    set.SetQueryManager(queries_);
  }
}

// A tab control with no tab chosen reports a negative index, which is taken as the first detail.
int TaxMasterDetail::ActiveDetailNumber() { return std::max(pcDetail_->TabIndex(), 0); }

void TaxMasterDetail::GetDetailGrid(int index, TCoolGrid*& grid, TStaticSet*& set) {
  // Index -1 means the master and 0 upwards the details: with five details -1 to 4 are accepted
  // and 5 raises. On the exception `grid` and `set` keep their former values.
  if (index < -1 || index >= static_cast<int>(details_.size()))
    throw EBaseException(kSender, fmt::format("GetDetailGrid: Выход индекса за диапазон значений! ({})", index),
                         "GetDetailGrid");
  const TGridSet& chosen = index == -1 ? caption_ : details_[static_cast<size_t>(index)];
  grid = chosen.grid;
  set = chosen.set.get();
}

// The permissive defaults of the hooks that WireGrid asks: cells may be edited and rows inserted
// or deleted until a derived form says otherwise.
bool TaxMasterDetail::CanModifyColumn(TCoolGrid&, TCoolGridColumn&) { return true; }

std::string TaxMasterDetail::EditRefusalHint(TCoolGrid&, TCoolGridColumn&) { return kReadOnlyCell; }

bool TaxMasterDetail::CanInsertRow(TStaticSet&) { return true; }

bool TaxMasterDetail::CanDeleteRow(TStaticSet&) { return true; }

// Each call runs the query afresh and spends a number, so call it once per new row. It needs an
// initialised form, since Queries raises without a manager.
Variant TaxMasterDetail::NextID() {
  TStaticSet value;
  Queries().FetchInto(kNextIdSql, {}, value);
  value.First();
  return value.Fields(0).Value();
}

void TaxMasterDetail::InitPKCaption(TStaticSet& set) {
  // The ID is set when the row is created, not when it is saved, so detail rows can refer to a new
  // master row before the save.
  if (TField* id = set.FindField("ID")) id->SetValue(NextID());
}

// Fills just the row's own ID. The reference to the master's row is not set here, so a detail that
// needs one must get it in an override.
void TaxMasterDetail::InitPKDetail(TStaticSet& set) {
  if (TField* id = set.FindField("ID")) id->SetValue(NextID());
}

void TaxMasterDetail::ApplyAll() {
  const std::vector<TStaticSet*> sets = AllSets();
  // Rows still being edited are settled before the batch begins; one that is refused here raises
  // with no batch open.
  for (TStaticSet* set : sets)
    if (set->Active()) set->CheckBrowseMode();
  IQueryManager& queries = Queries();
  queries.BeginUpdates();
  try {
    for (TStaticSet* set : sets)
      if (set->Active()) ApplySet(*set);
  } catch (...) {
    // Nothing of the batch may stay: the master's rows go with the details' that failed.
    queries.SetUpdateError(true);
    // The batch must be closed on this path too, to pair with BeginUpdates. Its result is not
    // read, because the original exception goes on to the caller.
    queries.EndUpdates();
    throw;
  }
  // A batch can also fail without an exception: false means it was cancelled, and it is turned
  // into an error so that the user does not take the changes for saved.
  if (!queries.EndUpdates())
    throw EBaseException(kSender, "Изменения не сохранены: пакет изменений отменён", "ApplyAll");
  OpenDetail();
}

void TaxMasterDetail::CancelAll() {
  for (TStaticSet* set : AllSets()) {
    if (!set->Active()) continue;
    // Cancel drops the row being edited, CancelUpdates the changes already posted but not saved.
    // With nothing pending, OpenDetail below no longer skips the details.
    set->Cancel();
    set->CancelUpdates();
  }
  OpenDetail();
}

// --- Grid settings ---------------------------------------------------------------------------

std::string TaxMasterDetail::GetRemouteRegBasePath() {
  return std::string(documents::kInterfacesKey) + "\\" + GuidToString(GetAxInfo());
}

// The path is the form's base path plus a node for the system login, so users keep separate views.
// With `create` missing nodes are made; without it they are only looked for. The result is empty
// when there is no registry root and `required` is false.
ComPtr<IRegistryNode> TaxMasterDetail::SettingsNode(bool required, bool create) {
  ComPtr<IRegistryNode> root = SettingsRegistryRoot(project_.Get(), required, kSender);
  if (!root) return {};
  const std::string path = GetRemouteRegBasePath() + "\\" + OperatingSystemLoginNode();
  return create ? root->CreateNode(path) : root->FindNode(path);
}

void TaxMasterDetail::LoadGridSettings() {
  ComPtr<IRegistryNode> node = SettingsNode(false, false);
  if (!node) return;
  for (TCoolGrid* grid : AllGrids()) {
    // The guard is inside the loop, so one grid's bad state does not keep the others from loading
    // theirs.
    try {
      LoadGridViewSettings(node, grid->Name(), *grid);
    } catch (const std::exception&) {
      // A stored state the grid cannot take leaves the grid as the form made it: the form opens.
    }
  }
  // Reached when a settings node was found; without one the function has already returned and this
  // hook is not called.
  GridSettingsLoaded();
}

void TaxMasterDetail::SaveGridSettings() {
  ComPtr<IRegistryNode> node = SettingsNode(true, true);
  for (TCoolGrid* grid : AllGrids()) SaveGridViewSettings(*node, grid->Name(), *grid);
  Inform("Настройки сохранены");
}

void TaxMasterDetail::DeleteGridSettings() {
  // The node is looked up, not created, so deleting settings that were never saved adds no node.
  ComPtr<IRegistryNode> node = SettingsNode(true, false);
  for (TCoolGrid* grid : AllGrids()) DeleteGridViewSettings(node, grid->Name());
  Inform("Настройки удалены");
}

// Standard exceptions end here as an error message, shown through the project's dialog service
// when it offers one.
void TaxMasterDetail::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    if (auto dialogs = QueryAs<IDialogService>(project_.Get())) dialogs->Ask({"Ошибка", e.what(), TDialogIcon::Error, dbOK});
  }
}

void TaxMasterDetail::Inform(const std::string& text) {
  if (auto dialogs = QueryAs<IDialogService>(project_.Get())) dialogs->Ask({"", text, TDialogIcon::Information, dbOK});
}

// --- Script bridge ---------------------------------------------------------------------------

ComPtr<IScriptFormBridge> TaxMasterDetail::GetABLForm() {
  // Made at the first request and then shared by later callers. The bridge calls back into this
  // form, which is why the destructor detaches it.
  if (!scriptBridge_)
    scriptBridge_ = MakeCom<TFormScriptBridge>([this](const std::string& name) { return FindScriptComponent(name); });
  return scriptBridge_;
}

// --- Modal show ------------------------------------------------------------------------------

std::string TaxMasterDetail::GetCaption() { return form_->Caption().toStdString(); }

void TaxMasterDetail::SetCaption(const std::string& caption) { form_->SetCaption(QString::fromStdString(caption)); }

int32_t TaxMasterDetail::ShowModalFormWithSetParamEvent(IModalFormX& service, IModalForm& dialog,
                                                        const std::string& fieldName) {
  // The scripts run before the dialog is shown, so that their restrictions apply to what the user
  // sees. They receive the field name, by which they can tell one dialog from another.
  ComPtr<documents::IFormScriptEvents> scripts = QueryAs<documents::IFormScriptEvents>(project_.Get());
  // The temporary interface pointer lives until the end of this call expression, long enough for
  // the event. The service takes over the restrictions only when the event reports true.
  if (documents::FireSetParamEvent(scripts.Get(), fieldName, QueryAs<documents::ISetParams>(&service).Get(), &dialog))
    if (auto restrictions = QueryAs<documents::IModalFormX>(&service)) restrictions->TakeOverRestrictions();
  PrepareModalForm(dialog);
  return dialog.ShowModal();
}

void TaxMasterDetail::BuildDialogButtons() {
  // Aligned controls stand in the order of their places, each aligned as it is made: the row goes
  // below the bottom tab set; Cancel, made last far to the right, takes the edge, OK stands before it.
  constexpr int kFar = 100000;
  dialogButtons_ = new TPanel(form_);
  dialogButtons_->SetName("pnDialog");
  dialogButtons_->SetBounds(0, kFar, 100, 36);
  dialogButtons_->SetAlign(TAlign::alBottom);
  for (const auto& [name, caption, result] : {std::tuple{"btnOk", "OK", mrOk}, std::tuple{"btnCancel", "Отмена", mrCancel}}) {
    auto* button = new TButton(dialogButtons_);
    button->SetName(name);
    button->SetCaption(QString::fromUtf8(caption));
    button->SetModalResult(result);
    // Enter presses OK and Esc presses Cancel.
    button->SetDefault(result == mrOk);
    button->SetCancel(result == mrCancel);
    button->SetBounds(kFar, 0, 96, 36);
    button->SetAlign(TAlign::alRight);
  }
  form_->AlignControls();
}

int32_t TaxMasterDetail::ShowModal() {
  // The buttons are added at the first modal showing and reused later; a form that is not shown
  // modally does not have them.
  if (!dialogButtons_) BuildDialogButtons();
  form_->SetPosition(TPosition::poScreenCenter);
  // Callers get 1 for OK and 2 for any other way of closing the window.
  return form_->ShowModal() == mrOk ? 1 : 2;
}

// Names are compared without regard to case. "ssDetail" is the first detail and "ssDetail2" the
// second; "ssDetail1" matches nothing and gives null, as does a number beyond the last detail.
TStaticSet* TaxMasterDetail::SetByName(const std::string& name) {
  if (SameText(name, "ssCaption")) return caption_.set.get();
  for (size_t i = 0; i < details_.size(); ++i)
    if (SameText(name, Numbered("ssDetail", static_cast<int>(i)))) return details_[i].set.get();
  return nullptr;
}

Variant TaxMasterDetail::GetDataSetValue(const std::string& dataSet, const std::string& field) {
  TStaticSet* set = SetByName(dataSet);
  // An unknown set, a closed or empty one and, below, an unknown field all answer Null, so a
  // caller cannot tell these cases from an empty value.
  if (!set || !set->Active() || set->IsEmpty()) return Variant::Null();
  // A detail names a record only while the form shows one.
  if (set != caption_.set.get() && ActiveDetailNumber() < 0) return Variant::Null();
  const TField* value = set->FindField(field);
  return value ? value->Value() : Variant::Null();
}

bool TaxMasterDetail::DataSetActive(const std::string& dataSet) {
  const TStaticSet* set = SetByName(dataSet);
  return set && set->Active();
}

void TaxMasterDetail::OpenData() {
  // The first opening goes through the whole initialisation, which opens the master itself; later
  // calls just read the data again.
  if (!queries_) InitializeItf(project_.Get());
  else OpenCaption();
}

ComPtr<IDispatch> TaxMasterDetail::ControlAdapterByName(const std::string& name) {
  TControl* control = FindDescendant(*form_, name);
  return control ? GetControlAdapter(project_.Get(), control, 0) : ComPtr<IDispatch>();
}

ComPtr<IDispatch> TaxMasterDetail::FindScriptComponent(const std::string& name) {
  // Controls are searched before sets, so a control named like a set would hide it. "cgDetail2"
  // gives the grid's adapter, "ssDetail2" that of the set.
  if (ComPtr<IDispatch> control = ControlAdapterByName(name)) return control;
  if (TStaticSet* set = SetByName(name)) return GetDataSetAdapterByHandle(*set);
  return {};
}

TCoolGridColumn& TaxMasterDetail::AddColumn(TCoolGrid& grid, const std::string& field, int width, bool hidden) {
  TGridColumn& column = grid.ColumnsInterface()->Add();
  column.fieldName = field;
  column.name = field;
  // The caption comes from the field's label as it is now, so fields and labels must be defined
  // before the columns. Without such a field the caption stays as Add left it.
  if (TStaticSet* set = grid.GetActiveDataSet())
    if (TField* described = set->FindField(field)) column.caption = described->DisplayLabel();
  column.width = width;
  // Hidden is a bit position, not a mask: at position 3, for example, it would add 8 to the
  // options.
  if (hidden) column.options |= 1u << ColumnOption::Hidden;
  // Called after the column's properties are filled in, since they were written straight into the
  // column.
  grid.GetActiveColumns().Changed();
  return *grid.ColumnByFieldName(field);
}

TField& TaxMasterDetail::AddField(TStaticSet& set, const std::string& name, FieldType type, const std::string& label,
                                  int size, bool required) {
  TField& field = set.AddField(name, type, size, required);
  // An empty label leaves the one the set gave the field.
  if (!label.empty()) field.SetDisplayLabel(label);
  return field;
}

}  // namespace mv
