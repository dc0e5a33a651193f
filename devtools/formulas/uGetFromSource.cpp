/*
 * Gives the builder the fields of the layer that data is taken from. The constructor resolves the
 * layer alias to its field descriptions or raises, so the other methods work on a valid `fields_`
 * without checking it. Names for pick lists and automatic rows come from one filtered scan, and
 * AddFieldTo copies a source description into the edited field set. Before a mapping is applied,
 * AddMissingGetFromFields fills empty destination names, creating fields where needed and asking
 * for a name prefix at most once. Field names are compared without regard to case in the lookups
 * made here.
 */
#include "devtools/formulas/uGetFromSource.h"

#include <algorithm>

#include "engine/fields/uHandbookFormItf.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uGroupData.h"

namespace mv::devtools {

namespace {

constexpr const char* kSender = "TfFormulaGetIn";
// A source field bit: the field is of an applied type.
constexpr int64_t kAppliedTypeFlag = 1;
constexpr const char* kFieldDescriptions = "Платформа.Слои.ОписанияПолей";
// The description's fields the metadata rows lack (fields of applied types) join them by name.
constexpr const char* kMergeDescription =
    "keys=ИмяПоля; update=false; ИмяПоля=FieldName; РольПоля=FieldRole; ТипПоля=FieldType; НазваниеКолонки=DisplayLabel;";

// NamesWhere and ChooseFields both leave these types out, so they are offered neither in the pick
// lists nor in the selection window.
bool HoldsNoValue(int64_t type) {
  return type == LayerFieldType::Reference || type == LayerFieldType::Detail || type == LayerFieldType::DynamicDetail;
}

bool IsSystemRole(int64_t role) { return role == FieldRole::HiddenSystem || role == FieldRole::System; }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& taken) { return SameText(taken, name); });
}

// Expressions and literals name no source field.
bool IsExpression(const std::string& value) { return value.find_first_of("'\"%&()*+-/:?^|") != std::string::npos; }

// Lets the caller's field set lack any of the optional columns; the value is then dropped without
// an error.
void SetIfPresent(TStaticSet& set, const std::string& column, const Variant& value) {
  if (TField* field = set.FindField(column)) field->SetValue(value);
}

}  // namespace

TGetFromSource::TGetFromSource(ILayersManager* manager, const std::string& alias, const std::string& name)
    : alias_(alias) {
  // Used in the messages only; the layer itself is always looked up by alias.
  const std::string shown = name.empty() ? alias : name;
  if (!manager) throw EBaseException(kSender, "Не могу получить манеджер слоев.", "GetSourceLayer");
  if (alias.empty() || !manager->LayerExists(alias))
    throw EBaseException(kSender, "Слоя " + shown + "не существует.", "GetSourceLayer");
  ComPtr<ILayer> prototype = manager->GetPrototype(Variant(alias));
  description_ = prototype ? prototype->GetDescription() : nullptr;
  if (!description_) throw EBaseException(kSender, "Описание слоя " + shown + "не существует.", "GetSourceLayer");
  ComPtr<ILayerFieldsDescription> fields = description_->Fields();
  if (!fields) throw EBaseException(kSender, "Описание полей слоя" + shown + "не существует.", "GetSourceLayer");
  // This is the address of data belonging to the field descriptions, not a copy. The local
  // reference ends with the constructor, and `description_` is the one that stays with the object.
  fields_ = &fields->Data();
}

// The types that hold no value are removed before `keep` is asked, so callers decide by role and
// name alone. A null type or role is read as 0, and names come out in row order.
template <typename Keep>
std::vector<std::string> TGetFromSource::NamesWhere(Keep keep) const {
  const TSector name = fields_->SectorByName("FieldName"), role = fields_->SectorByName("FieldRole"),
                type = fields_->SectorByName("FieldType");
  std::vector<std::string> names;
  for (RecBuf record : fields_->VisibleRecords()) {
    const int64_t fieldType = type.IsNull(record) ? 0 : type.AsInteger(record);
    const int64_t fieldRole = role.IsNull(record) ? 0 : role.AsInteger(record);
    if (!HoldsNoValue(fieldType) && keep(fieldRole, name.AsString(record))) names.push_back(name.AsString(record));
  }
  return names;
}

std::vector<std::string> TGetFromSource::PickList() const {
  return NamesWhere([](int64_t role, const std::string&) { return !IsSystemRole(role); });
}

// `taken` holds names already used in the grid; they are skipped so that repeating the automatic
// fill does not double a row.
std::vector<std::string> TGetFromSource::AutoKeys(const std::vector<std::string>& taken) const {
  return NamesWhere([&](int64_t role, const std::string& name) { return role == FieldRole::Key && !Contains(taken, name); });
}

