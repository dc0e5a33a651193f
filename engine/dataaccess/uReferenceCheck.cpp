/*
 * Guards the references to a record that is about to be changed or deleted: for each link from
 * another layer, a check looks for rows that hold the record's old values and lets the statement
 * run, raises a violation, or plans a cascade. One check object hears the main query both before
 * and after its statement. The first event decides and stores a plan under the record's buffer;
 * the second takes the plan, opens the referring rows, changes or deletes them, saves them and
 * looks whether references are left. The link query serves all records in turn, so a condition set
 * for one record has to be taken back afterwards.
 */
#include "engine/dataaccess/uReferenceCheck.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "engine/dataaccess/uCascadeChanges.h"
#include "engine/dataaccess/uCascadeOptions.h"
#include "engine/dataaccess/uCascadeState.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"

namespace mv {

namespace {

constexpr const char* kSender = "TRunCheckConstraintQuery";
constexpr const char* kCrLf = "\r\n";
// Both modifiers lie above the low byte, so one number carries the action in `option & 0xFF` and
// the modifiers beside it.
constexpr int32_t kNoPropagation = 0x100;
constexpr int32_t kNoMarkingAllFields = 0x200;
constexpr int32_t kReferenceFieldType = 13;
constexpr uint8_t kCascadeLayerOptions = 128;
constexpr int32_t kCalledFromCascade = 3;
constexpr const char* kRightsParams = "Платформа.Слои.Права.ДобавитьПараметрыДляСлоя";
constexpr const char* kSwitchCascade = "Платформа.Слои.КаскадноеОбновление_Включить";

// Flags of a referred field, per mode: the action bits in order of precedence, then the two
// modifier bits.
struct FlagLayout {
  int32_t write, clear, leave, remove, noPropagation, noMarking;
};
constexpr FlagLayout kModifyFlags{0x10, 0x20, 0x400, 0x40, 0x800, 0x4000};
constexpr FlagLayout kDeleteFlags{0x80, 0x100, 0x1000, 0x200, 0x2000, 0x8000};

RecBuf RecordOf(IParamValues* params, const char* name) {
  return static_cast<RecBuf>(params->Get_Value(name).AsInt64Or(kNoBuffer));
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

// The comma list `ids` with those of `more` it lacks appended.
std::string JoinNew(const std::string& ids, const std::vector<std::string>& more) {
  // The list "1, 2" joined with {"2", "3"} gives "1,2,3": items of the list are trimmed before the
  // comparison, and blank ones are dropped.
  std::vector<std::string> all;
  for (const std::string& id : SplitText(ids, ','))
    if (!Trim(id).empty()) all.push_back(Trim(id));
  for (const std::string& id : more)
    if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
  return Join(all);
}

// The action of two fields of one link taken together: write wins over all, clear over delete
// and leave, and between delete and leave the later field wins.
int32_t CombineActions(int32_t combined, int32_t action) {
  // Zero means that no field has given an action yet, so the first action is taken as it is.
  if (combined == 0) return action;
  if (combined == CascadeAction::Write || action == CascadeAction::Write) return CascadeAction::Write;
  if (combined == CascadeAction::Clear || action == CascadeAction::Clear) return CascadeAction::Clear;
  return action;
}

// The FieldFlags bits a cascade marks the referring layer's fields with, for both modes.
int32_t PropagationMaskOf(int32_t action) {
  // Each pair joins the modify bit and the delete bit that kModifyFlags and kDeleteFlags hold for
  // the same action. The last pair is for delete only: a leave action ends in PrepareCascade
  // without a plan and so does not get here.
  if (action == CascadeAction::Write) return 0x10 | 0x80;
  if (action == CascadeAction::Clear) return 0x20 | 0x100;
  return 0x40 | 0x200;
}

// Writes a field that users may not edit (linked fields are filled by the system).
void WriteField(TField& field, const std::function<void(TField&)>& write) {
  // The guard covers this one write and gives way at the end of the function, also when the write
  // raises.
  TFieldWriteGuard writable(field);
  write(field);
}

}  // namespace

// What CheckBefore decided for one record, kept until CheckAfter carries it out. It holds the
// record's buffers and not copies of their contents, so both buffers must still be readable when
// the event after the statement arrives.
struct TRunCheckConstraintQuery::PendingCascade {
  RecBuf data = kNoBuffer;
  RecBuf oldData = kNoBuffer;
  int32_t action = 0;
  int32_t modifiers = 0;
  std::string ids;
  struct Pair {
    // `referred` is the field of the saving layer, `referenceField` the field of the referring
    // layer that refFieldNames_ gives for it, and `referringField` the one that really holds the
    // value and gets rewritten.
    std::string referred, referenceField, referringField;
  };
  std::vector<Pair> pairs;
  int32_t confirmation = 0;
  ComPtr<IDocCondition> condition;
  // The first pair names the whole link for consents and for the register of active cascades.
  // There has to be a pair: DecideCascade goes on only with a nonzero action, which it sets right
  // after adding one.
  std::string Link() const { return pairs.front().referenceField; }
};

// Translates field flags into one option number. In modify mode the flags 0x10 | 0x40 | 0x800 give
// the write action with kNoPropagation: write is tested first, so the delete bit 0x40 has no
// effect. Flags with a modifier but no action for this mode give a nonzero option whose low byte
// is 0, which DecideCascade reads as no action.
int32_t CascadeOptionOf(int32_t fieldFlags, ReferenceCheckMode mode) {
  const FlagLayout& bits = mode == ReferenceCheckMode::Modify ? kModifyFlags : kDeleteFlags;
  int32_t option = 0;
  if (fieldFlags & bits.write) option = CascadeAction::Write;
  else if (fieldFlags & bits.clear) option = CascadeAction::Clear;
  else if (fieldFlags & bits.leave) option = CascadeAction::Leave;
  else if (fieldFlags & bits.remove) option = CascadeAction::Delete;
  if (fieldFlags & bits.noPropagation) option |= kNoPropagation;
  if (fieldFlags & bits.noMarking) option |= kNoMarkingAllFields;
  return option;
}

TRunCheckConstraintQuery::TRunCheckConstraintQuery(ComPtr<ILinkCheckQuery> linkQuery, ReferenceCheckMode mode,
                                                   int32_t generalFlags, TStaticSet* confirmations,
                                                   ILayer& savingLayer)
    : linkQuery_(std::move(linkQuery)),
      mode_(mode),
      savingLayer_(savingLayer),
      generalFlags_(generalFlags) {
  ComPtr<IParamValues> params = linkQuery_->GetLinkParams();
  // Kept as the state to return to: every condition built for a record includes it, and
  // RestoreCondition puts it back into the link query.
  baseCondition_ = linkQuery_->GetCondition();
  fieldNames_ = params->Get_AsItf("FieldNames").As<IInterfaceMap>();
  nullConstraints_ = params->Get_AsItf("NullConstraints").As<IInterfaceMap>();
  equalConstraints_ = params->Get_AsItf("EqualConstraints").As<IInterfaceMap>();
  refFieldNames_ = params->Get_Value("RefFieldNames").AsInterface<IVariables>();
  linkMap_ = params->Get_Value("LinkMap").AsInterface<IVariables>();
  refLayerName_ = params->Get_AsString("RefLayerName");
  refLayerAlias_ = params->Get_AsString("RefLayerAlias");
  referringTable_ = LayersManagerOf(savingLayer)->GetPrototype(Variant(refLayerAlias_))->GetDescription()->GetTableName();

  ComPtr<ILayerFieldsDescription> fields = savingLayer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string name = fields->Get_FieldName();
    // The action bits of both modes pass this test, so a field with only 0x80 gets through in
    // modify mode too; its option is then 0 and it is left out below.
    if (!(fields->Get_FieldFlags() & kCascadeActionBits) || !fieldNames_->ContainsKey(name)) continue;
    const int32_t option = CascadeOptionOf(fields->Get_FieldFlags(), mode);
    if (option == 0) continue;
    options_[name] = option;
    // Locate moves the confirmation set to the field's row, and the values are read from there. A
    // field without a row gets no entry and adds no confirmation bits later.
    if (confirmations && confirmations->Locate("FieldName", Variant(name)))
      confirmation_[name] = static_cast<int32_t>(
          confirmations->FieldByName(mode == ReferenceCheckMode::Delete ? "ConfirmOnDelete" : "ConfirmOnUpdate")
              .AsInteger());
  }
}

// Defined here because destroying the stored plans needs the complete PendingCascade, which exists
// only in this file.
TRunCheckConstraintQuery::~TRunCheckConstraintQuery() = default;

void TRunCheckConstraintQuery::Execute(IParamValues* params) {
  // The same object is connected to both events; the count of changed records in the parameters
  // shows that the statement has already run.
  if (params->HasValue("ИзмененоЗаписей")) CheckAfter(params);
  else CheckBefore(params);
}

// Goes by null state first and by text second: two nulls are equal, and a null against an empty
// text is a change. RecordCondition looks at the text alone and treats every empty text alike.
bool TRunCheckConstraintQuery::ValueChanged(const std::string& field, RecBuf data, RecBuf oldData) {
  ComPtr<IQueryParam> param = fieldNames_->Get(field).As<IQueryParam>();
  if (param->IsNull(data) && param->IsNull(oldData)) return false;
  return param->IsNull(data) != param->IsNull(oldData) || param->AsString(data) != param->AsString(oldData);
}

bool TRunCheckConstraintQuery::LinkedValueChanged(RecBuf data, RecBuf oldData) {
  // Fields of the link that have no entry in refFieldNames_ do not count, so a change in one of
  // them alone does not start a check.
  for (int32_t i = 0; i < fieldNames_->Count(); ++i)
    if (refFieldNames_->Has(fieldNames_->Key(i)) && ValueChanged(fieldNames_->Key(i), data, oldData)) return true;
  return false;
}

// The referring rows hold the record's old values: an empty old value is matched as null.
ComPtr<IDocCondition> TRunCheckConstraintQuery::RecordCondition(RecBuf oldData) {
  // Puts together ready-made conditions, one per field, and ends with the base condition. With A =
  // "5" and B empty the result is equal(A) AND null(B) AND base. Which kind is taken depends on
  // the record, so the condition has to be built again for each one.
  ComPtr<IDocCondition> joined;
  for (int32_t i = 0; i < fieldNames_->Count(); ++i) {
    const std::string name = fieldNames_->Key(i);
    const bool empty = fieldNames_->Value(i).As<IQueryParam>()->AsString(oldData).empty();
    joined = AndConditions(joined, (empty ? nullConstraints_ : equalConstraints_)->Get(name).As<IDocCondition>());
  }
  return AndConditions(joined, baseCondition_);
}

// Condition and parameter list are reset together, here and wherever a record's condition is put
// in, so that the query does not go on with parameters gathered for another condition.
void TRunCheckConstraintQuery::RestoreCondition() {
  linkQuery_->SetCondition(baseCondition_);
  linkQuery_->SetParams(nullptr);
}

// Runs its own SELECT instead of the link query, because callers need the IDs and not just whether
// there are any. The answer is a comma list, empty when nothing refers to the record. `extra` is
// SQL placed in front of the condition, and `comment` opens the statement text.
std::string TRunCheckConstraintQuery::ReferringIds(IDocCondition* condition, RecBuf oldData, const std::string& extra,
                                                   const std::string& comment) {
  auto params = MakeCom<TArrayList>();
  const std::string where = ConditionSqlWithParams(condition, *params);
  std::vector<Variant> values;
  // The values are read from the old buffer in the order in which the condition listed its
  // parameters; that order has to match the placeholders in the text.
  for (int32_t i = 0; i < params->Size(); ++i) values.push_back(params->Get(i).As<IQueryParam>()->GetParamData(oldData));
  std::string sql = comment + kCrLf + "SELECT ID FROM " + CheckSqlTableName(referringTable_);
  if (!extra.empty() || !where.empty()) sql += " WHERE ";
  if (!extra.empty()) sql += extra + (where.empty() ? "" : " AND ");
  // The parentheses keep an OR inside the condition from escaping the AND with `extra`: the text
  // ends as WHERE extra AND (condition).
  if (!where.empty()) sql += "(" + where + ")";
  TStaticSet rows;
  savingLayer_.GetCustomizer()->GetLayerQueryManager()->FetchInto(sql, values, rows);
  std::vector<std::string> ids;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (!rows.Fields(0).IsNull()) ids.push_back(rows.Fields(0).AsString());
  return Join(ids);
}

// Returning lets the statement run, raising stops it. The steps go from cheap to costly: compare
// the linked values, ask the link query, fetch the IDs, and only then consider a cascade.
void TRunCheckConstraintQuery::CheckBefore(IParamValues* params) {
  // A plan whose statement never reached the event after it would otherwise stay behind and could
  // be found under a buffer used again.
  pending_.clear();
  const RecBuf data = RecordOf(params, "Данные");
  const RecBuf oldData = RecordOf(params, "СтарыеДанные");
  if (mode_ == ReferenceCheckMode::Modify && !LinkedValueChanged(data, oldData)) return;
  std::string ids;
  try {
    effectiveCondition_ = RecordCondition(oldData);
    linkQuery_->SetCondition(effectiveCondition_);
    linkQuery_->SetParams(nullptr);
    const std::vector<std::string> cached = CachedReferringIds(data, oldData);
    // A true answer of the link query means that no stored row refers to the record. Rows held in
    // memory by cascades are not seen by it, so they must be absent as well.
    if (linkQuery_->GetProcessor()->ProcessQuery(linkQuery_.Get(), data, oldData) && cached.empty()) {
      RestoreCondition();
      return;
    }
    ids = ReferringIds(effectiveCondition_.Get(), oldData, {},
                       "/*Выборка ИД по слою " + refLayerAlias_ + ", ссылающихся на запись проверяемого слоя*/");
    ids = JoinNew(ids, cached);
    // The list is handed over before any decision, so the caller has it even when the violation is
    // raised afterwards.
    if (params->HasValue("ВернутьСписокСсылок")) params->Set_AsString("СписокСсылок", ids);
    // A caller that ignores references goes through without a cascade: DecideCascade is not called
    // and no plan is stored. It is not called for an empty ID list either, since there would be no
    // rows to change.
    if (params->HasValue("ИгнорироватьСсылки") ||
        (!options_.empty() && !ids.empty() && DecideCascade(data, oldData, ids))) {
      RestoreCondition();
      return;
    }
  } catch (...) {
    RestoreCondition();
    throw;
  }
  // Reached when references exist and neither the caller nor a cascade takes care of them. The
  // link query is put back first, because the next line raises.
  RestoreCondition();
  RaiseViolation(oldData, ids);
}

// Rows that cascades opened in the referring layer (since the last reset) and that held the
// record's old values then count as references too, for a link over several fields whose linked
// value changed.
std::vector<std::string> TRunCheckConstraintQuery::CachedReferringIds(RecBuf data, RecBuf oldData) {
  // A link over one field is answered by the link query alone.
  if (fieldNames_->Count() < 2) return {};
  bool known = false;
  ComPtr<ILayer> cached = CascadeChangesOf(refLayerAlias_, known);
  if (!cached) return {};
  ComPtr<IDocCondition> condition;
  bool changed = false;
  for (int32_t i = 0; i < fieldNames_->Count(); ++i) {
    const std::string name = fieldNames_->Key(i);
    if (refFieldNames_->Has(name) && ValueChanged(name, data, oldData)) changed = true;
    // A field missing from linkMap_ adds no condition, though its change has already been noted
    // above. For a mapped one, the referring layer's field is compared with the record's old
    // value.
    if (!linkMap_->Has(name)) continue;
    const Variant old = fieldNames_->Value(i).As<IQueryParam>()->GetParamData(oldData);
    condition = AndConditions(condition, EqualsValueCondition(linkMap_->Get(name).AsString(), old));
  }
  if (!changed || !condition) return {};
  condition = AndConditions(condition, baseCondition_);
  TStaticSet& rows = *cached->GetData();
  std::vector<std::string> ids;
  // The rows belong to a layer that other code goes on using, so the filter is switched off again
  // on both ways out, after reading and after an error.
  rows.SetFilter(condition->Text());
  rows.SetFiltered(true);
  try {
    TField& id = rows.FieldByName("ID");
    for (rows.First(); !rows.Eof(); rows.Next())
      if (!id.IsNull()) ids.push_back(id.AsString());
  } catch (...) {
    rows.SetFiltered(false);
    throw;
  }
  rows.SetFiltered(false);
  return ids;
}

// Builds the message from the old values, as these are what the referring rows hold. A field is
// shown by its display label, or by its name when it has none or is not described; an empty value
// is spelled out as such.
void TRunCheckConstraintQuery::RaiseViolation(RecBuf oldData, const std::string& ids) {
  const std::string savingName = savingLayer_.GetDescription()->Get_Name();
  std::string message = "Нарушение ссылочной целостности: в слое \"" + refLayerName_ + "\" присутствуют ссылки ";
  message += mode_ == ReferenceCheckMode::Delete ? "на удаляемую из слоя \"" + savingName + "\" запись:"
                                                 : "на старые значения текущей записи слоя \"" + savingName + "\":";
  message += kCrLf;
  ComPtr<ILayerFieldsDescription> fields = savingLayer_.GetDescription()->Fields();
  for (int32_t i = 0; i < fieldNames_->Count(); ++i) {
    const std::string name = fieldNames_->Key(i);
    std::string label = fields->Find(name) ? fields->Get_DisplayLabel() : std::string();
    if (label.empty()) label = name;
    const std::string value = fieldNames_->Value(i).As<IQueryParam>()->AsString(oldData);
    message += kCrLf + ("\"" + label + "\"") + (value.empty() ? " пустой" : " = " + value);
  }
  message += std::string(kCrLf) + "ID записей: " + ids + kCrLf;
  throw EBaseException(kSender, message, "Execute");
}

// Finds the field whose value must follow the referred one. A reference field stores it in another
// field linked to it by ID and by the referred name; a field of any other type holds the value
// itself and is returned unchanged. Empty means that the reference has no field linked to that
// name, and DecideCascade then passes over the pair.
std::string TRunCheckConstraintQuery::ReferringFieldOf(const std::string& referenceField, const std::string& referred) {
  ComPtr<ILayerFieldsDescription> fields =
      LayersManagerOf(savingLayer_)->GetPrototype(Variant(refLayerAlias_))->GetDescription()->Fields();
  if (!fields->Find(referenceField)) return {};
  // ID and type are read before the loop below, which moves the description away from the field
  // that was found.
  const int32_t referenceId = fields->Get_ID();
  const bool isReference = fields->Get_FieldType() == kReferenceFieldType;
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_LinkedField() == referenceId && SameText(fields->Get_LinkedName(), referred))
      return fields->Get_FieldName();
  return isReference ? std::string() : referenceField;
}

