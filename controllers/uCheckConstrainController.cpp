/*
 * Checks that each reference field of a layer's records points to an existing handbook record, and
 * reports, clears, replaces or deletes where it does not. Execute walks the records and calls
 * CheckField for each reference field; CheckField gathers the facts into a TFieldCheck, and
 * CheckKeyField picks the action for each key field. The action functions take the log so far and
 * return it whole, extended or unchanged, so their result replaces the log. CheckField and the
 * actions work on the layer's current record, which Execute positions beforehand.
 */
#include "controllers/uCheckConstrainController.h"

#include <initializer_list>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TCheckConstrainController";
constexpr int32_t kReferenceRole = 5;
constexpr uint32_t kAllButInserted = UpdateKinds::Modified | UpdateKinds::Deleted | UpdateKinds::Unmodified;

// The messages' patterns with every "%s" replaced by the next argument.
std::string Fmt(std::string_view pattern, std::initializer_list<std::string> args) {
  // Replaced text is not scanned again, so a "%s" inside an alias or a value stays as it is. A
  // "%s" with no argument left is copied literally: "%s-%s" with the one argument "A" gives
  // "A-%s".
  std::string text;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

std::vector<std::string> ReferenceFields(ILayer& layer) {
  std::vector<std::string> names;
  // The walk runs on a clone, so the cursor of the layer's own field description does not move.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldType() == LayerFieldType::Reference && fields->Get_FieldRole() == kReferenceRole)
      names.push_back(fields->Get_FieldName());
  return names;
}

std::vector<ComPtr<IHandbookField>> KeyFields(ILayerHandbookObject& handbook) {
  std::vector<ComPtr<IHandbookField>> keys;
  ComPtr<IList> fields = handbook.GetHandbookFields();
  for (int32_t i = 0; i < fields->Size(); ++i)
    if (auto field = QueryAs<IHandbookField>(fields->Get(i)); field && field->IsKey()) keys.push_back(field);
  return keys;
}

// What one field check knows of the record and the run.
struct TFieldCheck {
  TStaticSet& data;
  IParamValues& run;
  int32_t action;
  bool stateFilter;
  std::string id, handbookAlias, keys;

  // The state's text is looked up as a parameter name: a record with "DocStateRef" 12 is in
  // control when the run parameters have a value named "12". A missing or null state is out of
  // control. Without the filter every record is in.
  bool StateInControl() const {
    if (!stateFilter) return true;
    const TField* state = data.FindField("DocStateRef");
    return state && !state->IsNull() && run.HasValue(state->AsString());
  }
  bool Deleted() const { return data.GetUpdateStatus() == UpdateStatus::Deleted; }
  void SetField(TField& field, const Variant& value) const {
    data.Edit();
    field.SetValue(value);
    data.Post();
  }
};

// One key field of the handbook whose record is missing: `text` is the log of the field so far,
// and every message begins with it.
struct TKeyFinding {
  // The members are references, so a finding may not outlive the check, the key or the log text it
  // was made from; CheckKeyField uses it only within its own call.
  const TFieldCheck& check;
  IHandbookField& key;
  TField& field;
  const std::string& text;

  std::string Name() const { return key.LayerFieldName(); }
  // The tail is joined to the pattern before formatting. The four arguments fill the four leading
  // "%s", so a "%s" in a tail would stay in the message.
  std::string Missing(std::string_view tail) const {
    return Fmt(std::string("%s[ID:%s]В справочнике \"%s\" отсутствует значение \"%s\"") + std::string(tail),
               {text, check.id, check.handbookAlias, check.keys});
  }
  std::string NotChanged() const {
    return Fmt("%sЗначение поля \"%s\" не изменено т.к. отсутствует значение по умолчанию\r", {Missing(".\r"), Name()});
  }
};

std::string Report(const TKeyFinding& f) {
  // An empty optional reference is legitimate and adds nothing; an empty required one is reported.
  if (f.field.IsNull() && !f.field.Required()) return f.text;
  return Fmt("%s[ID:%s]Нарушение ссылочной целостности: не найдена запись в слое \"%s\": %s\r",
             {f.text, f.check.id, f.check.handbookAlias, f.check.keys});
}

std::string Clear(const TKeyFinding& f) {
  const TFieldCheck& c = f.check;
  auto clear = [&] {
    std::string result = Fmt("%s. Значение поля \"%s\" очищено.\r", {f.Missing(""), f.Name()});
    c.SetField(f.field, Variant::Null());
    return result;
  };
  // With the state filter on, a record out of control is logged as skipped, and a field that is
  // required or already null shares one message. Without the filter the two cases part: a required
  // field is logged, an empty optional one adds nothing.
  if (c.stateFilter) {
    if (!c.StateInControl()) return f.Missing(". Запись пропущена т.к. имеет состояние не вошедшее в контроль.\r");
    if (!f.field.Required() && !f.field.IsNull()) return clear();
    return Fmt("%s[ID:%s]Поле \"%s\" является обязательным или имеет Null значение, изменения не произведены.\r",
               {f.text, c.id, f.Name()});
  }
  if (f.field.Required())
    return Fmt("%s[ID:%s]Поле \"%s\" является обязательным, обнуление ссылки невозможно.\r", {f.text, c.id, f.Name()});
  return f.field.IsNull() ? f.text : clear();  // an empty reference has nothing to clear
}

// The replacement is the handbook record whose "NaturalKey" the run parameter named like the
// reference field gives.
std::string Replace(const TKeyFinding& f, const std::string& referenceField, ILayer& handbook) {
  const TFieldCheck& c = f.check;
  if (!c.StateInControl())
    return f.Missing(".+#13+ Запись пропущена т.к. имеет состояние не вошедшее в контроль.\r");
  const bool given = c.run.HasValue(referenceField);
  const Variant value = given ? c.run.Get_Value(referenceField) : Variant::Null();
  // This test precedes the lookup, so a required field is never matched against an empty
  // "NaturalKey", whether the parameter is missing or blank.
  if ((value.IsNullOrEmpty() || value.AsString().empty()) && f.field.Required())
    return Fmt("%s[ID:%s]Поле \"%s\" является обязательным. Нельзя присвоить Null значение.\r", {f.text, c.id, f.Name()});
  // Only the filtered run stops at a missing parameter. Otherwise the lookup goes on with null
  // and, if it finds no record, ends in the same message.
  if (c.stateFilter && !given) return f.NotChanged();
  TStaticSet& records = *handbook.GetData();
  // When the parameter matches no handbook record, the filtered run adds nothing to the log, while
  // the unfiltered one notes that the value was not changed.
  if (!records.Locate("NaturalKey", value)) return c.stateFilter ? f.text : f.NotChanged();
  // The run parameter gives a "NaturalKey", but the layer's field gets the value of the handbook
  // field this key is tied to. With several key fields each takes its own column from the located
  // record.
  const Variant replacement = records.FieldByName(f.key.HandbookFieldName()).Value();
  std::string result = Fmt("%sЗначение поля \"%s\" изменено на \"%s\"\r",
                           {f.Missing(".\r"), f.Name(), replacement.IsNull() ? std::string() : replacement.AsString()});
  c.SetField(f.field, replacement);
  return result;
}

std::string Delete(const TKeyFinding& f) {
  // An empty optional reference is no violation, so its record is kept.
  if (f.field.IsNull() && !f.field.Required()) return f.text;
  if (!f.check.StateInControl()) return f.Missing(". Запись пропущена т.к. имеет состояние не вошедшее в контроль\r");
  std::string result = f.Missing(". Запись удалена.\r");
  f.check.data.Delete();
  return result;
}

// The findings for one key field; a record the layer holds as deleted is only reported.
std::string CheckKeyField(const TFieldCheck& c, const std::string& referenceField, IHandbookField& key,
                          ILayer& handbook, const std::string& text) {
  const TKeyFinding finding{c, key, c.data.FieldByName(key.LayerFieldName()), text};
  // Action 0 is let through because reporting changes nothing; the repairs would edit or delete a
  // record already marked as deleted.
  if (c.action != 0 && c.Deleted()) return text;
  switch (c.action) {
    case 0: return Report(finding);
    case 1: return Clear(finding);
    case 2: return Replace(finding, referenceField, handbook);
    case 3: return Delete(finding);
    default: return text;
  }
}

// Puts the layer's earlier update kinds back however the control ends.
class TKindsGuard {
 public:
  // The earlier kinds are read in the initializer list, before the body sets the new ones; the
  // destructor then restores them even when the control raises.
  TKindsGuard(TStaticSet& data, uint32_t kinds) : data_(data), kinds_(data.UpdateRecordTypes()) {
    data_.SetUpdateRecordTypes(kinds);
  }
  ~TKindsGuard() { data_.SetUpdateRecordTypes(kinds_); }

 private:
  TStaticSet& data_;
  uint32_t kinds_;
};

}  // namespace

