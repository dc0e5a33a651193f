/*
 * Opens the detail layers that belong to the records of one header layer, binds them to the
 * header's record and keeps them for reuse. A request goes through the header's OpenDetail to
 * Open, which creates the layer, builds its links, runs the condition over a fresh context and
 * opens the data; Keep then files the result under a key made of the record and the detail name.
 * Two maps hold the kept details, one from key to layer and one from layer identity to key and
 * links, and they have to change together. Listeners connected to each kept detail report its
 * changes to the header and ask for links when it gets a new record. For header records deleted
 * before a save, the restrictions of their details are noted first, and the rows are later opened
 * in groups and deleted.
 */
#include "engine/layer/uLayerDetails.h"

#include <unordered_set>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uConditionDelegate.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uDetailListeners.h"
#include "engine/layer/uDetailRefFieldInfo.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/layer/uOwnDetailFields.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayer";
constexpr int32_t kTypeReference = 13;
// A chain of headers longer than this is taken for a cycle.
constexpr int kMaxHeaderChain = 256;

constexpr std::string_view kPassParams = "ПередачаПараметров";
constexpr std::string_view kCreateDetail = "СозданиеДетализации";
constexpr std::string_view kDetailDataOpened = "ОткрытиеДанныхДетализации";
constexpr std::string_view kCreateTabs = "СозданиеЗакладокДетализации";
constexpr std::string_view kAddContextParams = "ДобавлениеПараметровВКонтектСлоя";
constexpr std::string_view kLayerRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr std::string_view kDetailChanged = "ДетальИзменена";
// ConnectListeners and DisconnectListeners both walk this list, so an event added here is
// connected and released without further changes.
constexpr std::string_view kDataChangeEvents[] = {LayerEvent::AfterPost, "ПослеУдаленияЗаписи",
                                                 LayerEvent::AfterRevertRecord, kDetailChanged};

// The object's identity: the same pointer whichever of its interfaces `layer` is.
IUnknown* IdentityOf(ILayer* layer) { return layer ? QueryAs<IUnknown>(layer).Get() : nullptr; }

// A link text naming a literal: in double quotes.
bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// The text must have passed IsQuoted: for anything shorter than two characters the length would
// wrap around.
std::string Unquoted(std::string_view text) { return std::string(text.substr(1, text.size() - 2)); }

// The items of a comma list; commas inside double quotes belong to the item.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text) {
  // The text A="x,y",B=ID gives two items, A="x,y" and B=ID; the quotes stay in the item, because
  // BuildLinks uses them to tell a literal from a field name.
  std::vector<std::string_view> items;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] != ',' || quoted) continue;
    items.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The last item has no comma after it and is added here, even when it is empty, so an empty text
  // gives one empty item.
  items.push_back(text.substr(start));
  return items;
}

// The name under which `layer` is kept by its header; empty when it has none.
std::string NameInHeader(ILayer& layer, ILayer& header) {
  // FindEntry needs somewhere to put the record ID; only the name is used. A header that is not a
  // TLayer, or one that does not keep this layer, leaves the name empty.
  int64_t recordID = 0;
  std::string name;
  if (auto* headerLayer = dynamic_cast<TLayer*>(&header)) headerLayer->Details().FindEntry(&layer, recordID, name);
  return name;
}

// The name Docs before the path Rows gives Docs.Rows; before an empty path it gives just Docs,
// without a dot.
std::string PrefixedPath(const std::string& name, const std::string& path) {
  return path.empty() ? name : name + "." + path;
}

// Calls `visit`(layer, path) for `layer` and every header above it, the path growing in front by
// the name each layer has in its header.
template <class Visit>
void WalkUpHeaders(ComPtr<ILayer> layer, std::string path, Visit visit) {
  // The first visit gets the path as passed in. If the layer is kept as Docs by its header and the
  // path is Rows, the header is visited with Docs.Rows. The header is asked for after the visit,
  // so a visitor must leave the layer's caption link usable. A cycle ends quietly after 256
  // visits.
  for (int depth = 0; layer && depth < kMaxHeaderChain; ++depth) {
    visit(layer, path);
    ComPtr<ILayer> header = layer->GetCaption();
    if (header) path = PrefixedPath(NameInHeader(*layer, *header), path);
    layer = header;
  }
}

}  // namespace

bool IsOwnDetailField(ILayerFieldsDescription& fields) {
  return IsDetailType(fields.Get_FieldType()) && IsOwnDetailName(fields.Get_FieldName());
}

void DeleteAllRows(TStaticSet& data) {
  constexpr int kShowLiveRows = ViewReset::Filter | ViewReset::UpdateKinds;
  // The view is saved because the reset below lifts the filter and the update-kind choice: rows
  // the user has filtered out must be deleted too. The saved view comes back on success and on
  // failure alike.
  data.PushView();
  try {
    data.ResetView(kShowLiveRows);
    // From the last row on, a deletion moves no row of the view after it: from the first, a
    // detail of many rows took time growing with the square of their number.
    data.Last();
    while (!data.IsEmpty()) data.Delete();
  } catch (...) {
    // A failed deletion still gives the caller its own view back; the rows deleted before the
    // failure are not restored here.
    data.PopView();
    throw;
  }
  data.PopView();
}

// A copy of one description row. The description has a single cursor that other methods here move
// (NewRecordKey walks it to the end), so the values are taken out at once rather than read again
// later.
struct TLayerDetails::DetailField {
  std::string name;
  int32_t type = 0;
  std::string target;    // "ClsName": the alias, or the header field holding it
  std::string linkText;  // "LinkedName"
  bool readOnly = false;
  int32_t kind = 0;      // "AGGREGATIONTYPE"
};

TLayerDetails::TLayerDetails(TLayer& header) : header_(header) {}

// The listeners were made with a pointer to the header. A detail that someone else still holds
// would go on calling them after the header is gone, so they are taken off first.
TLayerDetails::~TLayerDetails() {
  for (auto& [key, detail] : open_) DisconnectListeners(detail.Get());
}

// --- fields and keys ---

bool TLayerDetails::FindDetailField(const std::string& name, DetailField& field) {
  ComPtr<ILayerDescription> description = header_.GetDescription();
  if (!description) return false;
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  // Find puts the description's cursor on the row, and the getters below read that row. When the
  // name is unknown or is not an own detail, the method returns before `field` is touched.
  if (!fields->Find(name) || !IsOwnDetailField(*fields)) return false;
  field.name = fields->Get_FieldName();
  field.type = fields->Get_FieldType();
  field.target = fields->Get_ClsNameRaw();
  field.linkText = fields->Get_LinkedName();
  field.readOnly = fields->IsReadOnly();
  field.kind = fields->Get_AggregationType();
  return true;
}

// For kTypeDetail the target is the alias itself. For the other detail types it names a header
// field, so the answer depends on the header's current record, and the cursor must be on the right
// one before the call.
std::string TLayerDetails::DetailAlias(const DetailField& field) {
  if (field.type == kTypeDetail) return field.target;
  return header_.GetData()->FieldByName(field.target).AsString();
}