// Gathers the fields of the link into one plan. True lets the statement run, with or without a
// stored plan; false sends CheckBefore on to the violation.
bool TRunCheckConstraintQuery::DecideCascade(RecBuf data, RecBuf oldData, const std::string& ids) {
  auto cascade = std::make_unique<PendingCascade>();
  cascade->data = data;
  cascade->oldData = oldData;
  cascade->ids = ids;
  cascade->condition = effectiveCondition_;
  int32_t action = 0;
  // Starts with both modifiers set and is narrowed by AND, so a modifier remains only when every
  // field taken into the plan has it. Confirmation bits go the other way: one field with a bit is
  // enough.
  int32_t modifiers = kNoPropagation | kNoMarkingAllFields;
  for (int32_t i = 0; i < fieldNames_->Count(); ++i) {
    const std::string name = fieldNames_->Key(i);
    if (mode_ == ReferenceCheckMode::Modify && !ValueChanged(name, data, oldData)) continue;
    if (!refFieldNames_->Has(name)) continue;
    const auto option = options_.find(name);
    const int32_t fieldAction = option == options_.end() ? 0 : option->second & 0xFF;
    if (fieldAction == 0) {
      // On a change, a single changed field without an action rules out the cascade for the whole
      // link, since its old value would stay in the referring rows. On deletion such a field is
      // just passed over.
      if (mode_ == ReferenceCheckMode::Modify) return false;
      continue;
    }
    const std::string referenceField = refFieldNames_->Get(name).AsString();
    const std::string referringField = ReferringFieldOf(referenceField, name);
    if (referringField.empty()) continue;
    cascade->pairs.push_back({name, referenceField, referringField});
    action = CombineActions(action, fieldAction);
    modifiers &= option->second;
    if (const auto bits = confirmation_.find(name); bits != confirmation_.end()) cascade->confirmation |= bits->second;
  }
  if (action == 0) return false;
  cascade->action = action;
  cascade->modifiers = modifiers;
  try {
    return PrepareCascade(std::move(cascade));
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "Ошибка при каскадном обновлении данных по слою " + refLayerAlias_ + " по ссылке на слой " +
                             savingLayer_.GetDescription()->Get_Alias() + ": " + kCrLf + e.what(),
                         "Execute");
  }
}

