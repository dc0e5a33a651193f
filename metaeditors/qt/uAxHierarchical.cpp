/*
 * Drives a master-detail document form whose fields, columns and links come from descriptions
 * stored in the host's registry. FormInitializeItf reads the structure packet, loads the caption
 * view and a view for each visible detail, copies their columns into the grids and only then lets
 * the base class open the rows. OpenDetail marks detail pages stale, and a page reads its rows
 * when shown, after its statement names are bound from the caption row. Editing passes through
 * rules that combine access rights, record locks, document state and script events, while linked
 * fields fill, validate and colour the cells.
 */
#include "metaeditors/qt/uAxHierarchical.h"

#include <fmt/format.h>

#include <QTabBar>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uDocLinkedFieldInfo.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/documents/uLinkedFields.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/belmaro/uTextWrap.h"
#include "platform/host/uHandBookCollectionItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uFieldClasses.h"

namespace mv {

using namespace documents;

namespace {

constexpr const char* kSender = "TaxHierarchical";
constexpr int32_t kStateWorkMode = 3;
// Bit 0 of a column's options. CanModifyColumn tests the same bit by its ordinal 0, so a column
// without it cannot be edited even in administrator mode.
constexpr uint32_t kEditableOption = 1u << 0;
constexpr uint32_t kHiddenOption = 1u << 7;
constexpr uint32_t kRejectColumnOption = 0x20;
constexpr uint32_t kRejectDisplayOption = 0x200;
constexpr const char* kAdminRight = "Права администратора";
constexpr const char* kClearItem = "Очистить";
constexpr const char* kAuditColumns = "CreaterUser,CreateDate,UpdaterUser,UpdateDate";
constexpr int kCheckBoxStyle = 0;
constexpr int kButtonStyle = 2;
constexpr int32_t kHandbookShownNotification = 2;
constexpr int32_t kDifferenceColour = 0xFF0000;  // Windows colour value: blue
// Hints are broken into lines of this many characters at most.
constexpr size_t kHintWidth = 100;

// The form's access list with the rights' values when the host does not know them.
const std::vector<std::pair<const char*, bool>> kAccessList = {
    {"Изменение чужих данных", false},     {kAdminRight, false},
    {"Видимость чужих данных", false},     {"Произвольный ввод организаций", true},
    {"Произвольный ввод БК", true},        {"Отклонение документов", false},
    {"НЕ использовать видимость документов по правам", true}};

bool IsNameChar(char c) {
  // Bytes from 0x80 up count as name characters so that names in UTF-8 Cyrillic are taken whole; a
  // two-byte letter passes as two such bytes.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The "@name" (or "~name") value names of a statement, outside literals, quoted identifiers
// and comments, in order of appearance (repeated names once).
std::vector<std::string> StatementNames(std::string_view sql) {
  // For "where a = @Id and b = '@x' and c = @Id -- @y" the result is {"Id"}: the literal and the
  // comment are skipped and the second @Id is a repeat. Repeats are compared with case, so "@id"
  // and "@Id" are two names.
  std::vector<std::string> names;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // A literal with a doubled quote, such as 'it''s', is read as two literals side by side,
      // which skips the same text. An unclosed literal or comment runs to the end of the
      // statement.
      const size_t end = sql.find(c, i + 1);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if ((c == '@' || c == '~') && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      std::string name(sql.substr(i + 1, end - i - 1));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
      i = end;
    } else {
      ++i;
    }
  }
  return names;
}

// Whether `field` differs from `found`, the value its handbook holds: a classifier code when it
// lies outside the branch of the found code (by the field's edit mask), any other field when
// its text is another, without regard to case.
bool DiffersFromHandbook(TField& field, const std::string& found) {
  // Suppose the handbook holds 1200 and the mask makes 1299 the last code of its branch: then 1250
  // agrees and 1300 differs. A field that is not a classifier, or a found text that is not a
  // number, is compared as text instead.
  int64_t code = 0;
  if (!dynamic_cast<TNamedClsField*>(&field) || !TryStrToInt(Trim(found), code)) return !SameText(field.Text(), found);
  int64_t last = code;
  try {
    if (!field.EditMask().empty()) last = UpLastNullsClsVal(field.EditMask(), code);
  } catch (const std::exception&) {
    // A code longer than the mask stands for itself alone.
  }
  const int64_t value = field.AsInteger();
  return value < code || value > last;
}

// Whether the set's operation `action` may have changed what the linked fields look up: the
// rows were read again, or written (a handbook may read the tables written).
bool SourcesMayHaveChanged(int action) { return action == SetAction::Open || action == SetAction::CommitUpdates; }

// Drops the answers the view's linked fields keep for the difference colouring.
void ForgetSourceValues(TSingleViewInfo& view) {
  for (const auto& [parentName, handler] : view.LinkedFields())
    if (auto* kind = dynamic_cast<TDocLinkedFieldInfo*>(handler.Get())) kind->ForgetSourceValues();
}

bool CaptionRowDeleted(TStaticSet& caption) {
  return caption.Active() && !caption.IsEmpty() && caption.GetUpdateStatus() == UpdateStatus::Deleted;
}

// Adds `name` to `set` when missing.
TField& EnsureField(TStaticSet& set, const std::string& name, FieldType type, const std::string& label, int size = 0) {
  // An existing field is returned as it stands: the type, label and size asked for apply only to a
  // field added here, so a description's own settings win.
  if (TField* found = set.FindField(name)) return *found;
  TField& field = set.AddField(name, type, size);
  field.SetDisplayLabel(label);
  return field;
}

// Adds a column for `field` to the view's column set when none shows it yet.
TDocColumn* EnsureColumn(TSingleViewInfo& view, const TField& field, int width, bool readOnly, uint32_t options = 0) {
  // Returns null when a column for the field is already there, which also tells the caller that
  // nothing was added.
  if (view.Columns().FindField(field.FieldName())) return nullptr;
  TDocColumn& column = view.Columns().Add();
  column.grid.fieldName = field.FieldName();
  column.grid.name = view.GridName() + field.FieldName();
  column.grid.caption = field.DisplayLabel();
  column.grid.width = width;
  column.grid.options = (readOnly ? 0u : kEditableOption) | options;
  return &column;
}

std::string FormatSum(double sum) { return fmt::format("{:.2f}", sum); }

// The sums of `fields` over the records added.
class TTotals {
 public:
  TTotals(TStaticSet& set, const std::vector<std::string>& fields) {
    // Names with no field in the set are dropped, so a total may have fewer lines than names asked
    // for. The TField pointers stay in use until the totals are read, so the set must keep its
    // fields meanwhile.
    for (const std::string& name : fields)
      if (TField* field = set.FindField(name)) fields_.push_back({field, 0.0});
  }
  void AddCurrent() {
    for (auto& [field, sum] : fields_)
      if (!field->IsNull()) sum += field->AsFloat();
  }
  void AddAll(TStaticSet& set) {
    for (set.First(); !set.Eof(); set.Next()) AddCurrent();
  }
  // A line "label = sum" per field.
  std::string Text() const {
    std::string text;
    for (const auto& [field, sum] : fields_) text += field->DisplayLabel() + " = " + FormatSum(sum) + "\r\n";
    return text;
  }

