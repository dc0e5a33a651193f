/*
 * Edits the links of a layer's field descriptions through two small grids laid over a working copy
 * of the layer's rows. Load copies the rows into work_ and derives links_, one row per link;
 * fields_ shows the key, dereference, filter and auto-fill rows of the current link and is rebuilt
 * whenever the cursor moves. The event handlers of both sets write each user edit through to
 * work_, and Save then replays the pending changes of work_ into the layer. The flags loading_,
 * filling_ and quiet_ mute those handlers while the model itself writes, so each such write has to
 * be made under one of them. A row of either grid is tied to its record in work_ by ID alone.
 */
#include "devtools/designer/uLinkEditorModel.h"

#include <algorithm>
#include <map>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {

// Values of "ТипПоля" that this editor tells apart or writes; the first three mark a record as a
// link when it is loaded.
constexpr int kObjectType = 13, kDetailType = 14, kDynamicDetailType = 19, kAppliedType = 21;
constexpr int kLinkRole = 5, kDereferenceRole = 4;
constexpr const char* kLayersHandbook = "Платформа.Слои.ОписанияСлоев";
constexpr const char* kAskDeleteSubordinates = "Удалить существующие подчинённые поля?";

// What a link kind keeps in its own record; -1: the column is cleared.
struct TKindStorage {
  // They go to "ТипПоля", "РольПоля" and "ТипВключения" in this order.
  int fieldType, role, inclusion;
};
// Indexed by link kind, so the order must follow LinkKind and LinkTypeTexts: kind 2, a detail of
// objects, is stored as type 14, role 5, inclusion 1. ReadLinks holds the reverse mapping and has
// to change together with this table.
constexpr TKindStorage kStorage[] = {
    {kObjectType, kLinkRole, 1}, {kDetailType, kLinkRole, 2}, {kDetailType, kLinkRole, 1},
    {kDynamicDetailType, kLinkRole, 2}, {kDynamicDetailType, kLinkRole, 1}, {1, 2, -1},
    {kObjectType, kLinkRole, 3},
};

// A free link is left out because its alias is part of the "Формула" text instead.
bool IsKeptInSubType(int kind) { return kind >= 0 && kind <= 6 && kind != LinkKind::FreeLink; }
// A range test, which holds only while the four detail kinds stay next to each other in LinkKind.
bool IsDetailKind(int kind) { return kind >= LinkKind::DetailElement && kind <= LinkKind::DynamicDetailObject; }
// Details use "ТипРазыменовки" for their filter, so only these two kinds have room there for an
// auto-fill text.
bool HasAutoFill(int kind) { return kind == LinkKind::Object || kind == LinkKind::Owner; }
// Key and dereference rows stand for a record of work_; filter and auto-fill rows are only items
// of the link's texts.
bool IsFieldMatch(int match) { return match == MatchKind::Key || match == MatchKind::Dereference; }

// A column the set does not have reads as an empty string, so callers need no check of their own.
std::string Str(const TStaticSet& set, const char* name) {
  TField* field = set.FindField(name);
  return field ? field->AsString() : std::string();
}
// A missing column and a null both give `missing`. Types, roles and kinds use the default -1 and
// are tested with "< 0"; IDs are read with 0, which GotoWork refuses.
int64_t Int(const TStaticSet& set, const char* name, int64_t missing = -1) {
  TField* field = set.FindField(name);
  return field && !field->IsNull() ? field->AsInteger() : missing;
}
// Null and the empty string count as equal, so writing an empty text over a null column is no
// change and leaves the record unmodified.
bool Differs(const TField& field, const Variant& value) {
  if (value.IsNullOrEmpty() || (value.IsString() && value.AsString().empty())) return !field.IsNull() && !field.AsString().empty();
  return field.IsNull() || field.Value() != value;
}

// Writes the values that differ into the current record of `set`, posting when it had to edit.
void WriteDiffering(TStaticSet& set, const std::vector<std::pair<const char*, Variant>>& values) {
  // A record the caller already has in Edit or Insert stays open for the caller to post. Otherwise
  // Edit comes only with the first real difference, so a call that changes nothing leaves the
  // update status alone and Save passes the record by.
  bool editing = set.State() == DataSetState::Edit || set.State() == DataSetState::Insert;
  const bool opened = !editing;
  for (const auto& [name, value] : values) {
    TField* field = set.FindField(name);
    if (!field || !Differs(*field, value)) continue;
    if (!editing) {
      set.Edit();
      editing = true;
    }
    if (value.IsNullOrEmpty())
      field->Clear();
    else
      field->SetValue(value);
  }
  if (opened && editing) set.Post();
}

// "name=value" items; an item without "=" is the name alone.
std::string ItemsText(const std::vector<std::pair<std::string, std::string>>& items) {
  // The pairs {a, b} and {c, ""} become the items "a=b" and "c"; ReadItems turns them back.
  std::vector<std::string> texts;
  for (const auto& [source, target] : items) texts.push_back(target.empty() ? source : source + "=" + target);
  return CommaText(texts);
}

}  // namespace

// Builds both grids and wires their events. The handlers capture this, so the sets must not
// outlive the model or be moved to another one.
TLinkEditorModel::TLinkEditorModel(ComPtr<ILayersManager> manager, ComPtr<IDialogService> dialogs)
    : manager_(std::move(manager)), dialogs_(std::move(dialogs)) {
  links_.AddField("LinkName", FieldType::String, 255).SetDisplayLabel("Имя");
  links_.AddField("LinkType", FieldType::Integer).SetDisplayLabel("Тип");
  links_.AddField("Alias", FieldType::String, 255).SetDisplayLabel("Алиас");
  links_.AddField("Filter", FieldType::String, 4096);
  links_.AddField("ID", FieldType::Integer);
  links_.AddField("Deref", FieldType::String, 512);
  links_.SetOptions(0);  // a deleted link leaves the grid for good
  links_.Open();
  // The ID of the work_ record the row stands for; null for the filter and auto-fill rows
  // ShowLinkFields builds.
  fields_.AddField("ID", FieldType::Integer);
  fields_.AddField("MatchType", FieldType::Integer).SetDisplayLabel("Тип связи");
  fields_.AddField("TargetField", FieldType::String, 1024).SetDisplayLabel("Поле текущего слоя / значение");
  fields_.AddField("Source", FieldType::String, 2048).SetDisplayLabel("Поле связанного слоя");
  fields_.SetOptions(0);
  fields_.Open();

  // A new link gets its ID before it has a record; PostLink later appends the record under this
  // same ID. During loading the ID comes from the record.
  links_.OnNewRecord = [this](TStaticSet& set) {
    if (!loading_ && !quiet_) set.FieldByName("ID").SetAsInteger(NextTempID());
  };
  // Once the row is gone the cursor stands elsewhere, so the link's ID and those of its field
  // records are noted before the deletion.
  links_.BeforeAction = [this](TStaticSet&, int action) {
    if (action != SetAction::Delete || loading_ || quiet_) return;
    deletingLink_ = CurrentLinkID();
    deletingLinkFields_ = KeyAndDereferenceRecords();
  };
  // After Insert the row is not in Browse, so ShowLinkFields merely empties fields_ and drops the
  // layer of the previous link. After Post the row goes to work_, after Delete its records are
  // removed, and a cursor move shows the fields of the link now current.
  links_.AfterAction = [this](TStaticSet&, int action) {
    if (loading_ || quiet_) return;
    if (action == SetAction::Insert) ShowLinkFields();
    if (action == SetAction::Post) PostLink();
    if (action == SetAction::Delete) DeleteLink(deletingLink_, deletingLinkFields_);
    if (action == SetAction::CursorMove) ShowLinkFields();
  };
  // By the time of AfterAction the set no longer tells an insert from an edit, and a deleted row
  // can no longer be read, so both facts are kept here. A filter or auto-fill row notes 0 and thus
  // takes no record with it.
  fields_.BeforeAction = [this](TStaticSet& set, int action) {
    if (filling_ || quiet_) return;
    if (action == SetAction::Post) postingInsert_ = set.State() == DataSetState::Insert;
    if (action == SetAction::Delete) {
      const bool fieldRow = IsFieldMatch(static_cast<int>(Int(set, "MatchType")));
      deletingFieldRecord_ = fieldRow ? Int(set, "ID", 0) : 0;
    }
  };
  fields_.AfterAction = [this](TStaticSet&, int action) {
    if (filling_ || quiet_) return;
    if (action == SetAction::Post) FieldRowPosted(postingInsert_);
    if (action == SetAction::Delete) FieldRowDeleted();
  };
  // Fires on assignment, before the row is posted, so work_ already changes while the fields row
  // is still being edited.
  fields_.FieldByName("TargetField").OnChange = [this](TField&) {
    if (!filling_ && !quiet_) FieldTargetChanged();
  };
  fields_.FieldByName("Source").OnChange = [this](TField&) {
    if (!filling_ && !quiet_) FieldSourceChanged();
  };
}