// Asks for consent and runs the tests that can still refuse, all before the record's own
// statement. False makes the caller raise the violation. True without a stored plan means that the
// statement runs and the references stay as they are.
bool TRunCheckConstraintQuery::PrepareCascade(std::unique_ptr<PendingCascade> cascade) {
  if (SystemProperties().Get("ТипСистемы") == "СерверУРМ") return false;
  const std::string link = cascade->Link();
  // The link is registered as active while the question is asked, and it must be taken off again
  // on the error path too, or it would still count as active later.
  ActivateCascade(refLayerAlias_, link, &savingLayer_);
  CascadeConsent consent;
  try {
    consent = AskCascadeConsent(refLayerAlias_, link, cascade->confirmation, cascade->action);
  } catch (...) {
    DeactivateCascade(refLayerAlias_, link);
    throw;
  }
  DeactivateCascade(refLayerAlias_, link);
  // Leaving the references needs a yes but no plan, because nothing is to be done after the
  // statement.
  if (cascade->action == CascadeAction::Leave) return consent == CascadeConsent::Yes;
  // A no lets the statement run without a cascade; any remaining answer refuses it.
  if (consent != CascadeConsent::Yes) return consent == CascadeConsent::No;

  ComPtr<ILayer> prototype = LayersManagerOf(savingLayer_)->GetPrototype(Variant(refLayerAlias_));
  ComPtr<ILayerFieldsDescription> fields = prototype->GetDescription()->Fields();
  // Looks for rows that are accepted and not rejected. Only a cancel stops here; the other answers
  // take effect row by row in ChangeReferringRows.
  if (fields->Find("AcceptDate") && fields->Find("RejectDate")) {
    const std::string accepted =
        ReferringIds(cascade->condition.Get(), cascade->oldData, "((AcceptDate is NOT NULL) AND (RejectDate is NULL))",
                     "/*Проверка наличия принятых документов, ссылающихся на запись проверяемого слоя*/");
    if (!accepted.empty() &&
        AskAcceptedDocsConsent(refLayerAlias_, link, cascade->confirmation, cascade->action) == AcceptedDocsConsent::Cancel)
      return false;
  }
  // Clearing a required field that has no default is refused now, while the record itself is still
  // unchanged, and not halfway through the referring rows.
  if (cascade->action == CascadeAction::Clear)
    for (const auto& pair : cascade->pairs)
      if (fields->Find(pair.referringField) && fields->Get_Required() != 0 && fields->Get_DefaultValue().empty())
        throw EBaseException(kSender,
                             "Невозможно сбросить значение поля " + pair.referringField + " в слое " + refLayerAlias_ +
                                 ": поле обязательно к заполнению!",
                             "Execute");
  // std::move is only a cast here: the pointer is emptied by the assignment itself, after the key
  // has been read through it.
  pending_[cascade->data] = std::move(cascade);
  return true;
}