// Works on the given buffer, so the key of any record can be made without moving the header's
// cursor. A missing, null or zero ID means the record has no identity yet, and its key fields
// stand in for one.
std::string TLayerDetails::KeyOf(RecBuf record, const std::string& name) {
  const TSector id = header_.GetData()->FindSector("ID");
  if (id && !id.IsNull(record) && id.AsInteger(record) != 0) return KeyFor(id.AsInteger(record), name);
  return NewRecordKey(record, name);
}

// "0", then the record's key-field values ("_" written "-"), each after a comma, "_" and the name.
std::string TLayerDetails::NewRecordKey(RecBuf record, const std::string& name) {
  TStaticSet& data = *header_.GetData();
  std::string key = "0";
  ComPtr<ILayerFieldsDescription> fields = header_.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldRole() != FieldRole::Key) continue;
    const TSector sector = data.FindSector(fields->Get_FieldName());
    // A key field the data does not have adds an empty part, so the other values keep their places
    // in the key.
    std::string value = sector ? sector.AsString(record) : std::string();
    // SplitKey cuts a key at its first underscore, so a value must not bring one in. Key values
    // A_1 and 7 with the name Rows give "0,A-1,7_ROWS".
    for (char& c : value)
      if (c == '_') c = '-';
    key += "," + value;
  }
  return key + "_" + UpperCase(name);
}

// The name is upper-cased so that lookups do not depend on how the caller wrote it: 15 and Rows
// give "15_ROWS". Every lookup by ID has to build its key here.
std::string TLayerDetails::KeyFor(int64_t recordID, const std::string& name) {
  return std::to_string(recordID) + "_" + UpperCase(name);
}

// --- getting and opening ---

ComPtr<ILayer> TLayerDetails::Get(const std::string& name, bool standalone, bool byOldValues) {
  // Both the key and the alias of a detail can come from the header's current record, so without a
  // record there is nothing to open and the call raises. `byOldValues` matters only when the
  // detail is opened now: one already kept is returned as it was opened. A standalone detail is
  // never kept, so each call opens another.
  TStaticSet& data = *header_.GetData();
  if (!data.Active() || data.IsEmpty())
    throw EBaseException(kSender,
                         "TLayer.GetDetail: слой не содержит записей, поэтому детализация слоя не может быть получена",
                         "GetDetail");
  if (standalone) return header_.OpenDetail(name, true, byOldValues);
  const std::string key = KeyOf(data.ActiveBuffer(), name);
  if (auto kept = open_.find(key); kept != open_.end()) return kept->second;
  // Goes through the header's OpenDetail and not straight to Open, so that a header class can
  // supply its own detail. An empty answer means there is no detail of that name.
  ComPtr<ILayer> detail = header_.OpenDetail(name, false, byOldValues);
  if (!detail)
    throw EBaseException(kSender,
                         "Слой \"" + header_.GetDescription()->Get_Alias() + "\" не имеет детализации с именем \"" +
                             name + "\"",
                         "GetDetail");
  Keep(key, detail);
  return detail;
}

void TLayerDetails::Keep(const std::string& key, ComPtr<ILayer> detail) {
  // The identity map is keyed by plain pointers that stay valid only while open_ holds the layer.
  // The entry of a layer about to be replaced therefore goes first.
  if (auto replaced = open_.find(key); replaced != open_.end()) keyOfDetail_.erase(IdentityOf(replaced->second.Get()));
  IUnknown* identity = IdentityOf(detail.Get());
  std::optional<KeptLinks> links;
  // The links left by the last Open are taken only if they were built for this very layer. They
  // are dropped in either case, so they can never be attached to another detail later.
  if (linksOfOpened_ && linksOfOpened_->first == identity) links = std::move(linksOfOpened_->second);
  linksOfOpened_.reset();
  keyOfDetail_[identity] = KeptEntry{key, std::move(links)};
  // The layer is moved into the map last, because its identity had to be read from `detail` before
  // that.
  open_[key] = std::move(detail);
}

void TLayerDetails::Forget(std::map<std::string, ComPtr<ILayer>>::iterator kept) {
  // The identity is read through the iterator, so this erase has to come before the one that
  // invalidates it. The listeners stay connected: RekeyNewRecord relies on that, and DeleteByID
  // takes them off itself.
  keyOfDetail_.erase(IdentityOf(kept->second.Get()));
  open_.erase(kept);
}

ComPtr<ILayer> TLayerDetails::GetForRecord(RecBuf record, const std::string& name, bool byOldValues) {
  // A detail already kept is found from the buffer alone, without moving the header.
  if (auto kept = open_.find(KeyOf(record, name)); kept != open_.end()) return kept->second;
  const TSector id = header_.GetData()->FindSector("ID");
  const int64_t recordID = id && !id.IsNull(record) ? id.AsInteger(record) : 0;
  // Get works on the header's current record, so the frame is set up for the wanted record and has
  // to live until Get returns. If the record is not found the answer is empty and nothing is
  // opened.
  TLayerRecordFrame frame(*header_.GetData(), recordID);
  if (!frame.Found()) return {};
  return Get(name, false, byOldValues);
}

ComPtr<ILayer> TLayerDetails::CreateDetailLayer(const std::string& alias, const std::string& name) {
  // The detail is created with the header's own options and data manager, so it works in the same
  // mode and through the same manager. It is not opened yet: Open still has to set the edit mode,
  // the links and the context. `name` serves only the error text.
  auto params = MakeCom<TParamValues>();
  const uint8_t options = header_.GetLayerOptions();
  params->Set_AsInteger("Опции", options);
  if (ComPtr<IUnknown> manager = header_.GetEntityManager()) params->Set_AsItf("МенеджерДанных", manager);
  if (options & LayerOptions::CustomizeAsComponent) params->Set_AsInteger("$CustomizeComponent", 6);
  ComPtr<ILayer> detail = CreateObjectAs<ILayer>(alias, params.Get());
  if (!detail)
    throw EBaseException(kSender,
                         "Не удалось создать детализацию " + name + " слоя " + header_.GetDescription()->Get_Alias(),
                         "OpenDetail");
  return detail;
}