 private:
  std::vector<std::pair<TField*, double>> fields_;
};

}  // namespace

// The views are made over the base form's sets and grids with a null project, because the host's
// project is passed on only in FormInitializeItf. One view per detail page exists from here on,
// whether or not the loaded structure uses the page.
TaxHierarchical::TaxHierarchical() : TaxMasterDetail(kDetailPages) {
  captionView_ = std::make_unique<TCaptionViewInfo>(nullptr, ssCaption(), cgCaptions().Name());
  for (int i = 0; i < kDetailPages; ++i) {
    detailViews_.push_back(std::make_unique<TDetailViewInfo>(i, nullptr, ssDetail(i), cgDetail(i).Name()));
    // A detail has the caption's set as its only upper level, so in FillDefaultValues both
    // "Caption" and "GeneralCaption" lead to it.
    detailViews_.back()->LevelList() = {&ssCaption()};
  }

  tbCalcTotal_ = new TToolBarButton(&tbMain());
  tbCalcTotal_->SetName("tbCalcTotal");
  tbCalcTotal_->SetCaption(QStringLiteral("Итоги"));
  tbCalcTotal_->OnClick = [this](TControl&) { ShowTotals(); };

  pmCaptionGrid_ = std::make_unique<QMenu>();
  pmCaptionGrid_->setObjectName(QStringLiteral("pmCaptionGrid"));
  miAdminMode_ = pmCaptionGrid_->addAction(QStringLiteral("Режим администратора"));
  miAdminMode_->setObjectName(QStringLiteral("miAdminMode"));
  miAdminMode_->setCheckable(true);
  QObject::connect(miAdminMode_, &QAction::triggered, [this] { miAdminModeClick(); });

  detailStale_.assign(kDetailPages, false);
  // The base's own page handler is kept and called first; assigning over it would lose what the
  // base does when a page changes.
  std::function<void(TTabControl&)> showPage = pcDetail().OnChange;
  pcDetail().OnChange = [this, showPage](TTabControl& tabs) {
    if (showPage) showPage(tabs);
    // The page is shown by the user: a detail that does not read is reported, not raised.
    try {
      EnsureDetailLoaded(tabs.TabIndex());
    } catch (const std::exception& e) {
      if (ComPtr<IDialogService> dialogs = GetDialogService()) dialogs->Ask({"Ошибка", e.what(), TDialogIcon::Error, dbOK});
    }
  };
  ssCaption().BeforeAction = [this](TStaticSet&, int action) { BeforeOperation(*captionView_, action); };
  ssCaption().AfterAction = [this](TStaticSet&, int action) {
    if (SourcesMayHaveChanged(action)) ForgetSourceValues(*captionView_);
    AfterCaptionOperation(action);
  };
  ssCaption().OnCalcFields = [this](TStaticSet& set) { CalcExpandedColumns(set); };
  for (int i = 0; i < kDetailPages; ++i) {
    TDetailViewInfo* view = detailViews_[static_cast<size_t>(i)].get();
    ssDetail(i).BeforeAction = [this, view](TStaticSet&, int action) {
      if (view->DataSet().FieldCount() > 0) BeforeOperation(*view, action);
    };
    ssDetail(i).AfterAction = [view](TStaticSet&, int action) {
      if (SourcesMayHaveChanged(action)) ForgetSourceValues(*view);
      if (action == SetAction::Post && view->HasLocks()) view->Locks()->RefreshRecord();
    };
    ssDetail(i).OnCalcFields = [this](TStaticSet& set) { CalcExpandedColumns(set); };
  }
  for (TCoolGrid* grid : Grids()) {
    grid->OnCellHint = [this](TCoolGridColumn& column, TStaticSet& set) { return StdGridHint(column, set); };
    grid->OnEditButtonClick = [this](TCoolGridColumn& column, TStaticSet& set) {
      return StdGridHandBookByCol(column, set);
    };
    grid->OnGetCellColors = [this](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
      StdCheckDrawInfo(column, set, colors);
    };
  }
}

TaxHierarchical::~TaxHierarchical() {
  // The views hold columns and handlers over the sets: they go while the sets are still there.
  std::vector<TStaticSet*> sets{&ssCaption()};
  for (int i = 0; i < kDetailPages; ++i) sets.push_back(&ssDetail(i));
  // The handlers capture this form and its views; they are taken off first so that nothing the
  // sets or grids do during the teardown reaches a view already freed.
  for (TStaticSet* set : sets) {
    set->BeforeAction = {};
    set->AfterAction = {};
    set->OnCalcFields = {};
  }
  pcDetail().OnChange = {};
  for (TCoolGrid* grid : Grids()) {
    grid->OnCellHint = {};
    grid->OnEditButtonClick = {};
    grid->OnGetCellColors = {};
  }
  captionView_.reset();
  detailViews_.clear();
}

std::vector<TCoolGrid*> TaxHierarchical::Grids() {
  std::vector<TCoolGrid*> grids{&cgCaptions()};
  for (int i = 0; i < kDetailPages; ++i) grids.push_back(&cgDetail(i));
  return grids;
}

// --- Hooks -----------------------------------------------------------------------------------

std::string TaxHierarchical::GetRegistryPath() { return kInterfacesKey; }

std::string TaxHierarchical::GetRemouteRegBasePath() {
  return rootGuid_.empty() ? GetRegistryPath() : GetRegistryPath() + "\\" + rootGuid_;
}

std::string TaxHierarchical::GetStructureValueName() { return kStructureValueName; }

ComPtr<ILinkedFieldHandlerFactory> TaxHierarchical::CreateLinkedFieldFactory() {
  return CreateDocumentLinkedFieldFactory(false);
}

TField* TaxHierarchical::GetLockDateField() {
  const std::string& name = captionView_->LockDateField();
  return name.empty() ? nullptr : ssCaption().FindField(name);
}

void TaxHierarchical::CalcExpandedColumns(TStaticSet& set) {
  if (TSingleViewInfo* view = ViewOfDataSet(&set)) view->ExpandedColumns().CalcFields(view->Columns(), set);
}

// --- Initialisation --------------------------------------------------------------------------

void TaxHierarchical::FormInitializeItf() {
  // Undoes the marks of an earlier initialisation, so the form can be initialised again:
  // LoadDetails sets the first page only while the value is negative.
  loaded_ = false;
  firstDetailPage_ = -1;
  RequireInterface<IHandBookCollection>(Project(), kSender, "FormInitializeItf", "IHandbookCollection");
  factory_ = CreateLinkedFieldFactory();
  // The views were made before the host gave its project: their linked fields reach it now.
  captionView_->SetProject(Project());
  for (auto& view : detailViews_) view->SetProject(Project());
  LoadStructure();
  rootGuid_ = structure_->GetGUID(structure_->GetRootId());
  LoadCaption();
  LoadDetails();
  AfterViewsLoaded();
  if (structure_->GetChildCount(structure_->GetRootId()) == 0) pcDetail().SetVisible(false);
  loaded_ = true;

  // Administrator mode starts off; the menu that turns it on is offered to administrators.
  adminMode_ = false;
  miAdminMode_->setChecked(false);
  QTableView* captionView = cgCaptions().View();
  // Drops the connection made by an earlier initialisation; without this each new one would add a
  // further popup per click, and a user without the right would keep the menu.
  QObject::disconnect(captionView, &QWidget::customContextMenuRequested, nullptr, nullptr);
  if (AccessRight(kAdminRight, false)) {
    captionView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(captionView, &QWidget::customContextMenuRequested, [this, captionView](const QPoint& at) {
      pmCaptionGrid_->popup(captionView->viewport()->mapToGlobal(at));
    });
  }

  // The views are initialised and bound a second time here, after AfterViewsLoaded and the changes
  // that depend on rights: the grids hold copies of the columns and would not show what changed
  // since LoadCaption and LoadDetails.
  InitializeView(*captionView_);
  const int controlResult = captionView_->Columns().IndexOfField("ControlResult");
  const int docStateImage = captionView_->Columns().IndexOfField("DocStateImage");
  // With ControlResult at 2 and DocStateImage at 5 the two change places, so the state image comes
  // first. Both must exist, since a missing one gives a negative index.
  if (controlResult >= 0 && docStateImage >= 0 && controlResult < docStateImage)
    captionView_->ExchangeColums(controlResult, docStateImage);
  ShowRejectColumns();
  BindColumns(*captionView_, cgCaptions());
  for (int i = 0; i < kDetailPages; ++i) {
    if (!DetailTabVisible(i)) continue;
    InitializeView(DetailView(i));
    BindColumns(DetailView(i), cgDetail(i));
  }
  // Chosen before the rows are opened, so that the page OpenDetail reads at once is one the
  // structure uses.
  if (firstDetailPage_ >= 0) pcDetail().SetTabIndex(firstDetailPage_);
  // The query manager, then the rows.
  TaxMasterDetail::FormInitializeItf();
}

void TaxHierarchical::LoadStructure() {
  ComPtr<IRegistryNode> root = RemoteRegistryRoot(Project());
  const std::string path = GetRegistryPath();
  std::optional<std::string> packet = ReadRegistryValue(*root, path, GetStructureValueName());
  if (!packet)
    throw EBaseException(kSender, "Невозможно получить описание интерфейса из удаленного реестра! " + path,
                         "LoadStructure");
  // The old structure was built over ssObject_, so it goes before the packet replaces that set's
  // content.
  structure_.reset();
  ReadDataPacket(*packet, ssObject_);
  structure_ = std::make_unique<TInterfaceStruct>(Project(), ssObject_);
}

std::string TaxHierarchical::ReadDescription(const std::string& interfaceName) {
  ComPtr<IRegistryNode> root = RemoteRegistryRoot(Project());
  std::optional<std::string> text = ReadRegistryValue(*root, GetRegistryPath(), interfaceName);
  if (!text)
    throw EBaseException(kSender, "Невозможно получить описание интерфейса из удаленного реестра!", "ReadDescription");
  return *text;
}

void TaxHierarchical::LoadCaption() {
  const int32_t root = structure_->GetRootId();
  ComPtr<IQueryManager> queries = CreateObjectAs<IQueryManager>(kFormsQueryManager);
  const std::string interfaceName = structure_->GetInterface(root);
  captionView_->LoadDescription(root, structure_->GetStateDetNumber(root), queries, factory_.Get(), 0,
                                ReadDescription(interfaceName), interfaceName);
  const std::string masterField = structure_->GetMasterField(root);
  captionView_->SetLinkFields(masterField, masterField);
  // The added system and audit fields have to be there before the expanded columns are built,
  // since the audit column refers to CreaterUser and its neighbours, and before PrepareDataSet,
  // which hooks only the fields it finds.
  AddDocumentSystemFields();
  AddAuditColumns(*captionView_);
  captionView_->ExpandedColumns().Build(captionView_->Columns(), ssCaption(), captionView_->GridName());
  PrepareDataSet(*captionView_);
  BindColumns(*captionView_, cgCaptions());
  InitializeView(*captionView_);
}

void TaxHierarchical::LoadDetails() {
  // All the views are emptied first, so a page the new structure no longer uses keeps nothing from
  // an earlier one.
  for (auto& view : detailViews_) {
    try {
      view->Clear();
    } catch (const std::exception& e) {
      throw EBaseException(kSender, std::string("TcpHierarchical.LoadDetails: Ошибка подготовки ДатаСета. ") + e.what(),
                           "LoadDetails");
    }
  }
  const int32_t root = structure_->GetRootId();
  const std::vector<int32_t> details = structure_->GetDetails(root);
  // Too many details are refused before any page is filled: the form has a fixed number of pages,
  // and the loop below would otherwise leave the surplus out in silence.
  if (details.size() > static_cast<size_t>(kDetailPages))
    throw EBaseException(kSender,
                         fmt::format("Ошибка в описании структуры интерфейса: у детализации с Id = {} больше {} "
                                     "детализаций",
                                     root, kDetailPages),
                         "LoadDetails");
  ComPtr<IQueryManager> queries = CreateObjectAs<IQueryManager>(kFormsQueryManager);
  QTabBar& tabs = *pcDetail().Tabs();
  for (int page = 0; page < kDetailPages; ++page) {
    TDetailViewInfo& view = DetailView(page);
    // Page numbers follow positions in the list of details. If the second of three details is
    // hidden, pages 0 and 2 are used and page 1 stays hidden, so the indexes of the later ones do
    // not shift.
    const bool used = page < static_cast<int>(details.size()) && structure_->IsDetailVisible(details[page]);
    tabs.setTabVisible(page, used);
    if (!used) continue;
    const int32_t id = details[static_cast<size_t>(page)];
    const std::string interfaceName = structure_->GetInterface(id);
    view.LoadDescription(id, structure_->GetStateDetNumber(id), queries, factory_.Get(), 1,
                         ReadDescription(interfaceName), interfaceName);
    view.SetLinkFields(structure_->GetMasterField(id), structure_->GetDetailField(id));
    AddAuditColumns(view);
    view.ExpandedColumns().Build(view.Columns(), view.DataSet(), view.GridName());
    PrepareDataSet(view);
    BindColumns(view, cgDetail(page));
    InitializeView(view);
    if (firstDetailPage_ < 0) firstDetailPage_ = page;
    tabs.setTabText(page, QString::fromStdString(structure_->GetName(id)));
  }
}

bool TaxHierarchical::DetailTabVisible(int index) const {
  return const_cast<TaxHierarchical*>(this)->pcDetail().Tabs()->isTabVisible(index);
}

void TaxHierarchical::AddDocumentSystemFields() {
  TStaticSet& set = ssCaption();
  TCaptionViewInfo& view = *captionView_;
  EnsureField(set, "DocStateRef", FieldType::Integer, "DocStateRef");
  TField& stateName = EnsureField(set, "DocStateName", FieldType::String, "Состояние документа", 255);
  // The state column goes to the front only when the host controls document states and the
  // description did not already place it; the field itself is there either way.
  if (QueryAs<IStateDocControl>(Project()))
    if (EnsureColumn(view, stateName, 100, true)) view.Columns().Move(*view.Columns().FindField("DocStateName"), 0);
  for (const char* name : {"CryptoStatus", "SenderID", "SenderRecordID"}) EnsureField(set, name, FieldType::Integer, name);
  EnsureColumn(view, EnsureField(set, "RejectCls", FieldType::Integer, "RejectCls"), 80, false, kRejectColumnOption);
  EnsureColumn(view, EnsureField(set, "RejectCause", FieldType::Integer, "RejectCause"), 100, false, kRejectColumnOption);
}

void TaxHierarchical::ShowRejectColumns() {
  if (!captionView_->IsRoot()) return;
  const bool mayReject = AccessRight("Отклонение документов", false);
  for (const char* name : {"RejectCls", "RejectCause"}) {
    TDocColumn* column = captionView_->Columns().FindField(name);
    if (!column) continue;
    column->grid.options |= kRejectDisplayOption;
    // The hidden bit is set or cleared outright, so the right decides even when the description
    // said otherwise. This works on the view's columns and must come before BindColumns copies
    // them to the grid.
    if (mayReject)
      column->grid.options &= ~kHiddenOption;
    else
      column->grid.options |= kHiddenOption;
  }
}

void TaxHierarchical::GridSettingsLoaded() {
  // Settings loaded into the grid may turn the reject columns visible again, so they are hidden
  // once more in the grid itself for users without the right. captionView_ is tested for a call
  // that comes while no view exists.
  if (!captionView_ || !captionView_->IsRoot() || AccessRight("Отклонение документов", false)) return;
  TCoolGrid& grid = cgCaptions();
  grid.BeginLayout();
  for (const char* name : {"RejectCls", "RejectCause"})
    if (TCoolGridColumn* column = grid.ColumnByFieldName(name))
      IncludeOrdinal(column->description.options, ColumnOption::Hidden);
  grid.EndLayout();
}

void TaxHierarchical::AddAuditColumns(TSingleViewInfo& view) {
  TStaticSet& set = view.DataSet();
  EnsureColumn(view, EnsureField(set, "CreateDate", FieldType::DateTime, "Дата создания"), 100, true);
  EnsureColumn(view, EnsureField(set, "UpdateDate", FieldType::DateTime, "Дата изменения"), 100, true);
  EnsureColumn(view, EnsureField(set, "CreaterUser", FieldType::String, "Автор", 15), 100, true);
  EnsureColumn(view, EnsureField(set, "UpdaterUser", FieldType::String, "Изменил", 15), 100, true);
  // The four audit fields are gathered in one expanded column whose cell and hint are formed from
  // the author and the last editor only: the format "#CreaterUser, #UpdaterUser" gives, for
  // instance, "user1, user2".
  auto authorisation = std::make_unique<TExpandedColumnInfo>();
  authorisation->name = "AUTO_AUTORIZATION";
  authorisation->displayLabel = "Авторизация";
  authorisation->subColumns = ReadCommaList(kAuditColumns);
  authorisation->valueFormat = "#CreaterUser, #UpdaterUser";
  authorisation->hintFormat = "#CreaterUser, #UpdaterUser";
  authorisation->width = 100;
  authorisation->fieldSize = 255;
  view.ExpandedColumns().Add(std::move(authorisation));
}

void TaxHierarchical::BindColumns(TSingleViewInfo& view, TCoolGrid& grid) {
  // The styles and handlers are set on the view's columns first, because the loop below copies
  // each description into the grid. A later change to the view's columns is not seen there until
  // this method runs again.
  PrepareGridColumns(view);
  grid.BeginLayout();
  IGridColumns& columns = *grid.ColumnsInterface();
  columns.Clear();
  for (int i = 0; i < view.Columns().Count(); ++i) columns.Add() = view.Columns().Items(i).grid;
  grid.EndLayout();
  grid.GetActiveColumns().Changed();
}

void TaxHierarchical::PrepareGridColumns(TSingleViewInfo& view) {
  TStaticSet& set = view.DataSet();
  for (int i = 0; i < view.Columns().Count(); ++i) {
    TGridColumn& column = view.Columns().Items(i).grid;
    const TField* field = set.FindField(column.fieldName);
    if (!field) continue;
    const bool handbook = std::any_of(view.LinkedFields().begin(), view.LinkedFields().end(), [&](const auto& entry) {
      auto* kind = dynamic_cast<TDocLinkedFieldInfo*>(entry.second.Get());
      return kind && kind->HasHandbook(column.fieldName);
    });
    // A cell gets a button when a linked field opens a handbook for it or when its field is a
    // classifier, the two cases ShowHandbookOf can serve directly.
    if (handbook || dynamic_cast<const TNamedClsField*>(field)) IncludeOrdinal(column.editStyle, kButtonStyle);
    // Only integer fields with the check box style get the handlers below; 1 is a tick, while null
    // or any other number is not.
    if (!HasOrdinal(column.editStyle, kCheckBoxStyle) || field->DataType() != FieldType::Integer) continue;
    column.ticked = [](TField& checked, int) { return !checked.IsNull() && checked.AsInteger() == 1; };
    column.toggle = [](TField& checked, int, int state, bool) {
      // A browsing set is put into edit first, so that clicking the box changes the row at once.
      // State 1 is stored as 1 and the other states as 0.
      TStaticSet* data = checked.DataSet();
      if (data && data->State() == DataSetState::Browse) data->Edit();
      checked.SetAsInteger(state == 1 ? 1 : 0);
    };
    column.displayText = [](TField&) { return std::string(); };
  }
}

void TaxHierarchical::PrepareDataSet(TSingleViewInfo& view) {
  TStaticSet& set = view.DataSet();
  for (int i = 0; i < set.FieldCount(); ++i) {
    TField& field = set.Fields(i);
    if (field.IsCalculated()) continue;
    // A handler already on the field is left alone, so a repeated call does not stack handlers.
    // One set by an earlier call still refers to the right view, because the views are made once,
    // in the constructor.
    if (!field.OnChange)
      field.OnChange = [this, &view](TField& changed) {
        // A linked field fills its links from its main field, or its main field from an active link.
        for (const auto& [parentName, handler] : view.LinkedFields()) {
          // A change to the main field fills the fields linked to it; a change to a reverse link
          // works the other way and lets the handler find the main field. A handler gets at most
          // one of the two calls.
          if (SameText(handler->GetMainFieldName(), changed.FieldName()))
            handler->FillCurrentRecord(view.DataSet());
          else if (handler->IsReverseLink(changed.FieldName()))
            handler->FieldChanged(view.DataSet(), changed.FieldName());
        }
      };
    if (!field.OnValidate)
      field.OnValidate = [this, &view](TField& checked) {
        for (const auto& [parentName, handler] : view.LinkedFields()) {
          std::string message;
          if (!handler->ValidateField(view.DataSet(), checked.FieldName(), message))
            throw EBaseException(kSender, message, "StdValidate");
        }
        if (dynamic_cast<TNamedClsField*>(&checked) && !IsClassifierValueValid(checked))
          throw EBaseException(kSender, "Неверное значение классификатора.", "StdValidate");
      };
  }
}

void TaxHierarchical::InitializeView(TSingleViewInfo& view) {
  // Initialisation can run this more than once for a view, so the script event may fire each time.
  // Its errors are swallowed: a failing script does not keep the form from opening.
  FireEvent("НаИнициализациюПредставления", {Variant(view.DetailIndex()), Variant(view.InterfaceName()), Variant(1)},
            true);
  // The cells of links that clear a read-only value offer one item, "Очистить".
  for (const auto& [parentName, handler] : view.LinkedFields()) {
    auto* kind = dynamic_cast<TLinkedFieldInfo*>(handler.Get());
    if (!kind) continue;
    for (const auto& link : kind->Links()) {
      if (!link->Has(DocLinkFlags::ClearReadOnly)) continue;
      std::vector<TDocColumn*> columns{view.Columns().FindField(link->fieldName)};
      // An expanded column that inherits from the link's field gets the same item, because its
      // cell stands for that field. A column missing from the view gives null and is skipped
      // below.
      for (int i = 0; i < view.ExpandedColumns().Count(); ++i) {
        const TExpandedColumnInfo& expanded = view.ExpandedColumns().Items(i);
        if (SameText(expanded.inheritColumn, link->fieldName)) columns.push_back(view.Columns().FindField(expanded.name));
      }
      for (TDocColumn* column : columns) {
        if (!column) continue;
        // The list is replaced and not added to, so initialising a view twice still leaves one
        // item. listWhenReadOnly lets it open although the cell itself takes no typing.
        column->grid.pickList = {{kClearItem, 0}};
        column->grid.editStyle |= 1u << kPickListStyle;
        column->grid.listWhenReadOnly = true;
        column->grid.pick = [](TField& field, int) {
          TStaticSet* set = field.DataSet();
          if (set && set->State() == DataSetState::Browse) set->Edit();
          field.Clear();
        };
      }
    }
  }
  view.AddControlResultColumns();
  view.CreateEnums(nullptr);
}

// --- Statements ------------------------------------------------------------------------------

bool TaxHierarchical::ResolveField(const std::string& name, int detailIndex, std::string& value) {
  static constexpr std::string_view kMasterField = "_MasterField";
  static constexpr std::string_view kCaptionPrefix = "_Caption";
  std::string fieldName;
  if (StartsText(kMasterField, name)) {
    int64_t number = 0;
    // For "_MasterField1" the number is 1 and the name comes from the second master field of the
    // view. A missing or negative number, or one past the end of the list, leaves the name
    // unresolved.
    if (!TryStrToInt(std::string_view(name).substr(kMasterField.size()), number) || number < 0) return false;
    TSingleViewInfo& view = detailIndex < 0 ? static_cast<TSingleViewInfo&>(*captionView_) : DetailView(detailIndex);
    if (number >= static_cast<int64_t>(view.MasterFields().size())) return false;
    // If the entry reads "_Caption_ID", the loop removes the nine characters "_Caption_" and "ID"
    // is looked up in the caption's set.
    fieldName = view.MasterFields()[static_cast<size_t>(number)];
    // "_Caption" and the separator after it name the caption's own field.
    while (StartsText(kCaptionPrefix, fieldName) && fieldName.size() > kCaptionPrefix.size())
      fieldName.erase(0, kCaptionPrefix.size() + 1);
  } else if (name.size() > 1 && name[0] == '_') {
    fieldName = name.substr(1);
  } else {
    return false;
  }
  TField* field = ssCaption().FindField(fieldName);
  if (!field) return false;
  // In audit mode a name that leads to an existing caption field yields the caption's ID, whatever
  // that field is.
  value = auditMode_ ? ssCaption().FieldByName("ID").AsString() : field->AsString();
  // An empty InnerNumber counts as unresolved for the detail at index 3, so the caller does not
  // bind an empty text there.
  return !(value.empty() && fieldName == "InnerNumber" && detailIndex == 3);
}

bool TaxHierarchical::ResolveSQLParameter(const std::string& name, std::string& value, int detailIndex) {
  if (SameText(name, "pBudget")) {
    value = "1";
    return true;
  }
  // A false result means the name stays unbound here without an error, which differs from the
  // exception below for a detail's unknown name.
  if (SameText(name, "pURM") || SameText(name, "pParamList")) return false;
  if (SameText(name, "_MasterField0")) {
    // Zero stands in when the view has no master fields or the caption lacks the field. A caption
    // field that exists but is empty is bound as empty text, apart from the InnerNumber case in
    // ResolveField.
    if (!ResolveField(name, detailIndex, value)) value = "0";
    return true;
  }
  // For the caption, other names are skipped without an error. For a detail they must resolve,
  // since a left-over name is treated as an error in the description; IsAudit, compared with case,
  // is the exception.
  if (detailIndex < 0 || name == "IsAudit") return false;
  if (ResolveField(name, detailIndex, value)) return true;
  throw EBaseException(
      kSender, fmt::format("В SQL-запросе для детализации {} остался необработанный параметр \"{}\"", detailIndex, name),
      "ResolveSQLParameter");
}

void TaxHierarchical::BindStatementNames(TSingleViewInfo& view) {
  TStaticSet& set = view.DataSet();
  for (const std::string& statement : set.Script().Statements(StatementSection::PumpData))
    for (const std::string& name : StatementNames(statement)) {
      std::string value;
      if (ResolveSQLParameter(name, value, view.DetailIndex())) set.SetParam(name, value);
    }
}

void TaxHierarchical::OpenCaption() {
  // The names are bound before the base opens the set, since the statements need their values
  // then. The lock cache is cleared last, because its answers belonged to the rows just replaced.
  BindStatementNames(*captionView_);
  TaxMasterDetail::OpenCaption();
  CalcExpandedColumnsOfAll(*captionView_);
  if (captionView_->Locks()) captionView_->Locks()->ClearCache();
}

void TaxHierarchical::CalcExpandedColumnsOfAll(TSingleViewInfo& view) {
  // A set computes its calculated fields after a post only: the rows just read get theirs here.
  if (view.ExpandedColumns().Count() > 0 && view.DataSet().Active()) view.DataSet().CalculateFields();
}

void TaxHierarchical::OpenDetail() {
  // The shown page reads its rows now; the others when they are shown (EnsureDetailLoaded).
  for (int i = 0; i < kDetailPages; ++i) {
    TStaticSet& set = DetailView(i).DataSet();
    if (!DetailTabVisible(i) || set.FieldCount() == 0) continue;
    // A detail with unsaved changes is not marked, since reading it again would drop them.
    if (set.Active() && set.UpdatesPending()) continue;
    detailStale_[static_cast<size_t>(i)] = true;
  }
  EnsureDetailLoaded(ActiveDetailNumber());
}

void TaxHierarchical::EnsureDetailLoaded(int index) {
  // Does nothing for a page that is not due, so it can be called for each page change and each
  // selected row without extra reads. An index outside the pages is ignored too.
  if (index < 0 || index >= kDetailPages || !detailStale_[static_cast<size_t>(index)]) return;
  TDetailViewInfo& view = DetailView(index);
  TStaticSet& set = view.DataSet();
  TStaticSet& caption = ssCaption();
  if (caption.Active() && !caption.IsEmpty()) {
    // Every name is resolved (or refused) before the statements run.
    BindStatementNames(view);
    set.Reopen();
  } else {
    // No caption row: the detail opens empty, its statements not run.
    set.Close();
    // Without a query manager the set has nothing to run its statements with, so Open gives the
    // fields and no rows. The manager is put back at once for the later reads and writes.
    set.SetQueryManager({});
    set.Open();
    set.SetQueryManager(ComPtr<IQueryManager>(&Queries()));
  }
  CalcExpandedColumnsOfAll(view);
  // Due until it read: a refused opening is tried again when the page is shown again.
  detailStale_[static_cast<size_t>(index)] = false;
  if (view.Locks()) view.Locks()->ClearCache();
}

// --- Record life cycle -----------------------------------------------------------------------

void TaxHierarchical::InitPKCaption(TStaticSet& set) {
  // The base fills the key before the defaults are applied, so FillDefaultValues finds it set and
  // leaves it alone.
  TaxMasterDetail::InitPKCaption(set);
  InitNewRecord(*captionView_);
}

void TaxHierarchical::InitPKDetail(TStaticSet& set) {
  TaxMasterDetail::InitPKDetail(set);
  if (TSingleViewInfo* view = ViewOfDataSet(&set)) InitNewRecord(*view);
}

void TaxHierarchical::InitNewRecord(TSingleViewInfo& view) {
  if (&view != captionView_.get()) {
    TStaticSet& set = view.DataSet();
    // Pairs are taken by index, so the master list must be at least as long as the detail list.
    // With masters {"ID"} and details {"DocRef"} the new row's DocRef becomes the caption's ID,
    // copied as text.
    for (size_t i = 0; i < view.DetailFields().size(); ++i) {
      TField* target = set.FindField(view.DetailFields()[i]);
      TField* source = ssCaption().FindField(view.MasterFields()[i]);
      if (target && source) target->SetAsString(source->AsString());
    }
  }
  FillDefaultValues(view, kDefaultOnInit);
}

void TaxHierarchical::FillDefaultValues(TSingleViewInfo& view, int32_t kind) {
  TStaticSet& set = view.DataSet();
  TCoolGrid* grid = GridOfView(view);
  for (const TDefaultValue& value : view.DefaultValues()) {
    if (value.defType != kind) continue;
    TField* field = set.FindField(value.fieldName);
    // Only empty fields are filled, so a value typed by the user or copied from the caption is
    // kept. The same method serves new rows and rows about to be posted; kind picks the entries
    // meant for that moment.
    if (!field || !field->IsNull()) continue;
    if (value.source.empty()) {
      // A column with a default of the user's own keeps it.
      TCoolGridColumn* column = grid ? grid->ColumnByFieldName(value.fieldName) : nullptr;
      if (column && !column->defaultText.empty()) continue;
      field->SetAsString(value.value);
      continue;
    }
    const bool caption = SameText(value.source, "Caption");
    if ((!caption && !SameText(value.source, "GeneralCaption")) || view.LevelList().empty())
      throw EBaseException(kSender, "TaxHierarchical.FillDefaultValues: недопустимый параметр в описании",
                           "FillDefaultValues");
    // "Caption" takes the last entry of LevelList and "GeneralCaption" the first. A default taken
    // from above needs at least one level, which is why an empty list was refused before this
    // line.
    TStaticSet& upper = caption ? *view.LevelList().back() : *view.LevelList().front();
    TField* source = upper.FindField(value.value);
    if (!source)
      throw EBaseException(kSender, "TaxHierarchical.FillDefaultValues: поле \"" + value.value + "\" в заголовке не найдено",
                           "FillDefaultValues");
    field->SetAsString(source->AsString());
  }
}

void TaxHierarchical::BeforeOperation(TSingleViewInfo& view, int action) {
  if (action != SetAction::Post && action != SetAction::Delete) return;
  if (action == SetAction::Post) {
    // Defaults go in first so that the linked fields' BeforePost sees the completed row. The
    // script comes last and its exception is passed on, which lets it object to the post or the
    // deletion.
    FillDefaultValues(view, kDefaultOnPost);
    for (const auto& [parentName, handler] : view.LinkedFields())
      if (auto* kind = dynamic_cast<TDocLinkedFieldInfo*>(handler.Get())) kind->BeforePost(view.DataSet());
  }
  FireEvent("НаОперациюСТаблицейПредставления",
            {Variant(1), Variant(view.DetailIndex()), Variant(action), Variant(view.InterfaceName())}, false);
}

void TaxHierarchical::AfterCaptionOperation(int action) {
  // Scripts hear of opening, posting and clearing only. After a post the caption's own locks are
  // worked out again, and the details' are forgotten because they also depend on the caption row.
  if (action != SetAction::Open && action != SetAction::Post && action != SetAction::Clear) return;
  FireEvent("НаОперациюСТаблицей", {Variant(2), Variant(-1), Variant(action)}, false);
  if (action != SetAction::Post) return;
  if (captionView_->HasLocks()) captionView_->Locks()->RefreshRecord();
  for (auto& view : detailViews_)
    if (view->Locks()) view->Locks()->ClearCache();
}

void TaxHierarchical::FireEvent(const std::string& event, std::vector<Variant> args, bool swallow) {
  ComPtr<IFormScriptEvents> scripts = QueryAs<IFormScriptEvents>(Project());
  // A host without script events makes this method do nothing. With swallow set, a script's
  // standard exception ends here; without it, the caller receives it.
  if (!scripts) return;
  Variant arguments = Variant::MakeArray(std::move(args));
  try {
    scripts->FireEvent(event, arguments);
  } catch (const std::exception&) {
    if (!swallow) throw;
  }
}

// --- Editing rules ---------------------------------------------------------------------------

TSingleViewInfo* TaxHierarchical::ViewOfDataSet(const TStaticSet* set) {
  if (!set) return nullptr;
  if (set == &ssCaption()) return captionView_.get();
  for (auto& view : detailViews_)
    if (&view->DataSet() == set) return view.get();
  return nullptr;
}

TCoolGrid* TaxHierarchical::GridOfView(TSingleViewInfo& view) {
  if (&view == captionView_.get()) return &cgCaptions();
  return view.DetailIndex() >= 0 ? &cgDetail(view.DetailIndex()) : nullptr;
}

bool TaxHierarchical::AccessRight(const std::string& name, bool defaultValue) {
  // A right listed in kAccessList takes its default from there, and the caller's defaultValue
  // counts only for other names. The host is then asked with that default; without a host service
  // the default is the answer.
  for (const auto& [right, value] : kAccessList)
    if (name == right) defaultValue = value;
  ComPtr<IFormAccessRights> rights = QueryAs<IFormAccessRights>(Project());
  return rights ? rights->HasAccessRight(name, defaultValue) : defaultValue;
}

int32_t TaxHierarchical::StateWorkMode() {
  ComPtr<IStateDocControl> control = QueryAs<IStateDocControl>(Project());
  return control ? control->StateWorkMode() : 0;
}

bool TaxHierarchical::CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) {
  // A read-only grid, a hidden column and a column without the editable bit are refused to
  // administrators too.
  if (grid.GetReadOnly() || !column.Visible() || !HasOrdinal(column.description.options, 0)) return false;
  // Administrator mode passes over the base's rule, a deleted caption, record locks and document
  // states.
  if (adminMode_) return true;
  if (!TaxMasterDetail::CanModifyColumn(grid, column)) return false;
  TStaticSet* set = grid.GetActiveDataSet();
  TSingleViewInfo* view = ViewOfDataSet(set);
  if (!view) return true;
  if (view != captionView_.get() && CaptionRowDeleted(ssCaption())) return false;
  if (view->HasLocks() && (RecordLockDate(set) || (Locks(*set, column.FieldName(), kLockEdit) & kLockedFlag)))
    return false;
  if (StateWorkMode() == kStateWorkMode && ColumnLockByState(*set, column.FieldName())) return false;
  return true;
}