// Most of the decision is already made: a record without a plan needs nothing more. A failure
// raised here comes after the record's statement has run.
void TRunCheckConstraintQuery::CheckAfter(IParamValues* params) {
  const auto found = pending_.find(RecordOf(params, "Данные"));
  if (found == pending_.end()) return;
  // The plan is taken out before it is carried out, so a cascade that raises leaves nothing in
  // pending_ for a later event.
  std::unique_ptr<PendingCascade> cascade = std::move(found->second);
  pending_.clear();
  try {
    // This error is raised inside the try block on purpose of the message: the handler below puts
    // the names of both layers in front of it, as it does for errors from the cascade.
    if (!PerformCascade(*cascade))
      throw EBaseException(kSender,
                           std::string("не удалось обновить ссылки. Возможно нет прав на изменение данных слоя. ") +
                               kCrLf + "ID записей: " +
                               ReferringIds(cascade->condition.Get(), cascade->oldData, {},
                                            "/*Выборка ИД по слою " + refLayerAlias_ +
                                                ", ссылающихся на запись проверяемого слоя*/"),
                           "Execute");
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "Ошибка при каскадном обновлении данных по слою " + refLayerAlias_ + " в ссылке на слой " +
                             savingLayer_.GetDescription()->Get_Alias() + ": " + kCrLf + e.what(),
                         "Execute");
  }
}