ComPtr<ILayer> TLayerDetails::Open(const std::string& name, bool standalone, bool byOldValues) {
  DetailField field;
  if (!FindDetailField(name, field)) return {};
  const bool skipOwnRows = header_.GetSkipOwnRows();
  // Decides whether the detail leaves its rows to the header. When the header itself skips its own
  // rows, every kind except Embedded does so; otherwise only the kind SavedByHeader does. The
  // result is passed down as the detail's own skip flag, so details below it decide in the same
  // way.
  const bool savedByHeader = skipOwnRows ? field.kind != DetailKind::Embedded : field.kind == DetailKind::SavedByHeader;
  ComPtr<ILayer> detail = CreateDetailLayer(DetailAlias(field), field.name);
  detail->SetSkipOwnRows(savedByHeader);
  const std::string headerPath = header_.GetOwnerPath();
  // The path names the nearest owner first: a header Doc whose own path is Order gives its details
  // "Doc@Order".
  detail->SetOwnerPath(header_.GetDescription()->Get_Alias() + (headerPath.empty() ? "" : "@" + headerPath));
  detail->GetData()->SetUpdateRecordTypes(header_.GetData()->UpdateRecordTypes());
  if (field.type == kTypeDetailByValue)
    if (auto* detailLayer = dynamic_cast<TLayer*>(detail.Get())) detailLayer->SetCaptionAliasField(field.target);
  ComPtr<IList> links = BuildLinks(field, *detail->GetDescription());
  // Links of an earlier opening that never reached Keep are dropped before new ones may be stored.
  linksOfOpened_.reset();
  if (!standalone && !LinksFollowHeaderRecord(field)) {
    // A copy taken before any handler sees the list: the detail's new records get these links.
    // Get reaches here through the header's overridable OpenDetail, which hands back only the
    // layer, so the links wait for Keep; a detail opened another way is not theirs.
    auto copy = MakeCom<TArrayList>();
    copy->AddAll(links.Get());
    if (std::optional<KeptLinks> kept = KeepLinks(copy, *detail))
      linksOfOpened_.emplace(IdentityOf(detail.Get()), std::move(*kept));
  }
  // One context runs through the whole opening: the header's parameters first, then the condition,
  // then CreateDetail and the opening itself. Each step therefore sees what the steps before it
  // put there.
  ComPtr<IVariables> context = PassParams();
  RunCondition(detail.Get(), context.Get(), links.Get(), byOldValues, field.name);
  SetDetailEditMode(detail.Get(), field, savedByHeader);
  // The check that the header record still stands is only for details that write their own rows;
  // where the header does the saving the check is not connected.
  const bool ownQueries = field.kind == DetailKind::OwnQueries && !skipOwnRows && !savedByHeader;
  if (!standalone && ownQueries) ConnectHeaderCheck(detail.Get(), links);
  header_.CreateDetail(field.name, detail.Get(), context.Get());
  if (!standalone) {
    // One listener object is made at the first need and shared by all details of this header,
    // which is why a detail can be released by disconnecting that same object.
    if (!captionListener_) captionListener_ = MakeCom<TGetCaptionLayerListener>(&header_);
    detail->ConnectController(LayerEvent::GetCaptionLayer, captionListener_);
    // Under a header that skips its own rows, the second alternative is true only for the Embedded
    // kind, since savedByHeader covers all the others.
    if (header_.IsLayerDataClass() && detail->IsLayerDataClass() && (ownQueries || (skipOwnRows && !savedByHeader))) {
      if (!systemFieldListener_) systemFieldListener_ = MakeCom<TDetalSetSystemFieldValueListener>(&header_);
      detail->ConnectController(LayerEvent::NewRecord, systemFieldListener_);
    }
  }
  OpenRestricted(detail.Get(), context.Get());
  // Fired after the data is open, so handlers can read the rows. The parameters are built only
  // when someone listens.
  if (header_.HasHandlers(kDetailDataOpened)) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Заголовок", ComPtr<ILayer>(&header_));
    params->Set_Value("Детализация", detail);
    params->Set_AsString("ИмяДетализации", field.name);
    params->Set_Value("ОписаниеСвязи", links);
    params->Set_Value("ИсходныйКонтекст", context);
    header_.FireEvent(kDetailDataOpened, params.Get());
  }
  // The listeners come last, so edits that handlers make while the detail is being opened are not
  // reported to the header as changes by the user. A standalone detail gets none and never enters
  // the header's list of changes.
  if (!standalone) ConnectListeners(detail.Get());
  return detail;
}

// A detail that saves its own rows writes none under a header record that is gone or moved.
void TLayerDetails::ConnectHeaderCheck(ILayer* detail, ComPtr<IList> links) {
  detail->ConnectController("ФормированиеЗапросовНаВставку", MakeCom<TCreateModifyQueryForDetailLayer>(links));
  detail->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForDetailLayer>(links));
}

// A new context for a detail, filled by the header's "ПередачаПараметров" from its own context.
ComPtr<IVariables> TLayerDetails::PassParams() {
  constexpr int32_t kToDetail = 5;
  // Without a handler the caller still gets a context, only an empty one, so the condition and the
  // opening need no null check.
  ComPtr<IVariables> context = CoVariables::Create();
  if (!header_.HasHandlers(kPassParams)) return context;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеПередачи",
                    ComPtr<IAssignParamsEvent>(MakeCom<TAssignParamsEvent>(ComPtr<IObject>(static_cast<ILayer*>(&header_)),
                                                                           header_.GetContextParams(), context, kToDetail)));
  header_.FireEvent(kPassParams, params.Get());
  return context;
}

void TLayerDetails::RunCondition(ILayer* detail, IVariables* context, IList* links, bool byOldValues,
                                 const std::string& name) {
  // Runs the shared condition controller directly. The same object is connected to the context
  // event of kept details by ConnectListeners, so the first opening and later requests for the
  // context go through one controller.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(detail));
  params->Set_Value("КонтекстСлоя", ComPtr<IVariables>(context));
  params->Set_Value("ОписаниеПривязки", ComPtr<IList>(links));
  params->Set_AsBoolean("ПоСтарымЗначениям", byOldValues);
  params->Set_AsString("ИмяСсылкиЗаголовка", name);
  ConditionController()->Execute(params.Get());
}

void TLayerDetails::SetDetailEditMode(ILayer* detail, const DetailField& field, bool savedByHeader) {
  // A read-only detail, or one whose rows the header saves, is locked. Otherwise the header's edit
  // mode is copied when the header writes its own rows. In the remaining case, an Embedded detail
  // under a header that skips its rows, the mode the detail already has is left alone.
  if (field.readOnly || savedByHeader) detail->GetCustomizer()->SetEditMode(0);
  else if (!header_.GetSkipOwnRows() || header_.GetSkipOwnRows() == savedByHeader)
    detail->GetCustomizer()->SetEditMode(header_.GetCustomizer()->GetEditMode());
}

// Opens the detail with the empty-detail restriction connected for the time of opening. Under a
// header record not stored the detail can read no row whatever its other restrictions say, so the
// engine's own layer is not made to ask them: a header saving many new records opens a detail for
// each.
void TLayerDetails::OpenRestricted(ILayer* detail, IVariables* context) {
  if (!emptyDetailController_) emptyDetailController_ = MakeCom<TEmptyDetailForNewDocController>(&header_);
  detail->ConnectController(kLayerRestrictions, emptyDetailController_);
  try {
    auto* engineLayer = dynamic_cast<TLayer*>(detail);
    if (engineLayer && TEmptyDetailForNewDocController::HeaderRecordNotStored(header_, true))
      engineLayer->OpenWithoutStoredRows(context, true);
    else
      detail->Open(context, true);
  } catch (...) {
    // The restriction has to go on failure as well, or it would still be applied when the same
    // detail is opened again.
    detail->DisconnectController(kLayerRestrictions, emptyDetailController_.Get());
    throw;
  }
  detail->DisconnectController(kLayerRestrictions, emptyDetailController_.Get());
}