std::string TaxHierarchical::EditRefusalHint(TCoolGrid& grid, TCoolGridColumn& column) {
  TStaticSet* set = grid.GetActiveDataSet();
  if (!adminMode_ && set && (Locks(*set, column.FieldName(), kLockEdit) & kLockedFlag)) {
    const TField* field = set->FindField(column.FieldName());
    return "Поле «" + (field ? field->DisplayLabel() : column.FieldName()) + "» заблокировано";
  }
  return TaxMasterDetail::EditRefusalHint(grid, column);
}

bool TaxHierarchical::ColumnLockByState(TStaticSet& set, const std::string& fieldName) {
  TField* stateRef = ssCaption().FindField("DocStateRef");
  ComPtr<IStateDocControl> control = QueryAs<IStateDocControl>(Project());
  TSingleViewInfo* view = ViewOfDataSet(&set);
  if (!stateRef || !control || !view || !set.FindField(fieldName)) return false;
  int32_t state = 0;
  // A document without a state yet: an empty set is judged by the starting state, while a set that
  // already has rows is not locked by state.
  if (stateRef->IsNull()) {
    if (!set.IsEmpty()) return false;
    state = control->BeginState(1);
  } else {
    state = static_cast<int32_t>(stateRef->AsInteger());
  }
  return !control->CanModifyField(fieldName, view->StateNumber(), state);
}