std::string TCheckConstrainController::CheckField(ILayer& layer, const std::string& fieldName, IParamValues& runParams) {
  const int32_t action = runParams.Get_Value("Действие").AsInt32Or(0);
  // For action 0 the filter stays off whatever "Состояние" holds, so a report covers records in
  // every state.
  const bool stateFilter = action >= 1 && action <= 3 && runParams.Get_Value("Состояние").AsInt32Or(0) != 0;
  auto handbookObject = QueryAs<ILayerHandbookObject>(layer.GetCustomizer()->LinkedFieldsList()->Get(fieldName));
  // A field without a handbook object yields a log line instead of an exception, and the control
  // goes on with the other fields. The line comes once for each record visited.
  if (!handbookObject)
    return "\"" + Fmt("Не удалось получить справочник \"%s\" для слоя \"%s\"", {fieldName, layer.GetDescription()->Get_Alias()}) +
           "\"\r";
  TStaticSet& data = *layer.GetData();
  if (handbookObject->LocateHandbookRecord(data)) return {};
  ComPtr<ILayer> handbook = handbookObject->GetHandbookLayer();
  const std::vector<ComPtr<IHandbookField>> keys = KeyFields(*handbookObject);
  TFieldCheck check{data, runParams, action, stateFilter, data.FieldByName("ID").AsString(),
                    handbook->GetDescription()->Get_Alias(), {}};
  // The key text is completed before any repair, so the messages show the values that failed the
  // lookup. Two keys give, for example, "[ID = 5][Code = A]"; a null value leaves nothing after
  // the equals sign.
  for (const auto& key : keys) {
    const TField& field = data.FieldByName(key->LayerFieldName());
    check.keys += Fmt("[%s = %s]", {key->HandbookFieldName(), field.IsNull() ? std::string() : field.AsString()});
  }
  std::string text;
  for (const auto& key : keys) text = CheckKeyField(check, fieldName, *key, *handbook, text);
  return text;
}