namespace {

// Whether the byte ends a field name after "$this->": control characters and blanks, and the
// characters from "(" to ",".
bool EndsThisName(char c) { return static_cast<unsigned char>(c) <= ' ' || (c > '\'' && c < '-'); }

// The text with every "$this->" + field name (any letter case) replaced by that field's value of
// the layer's current record in double quotes, or NULL when it is empty.
std::string ReplaceThisFields(const std::string& text, TStaticSet& data) {
  constexpr std::string_view kThis = "$this->";
  std::string out;
  size_t from = 0;
  for (size_t at = FindText(text, kThis); at != std::string::npos;) {
    // The name runs from just after "$this->" to the first ending character. In
    // Kind=$this->Type,Doc=ID it stops at the comma and gives Type.
    const size_t nameFrom = at + kThis.size();
    size_t nameTo = nameFrom;
    while (nameTo < text.size() && !EndsThisName(text[nameTo])) ++nameTo;
    const std::string name = text.substr(nameFrom, nameTo - nameFrom);
    const TField* field = data.FindField(name);
    if (!field) throw EBaseException(kSender, "не найдено поле " + name + " для слоя $this", "CreateDetail");
    const std::string value = field->IsNull() ? std::string() : field->AsString();
    // A value is put in double quotes so that BuildLinks reads it as a literal: with Type equal to
    // 5, Kind=$this->Type becomes Kind="5".
    out.append(text, from, at - from).append(value.empty() ? "NULL" : "\"" + value + "\"");
    // The search goes on behind the name in the source text, so an inserted value is never scanned
    // for "$this->" itself. FindText counts from the start of the cut text, hence the added
    // offset.
    from = nameTo;
    const size_t next = FindText(std::string_view(text).substr(from), kThis);
    at = next == std::string::npos ? next : from + next;
  }
  return out.append(text, from);
}

// Writes the current row of `source` over the row of `target` with the same "FieldName", or as a
// new row; columns `target` lacks are skipped.
void MergeFieldRow(TStaticSet& source, ILayerFieldsDescription& target, const std::string& linkedName) {
  // The row is matched by name in any letter case, so a nested declaration changes the detail's
  // own field of that name instead of adding a second one.
  const std::string name = source.FieldByName("FieldName").AsString();
  if (target.Locate("FieldName", Variant(name), LocateOptions{.caseInsensitive = true})) target.Edit();
  else target.Append();
  for (int i = 0; i < source.FieldCount(); ++i)
    if (TField* column = target.FindField(source.Fields(i).FieldName())) column->SetValue(source.Fields(i).Value());
  // Written after the column copy, which has just brought over the raw link text; the other way
  // round, the replaced values would be overwritten.
  target.FieldByName("LinkedName").SetAsString(linkedName);
  target.Post();
}

}  // namespace

// The detail fields that `owner` declares for the details at `path` become fields of the detail,
// their link texts taking the values of the owner's current record.
void TLayerDetails::ApplyNestedFields(ILayer& owner, ILayer& detail, const std::string& path) {
  ComPtr<ILayerDescription> nested = owner.GetDetailFieldsDescription();
  if (!nested) return;
  try {
    TStaticSet& rows = nested->Fields()->Data();
    ComPtr<ILayerFieldsDescription> target = detail.GetDescription()->Fields();
    for (rows.First(); !rows.Eof(); rows.Next()) {
      // The path is the one seen from `owner`, such as Rows on the direct header and Docs.Rows one
      // layer higher, so each layer's declarations apply only at their own depth.
      if (!SameText(rows.FieldByName("DetailPath").AsString(), path)) continue;
      MergeFieldRow(rows, *target, ReplaceThisFields(rows.FieldByName("LinkedName").AsString(), *owner.GetData()));
    }
  } catch (const std::exception& e) {
    // Every failure is raised again with the path in front, since the inner message alone does not
    // tell which nested declaration was being applied.
    throw EBaseException(kSender, "Ошибка при настройке вложенной детализации по пути " + path + ":\n" + e.what(),
                         "CreateDetail");
  }
}

void TLayerDetails::FireCreated(const std::string& name, ILayer* detail, IVariables* context) {
  // The direct header's event comes first; after it every layer upward gets its turn, nearest
  // first. On a clash between nested fields the higher layer therefore wins, because its row is
  // written last.
  if (header_.HasHandlers(kCreateDetail)) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(&header_));
    params->Set_Value("Детализация", ComPtr<ILayer>(detail));
    params->Set_Value("Контекст", ComPtr<IVariables>(context));
    params->Set_AsString("ИмяДетализации", name);
    header_.FireEvent(kCreateDetail, params.Get());
  }
  WalkUpHeaders(ComPtr<ILayer>(&header_), name, [&](const ComPtr<ILayer>& layer, const std::string& path) {
    // The nested fields are merged before this layer's event, so its handlers find them already in
    // the detail's description.
    ApplyNestedFields(*layer, *detail, path);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    params->Set_Value("Детализация", ComPtr<ILayer>(detail));
    params->Set_Value("Контекст", ComPtr<IVariables>(context));
    params->Set_AsString("ПутьДетализации", path);
    layer->Get_ConnectionPoints()->FireEvent(LayerEvent::CreateDetailCascade, params.Get());
  });
}

void TLayerDetails::FireViewCreated(ILayer* detail, IUnknown* view) {
  if (!detail) return;
  // A detail that is not kept here, a standalone one for instance, has no name, and its path on
  // this header is empty.
  const std::string name = NameInHeader(*detail, header_);
  WalkUpHeaders(ComPtr<ILayer>(&header_), name, [&](const ComPtr<ILayer>& layer, const std::string& path) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    params->Set_Value("Детализация", ComPtr<ILayer>(detail));
    params->Set_Value("Контекст", detail->GetContextParams());
    params->Set_AsString("ПутьДетализации", path);
    params->Set_Value("Представление", ComPtr<IUnknown>(view));
    layer->Get_ConnectionPoints()->FireEvent(LayerEvent::CreateDetailView, params.Get());
  });
}

// --- the link ---

ComPtr<IList> TLayerDetails::BuildLinks(const DetailField& field, ILayerDescription& detailDescription) {
  const std::string headerAlias = header_.GetDescription()->Get_Alias();
  const std::string detailAlias = detailDescription.Get_Alias();
  ComPtr<ILayerFieldsDescription> detailFields = detailDescription.Fields();
  std::string text = field.linkText;
  // Without a link text the first reference field of the detail that points to the header's alias
  // is taken. If there is none, the list comes back empty and no error is raised.
  if (text.empty()) {
    for (detailFields->First(); !detailFields->Eof(); detailFields->Next())
      if (detailFields->Get_FieldType() == kTypeReference && SameText(detailFields->Get_ClsNameRaw(), headerAlias)) {
        text = detailFields->Get_FieldName();
        break;
      }
  } else if (field.type != kTypeDetail) {
    // For a detail chosen by a header field the link text is either a literal in quotes or the
    // name of a header field that holds the real text. The second form ties the result to the
    // header's current record.
    text = IsQuoted(text) ? Unquoted(text) : header_.GetData()->FieldByName(text).AsString();
  }
  ComPtr<IList> links = MakeCom<TArrayList>();
  if (text.empty()) return links;
  auto add = [&](const std::string& detailField, bool flag, const std::string& master, bool literal) {
    links->Add(ComPtr<IDetailRefFieldInfo>(MakeCom<TDetailRefFieldInfo>(detailField, flag, master, literal)));
  };
  const auto noReferenceField = [&](const std::string& suffix) {
    return EBaseException(kSender,
                          "Ошибка получения детализации \"" + detailAlias + "\" слоя \"" + headerAlias +
                              "\": в слое детализации не найдено описание поля-ссылки" + suffix,
                          "OpenDetail");
  };
  // A text without an equals sign names one reference field, which must exist and be of the
  // reference type. It is linked to the header's ID, and the fields hanging on that reference are
  // linked to the header fields they name.
  if (text.find('=') == std::string::npos) {
    if (!detailFields->Find(text) || detailFields->Get_FieldType() != kTypeReference) throw noReferenceField("");
    // The name is copied before the list of linked fields is asked for, and in the spelling of the
    // description rather than of the link text.
    const std::string referenceField = detailFields->Get_FieldName();
    add(referenceField, detailFields->Get_FieldRole() < FieldRole::CalculatedValue, "ID", false);
    ComPtr<IList> linked = detailFields->GetLinkedFieldList(referenceField);
    for (int32_t i = 0; i < linked->Size(); ++i)
      if (auto linkedField = linked->Get(i).As<ILayerFieldDescription>())
        add(linkedField->Get_FieldName(), linkedField->Get_FieldRole() < FieldRole::CalculatedValue,
            linkedField->Get_LinkedName(), false);
    return links;
  }
  // Doc=ID,Kind="3" gives two links: Doc follows the header's ID, and Kind is the literal 3. An
  // item without an equals sign gets an empty header side.
  for (std::string_view pair : SplitOutsideQuotes(text)) {
    const size_t equals = pair.find('=');
    const std::string detailField(TrimView(pair.substr(0, equals)));
    const std::string_view headerSide =
        equals == std::string_view::npos ? std::string_view() : TrimView(pair.substr(equals + 1));
    if (!detailFields->Find(detailField)) throw noReferenceField(" " + detailField);
    const bool flag = detailFields->Get_FieldRole() < FieldRole::CalculatedValue;
    if (IsQuoted(headerSide)) add(detailField, flag, Unquoted(headerSide), true);
    else add(detailField, flag, std::string(headerSide), false);
  }
  return links;
}

