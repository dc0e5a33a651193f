/*
 * Edits a layer's field and layer descriptions in place, and reads detail links back out of them.
 * The fields description is a cursor: Find moves it, and the getters and setters then work on the
 * current row, so the helpers depend on the order in which they are called. A field change first
 * looks up what needs other rows, then positions on the target row, writes its columns and posts.
 * Handler creation, formula rebuilding and customising follow only after a successful post.
 */
#include "controllers/uLayerDescriptionSetters.h"

#include <set>

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerFieldsSolverItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kEnumsLayer = "Платформа.Слои.ОписанияПеречислений";
constexpr const char* kFacialAccField = "FacialAccCls";
// These values are bits of one "FieldFlags" number: a row holding 1 that is then changed becomes 1
// | 8 = 9, and dropping the substituted mark leaves 8.
constexpr int32_t kInsertedFieldFlag = 4;
constexpr int32_t kChangedFieldFlag = 8;
constexpr int32_t kAppliedTypeSubstituted = 1;

bool Given(IParamValues* params, std::string_view name) { return params->HasValue(name); }
bool BoolOf(IParamValues* params, std::string_view name) { return params->Get_Value(name).AsBoolOr(false); }
int32_t IntOf(IParamValues* params, std::string_view name) { return params->Get_Value(name).AsInt32Or(0); }

bool IsDetailType(int32_t type) { return type == LayerFieldType::Detail || type == LayerFieldType::DynamicDetail; }

// Edit is called only from the browse state, so a row already being inserted or edited carries on
// with its pending values.
void EnsureEditing(ILayerFieldsDescription& fields) {
  if (fields.Data().State() == DataSetState::Browse) fields.Edit();
}

// The smallest natural-key number above 0 that no field of the description uses.
int32_t NextFreeNaturalKey(ILayerFieldsDescription& fields) {
  // Null keys are skipped and the set absorbs duplicates. Keys 1, 2 and 4 give 3; a description
  // without keys gives 1.
  std::set<int64_t> used;
  const TSector keys = fields.Data().SectorByName("NaturalKey");
  for (RecBuf row : fields.Data().VisibleRecords())
    if (!keys.IsNull(row)) used.insert(keys.AsInteger(row));
  int32_t key = 1;
  while (used.contains(key)) ++key;
  return key;
}

// The "id" of the enumeration of that name, read through its metadata layer.
int32_t EnumerationID(const std::string& sender, const std::string& name) {
  ComPtr<ILayer> enums = RequiredLayersManager(sender)->CreateLayerWithConditions(Variant(kEnumsLayer));
  if (!enums) throw EBaseException(sender, "Не найдено перечисление с именем " + name, "Perform");
  auto context = CoVariables::Create();
  // The name travels as a context variable that the layer's conditions read, so it must be set
  // before Open.
  context->Set("$Layer.Имя", Variant(name));
  enums->Open(context.Get(), false);
  TStaticSet& rows = *enums->GetData();
  rows.First();
  // A name without rows raises the same message as a metadata layer that could not be created; if
  // several rows match, the first one supplies the id.
  if (rows.IsEmpty()) throw EBaseException(sender, "Не найдено перечисление с именем " + name, "Perform");
  return static_cast<int32_t>(rows.FieldByName("id").AsInteger());
}

// The field's type, and for an applied type (21) the type's own properties.
void SetFieldType(const std::string& sender, IParamValues* params, ILayer& layer, ILayerFieldsDescription& fields) {
  fields.Set_FieldType(IntOf(params, "ТипПоля"));
  // The type is read back from the row just written, and every type but the applied one leaves
  // here after losing only bit 1 of its flags.
  if (fields.Get_FieldType() != LayerFieldType::AppliedType) {
    fields.Set_FieldFlags(fields.Get_FieldFlags() & ~kAppliedTypeSubstituted);
    return;
  }
  const std::string typeName = Given(params, "ИмяПрикладногоТипа") ? params->Get_AsString("ИмяПрикладногоТипа") : "";
  if (typeName.empty()) throw EComError(E_FAIL, "Не задано имя прикладного типа при задании описания поля!");
  ComPtr<ILayersManager> manager = RequiredLayersManager(sender);
  const int32_t typeID = manager->GetAppliedTypeIDByName(typeName);
  // An ID of 0 means the manager knows no such type, so it must not reach the type reference.
  if (typeID == 0) throw EBaseException(sender, "Не найден прикладной тип с именем " + typeName, "Perform");
  fields.Set_FieldTypeRef(typeID);
  manager->ChangeAppliedTypesInDescriptor(fields, layer.GetDescription()->Get_Alias(), "-1");
  // The manager was handed the same cursor; should it leave the row in browse state, editing is
  // reopened because the caller still writes the linked name and formula.
  EnsureEditing(fields);
}