int32_t TaxHierarchical::Locks(TStaticSet& set, const std::string& fieldName, int32_t kind) {
  TSingleViewInfo* view = ViewOfDataSet(&set);
  if (!view || !view->HasLocks() || !set.Active()) return 0;
  TLocksControl& own = *view->Locks();
  // A detail's rows are also locked by the rules of the caption's row that lock its details.
  TStaticSet& caption = ssCaption();
  TLocksControl* upper = view != captionView_.get() && captionView_->HasLocks() && caption.Active() && !caption.IsEmpty()
                             ? captionView_->Locks()
                             : nullptr;
  bool locked = false;
  switch (kind) {
    case kLockEdit:
      // A field of an empty set is not locked by its own rules, as there is no row for them to
      // look at; the caption's rules still apply to an empty detail.
      locked = (!set.IsEmpty() && own.IsFieldLocked(fieldName)) || (upper && upper->IsDetailLocked(0));
      break;
    case kLockDelete:
      locked = (!set.IsEmpty() && own.IsDeleteLocked()) || (upper && upper->IsDetailLocked(kDetailDeleteLock));
      break;
    case kLockInsert:
      locked = own.IsInsertLocked() || (upper && upper->IsDetailLocked(kDetailInsertLock));
      break;
    default:
      break;
  }
  return locked ? kLockedFlag : 0;
}