namespace {

// The referring layer opened for the cascade: only its rows that refer to the record, with the
// rights of changing it, on the entity manager every cascaded layer shares; `details` hears the
// creation of its details.
ComPtr<ILayer> OpenReferringLayer(ILayersManager& manager, const std::string& alias, const std::string& ids,
                                  ComPtr<IController> details) {
  // All restrictions go into the context before the layer is opened at the end. The ID list with
  // the "in" restriction limits the rows to those that refer to the record, so "4,7" opens two
  // rows at most.
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(alias), kCascadeLayerOptions);
  layer->SetOwnerEntityManager(CascadeEntityManager().Get());
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.ID", Variant(ids));
  context->Set("$Layer.ID.Ограничение", Variant("in"));
  context->Set("$Version.ВыбратьБезОграничений", Variant(int32_t{1}));
  context->Set("$BudgetRef", Variant(int32_t{-1}));
  context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(int32_t{1}));
  context->Set("$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", Variant("*"));
  context->Set("$System.ВсегдаОбновлятьДеталь", Variant(int32_t{1}));
  context->Set("$System.НеСбрасыватьСсылки", Variant(int32_t{1}));
  // One object carries the question and the answer: it goes in with the kind of rights, and the
  // controller may leave a "Condition" in it, which then narrows the opened rows further.
  auto rights = MakeCom<TParamValues>();
  rights->Set_AsString("ТипПрав", "Изменение");
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Параметры", rights);
  params->Set_AsString("АлиасСлоя", alias);
  CreateController(kRightsParams)->Execute(params.Get());
  if (rights->HasValue("Condition")) context->Set("Condition", rights->Get_Value("Condition"));
  // Connected before opening, so that details created while the layer opens are heard as well.
  layer->ConnectController("СозданиеДетализацииКаскад", std::move(details));
  layer->Open(context.Get(), false);
  return layer;
}