// What the controller keeps from before the target row is touched.
struct TLookedUp {
  // An unset optional leaves the column as it is, while a main field ID of 0 is written and clears
  // the link.
  std::optional<int32_t> mainFieldID;
  std::optional<int32_t> naturalKey;
};

// Must run before TargetRow: Find moves the cursor, which would otherwise leave the target row and
// send the later setters to the main field's row. An unknown main field also fails here, before
// the target row is changed.
TLookedUp LookUpBeforeTouching(const std::string& sender, IParamValues* params, ILayerFieldsDescription& fields) {
  TLookedUp found;
  if (Given(params, "ГлавноеПоле")) {
    const std::string mainField = params->Get_AsString("ГлавноеПоле");
    // Stays 0 when the parameter is given as empty text, so a request to clear the link differs
    // from no request.
    found.mainFieldID = 0;
    if (!mainField.empty()) {
      if (!fields.Find(mainField))
        throw EBaseException(sender, "Не удалость найти главное поле с именем " + mainField, "Perform");
      found.mainFieldID = fields.Get_ID();
    }
  }
  // Only the presence of the parameter counts; its value is not read.
  if (Given(params, "НатуральныйКлюч")) found.naturalKey = NextFreeNaturalKey(fields);
  return found;
}

// Appends the field, or positions on the field named exactly `name` and edits it.
void TargetRow(const std::string& sender, ILayerFieldsDescription& fields, const std::string& name, bool insert) {
  if (insert) {
    fields.Append();
    fields.Set_FieldName(name);
    // A new row starts with this flag alone, while the edit branch below adds its flag to those
    // already there: 4 | 8 = 12 for a field inserted earlier.
    fields.Set_FieldFlags(kInsertedFieldFlag);
    return;
  }
  // The second comparison demands the exact spelling, even if Find accepts a name in different
  // letter case.
  if (!fields.Find(name) || fields.Get_FieldName() != name)
    throw EBaseException(sender, "Не удалость найти поле " + name, "Perform");
  fields.Edit();
  fields.Set_FieldFlags(fields.Get_FieldFlags() | kChangedFieldFlag);
}

// The parameters that only write a column of the row.
void ApplyPlainColumns(IParamValues* params, ILayerFieldsDescription& fields, TField* dataField) {
  if (Given(params, "Заголовок")) {
    fields.Set_DisplayLabel(params->Get_AsString("Заголовок"));
    // The data field is null when the layer's dataset has no field of that name; then only the
    // description changes.
    if (dataField) dataField->SetDisplayLabel(params->Get_AsString("Заголовок"));
  }
  // Runs even without the parameter: absent gives Hidden false, true gives false, and only an
  // explicit false hides the field. A call that changes something else therefore also shows a
  // hidden field.
  fields.SetHidden(Given(params, "Показать") && !BoolOf(params, "Показать"));
  if (Given(params, "Позиция")) fields.Set_FieldPosition(IntOf(params, "Позиция"));
  if (Given(params, "Ширина")) fields.Set_Width(IntOf(params, "Ширина"));
  if (Given(params, "Редактируемость")) {
    fields.SetReadOnly(BoolOf(params, "Редактируемость"));
    // Takes the effective value computed from the description, not the raw parameter, so it has to
    // follow SetReadOnly.
    if (dataField) dataField->SetReadOnly(fields.IsEffectiveReadOnly());
  }
  if (Given(params, "РучнойВвод")) fields.SetRunTimeReadOnly(!BoolOf(params, "РучнойВвод"));
  if (Given(params, "ЗначениеПоУмолчанию")) fields.Set_DefaultValue(params->Get_AsString("ЗначениеПоУмолчанию"));
  if (Given(params, "Обязательность")) {
    fields.Set_Required(BoolOf(params, "Обязательность"));
    if (dataField) dataField->SetRequired(BoolOf(params, "Обязательность"));
  }
  if (Given(params, "АгрегирующаяФункция")) fields.Set_AggregateFunc(params->Get_AsString("АгрегирующаяФункция"));
  if (Given(params, "АлиасСлоя")) fields.Set_ClsName(params->Get_AsString("АлиасСлоя"));
}