ComPtr<IList> TLayerDetails::LinkFields(const std::string& name) {
  DetailField field;
  // An unknown detail name gives an empty list, while a missing layers manager raises.
  if (!FindDetailField(name, field)) return MakeCom<TArrayList>();
  auto manager = QueryAs<ILayersManager>(header_.GetManager().Get());
  if (!manager) throw EBaseException(kSender, "TLayer.GetDetailLinkFields: нет менеджера слоёв", "GetDetailLinkFields");
  // Only the description of the target layer is needed, so the manager's prototype serves and no
  // detail is created or opened.
  ComPtr<ILayer> prototype = manager->GetPrototype(Variant(DetailAlias(field)));
  return BuildLinks(field, *prototype->GetDescription());
}

// Runs for every new record of a detail: the links are built once (at the detail's opening, or
// here) and kept while what they were built from stays. Links read from the header's current
// record (a detail named by a header field) are built every time.
void TLayerDetails::LinkFieldsForListener(ILayer* detail, int64_t& recordID, ComPtr<IList>& links) {
  const auto notKept = [] {
    return EBaseException("TDetailNewRecordListener",
                          "TDetailNewRecordListener: внутренняя ошибка: не получилось найти текущую детализацию в "
                          "списке детализаций заголовка",
                          "Execute");
  };
  auto entry = detail ? keyOfDetail_.find(IdentityOf(detail)) : keyOfDetail_.end();
  if (entry == keyOfDetail_.end()) throw notKept();
  // The key yields both results: the record ID for the caller and the upper-cased name by which
  // the description row is found again.
  std::string name;
  SplitKey(entry->second.key, recordID, name);
  links = HeldLinks(entry->second.links, *detail);
  if (links) return;
  DetailField field;
  if (!FindDetailField(name, field)) throw notKept();
  links = BuildLinks(field, *detail->GetDescription());
  // Storing nothing for links that depend on the header's record makes the next call build them
  // anew; otherwise a new row could get the link of another header record.
  entry->second.links = LinksFollowHeaderRecord(field) ? std::nullopt : KeepLinks(links, *detail);
}

// A detail named by a header field takes its links from the header's current record.
bool TLayerDetails::LinksFollowHeaderRecord(const DetailField& field) {
  // A text of the form Doc=ID on a kTypeDetail field is fixed. On the other types only an
  // unquoted, non-empty text is read from the header; an empty one leads to the search for a
  // reference field, which uses descriptions alone.
  return field.type != kTypeDetail && !field.linkText.empty() && !IsQuoted(field.linkText);
}

ComPtr<IList> TLayerDetails::HeldLinks(const std::optional<KeptLinks>& kept, ILayer& detail) {
  // Both descriptions count: the detail's fields supply the reference and the roles, and the
  // header's row supplies the link text.
  const bool hold =
      kept && kept->header.Holds(header_.GetDescription().Get()) && kept->detail.Holds(detail.GetDescription().Get());
  return hold ? kept->links : ComPtr<IList>();
}

std::optional<TLayerDetails::KeptLinks> TLayerDetails::KeepLinks(ComPtr<IList> links, ILayer& detail) {
  std::optional<BuiltFrom> header = BuiltFrom::Of(*header_.GetDescription());
  std::optional<BuiltFrom> own = BuiltFrom::Of(*detail.GetDescription());
  // If either description gives no stamp of its rows, a later change could not be noticed, so the
  // links are not kept at all and are built on each request.
  if (!header || !own) return std::nullopt;
  return KeptLinks{std::move(links), std::move(*header), std::move(*own)};
}

std::optional<TLayerDetails::BuiltFrom> TLayerDetails::BuiltFrom::Of(ILayerDescription& description) {
  // The fields object is held, not just remembered by address, so the comparison in Holds cannot
  // mistake a new object at a reused address for the old one.
  BuiltFrom from{description.Fields(), nullptr, {}, description.Get_Alias()};
  from.changes = QueryAs<IFieldsDescriptionChanges>(from.fields.Get());
  const std::optional<TFieldsRowsStamp> at = StampOfRows(from.changes.Get(), from.fields->Data());
  if (!at) return std::nullopt;
  from.at = *at;
  return from;
}

bool TLayerDetails::BuiltFrom::Holds(ILayerDescription* description) const {
  if (!description) return false;
  ComPtr<ILayerFieldsDescription> now = description->Fields();
  // The same fields object may have had its rows edited, hence the stamp. The alias is compared as
  // well, because BuildLinks looks for a reference field by the header's alias.
  return now.Get() == fields.Get() && StampOfRows(changes.Get(), now->Data()) == at && description->Get_Alias() == alias;
}

// --- finding kept details ---

void TLayerDetails::SplitKey(const std::string& key, int64_t& recordID, std::string& upperName) {
  // The first underscore is the border, so a detail name may contain more of them: "15_DOC_ROWS"
  // gives 15 and DOC_ROWS.
  const size_t underscore = key.find('_');
  if (underscore == std::string::npos)
    throw EBaseException(kSender, "Неверный формат идентификатора детализации: " + key, "LocateForDetail");
  upperName = key.substr(underscore + 1);
  // The number ends at the comma or the underscore, whichever comes first; a missing comma counts
  // as the largest position and so never wins. "0,A-1,7_ROWS" gives 0, the mark of a record
  // without an ID.
  recordID = Variant(key.substr(0, std::min(underscore, key.find(',')))).AsInt64Or(0);
}