bool TaxHierarchical::CanInsertRow(TStaticSet& set) {
  if (!TaxMasterDetail::CanInsertRow(set)) return false;
  TSingleViewInfo* view = ViewOfDataSet(&set);
  if (!view || !view->Locks()) return true;
  // StateWorkMode is 0 without a state control, so when stateWork is true control is there and can
  // be used below without a test of its own.
  const bool stateWork = StateWorkMode() == kStateWorkMode;
  ComPtr<IStateDocControl> control = QueryAs<IStateDocControl>(Project());
  // For the caption, a begin state of -1 means that no new document may be started.
  if (view == captionView_.get()) return !stateWork || control->BeginState(1) != -1;
  TStaticSet& caption = ssCaption();
  if (CaptionRowDeleted(caption)) return false;
  TField* stateRef = caption.FindField("DocStateRef");
  if (stateWork && stateRef && caption.Active() && !caption.IsEmpty()) {
    // A document without a state is judged as being in the begin state. Rows may be added to a
    // detail only while the state's kind is 0 or 4.
    const int32_t kind = stateRef->IsNull() ? control->StateKind(control->BeginState(1))
                                            : control->StateKind(static_cast<int32_t>(stateRef->AsInteger()));
    if (kind != 0 && kind != 4) return false;
  }
  return !(Locks(set, {}, kLockInsert) & kLockedFlag);
}