TLinkEditorModel::~TLinkEditorModel() = default;

// The position in this list is the stored "LinkType", so new texts may not be put between the old
// ones without changing LinkKind and kStorage.
const std::vector<std::string>& TLinkEditorModel::LinkTypeTexts() {
  static const std::vector<std::string> texts = {"Объект",
                                                 "Детализация [элемент]",
                                                 "Детализация [объект]",
                                                 "Динамическая детализация [элемент]",
                                                 "Динамическая детализация [объект]",
                                                 "Свободная ссылка",
                                                 "Владелец"};
  return texts;
}

// Here too the position is the stored value: ChooseMatchType writes the index straight into
// "MatchType".
const std::vector<std::string>& TLinkEditorModel::MatchTypeTexts() {
  static const std::vector<std::string> texts = {"Ключ", "Разыменовка", "Фильтр", "Автопростановка"};
  return texts;
}

// Null gives an empty text, and a number outside the list is shown as itself: with the seven link
// texts, 2 gives "Детализация [объект]" and 9 gives "9".
std::string TLinkEditorModel::TypeText(const Variant& value, const std::vector<std::string>& pickList) {
  if (value.IsNullOrEmpty()) return {};
  const int64_t index = value.AsInt64();
  if (index >= 0 && index < static_cast<int64_t>(pickList.size())) return pickList[static_cast<size_t>(index)];
  return std::to_string(index);
}

// --- loading -------------------------------------------------------------------------------

void TLinkEditorModel::Load(ILayer& layer) {
  // The layer is held until the next Load, because Save writes into its data.
  layer_ = ComPtr<ILayer>(&layer);
  FillAliasPickList();
  TStaticSet& data = *layer.GetData();
  // The columns are created on the first load only; later loads just empty the set and refill it.
  if (!workCreated_) CreateWorkingCopy(data);
  work_.Close();
  work_.Open();
  {
    // The layer's own view is set aside so that a filter on it does not hide rows from the copy,
    // and is put back on both the normal and the failing path. The copied rows start as
    // Unmodified, so any other status in work_ later means a change made here.
    data.PushView();
    data.ResetView(ViewReset::All);
    try {
      work_.PumpData(data, UpdateStatus::Unmodified);
    } catch (...) {
      data.PopView();
      throw;
    }
    data.PopView();
  }
  // Without this flag every row ReadLinks appends would get a temporary ID and be written back by
  // PostLink.
  loading_ = true;
  links_.Close();
  links_.Open();
  fields_.Close();
  fields_.Open();
  linked_.Reset();
  // Temporary IDs may start over, since the records that carried the earlier ones went with the
  // old copy.
  nextTempID_ = 1;
  try {
    ReadLinks();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  // Cursor moves were ignored during loading, so the fields of the first link have to be shown
  // explicitly.
  if (!links_.IsEmpty()) {
    links_.First();
    ShowLinkFields();
  }
}

void TLinkEditorModel::CreateWorkingCopy(TStaticSet& data) {
  work_.AssignFields(data);
  // Two columns the layer does not have: the link kind last written to the record, and the ID
  // under which Save stored it. Save goes through the columns of the layer's data, so neither
  // reaches the layer.
  work_.AddField("$edtLinkType", FieldType::Integer);
  work_.AddField("NewID", FieldType::Integer);
  for (int i = 0; i < work_.FieldCount(); ++i) {
    // Records are posted half filled, with only an ID and perhaps a name, and the ID itself is
    // assigned, which required or read-only columns would prevent.
    work_.Fields(i).SetRequired(false);
    work_.Fields(i).SetReadOnly(false);
  }
  workCreated_ = true;
}

void TLinkEditorModel::FillAliasPickList() {
  // The flag is set before the attempt, so a handbook that cannot be created is not tried again on
  // the next load.
  if (aliasesFilled_) return;
  aliasesFilled_ = true;
  // Without the layers handbook (a database that does not describe its layers as a layer) the
  // alias column is typed in by hand.
  ComPtr<ILayer> handbook;
  try {
    handbook = CreateObjectAs<ILayer>(kLayersHandbook);
  } catch (const std::exception&) {
    return;
  }
  if (!handbook) return;
  handbook->Open(nullptr, false);
  TStaticSet& rows = *handbook->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) aliases_.push_back(rows.FieldByName("АлиасСлоя").AsString());
}