void TCheckConstrainController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  CheckRequiredParams(kClassName, params, {"ПараметрыВыполнения"});
  // The required-parameter check is followed by this one because a value may be present and still
  // not be a parameter collection.
  auto runParams = params->Get_Value("ПараметрыВыполнения").AsInterface<IParamValues>();
  if (!runParams)
    throw EIllegalArgumentException(kClassName, std::string(kClassName) + ".Perform: в ПараметрыВыполнения требуется IParamValues",
                                    "Perform");
  // The names are read once, as the description is the same for all records. A layer without such
  // fields still goes through the commit.
  const std::vector<std::string> fields = ReferenceFields(*layer);
  TStaticSet& data = *layer->GetData();
  std::string log;
  {
    TKindsGuard kinds(data, kAllButInserted);
    // The records as they stand before the control: a deletion moves the cursor on by itself.
    for (RecBuf record : data.VisibleRecords())
      if (data.GotoRecord(record))
        for (const std::string& field : fields) log += CheckField(*layer, field, *runParams);
    // The commit stands inside the guard's scope, so it runs with the same record kinds visible as
    // the control did. It is called for a mere report too.
    layer->CommitUpdates(false);
  }
  if (!log.empty()) params->Set_AsString("Лог", log);
}

}  // namespace mv