bool TaxHierarchical::CanDeleteRow(TStaticSet& set) {
  if (!TaxMasterDetail::CanDeleteRow(set)) return false;
  TSingleViewInfo* view = ViewOfDataSet(&set);
  if (!view) return true;
  if (view != captionView_.get() && CaptionRowDeleted(ssCaption())) return false;
  return !(Locks(set, {}, kLockDelete) & kLockedFlag);
}

bool TaxHierarchical::RecordLockDate(TStaticSet* set) {
  if (!set) throw EBaseException(kSender, "RecordLockDate. DataSet=nil", "RecordLockDate");
  TField* field = GetLockDateField();
  // Administrators are not held by the lock date, whether or not administrator mode is on.
  if (!field || field->IsNull() || AccessRight(kAdminRight, false)) return false;
  ComPtr<ILockedDates> dates = QueryAs<ILockedDates>(Project());
  // A date value counts days with the time as the fraction, so floor drops the time: 45000.75 is
  // asked about as day 45000.
  return dates && dates->IsLockedDate(static_cast<int32_t>(std::floor(field->AsDateTime())));
}

void TaxHierarchical::miAdminModeClick() {
  adminMode_ = miAdminMode_->isChecked();
  cgCaptions().View()->viewport()->update();
}

bool TaxHierarchical::IsClassifierValueValid(TField& field) {
  auto* classifier = dynamic_cast<TNamedClsField*>(&field);
  const std::string name = classifier ? classifier->ClsName() : std::string();
  // These two classifiers and null values are accepted without asking the host. CheckCode answers
  // 0 for a valid code, and a host without the check accepts every code.
  if (SameText(name, "OKDP") || SameText(name, "TenderObjects") || field.IsNull()) return true;
  ComPtr<IClsCheck> check = QueryAs<IClsCheck>(Project());
  return !check || check->CheckCode(ClassifierKindByName(name), field.AsInteger(), 0) == 0;
}