// One links row per link record of the copy.
void TLinkEditorModel::ReadLinks() {
  // The guard gives work_ its former view back on leaving, also when an exception passes through.
  TViewGuard view(work_);
  // A free link has no type of its own and is known by a formula starting with "@" together with
  // the handler "LayerData"; the other kinds are known by their type.
  work_.SetFilter("((Формула LIKE \"@%\") AND (ОбработчикРазыменовок=\"LayerData\")) OR (ТипПоля in [" +
                  std::to_string(kObjectType) + "," + std::to_string(kDetailType) + "," +
                  std::to_string(kDynamicDetailType) + "])");
  work_.SetFiltered(true);
  for (work_.First(); !work_.Eof(); work_.Next()) {
    const std::string name = Str(work_, "ИмяПоля");
    const int64_t type = Int(work_, "ТипПоля"), inclusion = Int(work_, "ТипВключения");
    // Stays null when the inclusion fits no kind. The link is still listed after the warning, but
    // CurrentKind gives -1 for it, and PostLink then writes just its name and an empty caption.
    Variant kind;
    std::string alias, filter, deref;
    // The type is tested first, so a record of type 13 whose formula starts with "@" is read as an
    // object or owner link, with the formula as its filter.
    if (type == kObjectType) {
      if (inclusion == 1 || inclusion == 3)
        kind = Variant(inclusion == 1 ? LinkKind::Object : LinkKind::Owner);
      else
        Show("Предупреждение", "Неправильный тип включения у записи слоя " + name, static_cast<int>(TDialogIcon::Warning));
      alias = Str(work_, "ИмяСубТипа");
      filter = Str(work_, "Формула");
      if (filter.starts_with("@")) filter.erase(0, 1);
      deref = Str(work_, "ТипРазыменовки");
    } else if (type == kDetailType || type == kDynamicDetailType) {
      if (inclusion == 1 || inclusion == 2) {
        const bool element = inclusion == 2;
        const int detailKind = type == kDetailType ? (element ? LinkKind::DetailElement : LinkKind::DetailObject)
                                                   : (element ? LinkKind::DynamicDetailElement : LinkKind::DynamicDetailObject);
        kind = Variant(detailKind);
        // Written straight into the record, without Edit and Post, as noting the kind is no change
        // by the user.
        work_.SectorByName("$edtLinkType").SetInteger(work_.CurrentRecord(), detailKind);
      } else {
        Show("Предупреждение", "Неправильный тип включения у детализации " + name, static_cast<int>(TDialogIcon::Warning));
      }
      alias = Str(work_, "ИмяСубТипа");
      // Details keep the filter in "ТипРазыменовки", where object and owner links keep the
      // auto-fill text.
      filter = Str(work_, "ТипРазыменовки");
    } else {
      kind = Variant(LinkKind::FreeLink);
      std::string text = Str(work_, "Формула");
      if (text.starts_with("@")) text.erase(0, 1);
      // "@Склад:Код=КодТовара" gives the alias "Склад" and the filter "Код=КодТовара". Only the
      // first colon separates, and without one the whole text is the alias and the filter stays
      // empty.
      const size_t colon = text.find(':');
      alias = Trim(text.substr(0, colon));
      if (colon != std::string::npos) filter = text.substr(colon + 1);
    }
    links_.Append();
    // This shared ID is what later leads from the links row back to its record.
    links_.FieldByName("ID").SetValue(work_.FieldByName("ID").Value());
    links_.FieldByName("LinkName").SetAsString(name);
    links_.FieldByName("LinkType").SetValue(kind);
    links_.FieldByName("Alias").SetAsString(alias);
    links_.FieldByName("Filter").SetAsString(filter);
    if (!deref.empty()) links_.FieldByName("Deref").SetAsString(deref);
    links_.Post();
  }
}

// --- showing a link's fields -----------------------------------------------------------------

void TLinkEditorModel::ShowLinkFields() {
  // Rebuilds fields_ for the current link. The old rows are dropped first in any case, so the
  // early return below leaves an empty grid and not the fields of another link.
  filling_ = true;
  fields_.Close();
  fields_.Open();
  filling_ = false;
  linked_.Reset();
  sources_.clear();
  // A row still being inserted or edited has no settled alias or kind yet; its fields follow when
  // it is posted or the cursor moves.
  if (links_.IsEmpty() || links_.State() != DataSetState::Browse || links_.FieldByName("ID").IsNull()) return;
  const std::string alias = links_.FieldByName("Alias").AsString();
  OpenLinkedLayer(alias);
  // The row takes over the linked layer's own spelling of the alias. It is written quietly, as an
  // ordinary post would run PostLink in the middle of this rebuild.
  if (linked_) {
    const std::string own = linked_->GetDescription()->Get_Alias();
    if (own != alias) WriteQuietly(links_, [&] { links_.FieldByName("Alias").SetAsString(own); });
  }
  // Needs linked_ and the current kind, so it has to follow OpenLinkedLayer.
  FillFieldPickLists();
  const int64_t id = CurrentLinkID();
  const int kind = CurrentKind();
  filling_ = true;
  try {
    TPositionGuard position(work_);
    for (work_.First(); !work_.Eof(); work_.Next()) {
      // The record of a free link is a field too and can be one of the link's own key or
      // dereference fields, although it does not name itself as its main field.
      const bool own = kind == LinkKind::FreeLink && Int(work_, "ID", 0) == id;
      if (Int(work_, "ГлавноеПолеИД", 0) != id && !own) continue;
      const int64_t role = Int(work_, "РольПоля");
      // Role 4 makes a dereference row, 1 or 2 a key row. Records with another role, such as a
      // link that hangs on this one, are not shown.
      int match = -1;
      if (role == kDereferenceRole) match = MatchKind::Dereference;
      if (role == 1 || role == 2) match = MatchKind::Key;
      if (match < 0) continue;
      fields_.Append();
      fields_.FieldByName("ID").SetValue(work_.FieldByName("ID").Value());
      fields_.FieldByName("MatchType").SetAsInteger(match);
      fields_.FieldByName("TargetField").SetAsString(Str(work_, "ИмяПоля"));
      fields_.FieldByName("Source").SetAsString(Str(work_, "ТипРазыменовки"));
      fields_.Post();
      // The row was only just appended, so its own status says nothing; it shows the pending state
      // of its record instead.
      fields_.SetUpdateStatus(work_.GetUpdateStatus());
    }
    // "a=b" gives source a and target b. A lone "a" leaves the target of a filter row empty but
    // fills both cells of an auto-fill row, so RebuildLinkTexts writes it back as "a=a".
    const auto addItems = [&](const std::string& text, int match) {
      for (const TItem& item : ReadItems(text)) {
        fields_.Append();
        fields_.FieldByName("MatchType").SetAsInteger(match);
        fields_.FieldByName("Source").SetAsString(item.source);
        const bool alone = item.target.empty();
        if (!alone || match == MatchKind::AutoFill)
          fields_.FieldByName("TargetField").SetAsString(alone ? item.source : item.target);
        fields_.Post();
      }
    };
    addItems(links_.FieldByName("Filter").AsString(), MatchKind::Filter);
    addItems(links_.FieldByName("Deref").AsString(), MatchKind::AutoFill);
  } catch (...) {
    filling_ = false;
    throw;
  }
  filling_ = false;
  fields_.First();
}

// An empty or unknown alias leaves linked_ empty without a message. A layer that fails to be
// created is reported, not thrown, so the link can still be edited, only without source names to
// pick from.
void TLinkEditorModel::OpenLinkedLayer(const std::string& alias) {
  linked_.Reset();
  if (alias.empty() || !manager_ || !manager_->LayerExists(alias)) return;
  try {
    linked_ = manager_->CreateLayer(Variant(alias));
  } catch (const std::exception& e) {
    linked_.Reset();
    Show("Ошибка", "Ошибка при создании слоя " + alias + ":\n" + e.what(), static_cast<int>(TDialogIcon::Error));
  }
}