bool TLayerDetails::FindEntry(ILayer* detail, int64_t& recordID, std::string& name) {
  auto entry = detail ? keyOfDetail_.find(IdentityOf(detail)) : keyOfDetail_.end();
  if (entry == keyOfDetail_.end()) return false;
  SplitKey(entry->second.key, recordID, name);
  // The key holds the name upper-cased; the field gives it as written.
  if (DetailField field; FindDetailField(name, field)) name = field.name;
  return true;
}

ComPtr<ILayer> TLayerDetails::GetByID(int64_t recordID, const std::string& name) {
  // Looks only among kept details and opens nothing. A record without an ID is filed with its
  // key-field values, so ID 0 does not reach it unless the header has no key fields.
  auto kept = open_.find(KeyFor(recordID, name));
  return kept == open_.end() ? ComPtr<ILayer>() : kept->second;
}

bool TLayerDetails::LocateFor(ILayer* detail) {
  int64_t recordID = 0;
  std::string name;
  if (!FindEntry(detail, recordID, name)) return false;
  TStaticSet& data = *header_.GetData();
  // Moves only when needed, which spares the header a cursor change when it already stands on the
  // record. A detail filed under ID 0 leaves the cursor where it is.
  if (recordID != 0 && CurrentRecordID(data) != recordID) data.Locate("ID", Variant(recordID));
  return true;
}

void TLayerDetails::RekeyNewRecord() {
  TStaticSet& data = *header_.GetData();
  const int64_t id = CurrentRecordID(data);
  // Call this once the new record has received its ID. From then on KeyOf builds the ID key, and a
  // detail left under the old "0,..." key would no longer be found and would be opened a second
  // time.
  if (id == 0) return;
  for (const std::string& name : SplitText(Names(0), ',')) {
    // The old key is rebuilt from the record's present key-field values, so these must still be
    // the ones under which the detail was kept.
    auto kept = open_.find(NewRecordKey(data.ActiveBuffer(), name));
    if (name.empty() || kept == open_.end()) continue;
    // This reference keeps the layer alive between Forget, which drops it from the map, and Keep,
    // which files it again.
    ComPtr<ILayer> detail = kept->second;
    // The links held for the detail go with the old entry. LinkFieldsForListener builds them again
    // when the next new record asks.
    Forget(kept);
    Keep(KeyFor(id, name), detail);
  }
}

std::string TLayerDetails::OpenKeys() {
  std::string keys;
  for (const auto& entry : open_) keys += entry.first + " ";
  return keys;
}

// --- changes ---

bool TLayerDetails::IsChanged(ILayer* detail) { return detail && changed_.count(IdentityOf(detail)) != 0; }

void TLayerDetails::NoteChanged(ILayer* detail) {
  // The set answers IsChanged quickly and the header's list keeps the order. Adding to the list
  // only after a successful insert keeps each detail there once.
  if (!detail || !changed_.insert(IdentityOf(detail)).second) return;
  header_.ChangedDetailsList().Add(ComPtr<ILayer>(detail));
}

void TLayerDetails::ClearChanged() {
  // The list and the set describe the same details and must be emptied together; a leftover in the
  // set would stop a later change from being listed.
  header_.ChangedDetailsList().Clear();
  changed_.clear();
}

void TLayerDetails::DeleteByID(int64_t recordID, const std::string& name) {
  auto kept = open_.find(KeyFor(recordID, name));
  if (kept == open_.end()) return;
  // A changed detail is refused because dropping it would lose edits the header still has to save.
  // A detail that is not kept is simply ignored.
  if (IsChanged(kept->second.Get()))
    throw EBaseException(kSender, "TLayer.DeleteDetailByID: деталь содержит несохраненные изменения и не будет удалена из кэша!",
                         "DeleteDetailByID");
  // Done while the iterator is valid and the map still holds the layer.
  DisconnectListeners(kept->second.Get());
  Forget(kept);
}

int64_t TLayerDetails::PendingRowCount() {
  int64_t rows = 0;
  IList& changed = header_.ChangedDetailsList();
  // Sums the change logs of the changed details; one whose data is closed counts for nothing.
  for (int32_t i = 0; i < changed.Size(); ++i)
    if (ComPtr<ILayer> detail = changed.Get(i).As<ILayer>(); detail && detail->GetData()->Active())
      rows += static_cast<int64_t>(detail->GetData()->ChangeLog().size());
  return rows;
}

void TLayerDetails::Close() {
  IList& changed = header_.ChangedDetailsList();
  // Reopening the header discards unsaved detail changes, so the loss is logged. The counts are
  // taken before ClearChanged, which empties the list they are read from.
  if (!changed.IsEmpty()) {
    const std::string alias = header_.GetDescription() ? header_.GetDescription()->Get_Alias() : std::string();
    Log::Format(LogLevel::Warning, "TLayer",
                "Слой \"{}\": несохранённые изменения детализаций отброшены при повторном открытии "
                "(детализаций: {}, изменённых записей: {})",
                alias, changed.Size(), PendingRowCount());
    ClearChanged();
  }
  // Others may still hold some of these layers, so the listeners are removed before the maps let
  // go of them.
  for (auto& [key, detail] : open_) DisconnectListeners(detail.Get());
  open_.clear();
  keyOfDetail_.clear();
  ForgetDeletedRecords();
}

// Finds only what is already open and opens nothing. The answer holds its own references, so a
// caller may do work that changes open_ while going through it.
std::vector<ComPtr<ILayer>> TLayerDetails::KeptForCurrentRecord() {
  std::vector<ComPtr<ILayer>> details;
  TStaticSet& data = *header_.GetData();
  if (!data.Active() || data.IsEmpty()) return details;
  for (const std::string& name : SplitText(Names(0), ','))
    if (auto kept = open_.find(KeyOf(data.ActiveBuffer(), name)); !name.empty() && kept != open_.end())
      details.push_back(kept->second);
  return details;
}

void TLayerDetails::CancelRecordDetails() {
  for (const ComPtr<ILayer>& detail : KeptForCurrentRecord()) detail->Rollback(true);
}

ComPtr<IList> TLayerDetails::RecordDetails() {
  auto list = MakeCom<TArrayList>();
  for (const ComPtr<ILayer>& detail : KeptForCurrentRecord()) list->Add(detail);
  return list;
}

void TLayerDetails::PostEdits() {
  // Goes over the details of all header records, not just the current one, since a row may be left
  // in edit under a record the cursor has since left.
  for (auto& [key, detail] : open_)
    if (TStaticSet* data = detail->GetData(); data && data->Active()) data->CheckBrowseMode();
}

bool TLayerDetails::AnyPending() {
  try {
    // Asks every open detail itself instead of reading the header's list of changes, so pending
    // updates count even when no listener has noted them.
    for (auto& [key, detail] : open_) {
      TStaticSet& data = *detail->GetData();
      if (data.Active() && detail->GetUpdatesPending()) return true;
    }
  } catch (const std::exception&) {
    return false;
  }
  return false;
}