int32_t TaxHierarchical::ClassifierKindByName(const std::string& name) {
  static const std::pair<const char*, int32_t> kKinds[] = {
      {"OKDP", 55},         {"MeansType", 49},       {"PaySymbolCls", 45},      {"MeasurementCls", 60},
      {"RegionCls", 12},    {"OKATO", 62},           {"FinType", 27},           {"DocTypeCls", 11},
      {"KD", 9},            {"KESR", 7},             {"BuhPaymentCls", 46},     {"PlanDocType", 64},
      {"KVR", 4},           {"PayTypeCls", 43},      {"Error", 51},             {"KFSR", 2},
      {"NotifyTypes", 13},  {"DirectionCls", 69},    {"KCSR", 5},               {"RejectCls", 50},
      {"BuhOperationCls", 71}, {"KVSR", 3},          {"OperationCls", 47},      {"DocTypes", 11},
      {"KESRSubCode", 8},   {"PayDestinationCls", 48}, {"AssignmentKind", 85},  {"Fact", 28},
      {"DocBase", 29},      {"OKPD", 25},            {"FacialAcc_Cls", 41},     {"OKPCLS", 88},
      {"OKPD2", 67}};
  // The lookup ignores case: "okato" gives 62. A name outside the table, the empty one included,
  // gives 255.
  for (const auto& [known, kind] : kKinds)
    if (SameText(name, known)) return kind;
  return 255;
}

// --- Handbooks -------------------------------------------------------------------------------

TSingleViewInfo& TaxHierarchical::CurrentView() {
  if (detailMode_) return DetailView(ActiveDetailNumber());
  return *captionView_;
}

bool TaxHierarchical::StdGridHandBookByCol(TCoolGridColumn& column, TStaticSet& set) {
  TSingleViewInfo* view = ViewOfDataSet(&set);
  return ShowHandbookOf(view ? *view : CurrentView(), set, column.FieldName(), false);
}

bool TaxHierarchical::ShowHandbookOf(TSingleViewInfo& view, TStaticSet& set, const std::string& fieldName,
                                     bool inherited) {
  // The user may change a handbook's records in its dialog (the grids repaint meanwhile): what
  // the colouring kept is dropped once a dialog closes.
  struct TForgetAfterDialog {
    TaxHierarchical& form;
    // Set before a dialog opens, so the destructor drops the kept answers even when the dialog
    // throws or is cancelled.
    bool shown = false;
    ~TForgetAfterDialog() {
      if (shown) form.ForgetAllSourceValues();
    }
  } forget{*this};
  for (const auto& [parentName, handler] : view.LinkedFields()) {
    auto* kind = dynamic_cast<TDocLinkedFieldInfo*>(handler.Get());
    // The first linked field with a handbook for the column takes the click; later handlers and
    // the classifier dialog are not tried.
    if (!kind || !kind->HasHandbook(fieldName)) continue;
    forget.shown = true;
    kind->ShowHandbook(set, fieldName, nullptr);
    if (kind->NeedsWorkplaceRefresh()) NotifyWorkplace();
    return true;
  }
  // An expanded column's button stands for its inherit column's (one step: no chains).
  for (int i = 0; i < view.ExpandedColumns().Count() && !inherited; ++i) {
    const TExpandedColumnInfo& expanded = view.ExpandedColumns().Items(i);
    if (!SameText(expanded.name, fieldName) || expanded.inheritColumn.empty()) continue;
    // The inner call gets inherited = true, which skips this loop: two expanded columns naming
    // each other cannot recurse without end. Whatever the inner call returns, the click counts as
    // handled.
    ShowHandbookOf(view, set, expanded.inheritColumn, true);
    return true;
  }
  auto* classifier = dynamic_cast<TNamedClsField*>(set.FindField(fieldName));
  ComPtr<IClsSelect> select = QueryAs<IClsSelect>(Project());
  if (!classifier || !select) return false;
  Variant chosen;
  forget.shown = true;
  {
    documents::TFocusGuard focus(Project());
    if (select->ShowDialog(ClassifierKindByName(classifier->ClsName()), 0, {}) != kModalOk) return false;
    chosen = select->LastValue();
  }
  // Checked before Edit, so a dialog closed with no value does not put the row into edit.
  if (chosen.IsNullOrEmpty()) return false;
  if (set.State() == DataSetState::Browse) set.Edit();
  classifier->SetAsInteger(chosen.AsInt64());
  return true;
}

void TaxHierarchical::ForgetAllSourceValues() {
  ForgetSourceValues(*captionView_);
  for (auto& view : detailViews_) ForgetSourceValues(*view);
}