// A versioned layer keeps, for what it opens next (its details), to the versions of its rows.
void RestrictToOpenedVersions(ILayer& layer) {
  // Must run after the layer is open, since the versions come from its rows: rows of versions 3,
  // 5, 3 give "3,5". Null versions are passed over, and a layer without versions or without the
  // column keeps its context unchanged.
  TField* version = layer.GetData()->FindField("LayerVersion");
  if (!layer.GetDescription()->Get_UseVersions() || !version) return;
  std::vector<std::string> versions;
  for (RecBuf record : layer.GetData()->VisibleRecords()) {
    const TSector sector = version->Sector();
    if (sector.IsNull(record)) continue;
    const std::string value = sector.AsString(record);
    if (std::find(versions.begin(), versions.end(), value) == versions.end()) versions.push_back(value);
  }
  layer.GetContextParams()->Set("$Layer.LayerVersion", Variant(Join(versions)));
  layer.GetContextParams()->Set("$Layer.LayerVersion.Ограничение", Variant("in"));
}

void LogCascade(const std::string& line) { Log::Write(LogLevel::Info, "Каскадное обновление", line); }

// The handbook the referring layer keeps for a reference field holds the referred record as it
// was read. After a write cascade its record gets the new value, written like any edit so that
// the handbook's own linked fields follow, and its natural key again; in memory only: the record
// stays as unmodified as it was, the handbook has nothing to save. A handbook that is the saving
// layer itself, or that stands on no record of the reference, is left alone.
void PutIntoOpenHandbook(ILayer& referring, ILayer& saving, const std::string& referenceField,
                         const std::string& referredField, const std::string& value) {
  bool found = false;
  ComPtr<ILayer> handbook = referring.FindHandbookForRecord(referenceField, kNoBuffer, found);
  if (!handbook || !found || handbook.Get() == &saving) return;
  TStaticSet& rows = *handbook->GetData();
  TField* field = rows.FindField(referredField);
  // A handbook in the middle of an edit or insert is not touched, because posting here would also
  // end that other edit.
  if (!field || rows.State() != DataSetState::Browse) return;
  // Read before Edit, as editing and posting can change the status that has to be put back.
  const bool unmodified = rows.GetUpdateStatus() == UpdateStatus::Unmodified;
  rows.Edit();
  try {
    if (value.empty()) WriteField(*field, [](TField& f) { f.Clear(); });
    else WriteField(*field, [&value](TField& f) { f.SetAsString(value); });
    rows.Post();
  } catch (...) {
    rows.Cancel();
    throw;
  }
  if (unmodified) rows.SetUpdateStatus(UpdateStatus::Unmodified);
  // Comes after Post so that the key is computed from the new value and from the linked fields
  // that followed it. The same buffer serves as new and old record.
  if (ComPtr<ICalculateNauralKeyQuery> key = CreateNaturalKeyQuery(*handbook)) {
    const RecBuf record = rows.CurrentRecord();
    key->GetProcessor()->ProcessQuery(key.Get(), record, record);
  }
}

}  // namespace

// The value a write cascade puts into the referring field of a pair: the referred field's new
// value, on deletion the referring field's default value.
std::string TRunCheckConstraintQuery::NewValueOf(const PendingCascade& cascade, const std::string& referred,
                                                 ILayerFieldsDescription& referringFields,
                                                 const std::string& referringField) {
  // A referring field that is not described gives an empty text, which a write cascade treats as a
  // request to clear.
  if (mode_ == ReferenceCheckMode::Delete)
    return referringFields.Find(referringField) ? referringFields.Get_DefaultValue() : std::string();
  return fieldNames_->Get(referred).As<IQueryParam>()->AsString(cascade.data);
}