void ApplyColumns(const std::string& sender, IParamValues* params, ILayer& layer, ILayerFieldsDescription& fields,
                  const TLookedUp& found) {
  // Looks the data field up by name in the layer's current dataset, so the label, read-only and
  // required settings reach the live field as well as the description.
  ApplyPlainColumns(params, fields, layer.GetData()->FindField(params->Get_AsString("Имя")));
  if (found.mainFieldID) fields.Set_LinkedField(*found.mainFieldID);
  if (found.naturalKey) fields.Set_NaturalKey(*found.naturalKey);
  // Can raise for an unknown enumeration; the columns written above it then stay, since Execute
  // posts the row before passing the error on.
  if (Given(params, "ИмяПеречисления")) fields.Set_EnumRef(EnumerationID(sender, params->Get_AsString("ИмяПеречисления")));
  if (Given(params, "ИмяПоляБД")) fields.Set_DBName(params->Get_AsString("ИмяПоляБД"));
  if (Given(params, "Маска")) fields.Set_Mask(params->Get_AsString("Маска"));
  if (Given(params, "ИД")) fields.Set_ID(IntOf(params, "ИД"));
  if (Given(params, "ОбработчикРазыменовок")) fields.Set_HandlerName(params->Get_AsString("ОбработчикРазыменовок"));
  if (Given(params, "ПроверятьЗначение")) fields.Set_ValidateValues(BoolOf(params, "ПроверятьЗначение"));
  if (Given(params, "РазмерПоля")) fields.Set_FieldSize(IntOf(params, "РазмерПоля"));
  if (Given(params, "РольПоля")) fields.Set_FieldRole(IntOf(params, "РольПоля"));
  if (Given(params, "ТипВключения")) fields.Set_AggregationType(IntOf(params, "ТипВключения"));
  EnsureEditing(fields);
  if (Given(params, "ТипПоля")) SetFieldType(sender, params, layer, fields);
  // Written after the type, so an explicit linked name or formula wins over anything the applied
  // type put in these columns.
  if (Given(params, "ТипРазыменовки")) fields.Set_LinkedName(params->Get_AsString("ТипРазыменовки"));
  if (Given(params, "Формула")) fields.Set_Formula(params->Get_AsString("Формула"));
}

// A shown "FacialAccCls" is the personal-account handbook field.
bool MakeFacialAccField(IParamValues* params, ILayerFieldsDescription& fields) {
  // The name is compared without regard to letter case, and both the presence and the truth of the
  // show parameter are needed. As this runs after ApplyColumns, the fixed values below replace a
  // type, role, alias or handler given by the caller.
  if (!SameText(params->Get_AsString("Имя"), kFacialAccField) || !Given(params, "Показать") || !BoolOf(params, "Показать"))
    return false;
  fields.Set_FieldType(LayerFieldType::Classifier);
  fields.Set_FieldRole(1);
  fields.Set_ClsName(kFacialAccField);
  fields.Set_HandlerName("FacialAcc");
  return true;
}

void RecompileFormulas(ILayer& layer) {
  ComPtr<ILayerSolver> solver = GetLayerSolver();
  if (!solver) return;
  // The stored information is removed first so that GetSolveOperations builds it from the changed
  // description; that call is made for its effect and its result is dropped.
  solver->RemoveSolveInfo(layer.GetDescription()->Get_ID());
  if (auto fieldsSolver = QueryAs<ILayerFieldsSolver>(solver.Get())) fieldsSolver->GetSolveOperations(&layer);
}

}  // namespace

void TSetFieldDescrForLayerField::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Имя"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  const bool insert = Given(params, "Вставить") && BoolOf(params, "Вставить");
  // Collected before the row is appended or edited, so the free natural key is chosen without
  // counting a new row.
  const TLookedUp found = LookUpBeforeTouching(ClassName(), params, *fields);
  TargetRow(ClassName(), *fields, params->Get_AsString("Имя"), insert);
  bool facialAcc = false;
  try {
    ApplyColumns(ClassName(), params, *layer, *fields, found);
    // Reads the role after the columns are applied, so a role given in this call decides: 0, 1 and
    // 2 store 1, while -1 or 3 stores 0. An existing field keeps its setting.
    if (insert) fields->Set_SaveIntoDB(fields->Get_FieldRole() <= 2 && fields->Get_FieldRole() >= 0 ? 1 : 0);
    facialAcc = MakeFacialAccField(params, *fields);
    fields->Post();
  } catch (...) {
    // What was applied stays in the description.
    if (fields->Data().State() != DataSetState::Browse) fields->Post();
    throw;
  }
  // Waits for the post, so the handler is created when the row already holds the handbook type,
  // alias and handler name.
  if (facialAcc) layer->GetCustomizer()->CreateLinkedField(kFacialAccField);
  if (Given(params, "ВыполнитьПерекомпиляциюФормул") && BoolOf(params, "ВыполнитьПерекомпиляциюФормул"))
    RecompileFormulas(*layer);
  if (Given(params, "ВыполнитьПеренастройкуСлоя") && BoolOf(params, "ВыполнитьПеренастройкуСлоя"))
    layer->Customize(layer->GetLayerOptions());
}