void TLinkEditorModel::FillFieldPickLists() {
  sources_.clear();
  targets_.clear();
  if (linked_) {
    TStaticSet& fields = linked_->GetDescription()->Fields()->Data();
    const bool withReferences = IsDetailKind(CurrentKind());
    for (RecBuf record : fields.VisibleRecords()) {
      const int64_t role = fields.SectorByName("FieldRole").AsInteger(record);
      const int64_t type = fields.SectorByName("FieldType").AsInteger(record);
      // Roles 1 to 3 are offered for every kind; a reference field with role 5 is offered only to
      // a detail.
      if ((role >= 1 && role <= 3) || (withReferences && type == kObjectType))
        sources_.push_back(fields.SectorByName("FieldName").AsString(record));
    }
    std::sort(sources_.begin(), sources_.end());
  }
  // Targets are this layer's fields except the links themselves. A null role passes, so a field
  // just made by typing its name can be picked again. Reading by record leaves the cursor of work_
  // in place.
  const TSector role = work_.SectorByName("РольПоля"), name = work_.SectorByName("ИмяПоля");
  for (RecBuf record : work_.VisibleRecords())
    if (role.IsNull(record) || role.AsInteger(record) != kLinkRole) targets_.push_back(name.AsString(record));
  std::sort(targets_.begin(), targets_.end());
}

// --- links ---------------------------------------------------------------------------------

void TLinkEditorModel::PostLink() {
  // Writes the current links row into its record in work_. It runs after each user post of links_
  // and at the end of RebuildLinkTexts, so repeating it must do no harm: the columns that depend
  // on the kind are set only when the kind changes, and WriteDiffering skips equal values.
  const int64_t id = CurrentLinkID();
  const int kind = CurrentKind();
  const std::string alias = links_.FieldByName("Alias").AsString();
  bool linkedChanged = false;
  if (!alias.empty() && (!linked_ || !SameText(linked_->GetDescription()->Get_Alias(), alias))) {
    OpenLinkedLayer(alias);
    linkedChanged = true;
    if (HasAutoFill(kind)) {
      // The subordinate fields belonged to the previously linked layer. "Yes" deletes their
      // records and empties the grid, filter and auto-fill rows included; "no" keeps the rows, and
      // then no key fields are added either, because only an empty grid is filled.
      if (!fields_.IsEmpty() && Confirm(kAskDeleteSubordinates)) {
        for (int64_t record : KeyAndDereferenceRecords())
          if (GotoWork(record)) work_.Delete();
        filling_ = true;
        fields_.Close();
        fields_.Open();
        filling_ = false;
      }
      if (fields_.IsEmpty()) AddLinkedLayerKeyFields();
    }
  } else if (alias.empty() && linked_) {
    linked_.Reset();
    linkedChanged = true;
  }
  const std::string name = links_.FieldByName("LinkName").AsString();
  // The steps above move the cursor of work_, so the link's record is sought only now. A new link
  // has none yet and gets one under the ID its row already carries.
  if (!GotoWork(id)) {
    work_.Append();
    work_.FieldByName("ID").SetAsInteger(id);
    work_.Post();
  }
  std::vector<std::pair<const char*, Variant>> values = {{"ИмяПоля", Variant(name)}};
  // A caption that is already there survives a renaming of the link.
  if (Str(work_, "НазваниеКолонки").empty()) values.push_back({"НазваниеКолонки", Variant(name)});
  // The stored kind reads as -1 until it is noted, so a new object link passes here and gets type
  // 13, role 5, inclusion 1. Later posts with the same kind leave these columns as they are.
  if (kind >= 0 && kind <= 6 && Int(work_, "$edtLinkType") != kind) {
    const TKindStorage& storage = kStorage[kind];
    if (kind == LinkKind::FreeLink) {
      // A free link is at the same time an ordinary field, so a type and role already set are
      // kept; only missing ones become 1 and 2.
      if (Int(work_, "ТипПоля") < 0) values.push_back({"ТипПоля", Variant(storage.fieldType)});
      if (Int(work_, "РольПоля") < 0) values.push_back({"РольПоля", Variant(storage.role)});
      values.push_back({"ТипВключения", Variant::Null()});
      values.push_back({"ОбработчикРазыменовок", Variant("LayerData")});
    } else {
      values.push_back({"ТипПоля", Variant(storage.fieldType)});
      values.push_back({"РольПоля", Variant(storage.role)});
      values.push_back({"ТипВключения", Variant(storage.inclusion)});
      values.push_back({"ОбработчикРазыменовок", Variant::Null()});
      // The filter of a detail goes to "ТипРазыменовки", so a formula left from another kind must
      // not remain.
      if (IsDetailKind(kind)) values.push_back({"Формула", Variant::Null()});
    }
  }
  if (kind >= 0 && kind <= 6) values.push_back({"$edtLinkType", Variant(kind)});
  // Each kind stores its texts where ReadLinks looks for them. The filter "a=b" becomes "@a=b" in
  // the formula of an object or owner link, "@X:a=b" for a free link to X, and plain "a=b" in
  // "ТипРазыменовки" of a detail.
  const std::string filter = links_.FieldByName("Filter").AsString();
  if (IsKeptInSubType(kind)) values.push_back({"ИмяСубТипа", Variant(alias)});
  if (kind == LinkKind::FreeLink) values.push_back({"Формула", Variant("@" + alias + (filter.empty() ? "" : ":" + filter))});
  if (HasAutoFill(kind)) {
    values.push_back({"Формула", filter.empty() ? Variant::Null() : Variant("@" + filter)});
    values.push_back({"ТипРазыменовки", Variant(links_.FieldByName("Deref").AsString())});
  }
  if (IsDetailKind(kind)) values.push_back({"ТипРазыменовки", Variant(filter)});
  WriteDiffering(work_, values);
  if (linkedChanged) FillFieldPickLists();
}

// Works from the IDs noted before the row vanished. The link's own record goes without a question,
// its fields only on "yes". Each record is sought anew, and one already gone is skipped, as when a
// free link's own record is also among its fields.
void TLinkEditorModel::DeleteLink(int64_t id, const std::vector<int64_t>& fieldRecords) {
  if (GotoWork(id)) work_.Delete();
  if (!fieldRecords.empty() && Confirm(kAskDeleteSubordinates))
    for (int64_t record : fieldRecords)
      if (GotoWork(record)) work_.Delete();
  ShowLinkFields();
}

// The index is a position in LinkTypeTexts. Posting at once runs PostLink, so the record takes the
// new kind without waiting for the user to leave the row.
void TLinkEditorModel::ChooseLinkType(int index) {
  if (links_.State() == DataSetState::Browse) links_.Edit();
  links_.FieldByName("LinkType").SetAsInteger(index);
  links_.Post();
}

// The post runs FieldRowPosted, which adjusts the role of the field record and the link's texts to
// the new match type.
void TLinkEditorModel::ChooseMatchType(int index) {
  if (fields_.State() == DataSetState::Browse) fields_.Edit();
  fields_.FieldByName("MatchType").SetAsInteger(index);
  fields_.Post();
}