bool TLayerDetails::HasChanged(const std::string& path, int64_t recordID) {
  if (open_.empty()) return false;
  // An empty path asks about any change at all and ignores `recordID`. Otherwise -1 stands for the
  // header's current record and any other number for the record with that ID.
  if (path.empty()) return !header_.ChangedDetailsList().IsEmpty();
  TStaticSet& data = *header_.GetData();
  auto keyOf = [&](const std::string& name) {
    return recordID == -1 ? KeyOf(data.ActiveBuffer(), name) : KeyFor(recordID, name);
  };
  if (path == "*") {
    for (const std::string& name : SplitText(Names(0), ','))
      if (!name.empty() && HasChanged(name, recordID)) return true;
    return false;
  }
  const size_t dot = path.find('.');
  auto kept = open_.find(keyOf(path.substr(0, dot)));
  if (kept == open_.end()) return false;
  if (dot == std::string::npos) return IsChanged(kept->second.Get());
  // For Rows.Items the detail Rows of this record is found first, and then each of its visible
  // rows is asked about Items. A change in Rows itself does not count for that path; ask for Rows
  // to learn of it.
  const std::string rest = path.substr(dot + 1);
  TStaticSet& rows = *kept->second->GetData();
  const TSector id = rows.FindSector("ID");
  if (!id) return false;
  for (RecBuf row : rows.VisibleRecords())
    if (!id.IsNull(row) && kept->second->HasChangedDetails(rest, id.AsInteger(row))) return true;
  return false;
}

// --- names, tabs, filtering ---

std::string TLayerDetails::Names(uint32_t kinds) {
  ComPtr<ILayerDescription> description = header_.GetDescription();
  if (!description) return {};
  std::string names;
  for (const TOwnDetailField& detail : OwnDetailFields(*description->Fields())) {
    const int32_t kind = detail.kind;
    // `kinds` is a bit mask in which bit k stands for kind k: the value 6 has bits 1 and 2 set and
    // selects kinds 1 and 2. Zero takes every detail, including one whose kind lies outside 1 to
    // 8, which no mask can select.
    const bool wanted = kinds == 0 || (kind >= 1 && kind <= 8 && (kinds & (1u << kind)) != 0);
    if (wanted) names += (names.empty() ? "" : ",") + detail.name;
  }
  return names;
}

std::string TLayerDetails::CreateTabs() {
  // The star is the answer when no handler names any tabs.
  std::string result = "*";
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СлойНадЗакладками", ComPtr<ILayer>(&header_));
  WalkUpHeaders(ComPtr<ILayer>(&header_), "", [&](const ComPtr<ILayer>& layer, const std::string& path) {
    params->Set_Value("Слой", layer);
    params->Set_AsString("ПутьДетализации", path);
    layer->Get_ConnectionPoints()->FireEvent(kCreateTabs, params.Get());
    // Each answer replaces the one before, so the highest layer that gives names decides. The
    // parameter is emptied after reading because the same object travels on, and the next layer's
    // handlers should not find names left by a lower one.
    if (const std::string names = params->Get_AsString("ИменаДеталей"); !names.empty()) {
      result = names;
      params->Set_AsString("ИменаДеталей", "");
    }
  });
  return result;
}

void TLayerDetails::FilterForCaption(ILayer* target, const std::string& fieldName) {
  DetailField field;
  if (!target || !FindDetailField(fieldName, field)) return;
  ComPtr<IList> links = BuildLinks(field, *target->GetDescription());
  ComPtr<IVariables> context = PassParams();
  RunCondition(target, context.Get(), links.Get(), false, field.name);
  // The inner filter is emptied before the controller builds a new one, and the target's context
  // is replaced as a whole, so nothing from the previous header record remains in either.
  target->SetInnerFilter("");
  ComPtr<IVariables> targetContext = target->GetContextParams();
  targetContext->Clear();
  targetContext->Assign(context.Get());
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", ComPtr<ILayer>(target));
  params->Set_AsBoolean("НеОчищать", true);
  CreateController("Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям")->Execute(params.Get());
  // When the controller leaves no filter, the target's inner filter stays empty.
  target->SetInnerFilter(params->HasValue("Фильтр") ? params->Get_AsString("Фильтр") : std::string());
}

// --- listeners ---

ComPtr<IController> TLayerDetails::ConditionController() {
  if (!conditionController_) conditionController_ = MakeCom<TDetailConditionController>(&header_);
  return conditionController_;
}

void TLayerDetails::ConnectListeners(ILayer* detail) {
  // Whatever is connected here needs its counterpart in DisconnectListeners, because the listeners
  // point to the header and must not outlive it on a detail.
  if (!dataChangeListener_) dataChangeListener_ = MakeCom<TDetailDataChangeListener>(&header_);
  if (!newRecordListener_) newRecordListener_ = MakeCom<TDetailNewRecordListener>(&header_);
  for (std::string_view event : kDataChangeEvents) detail->ConnectController(event, dataChangeListener_);
  detail->ConnectController(LayerEvent::NewRecord, newRecordListener_);
  detail->ConnectController(kAddContextParams, ConditionController());
}

void TLayerDetails::DisconnectListeners(ILayer* detail) {
  if (!detail) return;
  for (std::string_view event : kDataChangeEvents) detail->DisconnectController(event, dataChangeListener_.Get());
  // Also removes the two listeners that Open connects itself. The controllers of
  // ConnectHeaderCheck stay, as they were made from the links alone and do not refer to the
  // header.
  detail->DisconnectController(LayerEvent::NewRecord, newRecordListener_.Get());
  detail->DisconnectController(LayerEvent::NewRecord, systemFieldListener_.Get());
  detail->DisconnectController(LayerEvent::GetCaptionLayer, captionListener_.Get());
  detail->DisconnectController(kAddContextParams, conditionController_.Get());
}

// --- rows of deleted records ---

namespace {

// A value as a key of the restrictions that may share one opening: objects by identity.
std::string RestrictionKey(const Variant& value) {
  // The type goes in front of the text so that the number 5 and the text 5 give different keys and
  // their records are not merged into one opening.
  if (value.IsUnknown()) return "@" + std::to_string(reinterpret_cast<uintptr_t>(value.AsInterface<IUnknown>().Get()));
  return std::to_string(static_cast<int>(value.Type())) + ":" + value.AsString();
}

// The keys as integers when every one is the text of an integer: a long list of them is then
// read from the transaction's list table.
std::vector<Variant> IntegerKeys(std::vector<Variant> keys) {
  std::vector<Variant> integers;
  integers.reserve(keys.size());
  for (const Variant& key : keys) {
    const std::string text = key.AsString();
    const int64_t number = key.AsInt64Or(0);
    // A key counts as an integer only if the number written back gives the same text: 7 passes,
    // while 007 and abc do not. One failure returns the whole list unchanged, so the result never
    // mixes types.
    if (std::to_string(number) != text) return keys;
    integers.emplace_back(number);
  }
  return integers;
}

}  // namespace

ComPtr<ILayer> TLayerDetails::PrototypeOf(const std::string& alias) {
  auto manager = QueryAs<ILayersManager>(header_.GetManager().Get());
  return manager ? manager->GetPrototype(Variant(alias)) : ComPtr<ILayer>();
}