void TSetLayerDescr::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayerDescription> description = layer->GetDescription();
  description->Edit();
  // A parameter that is not given leaves its column unchanged.
  if (Given(params, "Наименование")) description->FieldByName("NAME").SetAsString(params->Get_AsString("Наименование"));
  if (Given(params, "ТаблицаВБД")) description->FieldByName("TABLENAME").SetAsString(params->Get_AsString("ТаблицаВБД"));
  if (Given(params, "ТипСлоя")) description->FieldByName("LAYERTYPE").SetAsInteger(IntOf(params, "ТипСлоя"));
  if (Given(params, "ТолькоЧтение")) description->FieldByName("READONLY").SetAsInteger(IntOf(params, "ТолькоЧтение"));
  description->Post();
}

void TDeleteDetailsFromLayerDescription::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ИменаДетализаций"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // Items are trimmed before the search, so "A, B" names the fields A and B.
  for (const std::string& item : SplitText(params->Get_AsString("ИменаДетализаций"), ',')) {
    if (fields->Find(Trim(item)) && IsDetailType(fields->Get_FieldType())) fields->Delete();
    fields->Data().CommitUpdates();
  }
}

void TReplaceDetailInCaptionDescription::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ИмяДетализации", "НовыйАлиасСлоя"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // A dynamic detail is left out because its "ClsName" holds the name of a data field, not a layer
  // alias. A missing field ends the call without an error.
  if (!fields->Find(params->Get_AsString("ИмяДетализации")) || fields->Get_FieldType() != LayerFieldType::Detail) return;
  fields->Edit();
  fields->Set_ClsName(params->Get_AsString("НовыйАлиасСлоя"));
  if (Given(params, "НовыйТипВключения")) fields->Set_AggregationType(IntOf(params, "НовыйТипВключения"));
  if (Given(params, "ТолькоЧтение")) fields->SetReadOnly(BoolOf(params, "ТолькоЧтение"));
  fields->Post();
}

void TGetLinkedFieldsByDetailFieldName::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ИмяПоля"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  const std::string name = params->Get_AsString("ИмяПоля");
  // Searching a clone keeps the cursor of the layer's own description where it was.
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields()->CloneFields();
  // Both results are written even when the field is not found, so callers then get an empty alias
  // and an empty mapping instead of an error.
  std::string alias;
  auto mapping = CoVariables::Create();
  if (fields->Find(name)) {
    if (fields->Get_FieldType() == LayerFieldType::Detail) alias = fields->Get_ClsName();
    if (fields->Get_FieldType() == LayerFieldType::DynamicDetail)
      alias = layer->GetData()->FieldByName(fields->Get_ClsName()).AsString();
    ComPtr<IList> links = layer->GetDetailLinkFields(name);
    // Entries that are not detail links, or whose flag is off, are skipped; the mapping is keyed
    // by the detail's field.
    for (int32_t i = 0; i < links->Size(); ++i)
      if (auto link = links->Get(i).As<IDetailRefFieldInfo>(); link && link->Flag())
        mapping->Set(link->DetailFieldName(), Variant(link->MasterField()));
  }
  params->Set_AsItf("МаппингПолей", mapping);
  params->Set_AsString("АлиасСлоя", alias);
}

void TConnectAspectToLayerDetail::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяДетализации", "ИмяТекущейДетализации"});
  // The same parameters object is passed on, so anything the called controller writes there is
  // visible to this caller; differing names end the call with nothing done.
  if (SameText(params->Get_AsString("ИмяДетализации"), params->Get_AsString("ИмяТекущейДетализации")))
    CreateController("Платформа.ПодключитьАспект")->Execute(params);
}

}  // namespace mv