// Applies the plan to the opened rows in memory; saving is left to PerformCascade. New values are
// worked out once, before the loop, as they are the same for each row. IDs of touched rows go to
// `changed`, those of accepted documents left alone to `skipped`.
void TRunCheckConstraintQuery::ChangeReferringRows(PendingCascade& cascade, ILayer& referring,
                                                   std::vector<std::string>& changed, std::vector<std::string>& skipped) {
  TStaticSet& rows = *referring.GetData();
  ComPtr<ILayerFieldsDescription> fields = referring.GetDescription()->Fields();
  std::vector<std::string> newValues;
  for (const auto& pair : cascade.pairs) {
    newValues.push_back(NewValueOf(cascade, pair.referred, *fields, pair.referringField));
    if (cascade.action == CascadeAction::Write) {
      LogCascade("Обновление поля " + pair.referringField + ". Старое значение: " +
                 fieldNames_->Get(pair.referred).As<IQueryParam>()->AsString(cascade.oldData) +
                 "; новое значение: " + newValues.back());
      // Only for a change: after a deletion there is no new value of the referred field that a
      // handbook could show.
      if (mode_ == ReferenceCheckMode::Modify)
        PutIntoOpenHandbook(referring, savingLayer_, pair.referenceField, pair.referred, newValues.back());
    } else if (cascade.action == CascadeAction::Clear)
      LogCascade("Обнуление поля " + pair.referringField);
  }
  TField* acceptDate = rows.FindField("AcceptDate");
  TField* rejectDate = rows.FindField("RejectDate");
  std::unordered_set<std::string> wanted;
  for (const std::string& id : SplitText(cascade.ids, ',')) wanted.insert(Trim(id));
  // Sorting by ID and not by a field that is being rewritten keeps a posted row in its place, so
  // the loop neither misses a row nor meets one twice.
  rows.SetIndexFieldNames("ID");
  TField& idField = rows.FieldByName("ID");
  // Delete moves to the next row itself: every row is visited once.
  for (rows.First(); !rows.Eof();) {
    const std::string id = idField.AsString();
    if (!wanted.contains(id)) {
      rows.Next();
      continue;
    }
    bool zeroRejectDate = false;
    // A document counts as accepted when it has an accept date and no reject date; in a layer
    // without a reject date column the accept date alone decides.
    if (acceptDate && !acceptDate->IsNull() && (!rejectDate || rejectDate->IsNull())) {
      const AcceptedDocsConsent consent =
          AskAcceptedDocsConsent(refLayerAlias_, cascade.Link(), cascade.confirmation, cascade.action);
      if (consent == AcceptedDocsConsent::Skip) {
        skipped.push_back(id);
        rows.Next();
        continue;
      }
      zeroRejectDate = consent == AcceptedDocsConsent::ChangeWithZeroRejectDate && rejectDate;
    }
    changed.push_back(id);
    if (cascade.action == CascadeAction::Delete) {
      rows.Delete();
      continue;
    }
    rows.Edit();
    // Written within the same edit as the linked fields, so that one Post covers both.
    if (zeroRejectDate) WriteField(*rejectDate, [](TField& field) { field.SetAsDateTime(0); });
    for (size_t i = 0; i < cascade.pairs.size(); ++i) {
      TField& field = rows.FieldByName(cascade.pairs[i].referringField);
      if (cascade.action == CascadeAction::Clear) {
        if (!field.IsNull() && !field.AsString().empty()) WriteField(field, [](TField& f) { f.Clear(); });
        continue;
      }
      const std::string& value = newValues[i];
      // Only real differences are written: with the new value "8", a field holding "8" is left
      // alone and one holding "7" or null is set; with an empty new value, a filled field is
      // cleared and a null one stays.
      if (value.empty() && !field.IsNull()) WriteField(field, [](TField& f) { f.Clear(); });
      else if (!value.empty() && (field.IsNull() || field.AsString() != value))
        WriteField(field, [&value](TField& f) { f.SetAsString(value); });
    }
    rows.Post();
    rows.Next();
  }
}

// Carries out a stored plan: consent, opening, marking, changing the rows, asking the listeners,
// saving, and a last look for references. False makes CheckAfter raise; true means that the
// references were dealt with or knowingly left.
bool TRunCheckConstraintQuery::PerformCascade(PendingCascade& cascade) {
  const CascadeConsent consent =
      AskCascadeConsent(refLayerAlias_, cascade.Link(), cascade.confirmation, cascade.action);
  // The consent is asked for again at this point. A no ends the cascade as a success with the rows
  // unchanged, a cancel as a failure.
  if (consent == CascadeConsent::No) return true;
  if (consent == CascadeConsent::Cancel) return false;
  const bool deletes = cascade.action == CascadeAction::Delete;
  LogCascade(std::string(deletes ? "/*Старт каскадного удаления данных в слое " : "/*Старт каскадного обновления данных в слое ") +
             refLayerAlias_ + "*/");
  ComPtr<ILayer> referring =
      OpenReferringLayer(*LayersManagerOf(savingLayer_), refLayerAlias_, cascade.ids,
                         MakeCom<TRunCheckConstraintWriteChangesInCache>(ComPtr<TRunCheckConstraintQuery>(this)));
  // Comes after opening and before the rows are changed, so that details opened during the changes
  // keep to these versions.
  RestrictToOpenedVersions(*referring);

  const int32_t mask = PropagationMaskOf(cascade.action);
  ComPtr<ILayerFieldsDescription> referringFields = referring->GetDescription()->Fields();
  // Marks let the cascade go on from the referring layer to the layers that refer to it. Without
  // modifiers all its fields are marked; with kNoMarkingAllFields only the fields of the pairs
  // are, in the block below; with kNoPropagation none are, and the mask kept in the object is 0.
  if (!(cascade.modifiers & (kNoPropagation | kNoMarkingAllFields))) MarkFieldFlags(*referringFields, mask);
  propagationMask_ = cascade.modifiers & kNoPropagation ? 0 : mask;
  if (propagationMask_) {
    std::vector<std::string> pairFields;
    for (const auto& pair : cascade.pairs) pairFields.push_back(pair.referringField);
    MarkFieldFlags(*referringFields, mask, pairFields);
  }
  if (cascade.confirmation) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(referring));
    params->Set_AsInteger("МоментВызова", kCalledFromCascade);
    params->Set_AsInteger("ФлагиЗапроса", cascade.confirmation);
    params->Set_AsInteger("ФлагиОбщие", generalFlags_);
    CreateController(kSwitchCascade)->Execute(params.Get());
  }

  // Changed rows are registered before they are edited, so that another check can find them
  // through CascadeChangesOf. Deleted rows are not registered.
  if (cascade.action == CascadeAction::Write || cascade.action == CascadeAction::Clear)
    RegisterCascadeChanges(*referring);

  std::vector<std::string> changed, skipped;
  ChangeReferringRows(cascade, *referring, changed, skipped);

  bool commit = true;
  int32_t action = cascade.action;
  // The layers of the active cascades are asked first and the saving layer last. Each is told the
  // action as the listeners before it have left it.
  std::vector<ILayer*> listeners = ActiveCascadeLayers();
  listeners.push_back(&savingLayer_);
  for (ILayer* layer : listeners) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("СлойСсылок", Variant(referring));
    params->Set_AsInteger("Операция", action);
    params->Set_AsBoolean("ДляУдаления", mode_ == ReferenceCheckMode::Delete);
    layer->Get_ConnectionPoints()->FireEvent("КаскадноеОбновление", params.Get());
    if (!params->HasValue("ВыполнятьОперацию")) continue;
    const int32_t verdict = params->Get_AsInteger("ВыполнятьОперацию");
    // Zero refuses the cascade at once, before anything is saved here. A leave verdict only drops
    // the saving, and the remaining listeners are still asked.
    if (verdict == 0) return false;
    if (verdict == CascadeAction::Leave) commit = false;
    // A listener that did the work another way names what was done, for the listeners after it
    // and for the log.
    else if (verdict >= CascadeAction::Write && verdict <= CascadeAction::Delete) action = verdict;
  }
  const bool deleted = action == CascadeAction::Delete;
  if (commit && referring->GetUpdatesPending()) {
    // The link counts as active during the save, so that whatever the save sets off can see which
    // cascade it belongs to. Both ways out take it off again.
    ActivateCascade(refLayerAlias_, cascade.Link(), &savingLayer_);
    try {
      referring->CommitUpdates(false);
    } catch (...) {
      DeactivateCascade(refLayerAlias_, cascade.Link());
      throw;
    }
    DeactivateCascade(refLayerAlias_, cascade.Link());
  }
  LogCascade((deleted ? "Удалено записей: " : "Изменено записей: ") + std::to_string(changed.size()));
  LogCascade("ID записей: " + Join(changed));
  if (!skipped.empty()) {
    LogCascade("Пропущено записей: " + std::to_string(skipped.size()));
    LogCascade("ID пропущенных записей: " + Join(skipped));
  }
  LogCascade("/*Каскадное обновление данных в слое " + refLayerAlias_ + " завершено*/");
  // When a listener asked for no saving, the stored rows may still hold the old values, so the
  // search for references is left out and the cascade counts as done.
  return !commit || !ReferencesLeft(cascade, skipped);
}