void TaxHierarchical::NotifyWorkplace() {
  if (QWidget* window = Window()) window->activateWindow();
  ComPtr<IParamsCollection> params = QueryAs<IParamsCollection>(Project());
  ComPtr<IWorkPlaceNotif> workplace = QueryAs<IWorkPlaceNotif>(params.Get());
  if (!params || !workplace) return;
  // Each BeginUpdate has to meet its EndUpdate; the catch closes the pair when Notify throws and
  // then passes the exception on.
  params->BeginUpdate();
  try {
    workplace->Notify(kHandbookShownNotification);
  } catch (...) {
    params->EndUpdate();
    throw;
  }
  params->EndUpdate();
}

// --- Differences -----------------------------------------------------------------------------

void TaxHierarchical::StdCheckDrawInfo(TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
  // Runs while cells are being drawn, which is why the linked fields keep their answers until
  // ForgetSourceValues drops them.
  TField* field = set.FindField(column.FieldName());
  TSingleViewInfo* view = ViewOfDataSet(&set);
  if (!field || field->IsNull() || !view) return;
  try {
    for (const auto& [parentName, handler] : view->LinkedFields()) {
      auto* kind = dynamic_cast<TDocLinkedFieldInfo*>(handler.Get());
      if (!kind) continue;
      for (const auto& link : kind->Links()) {
        if (!link->Has(DocLinkFlags::ShowDifference) || !SameText(link->fieldName, field->FieldName())) continue;
        std::string found;
        if (kind->SourceValue(set, link->sourceName, found) && !found.empty() && DiffersFromHandbook(*field, found))
          colors.font = kDifferenceColour;
      }
    }
  } catch (const std::exception&) {
    // A handbook that cannot answer leaves the cell as the grid draws it.
  }
}

// --- Hints -----------------------------------------------------------------------------------

std::string TaxHierarchical::LinkedNameHint(TSingleViewInfo& view, TField& field) {
  const std::string name = field.FieldName();
  for (const auto& [parentName, handler] : view.LinkedFields()) {
    auto* kind = dynamic_cast<TLinkedFieldInfo*>(handler.Get());
    if (!kind) continue;
    const TFieldLinkInfo* code = nullptr;
    const TFieldLinkInfo* title = nullptr;
    for (const auto& link : kind->Links()) {
      // For a field "OKPD" the handler must link "OKPDSourceCode" to the field itself and
      // "OKPDName" to some title field, whose text becomes the hint. The first handler having both
      // decides, even if the set lacks the title field.
      if (!code && SameText(link->sourceName, name + "SourceCode") && SameText(link->fieldName, name)) code = link.get();
      if (!title && SameText(link->sourceName, name + "Name")) title = link.get();
    }
    if (!code || !title) continue;
    const TField* titleField = view.DataSet().FindField(title->fieldName);
    return titleField ? titleField->Text() : std::string();
  }
  return {};
}

std::string TaxHierarchical::StdGridHint(TCoolGridColumn& column, TStaticSet& set) {
  TField* field = set.FindField(column.FieldName());
  if (!field) return {};
  std::string hint;
  if (TSingleViewInfo* view = ViewOfDataSet(&set)) {
    TExpandedColumnsList& expanded = view->ExpandedColumns();
    for (int i = 0; i < expanded.Count() && hint.empty(); ++i)
      if (SameText(expanded.Items(i).name, column.FieldName()) && !expanded.Items(i).hintFormat.empty())
        hint = expanded.Items(i).GetHint(view->Columns(), &set);
    auto* classifier = dynamic_cast<TNamedClsField*>(field);
    const std::string clsName = classifier ? classifier->ClsName() : std::string();
    const bool namedByLink = SameText(clsName, "OKDP") || SameText(clsName, "OKPD") || SameText(clsName, "OKPD2") ||
                             SameText(clsName, "OKPCLS");
    if (hint.empty() && classifier && !field->IsNull()) {
      // The four classifiers in namedByLink take their hint from a linked title field in the row,
      // the others from the host by code.
      if (namedByLink) {
        hint = LinkedNameHint(*view, *field);
      } else if (ComPtr<IClsHint> hints = QueryAs<IClsHint>(Project())) {
        hint = hints->CodeHint(field->AsInteger(), ClassifierKindByName(clsName));
      }
    }
    if (!hint.empty()) return WrapText(hint, kHintWidth);
  }
  // What the grid shows without the form.
  if (!column.description.hint || !column.description.hint(*field, hint)) hint = field->DisplayText();
  return hint;
}

// --- Totals and signatures -------------------------------------------------------------------

std::string TaxHierarchical::CalcTotals(TCoolGrid& grid, const std::vector<std::string>& fields, bool withDetail) {
  TStaticSet* set = grid.GetActiveDataSet();
  // Totals need a browsing set with rows, because walking the selection moves the cursor off the
  // current row.
  if (!set || set->State() != DataSetState::Browse || set->IsEmpty())
    throw EBaseException(kSender, "Операция невыполнима в настоящий момент", "CalcTotals");
  TTotals totals(*set, fields);
  std::unique_ptr<TTotals> detailTotals;
  TStaticSet* detail = nullptr;
  // A path with this part sums the first detail page, other documents the second, and each case
  // has its own list of sum fields.
  const bool purchases = GetRegistryPath().find("ЗаявкиНаЗакупку") != std::string::npos;
  if (withDetail) {
    detail = &ssDetail(purchases ? 0 : 1);
    detailTotals = std::make_unique<TTotals>(
        *detail, purchases ? std::vector<std::string>{"AcceptSumma", "SummaYear2", "SummaYear3", "SummaOtherYears"}
                           : std::vector<std::string>{"SUMMA", "SummaYear2", "SummaYear3", "SummaYear4",
                                                      "SummaOtherYears"});
  }
  grid.ForSelection(true, [&](TStaticSet& row) {
    totals.AddCurrent();
    // The cursor on the row has made the row's details due.
    if (!detailTotals || !row.Active()) return;
    // Without this read AddAll would sum the detail rows left from the document before.
    EnsureDetailLoaded(purchases ? 0 : 1);
    if (detail->Active()) detailTotals->AddAll(*detail);
  });
  std::string text = totals.Text() + (detailTotals ? detailTotals->Text() : std::string());
  // The line ends pass through a one-character marker so that those written by the second
  // replacement are not matched again: a line "Сумма = 12.50" ends up followed by " p." and its
  // line end.
  ReplaceTextAll(text, "\r\n", "\x01");
  ReplaceTextAll(text, "\x01", " p.\r\n");
  return fmt::format("Сумма по выделенным документам:\n\r\n\r{}", text);
}

void TaxHierarchical::ShowTotals() {
  const bool caption = !detailMode_;
  TSingleViewInfo& view = CurrentView();
  TCoolGrid& grid = caption ? cgCaptions() : cgDetail(ActiveDetailNumber());
  std::string text;
  TDialogIcon icon = TDialogIcon::Information;
  try {
    // An error becomes the dialog's text with a warning icon, so a click made while a row is being
    // edited explains itself. Detail totals are added only for the caption grid.
    text = CalcTotals(grid, view.TotalFieldNames(), caption);
  } catch (const std::exception& e) {
    text = e.what();
    icon = TDialogIcon::Warning;
  }
  if (ComPtr<IDialogService> dialogs = GetDialogService()) dialogs->Ask({"Итоги", text, icon, dbOK});
}

bool TaxHierarchical::NeedEDS(const std::string& edsAlias, int32_t documentClass) {
  if (Trim(edsAlias).empty() || documentClass == 0) return false;
  try {
    TStaticSet answer;
    Queries().FetchInto(fmt::format("select NeedEDS from DocumentTypes where ID = {}", documentClass), {}, answer);
    answer.First();
    // The answer is yes only when the row's NeedEDS is exactly 1. No row, a null and a failed
    // query all answer no.
    return !answer.IsEmpty() && !answer.Fields(0).IsNull() && answer.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mv