// Whether opening the detail reads nothing of the header's current record beyond its
// restriction: no handler of its creation or opening and no nested field settings for its path,
// or for the details below it, on the header or above it.
bool TLayerDetails::OpensWithoutHeaderRecord(const std::string& name) {
  // Such handlers could look at the header's current record, and a shared opening for many deleted
  // records has no single one to show them.
  if (header_.HasHandlers(kCreateDetail) || header_.HasHandlers(kDetailDataOpened)) return false;
  bool plain = true;
  WalkUpHeaders(ComPtr<ILayer>(&header_), name, [&](const ComPtr<ILayer>& layer, const std::string& path) {
    auto* evented = dynamic_cast<TLayer*>(layer.Get());
    // The walk cannot be broken off, so once the answer is no the remaining visits return at once.
    if (!plain) return;
    // A layer of another class cannot be asked about its handlers and is treated as if it had
    // some.
    if (!evented || evented->HasHandlers(LayerEvent::CreateDetailCascade)) {
      plain = false;
      return;
    }
    ComPtr<ILayerDescription> nested = layer->GetDetailFieldsDescription();
    if (!nested) return;
    TStaticSet& rows = nested->Fields()->Data();
    for (rows.First(); plain && !rows.Eof(); rows.Next()) {
      const std::string declared = rows.FieldByName("DetailPath").AsString();
      // For the path Rows both Rows and Rows.Items rule the shared opening out, while RowsExtra
      // does not: the added dot keeps a longer name from matching.
      if (SameText(declared, path) || StartsText(path + ".", declared)) plain = false;
    }
  });
  return plain;
}

bool TLayerDetails::DeleteRowsAtSave(const std::string& name) {
  TStaticSet& data = *header_.GetData();
  // True means the rows need no opening for this record now. False means nothing was noted and the
  // detail has to be handled on its own, as with one already open, which may hold edits.
  if (open_.count(KeyOf(data.ActiveBuffer(), name)) != 0) return false;
  DetailField field;
  if (!FindDetailField(name, field) || !OpensWithoutHeaderRecord(field.name)) return false;
  const int64_t id = CurrentRecordID(data);
  // A record never stored has no stored detail rows, so there is nothing to note.
  if (id == 0 || data.GetUpdateStatus() == UpdateStatus::Inserted) return true;
  DeletedRecord record{id, DetailAlias(field), {}};
  ComPtr<ILayer> prototype = PrototypeOf(record.alias);
  if (!prototype) return false;
  ComPtr<IVariables> context = PassParams();
  ComPtr<IList> links = BuildLinks(field, *prototype->GetDescription());
  // The prototype stands in for the detail, so the restriction is worked out without creating a
  // layer. It has to happen now, while the header's cursor is still on the record being deleted.
  RunCondition(prototype.Get(), context.Get(), links.Get(), false, field.name);
  record.restriction.reserve(static_cast<size_t>(context->Count()));
  // Names and values are copied out of the context so that they can be compared and grouped later,
  // when the record is no longer current.
  for (int32_t i = 0; i < context->Count(); ++i) record.restriction.emplace_back(context->NameAt(i), context->ValueAt(i));
  deleted_[field.name].push_back(std::move(record));
  return true;
}

std::vector<ComPtr<ILayer>> TLayerDetails::OpenDetailsOfDeletedRecords(const std::vector<int64_t>& deletedIDs) {
  // The member holds the opened layers after the return, until ForgetDeletedRecords or the next
  // call releases them.
  deleting_.clear();
  const std::unordered_set<int64_t> deleted(deletedIDs.begin(), deletedIDs.end());
  for (const auto& [name, records] : deleted_) {
    DetailField field;
    if (!FindDetailField(name, field)) continue;
    // Records whose restrictions differ only in the value of the header's ID share one opening
    // over the list of their IDs.
    struct Group {
      // Points into deleted_, which therefore must not change until this method has finished.
      const DeletedRecord* first;
      std::string listVariable;
      std::vector<Variant> keys;
    };
    std::map<std::string, Group> groups;
    // The aliases can differ from record to record when a header field names the detail, so the
    // variable is looked up once for each alias.
    std::map<std::string, std::string> listVariables;  // by alias
    for (const DeletedRecord& record : records) {
      if (deleted.count(record.id) == 0) continue;  // its deletion was undone
      auto [variable, added] = listVariables.try_emplace(record.alias);
      if (added) {
        ComPtr<IList> links = BuildLinks(field, *PrototypeOf(record.alias)->GetDescription());
        for (int32_t i = 0; i < links->Size(); ++i) {
          auto link = links->Get(i).As<IDetailRefFieldInfo>();
          // Only a flagged link to the header's ID, not a literal, can be turned into a list.
          // Without one the name stays empty, and only records with wholly equal restrictions
          // share an opening.
          if (link && link->Flag() && !link->IsLiteral() && SameText(link->MasterField(), "ID")) {
            variable->second = "$Layer." + link->DetailFieldName();
            break;
          }
        }
      }
      std::string key = record.alias;
      Variant listValue;
      for (const auto& [variableName, value] : record.restriction) {
        // The value that may differ is left out of the key and everything else goes in. Records 15
        // and 16 that differ only in $Layer.Doc get the same key and form one group with the keys
        // 15 and 16.
        if (variableName == variable->second) listValue = value;
        else key += "\x1f" + variableName + "=" + RestrictionKey(value);
      }
      // The first record creates the group and supplies its restriction; later ones find it there
      // and only add their key.
      groups.try_emplace(key, Group{&record, variable->second, {}}).first->second.keys.push_back(listValue);
    }
    for (auto& [key, group] : groups) {
      ComPtr<IVariables> context = CoVariables::Create();
      for (const auto& [variable, value] : group.first->restriction) context->Set(variable, value);
      // A group of one keeps its plain value from the restriction. From two keys on, the value
      // becomes an array and the companion variable asks for IN.
      if (!group.listVariable.empty() && group.keys.size() > 1) {
        context->Set(group.listVariable, Variant::MakeArray(IntegerKeys(std::move(group.keys))));
        context->Set(group.listVariable + ".Ограничение", Variant("IN"));
      }
      ComPtr<ILayer> detail = CreateDetailLayer(group.first->alias, field.name);
      // This layer must write its deletions itself, whatever its kind, since the header does not
      // hold these rows.
      detail->SetSkipOwnRows(false);
      const std::string headerPath = header_.GetOwnerPath();
      detail->SetOwnerPath(header_.GetDescription()->Get_Alias() + (headerPath.empty() ? "" : "@" + headerPath));
      detail->GetData()->SetUpdateRecordTypes(header_.GetData()->UpdateRecordTypes());
      if (field.type == kTypeDetailByValue)
        if (auto* detailLayer = dynamic_cast<TLayer*>(detail.Get())) detailLayer->SetCaptionAliasField(field.target);
      SetDetailEditMode(detail.Get(), field, false);
      header_.CreateDetail(field.name, detail.Get(), context.Get());
      // The saved restriction already contains the outcome of the condition, so the condition is
      // not run again. No listeners are connected and the layer is not kept, so the deletions
      // below do not enter the header's list of changes.
      detail->Open(context.Get(), true);
      // Marks the rows as deleted in the layer's data; the caller gets the layers back to carry on
      // with the save.
      DeleteAllRows(*detail->GetData());
      deleting_.push_back(detail);
    }
  }
  return deleting_;
}

void TLayerDetails::ForgetDeletedRecords() {
  // Call this only when the save is done with the returned layers, since this drops the references
  // held here along with the notes.
  deleted_.clear();
  deleting_.clear();
}

}  // namespace mv