// --- the fields of a link --------------------------------------------------------------------

bool TLinkEditorModel::TargetLocked() {
  // True for the row that stands for the free link's own record, recognised by the target being
  // the link's name.
  return CurrentKind() == LinkKind::FreeLink && !fields_.IsEmpty() &&
         SameText(fields_.FieldByName("TargetField").AsString(), links_.FieldByName("LinkName").AsString());
}

void TLinkEditorModel::FieldTargetChanged() {
  // Ties the row to the field named in the target cell. For a row on record 10, typing the name of
  // record 20 attaches 20 to the link, detaches 10 and moves the row to 20; typing a name no
  // record has renames record 10.
  const int match = static_cast<int>(Int(fields_, "MatchType"));
  const std::string target = fields_.FieldByName("TargetField").AsString();
  const int64_t rowId = Int(fields_, "ID", 0);
  if (IsFieldMatch(match) && !target.empty()) {
    int64_t tied = 0;
    if (GotoWorkByName(target)) {
      tied = Int(work_, "ID", 0);
      // When the user will not take the field from its other link, the whole edit of the row is
      // dropped and no record has been changed.
      if (!AttachField(tied, false)) {
        fields_.Cancel();
        return;
      }
    } else if (rowId == 0) {
      tied = NewWorkRecord(target);
      AttachField(tied, false);
    }
    // Comes after the new field is attached, so a refused takeover leaves the old field in the
    // link.
    if (rowId != 0 && tied != 0 && rowId != tied) DetachField(rowId);
  }
  // An emptied target only unties the row; the record it pointed at stays in work_.
  if (target.empty()) {
    fields_.FieldByName("ID").Clear();
    return;
  }
  int64_t tied = 0;
  // Sought again by name, because a record made a moment ago must be found here and not created
  // twice.
  if (GotoWorkByName(target))
    tied = Int(work_, "ID", 0);
  else if (rowId != 0 && GotoWork(rowId)) {
    WriteDiffering(work_, {{"ИмяПоля", Variant(target)}});
    tied = rowId;
  } else {
    tied = NewWorkRecord(target);
  }
  quiet_ = true;
  fields_.FieldByName("ID").SetAsInteger(tied);
  quiet_ = false;
  const std::string source = fields_.FieldByName("Source").AsString();
  // Only a record without a type takes its properties from the source field; one already described
  // keeps them.
  if (GotoWork(tied) && Int(work_, "ТипПоля") < 0 && !source.empty()) ApplySourceRules(tied, source);
}

void TLinkEditorModel::FieldSourceChanged() {
  const int64_t rowId = Int(fields_, "ID", 0);
  const std::string source = fields_.FieldByName("Source").AsString();
  // A row without a record has nowhere to keep the source yet; it is taken from the cell once a
  // target is typed and a record attached or made.
  if (rowId == 0 || source.empty()) return;
  if (IsFieldMatch(static_cast<int>(Int(fields_, "MatchType"))) && GotoWork(rowId))
    WriteDiffering(work_, {{"ТипРазыменовки", Variant(source)}});
  ApplySourceRules(rowId, source);
}

// A field record takes what the linked layer's field `source` says of it.
void TLinkEditorModel::ApplySourceRules(int64_t fieldId, const std::string& source) {
  // Copies caption, enumeration and type from the linked layer's field into the record,
  // overwriting what was there. With no such field, a record that has no type gets type 1 and the
  // source text as its caption, and one with a type is left alone.
  if (!GotoWork(fieldId)) return;
  TStaticSet* linkedFields = linked_ ? &linked_->GetDescription()->Fields()->Data() : nullptr;
  if (linkedFields && linkedFields->Locate("FieldName", Variant(source), {.caseInsensitive = true})) {
    const TStaticSet& f = *linkedFields;
    std::vector<std::pair<const char*, Variant>> values = {
        {"НазваниеКолонки", Variant(Str(f, "DISPLAYLABEL"))},
        {"ПеречислениеИД", f.FieldByName("ENUMREF").Value()}};
    // The lowest flag bit decides: flags 3 give type 21 with the applied type's reference, flags 2
    // give the field's own type, size and mask.
    if ((Int(f, "FieldFlags", 0) & 1) != 0) {
      values.push_back({"ТипПоля", Variant(kAppliedType)});
      values.push_back({"ПрикладнойТипИД", f.FieldByName("FIELDTYPEREF").Value()});
    } else {
      values.push_back({"ТипПоля", f.FieldByName("FieldType").Value()});
      values.push_back({"РазмерПоля", f.FieldByName("FIELDSIZE").Value()});
      values.push_back({"Маска", f.FieldByName("MASK").Value()});
    }
    WriteDiffering(work_, values);
  } else if (Int(work_, "ТипПоля") < 0) {
    WriteDiffering(work_, {{"ТипПоля", Variant(1)}, {"НазваниеКолонки", Variant(source)}});
  }
}

// Ties the field record to the current link; a field of another link is taken over only when
// the user agrees. The link's own record (a free link's) instead loses its main field.
bool TLinkEditorModel::AttachField(int64_t fieldId, bool askWithMark) {
  // Returns false only when the record does not exist or the user refuses, and in both cases
  // nothing has been written.
  const int64_t linkId = CurrentLinkID();
  if (!GotoWork(fieldId)) return false;
  // A record cannot be its own main field, so the reference is cleared and its source is not
  // stored.
  if (fieldId == linkId) {
    WriteDiffering(work_, {{"ГлавноеПолеИД", Variant::Null()}});
    return true;
  }
  const int64_t main = Int(work_, "ГлавноеПолеИД", 0);
  // `askWithMark` changes nothing but the question mark at the end of the text. A field with no
  // main field, or already tied to this link, is taken without asking.
  if (main != 0 && main != linkId &&
      !Confirm("Для поля " + Str(work_, "ИмяПоля") + " уже задано другое главное поле. Заменить" + (askWithMark ? "?" : "")))
    return false;
  // Sought again after the dialog, so the write lands on this record wherever work_ stands by
  // then.
  GotoWork(fieldId);
  WriteDiffering(work_, {{"ГлавноеПолеИД", Variant(linkId)},
                         {"ГлавноеПолеИмя", Variant(links_.FieldByName("LinkName").AsString())},
                         {"ТипРазыменовки", Variant(fields_.FieldByName("Source").AsString())}});
  return true;
}

// A field no longer in the link: a new one goes, a stored one keeps only its main field cleared.
void TLinkEditorModel::DetachField(int64_t fieldId) {
  // An inserted record exists only in the copy and can be deleted without trace. Deleting a stored
  // one would make Save delete the layer's row, so only the reference is removed.
  if (!GotoWork(fieldId)) return;
  if (work_.GetUpdateStatus() == UpdateStatus::Inserted)
    work_.Delete();
  else
    WriteDiffering(work_, {{"ГлавноеПолеИД", Variant::Null()}});
}