// Whether rows still refer to the record after the cascade, the rows it skipped aside (their IDs
// are compared here, not in the statement: there may be more than one SQL list can hold).
bool TRunCheckConstraintQuery::ReferencesLeft(PendingCascade& cascade, const std::vector<std::string>& skipped) {
  // With rows 4, 7 and 9 still referring and 7 and 9 skipped, row 4 makes the answer true; if only
  // 7 and 9 were left, it would be false.
  if (!skipped.empty()) {
    const std::unordered_set<std::string> skippedIds(skipped.begin(), skipped.end());
    const std::string left = ReferringIds(cascade.condition.Get(), cascade.oldData, {},
                                          "/*Проверка наличия ссылок, за исключением пропущенных при обновлении*/");
    for (const std::string& id : SplitText(left, ','))
      if (!Trim(id).empty() && !skippedIds.contains(Trim(id))) return true;
    return false;
  }
  // With nothing skipped, the yes-or-no answer of the link query is enough. It runs with the
  // condition saved in the plan, because CheckBefore has long put the base condition back, and
  // with the old values, which no row should hold any more.
  linkQuery_->SetCondition(cascade.condition);
  linkQuery_->SetParams(nullptr);
  bool none = false;
  try {
    none = linkQuery_->GetProcessor()->ProcessQuery(linkQuery_.Get(), cascade.data, cascade.oldData);
  } catch (...) {
    RestoreCondition();
    throw;
  }
  RestoreCondition();
  return !none;
}

// Builds one check per link and connects it to the layer's main query. Any nonempty value of the
// system property turns the checks off before a query is built.
void AttachReferenceChecks(ILayer& layer, IUpdateQuery& mainQuery, ReferenceCheckMode mode) {
  if (!SystemProperties().Get("Платформа.ОтключитьКонтрольСсылочнойЦелостности").empty()) return;
  ComPtr<IList> links = BuildReferenceCheckQueries(layer, mode, false, 0);
  const bool any = links->Size() > 0;
  // For changes, a permission check that was already switched on stays on; for deletion, the links
  // alone decide.
  mainQuery.SetCheckCanExecute(mode == ReferenceCheckMode::Modify ? mainQuery.GetCheckCanExecute() || any : any);
  TStaticSet* options = FindCascadeOptions(layer);
  const int32_t flags = CascadeGeneralFlags(layer);
  ComPtr<IEventedObject> events = QueryAs<IEventedObject>(&mainQuery);
  for (int32_t i = 0; i < links->Size(); ++i) {
    auto check = MakeCom<TRunCheckConstraintQuery>(links->Get(i).As<ILinkCheckQuery>(), mode, flags, options, layer);
    events->ConnectController(kCanExecuteQueryEvent, check);
    // A check without cascade options stores no plan, so it has nothing to do after the statement.
    // Where both events are connected it must be the same object, since the plan is kept in it.
    if (check->HasOptions()) events->ConnectController(kAfterExecuteQueryEvent, check);
  }
}

}  // namespace mv