// A field with a null role is read as 0 and so is left out here.
std::vector<std::string> TGetFromSource::AutoDestinations(const std::vector<std::string>& taken) const {
  return NamesWhere([&](int64_t role, const std::string& name) { return role > 0 && !Contains(taken, name); });
}

// Scans the visible records on each call and returns the first match.
std::optional<RecBuf> TGetFromSource::FindField(const std::string& name) const {
  const TSector names = fields_->SectorByName("FieldName");
  for (RecBuf record : fields_->VisibleRecords())
    if (SameText(names.AsString(record), name)) return record;
  return std::nullopt;
}

bool TGetFromSource::HasField(const std::string& name) const { return FindField(name).has_value(); }

// Appends and posts one row, which moves the current row of `fields`; callers that need the
// earlier row must locate it again. A name the source does not have adds nothing.
void TGetFromSource::AddFieldTo(TStaticSet& fields, const TGetFromColumns& columns, const std::string& newName,
                                const std::string& sourceName) const {
  const std::optional<RecBuf> found = FindField(sourceName);
  if (!found) return;
  const RecBuf source = *found;
  // Reads a column of the found source record by name, independent of the row being appended to
  // the other set.
  auto value = [&](const char* column) { return fields_->SectorByName(column).AsVariant(source); };
  const int64_t type = value("FieldType").IsNull() ? 0 : value("FieldType").AsInt64();
  const int64_t role = value("FieldRole").IsNull() ? 0 : value("FieldRole").AsInt64();
  const bool applied = !value("FieldFlags").IsNull() && (value("FieldFlags").AsInt64() & kAppliedTypeFlag) != 0;
  fields.Append();
  SetIfPresent(fields, columns.name, Variant(newName));
  SetIfPresent(fields, columns.displayLabel, value("DisplayLabel"));
  SetIfPresent(fields, columns.dbName, value("DBName"));
  // Roles outside the range from Key to CalculatedValue, system ones among them, become
  // CalculatedValue. Money fields do too whatever their role, so a Money field that is a key in
  // the source is no key here.
  const bool keepsRole = role >= FieldRole::Key && role <= FieldRole::CalculatedValue && type != LayerFieldType::Money;
  SetIfPresent(fields, columns.role, Variant(static_cast<int32_t>(keepsRole ? role : FieldRole::CalculatedValue)));
  SetIfPresent(fields, columns.defaultValue, value("DefaultValue"));
  SetIfPresent(fields, columns.size, value("FieldSize"));
  // An applied type is stored as a marker type plus a reference to the type, and its mask is not
  // copied. Other fields take their type and mask directly.
  if (applied) {
    SetIfPresent(fields, columns.type, Variant(LayerFieldType::AppliedType));
    SetIfPresent(fields, columns.typeRef, value("FIELDTYPEREF"));
  } else {
    SetIfPresent(fields, columns.type, value("FieldType"));
    SetIfPresent(fields, columns.mask, value("Mask"));
  }
  SetIfPresent(fields, columns.position, value("FieldPosition"));
  SetIfPresent(fields, columns.width, value("Width"));
  fields.Post();
}