// Brings work_ in line with the posted row: first the tie to a record, then the role, then the
// link's texts, and last the status shown in the grid.
void TLinkEditorModel::FieldRowPosted(bool inserted) {
  const int match = static_cast<int>(Int(fields_, "MatchType"));
  int64_t rowId = Int(fields_, "ID", 0);
  const std::string target = fields_.FieldByName("TargetField").AsString();
  // An inserted row may have got its target before its match type. FieldTargetChanged could not
  // attach the field then, so it is done here.
  if (IsFieldMatch(match) && inserted && !target.empty()) {
    if (rowId == 0 && !GotoWorkByName(target)) rowId = NewWorkRecord(target);
    // Relies on GotoWorkByName in the line above having left work_ on the record it found.
    if (rowId == 0) rowId = Int(work_, "ID", 0);
    if (!AttachField(rowId, true)) {
      // After a refusal the row stays without match type and ID, so it adds nothing to the texts.
      // With rowId at 0 the role step below is skipped as well.
      WriteQuietly(fields_, [&] {
        fields_.FieldByName("MatchType").Clear();
        fields_.FieldByName("ID").Clear();
      });
      rowId = 0;
    } else {
      // An ordinary post would enter this method again.
      WriteQuietly(fields_, [&] { fields_.FieldByName("ID").SetAsInteger(rowId); });
    }
  }
  if (rowId != 0 && GotoWork(rowId)) {
    // A key field may have role 1 or 2 and keeps the one it has: 2 stays 2, while a former
    // dereference with role 4 becomes 1. A filter row has no field record, so the one its ID
    // points at is let go.
    const int64_t role = Int(work_, "РольПоля");
    if (match == MatchKind::Dereference) WriteDiffering(work_, {{"РольПоля", Variant(kDereferenceRole)}});
    if (match == MatchKind::Key && role != 1 && role != 2) WriteDiffering(work_, {{"РольПоля", Variant(1)}});
    if (match == MatchKind::Filter) DetachField(rowId);
  }
  RebuildLinkTexts();
  TakeFieldRecordStatus();
}

// The current fields row shows the pending change of its field record; a row of a filter or
// auto-fill item, or one tied to no record, shows none.
void TLinkEditorModel::TakeFieldRecordStatus() {
  // A row that is still being edited is left alone; its status is taken after the post.
  if (fields_.IsEmpty() || fields_.State() != DataSetState::Browse) return;
  const bool fieldRow = IsFieldMatch(static_cast<int>(Int(fields_, "MatchType")));
  const UpdateStatus status =
      fieldRow && GotoWork(Int(fields_, "ID", 0)) ? work_.GetUpdateStatus() : UpdateStatus::Unmodified;
  if (fields_.GetUpdateStatus() != status) fields_.SetUpdateStatus(status);
}

void TLinkEditorModel::FieldRowDeleted() {
  // The noted ID is 0 for a filter or auto-fill row, whose deletion changes only the texts. It is
  // reset so that it cannot be used for a later deletion.
  if (deletingFieldRecord_ != 0 && GotoWork(deletingFieldRecord_)) work_.Delete();
  deletingFieldRecord_ = 0;
  RebuildLinkTexts();
}

// The link's filter and auto-fill texts from the rows; a later row with the same source
// replaces an earlier one. Then the link row's own rules run again.
void TLinkEditorModel::RebuildLinkTexts() {
  std::vector<std::pair<std::string, std::string>> filter, deref;
  // Replaces in place, so the order of first appearance is kept: the rows a=b, c=d, a=e give
  // "a=e,c=d".
  const auto put = [](auto& items, const std::string& source, const std::string& target) {
    for (auto& item : items)
      if (item.first == source) {
        item.second = target;
        return;
      }
    items.emplace_back(source, target);
  };
  const TSector match = fields_.SectorByName("MatchType"), source = fields_.SectorByName("Source"),
                target = fields_.SectorByName("TargetField");
  for (RecBuf record : fields_.VisibleRecords()) {
    // A row without a match type belongs to neither text.
    if (match.IsNull(record)) continue;
    if (match.AsInteger(record) == MatchKind::Filter) put(filter, source.AsString(record), target.AsString(record));
    if (match.AsInteger(record) == MatchKind::AutoFill) put(deref, source.AsString(record), target.AsString(record));
  }
  const int kind = CurrentKind();
  std::string filterText = ItemsText(filter);
  // An object link separates its filter items with ";", so "a=b,c=d" is stored as "a=b;c=d";
  // ReadItems accepts both.
  if (kind == LinkKind::Object) std::replace(filterText.begin(), filterText.end(), ',', ';');
  const std::string derefText = HasAutoFill(kind) ? ItemsText(deref) : std::string();
  if (links_.IsEmpty()) return;
  // Written quietly so that PostLink runs once, by the call below, and not also from the post of
  // the row.
  WriteQuietly(links_, [&] {
    links_.FieldByName("Filter").SetAsString(filterText);
    links_.FieldByName("Deref").SetAsString(derefText);
  });
  PostLink();
}

// --- adding the linked layer's fields ------------------------------------------------------

void TLinkEditorModel::AddLinkedLayerKeyFields() {
  // Proposes the key of the linked layer as key fields of this one. Plain natural-key fields and
  // those of aggregation 4 are taken directly; a natural-key reference, or a field of aggregation
  // 3, is noted, and the second pass takes the fields hanging on it with role 1 or 2.
  if (!linked_) return;
  TStaticSet& linkedFields = linked_->GetDescription()->Fields()->Data();
  TViewGuard view(linkedFields);
  // The fields are added in order of name; the guard gives the linked layer its own order back.
  linkedFields.SetIndexFieldNames("FieldName");
  const auto hasKeyRow = [&](const std::string& source) {
    for (RecBuf record : fields_.VisibleRecords())
      if (fields_.SectorByName("MatchType").AsInteger(record) == MatchKind::Key &&
          fields_.SectorByName("Source").AsString(record) == source)
        return true;
    return false;
  };
  std::vector<int64_t> noted;
  std::vector<RecBuf> added;
  for (linkedFields.First(); !linkedFields.Eof(); linkedFields.Next()) {
    const std::string name = Str(linkedFields, "FieldName");
    const int64_t id = Int(linkedFields, "ID", 0);
    if (Int(linkedFields, "NaturalKey", 0) != 0) {
      // With a natural-key field "Код" and a natural-key reference "Склад" of ID 7, "Код" is added
      // here, while "Склад" is replaced by the role 1 and 2 fields whose "LinkedField" is 7.
      if (Int(linkedFields, "FieldType") == kObjectType)
        noted.push_back(id);
      else if (!hasKeyRow(name))
        added.push_back(linkedFields.CurrentRecord());
    }
    const int64_t aggregation = Int(linkedFields, "AggregationType");
    if (aggregation == 3) noted.push_back(id);
    if (aggregation == 4 && !hasKeyRow(name)) added.push_back(linkedFields.CurrentRecord());
  }
  // A second pass is needed because a dependent field may come before its reference in the order
  // of names.
  if (!noted.empty())
    for (linkedFields.First(); !linkedFields.Eof(); linkedFields.Next()) {
      const int64_t role = Int(linkedFields, "FieldRole");
      if (std::find(noted.begin(), noted.end(), Int(linkedFields, "LinkedField", 0)) != noted.end() && (role == 1 || role == 2))
        added.push_back(linkedFields.CurrentRecord());
    }
  // A record can be listed twice, for its natural key and for aggregation 4; AddLinkedField drops
  // the second by its source name.
  for (RecBuf record : added)
    if (linkedFields.GotoRecord(record)) AddLinkedField(linkedFields);
}

void TLinkEditorModel::AddLinkedField(TStaticSet& linkedFields) {
  const std::string source = Str(linkedFields, "FieldName");
  for (RecBuf record : fields_.VisibleRecords())
    if (fields_.SectorByName("MatchType").AsInteger(record) == MatchKind::Key &&
        !fields_.SectorByName("MatchType").IsNull(record) && fields_.SectorByName("Source").AsString(record) == source)
      return;
  // The name must be free in this layer, so underscores are added until it is: with "Код" and
  // "Код_" taken the new field is "Код__".
  std::string name = source;
  while (GotoWorkByName(name)) name += "_";
  const int64_t id = NextTempID();
  work_.Append();
  work_.FieldByName("ID").SetAsInteger(id);
  work_.FieldByName("ИмяПоля").SetAsString(name);
  const std::pair<const char*, const char*> copied[] = {
      {"НазваниеКолонки", "DISPLAYLABEL"}, {"ТипПоля", "FieldType"}, {"РольПоля", "FieldRole"},
      {"Маска", "MASK"}, {"ПеречислениеИД", "ENUMREF"}, {"ПрикладнойТипИД", "FIELDTYPEREF"},
      {"РазмерПоля", "FIELDSIZE"}, {"ШиринаКолонки", "WIDTH"}};
  // Only values the linked field really has are copied, into columns this layer has; the others
  // keep what Append gave them.
  for (const auto& [to, from] : copied)
    if (TField* field = work_.FindField(to); field && !linkedFields.FieldByName(from).IsNull())
      field->SetValue(linkedFields.FieldByName(from).Value());
  const std::pair<const char*, Variant> link[] = {
      {"ТипРазыменовки", Variant(source)}, {"ТипВключения", Variant(1)},
      {"ГлавноеПолеИД", Variant(CurrentLinkID())}, {"ГлавноеПолеИмя", Variant(links_.FieldByName("LinkName").AsString())}};
  for (const auto& [to, value] : link)
    if (TField* field = work_.FindField(to)) field->SetValue(value);
  work_.Post();
  // Both the record and its tie to the link are already written, so the grid row is added with the
  // handlers muted; they would attach the field again and rebuild the texts for each one.
  filling_ = true;
  fields_.Append();
  fields_.FieldByName("ID").SetAsInteger(id);
  fields_.FieldByName("MatchType").SetAsInteger(MatchKind::Key);
  fields_.FieldByName("TargetField").SetAsString(name);
  fields_.FieldByName("Source").SetAsString(source);
  fields_.Post();
  fields_.SetUpdateStatus(work_.GetUpdateStatus());
  filling_ = false;
}

// --- saving ----------------------------------------------------------------------------------

bool TLinkEditorModel::Save() {
  // Returns true also when there is nothing to save. Otherwise it works in two passes: first every
  // changed row without its main field, then the main fields, because a reference can point at a
  // row that gets its ID only during the first pass.
  if (!work_.UpdatesPending() || !layer_) return true;
  TStaticSet& data = *layer_->GetData();
  try {
    TViewGuard view(work_);
    // Deleted records must be visible as well, or their rows would stay in the layer.
    work_.SetUpdateRecordTypes(UpdateKinds::All);
    work_.SetIndexFieldNames("ГлавноеПолеИД");
    const TSector newId = work_.SectorByName("NewID");
    for (work_.First(); !work_.Eof(); work_.Next()) {
      const UpdateStatus status = work_.GetUpdateStatus();
      if (status == UpdateStatus::Unmodified) continue;
      const int64_t id = Int(work_, "ID", 0);
      if (status == UpdateStatus::Inserted) {
        // A record that has a saved ID was already written by an earlier Save, perhaps one that
        // failed further on, so its row is edited and not appended a second time.
        const int64_t written = Int(work_, "NewID", 0);
        if (written != 0 && data.Locate("ID", Variant(written)))
          data.Edit();
        else
          data.Append();
      } else {
        if (!data.Locate("ID", Variant(id))) throw EBaseException("TfrmLayersLinkEditor", "Не найдена запись с ID " + std::to_string(id), "SaveLinks");
        if (status == UpdateStatus::Deleted) {
          data.Delete();
          continue;
        }
        data.Edit();
      }
      for (int i = 0; i < data.FieldCount(); ++i) {
        TField& to = data.Fields(i);
        // The ID of a new row is the layer's to give, and the main field may still hold a
        // temporary ID, so these columns are kept out of the first pass.
        if (to.IsCalculated() || SameText(to.FieldName(), "ID") || SameText(to.FieldName(), "ГлавноеПолеИД") ||
            SameText(to.FieldName(), "ГлавноеПолеИмя"))
          continue;
        TField* from = work_.FindField(to.FieldName());
        // Columns left null in a new record are skipped, so whatever the layer put into the
        // appended row stays.
        if (!from || (status == UpdateStatus::Inserted && from->IsNull())) continue;
        if (Differs(to, from->Value())) from->IsNull() ? to.Clear() : to.SetValue(from->Value());
      }
      data.Post();
      // The ID is read after the post and noted straight in the record; RemapMainFields and the
      // second pass both look for it.
      newId.SetInteger(work_.CurrentRecord(), data.FieldByName("ID").AsInteger());
      if (status == UpdateStatus::Inserted && Int(work_, "$edtLinkType") >= 0) AddToMainFieldHandbook();
    }
    // Has to wait until every record written above has its saved ID.
    RemapMainFields();
    for (work_.First(); !work_.Eof(); work_.Next()) {
      const UpdateStatus status = work_.GetUpdateStatus();
      if (status != UpdateStatus::Inserted && status != UpdateStatus::Modified) continue;
      // Records with no saved row, and deleted ones, have no main field to write.
      if (!data.Locate("ID", work_.FieldByName("NewID").Value())) continue;
      std::vector<std::pair<const char*, Variant>> main;
      for (const char* name : {"ГлавноеПолеИмя", "ГлавноеПолеИД"})
        if (TField* field = work_.FindField(name)) main.push_back({name, field->Value()});
      WriteDiffering(data, main);
    }
  } catch (const std::exception& e) {
    // Only the row being edited is taken back; rows posted before the error stay in the layer's
    // data. The error is shown, and false tells the caller that saving did not finish.
    if (data.State() == DataSetState::Edit || data.State() == DataSetState::Insert) data.Cancel();
    Show("Ошибка", e.what(), static_cast<int>(TDialogIcon::Error));
    return false;
  }
  return true;
}