std::vector<std::string> TGetFromSource::ChooseFields(ILayersManager& manager, IDialogService& dialogs,
                                                     const std::vector<std::string>& taken) const {
  // The window is created first, so its absence is reported before any layer is opened.
  ComPtr<IHandbookForm> form = CreateObjectAs<IHandbookForm>(kHandbookFormName);
  if (!form) throw EBaseException(kSender, "Окно выбора полей недоступно", "ChooseFields");
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(kFieldDescriptions));
  ComPtr<IVariables> context = CoVariables::Create();
  // The layer's ID goes in as a variable so that the descriptions opened are those of this source.
  context->Set("$Layer.СлойИД", Variant(manager.GetLayerID(alias_, false)));
  layer->Open(context.Get(), false);
  TStaticSet& rows = *layer->GetData();
  // The merge has to come before the filtering below, which judges rows by the role, type and name
  // they have after it.
  ApplyGroupData(rows, fields_, kMergeDescription);

  // Shift is read at this moment, before the window opens; holding it keeps fields whose role is
  // null, zero or negative.
  const bool withSystemFields = dialogs.IsKeyDown(THostKey::Shift);
  const TSector name = rows.SectorByName("ИмяПоля"), role = rows.SectorByName("РольПоля"),
                type = rows.SectorByName("ТипПоля");
  for (RecBuf record : rows.VisibleRecords()) {
    // True means left out, not kept. Fields without a value, without a name or already taken go
    // regardless of Shift.
    const bool left = (!type.IsNull(record) && HoldsNoValue(type.AsInteger(record))) ||
                      (!withSystemFields && (role.IsNull(record) || role.AsInteger(record) <= 0)) ||
                      name.IsNull(record) || Contains(taken, name.AsString(record));
    if (!left) continue;
    // Delete works on the current record, so the set must be moved to it first.
    rows.GotoRecord(record);
    rows.Delete();
  }
  // The list is the user's choice only: nothing of it is ever saved.
  rows.CommitUpdates();
  // An empty result covers both this case and a cancelled window; the message is shown only here,
  // so the user can tell them apart.
  if (rows.IsEmpty()) {
    TDialogRequest request;
    request.caption = "Сообщение";
    request.text = "Все поля выбраны";
    request.icon = TDialogIcon::Information;
    dialogs.Ask(request);
    return {};
  }
  // The rows are all of one layer: its alias says nothing.
  if (TField* alias = rows.FindField("СлойАлиас")) alias->SetVisible(false);
  auto options = MakeCom<TParamValues>();
  options->Set_AsString("Заголовок", "Добавляемые поля");
  options->Set_Value("MultiSelect", Variant(true));
  options->Set_Value("MultiSelect_ViewSelectionOnly", Variant(3));
  // Any result but 1 counts as no choice.
  if (form->ShowHandbook(layer.Get(), options.Get()) != 1) return {};
  std::vector<std::string> chosen;
  // The choice is read from the same set after the window closes: the rows then visible are taken
  // as the selected ones.
  for (RecBuf record : rows.VisibleRecords()) chosen.push_back(name.AsString(record));
  return chosen;
}

// A plain name such as `Price` is cleared when the source has no such field, while `Price*2` is
// kept because it holds an operator. The row itself stays, and AddMissingGetFromFields passes over
// it while its source is empty.
void DropUnknownSourceFields(TGetFromMapping& mapping, const TGetFromSource& source) {
  auto drop = [&](std::string& value) {
    if (!IsExpression(value) && !source.HasField(value)) value.clear();
  };
  for (TGetFromDestRow& row : mapping.destRows) drop(row.sourceField);
  for (TGetFromKeyRow& row : mapping.keyRows) drop(row.sourceField);
}

namespace {

// The name of the field a row with an empty destination fills; adds the field when missing.
std::string MissingField(TStaticSet& fields, const TGetFromColumns& columns, const std::string& sourceName,
                         bool checkFormula, const std::function<const TGetFromSource&()>& source,
                         TGetFromPrefix& prefix) {
  // The answer is kept in `prefix`, so later rows reuse it without asking. An empty answer counts
  // as given and leaves the source name unchanged.
  if (!prefix.answer) {
    std::string answer;
    // Cancelling says nothing: the builder's window simply shows again.
    if (!prefix.ask || !prefix.ask(answer)) throw EBaseException(kSender, "", "AddMissingFields");
    prefix.answer = answer;
  }
  // Prefix `src_` and source `Price` give `src_Price`; an existing field of that name is reused,
  // otherwise one is added.
  const std::string name = *prefix.answer + sourceName;
  if (!fields.Locate(columns.name, Variant(name), LocateOptions{true, false})) {
    source().AddFieldTo(fields, columns, name, sourceName);
  } else if (checkFormula) {
    // The check is on only for multi-row destinations, since each of those gets its own call,
    // which would overwrite the formula. Single-line destinations and key fields are just named in
    // a call.
    const TField* formula = fields.FindField(columns.formula);
    if (formula && !formula->IsNull() && !formula->AsString().empty())
      throw EBaseException(kSender, "Поле " + name + " уже существует и для него задана формула", "AddMissingFields");
  }
  return name;
}

}  // namespace

void AddMissingGetFromFields(TStaticSet& fields, const TGetFromColumns& columns, TGetFromMapping& mapping,
                             const std::function<const TGetFromSource&()>& source, TGetFromPrefix& prefix) {
  // Destinations come before keys, so a key with the same source field finds the field just added
  // and shares it. If a row raises, the names and fields of the rows before it stay.
  for (TGetFromDestRow& row : mapping.destRows)
    if (row.currentField.empty() && !row.sourceField.empty())
      row.currentField = MissingField(fields, columns, row.sourceField, !mapping.singleLine, source, prefix);
  for (TGetFromKeyRow& row : mapping.keyRows)
    if (row.currentField.empty() && !row.sourceField.empty())
      row.currentField = MissingField(fields, columns, row.sourceField, false, source, prefix);
}

}  // namespace mv::devtools