// A new link becomes a row of the handbook behind the layer's "ГлавноеПоле" column, so the
// main-field pick list offers it at once.
void TLinkEditorModel::AddToMainFieldHandbook() {
  // Reads the current record of both sets, so it has to be called right after the post, before
  // either cursor moves. A layer without a customizer, a "ГлавноеПоле" column or a handbook layer
  // behind it is passed over silently.
  TStaticSet& data = *layer_->GetData();
  ComPtr<ILayerCustomizer> customizer = layer_->GetCustomizer();
  if (!customizer || !data.FindField("ГлавноеПоле")) return;
  auto handbook = QueryAs<ILayerHandbookObject>(LinkedFieldHandlerOf(*customizer, "ГлавноеПоле").Get());
  ComPtr<ILayer> rows = handbook ? handbook->GetHandbookLayer() : nullptr;
  if (!rows) return;
  TStaticSet& set = *rows->GetData();
  set.Append();
  const std::pair<const char*, Variant> values[] = {{"СлойИД", data.FieldByName("СлойИД").Value()},
                                                    {"ИмяПоля", work_.FieldByName("ИмяПоля").Value()},
                                                    {"ТипПоля", work_.FieldByName("ТипПоля").Value()}};
  for (const auto& [name, value] : values)
    if (TField* field = set.FindField(name)) field->SetValue(value);
  set.Post();
  // Done after the row is added, so that matches remembered earlier do not hide the new link.
  if (auto lookup = QueryAs<ILayerHandbookLookup>(handbook)) lookup->ClearMatchCache();
}

// Main-field references to records saved just now point at their saved IDs.
void TLinkEditorModel::RemapMainFields() {
  // Works through a helper table. If link T was saved as 501 and record 20 has T as its main
  // field, the helper row (20, T, null) becomes (20, T, 501), and record 20 then gets the main
  // field 501.
  TStaticSet remap;
  remap.AddField("ID", FieldType::LargeInt);
  remap.AddField("ГлавноеПолеИД", FieldType::LargeInt);
  remap.AddField("NewID", FieldType::LargeInt);
  remap.Open();
  remap.SetOptions(0);
  work_.SetUpdateRecordTypes(UpdateKinds::Live);
  remap.GroupData(&work_, "keys=ID; ID=ID; NewID=null; ");
  // Restricts the source to saved records, since only these have an ID to pass on.
  work_.SetFilter("NewID IS NOT NULL");
  work_.SetFiltered(true);
  remap.GroupData(&work_, "keys=ГлавноеПолеИД; insert=false; default=false; ГлавноеПолеИД=ID; NewID=NewID;");
  // Lifted before writing back, because a record that refers to a saved link need not have been
  // saved itself.
  work_.SetFiltered(false);
  // Records without a main field, or whose main field was not saved now, are left out and so keep
  // their reference.
  remap.SetFilter("ГлавноеПолеИД IS NOT NULL AND NewID IS NOT NULL");
  remap.SetFiltered(true);
  work_.GroupData(&remap, "keys=ID; insert=false; default=false; ID=ID; ГлавноеПолеИД=NewID; ");
}

// --- helpers ---------------------------------------------------------------------------------

bool TLinkEditorModel::GotoWork(int64_t id) { return id != 0 && work_.Locate("ID", Variant(id)); }

// Ignores case, and on success leaves work_ on the record found; several callers read that record
// next.
bool TLinkEditorModel::GotoWorkByName(const std::string& name) {
  return work_.Locate("ИмяПоля", Variant(name), {.caseInsensitive = true});
}

// The new record is tied to the current link at once and stays current in work_. It has no type or
// role yet; ApplySourceRules and FieldRowPosted supply these.
int64_t TLinkEditorModel::NewWorkRecord(const std::string& name) {
  const int64_t id = NextTempID();
  work_.Append();
  work_.FieldByName("ID").SetAsInteger(id);
  work_.FieldByName("ИмяПоля").SetAsString(name);
  work_.Post();
  WriteDiffering(work_, {{"ТипРазыменовки", Variant(fields_.FieldByName("Source").AsString())},
                         {"ГлавноеПолеИД", Variant(CurrentLinkID())},
                         {"ГлавноеПолеИмя", Variant(links_.FieldByName("LinkName").AsString())}});
  return id;
}

// Gives -1 for no link or a link without a type, which none of the kind tests accepts.
int TLinkEditorModel::CurrentKind() const {
  if (links_.IsEmpty()) return -1;
  return static_cast<int>(Int(links_, "LinkType"));
}

int64_t TLinkEditorModel::CurrentLinkID() const { return links_.IsEmpty() ? 0 : Int(links_, "ID", 0); }

// Collects IDs and not records, since the callers delete them after fields_ has changed or been
// emptied.
std::vector<int64_t> TLinkEditorModel::KeyAndDereferenceRecords() {
  std::vector<int64_t> ids;
  const TSector match = fields_.SectorByName("MatchType"), id = fields_.SectorByName("ID");
  for (RecBuf record : fields_.VisibleRecords())
    if (!match.IsNull(record) && IsFieldMatch(static_cast<int>(match.AsInteger(record))) && !id.IsNull(record))
      ids.push_back(id.AsInteger(record));
  return ids;
}

// "a=b;c" gives {a, b} and {c, ""}. Only the first "=" divides an item, so "a=b=c" keeps "b=c" as
// its target, and empty items are dropped.
std::vector<TLinkEditorModel::TItem> TLinkEditorModel::ReadItems(const std::string& text) const {
  std::string commas = text;
  std::replace(commas.begin(), commas.end(), ';', ',');
  std::vector<TItem> items;
  for (const std::string& item : ReadCommaList(commas)) {
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    items.push_back(eq == std::string::npos ? TItem{item, {}} : TItem{item.substr(0, eq), item.substr(eq + 1)});
  }
  return items;
}

// Without a dialog service the answer is "no", so nothing is deleted or taken from another link
// unasked.
bool TLinkEditorModel::Confirm(const std::string& text) {
  TDialogRequest request;
  request.caption = "Подтверждение";
  request.text = text;
  request.icon = TDialogIcon::Question;
  request.buttons = dbYes | dbNo;
  return dialogs_ && dialogs_->Ask(request) == dbYes;
}

void TLinkEditorModel::Show(const std::string& caption, const std::string& text, int icon) {
  if (!dialogs_) return;
  TDialogRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = static_cast<TDialogIcon>(icon);
  request.buttons = dbOK;
  dialogs_->Ask(request);
}

// Runs `write` with the handlers muted. A set in Browse is edited and posted here; one already
// being edited is left open for its owner. The former flag value is restored, not just cleared, so
// calls can be nested.
template <class Write>
void TLinkEditorModel::WriteQuietly(TStaticSet& set, Write write) {
  const bool wasQuiet = quiet_;
  quiet_ = true;
  const bool browsing = set.State() == DataSetState::Browse;
  try {
    if (browsing) set.Edit();
    write();
    if (browsing) set.Post();
  } catch (...) {
    // Takes back only an edit opened here; one the caller had begun is left for the caller to end.
    if (browsing && set.State() != DataSetState::Browse) set.Cancel();
    quiet_ = wasQuiet;
    throw;
  }
  quiet_ = wasQuiet;
}

}  // namespace mv
