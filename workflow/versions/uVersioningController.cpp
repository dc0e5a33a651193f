/*
 * Re-codes classifier fields through correspondence tables when data moves from one assembly to
 * another, and attaches other controllers to layers by alias or depth. Inputs come in as named
 * call parameters, and the work is done on the data sets of the layers passed in. The transition
 * runner hands each step to a controller created by name, while the editor controller prepares a
 * correspondence table and connects the parameter-passing controller to it. Those last two share
 * one lookup, which leaves the description data sets standing on the rows whose fields are read
 * next.
 */
#include "workflow/versions/uVersioningController.h"

#include <algorithm>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uAssignParamsEventItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kConnectController = "Платформа.ПодключитьКонтроллер";
constexpr const char* kMetadataError = "Не верно описан слой метаданных для таблицы соответсвия: ";

// Turns a parameter into a layer or raises, so callers use the result without a null check.
ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) {
  return SupportsOrRaise<ILayer>(params->Get_AsItf(name).Get(), "ILayer");
}

// Hands over just the three connection settings and puts the layer under "Объект", so the
// connecting controller sees the layer chosen here and none of the caller's other parameters.
void ConnectToLayer(IParamValues* params, ILayer& layer) {
  auto connect = MakeCom<TParamValues>();
  for (const char* name : {"МаппингПараметров", "ТипКонтроллера", "ИмяТочкиПодключения"})
    connect->Set_AsString(name, params->Get_AsString(name));
  connect->Set_AsItf("Объект", ComPtr<ILayer>(&layer));
  CreateController(kConnectController)->Execute(connect.Get());
}

// Counts the layer itself and then each caption above it: a layer without a caption gives 1, one
// whose caption has a caption of its own gives 3. In a loop A -> B -> A the walk stops on meeting
// A again and gives 2.
int32_t Depth(ILayer& layer) {
  int32_t depth = 1;
  // A header chain that comes back to a layer would never end; the chain is as deep as it is long.
  std::vector<ILayer*> seen{&layer};
  for (ComPtr<ILayer> header = layer.GetCaption(); header; header = header->GetCaption()) {
    if (std::find(seen.begin(), seen.end(), header.Get()) != seen.end()) break;
    seen.push_back(header.Get());
    ++depth;
  }
  return depth;
}

// A value that is not an array gives an empty list, not an error. Null items stay in place as
// empty strings, so positions still match those of a parallel list.
std::vector<std::string> Texts(const Variant& value) {
  std::vector<std::string> texts;
  if (!value.IsArray()) return texts;
  for (const Variant& item : value.Array().Items()) texts.push_back(item.IsNullOrEmpty() ? std::string() : item.AsString());
  return texts;
}

// Reads the row the data set stands on, so the caller must have positioned it first.
std::string TextOf(TStaticSet& data, const char* field) {
  TField& found = data.FieldByName(field);
  return found.IsNull() ? std::string() : found.AsString();
}

// The group detail of the transition descriptions for the correspondence table `tableAlias`
// between the two assemblies; raises naming what is missing.
ComPtr<ILayer> GroupOf(ILayer& descriptions, const std::string& oldCode, const std::string& newCode,
                       const std::string& tableAlias, const std::string& sender) {
  TStaticSet& rows = *descriptions.GetData();
  const std::string alias = descriptions.GetDescription()->Get_Alias();
  // Locate moves the cursor as well as testing: the group detail is taken only once the transition
  // row is current, and callers read the group row that the second Locate below leaves current.
  if (!rows.Locate("SourceAssembly;DestAssembly", Variant::MakeArray({Variant(oldCode), Variant(newCode)})))
    throw EBaseException(sender, kMetadataError + alias + ", переход: " + oldCode + " -> " + newCode, "Perform");
  ComPtr<ILayer> groups = descriptions.GetDetail("ГруппыКлассификаторов", false, false);
  if (!groups || !groups->GetData()->Locate("TransferTable", Variant(tableAlias)))
    throw EBaseException(sender, kMetadataError + alias + ", таблица: " + tableAlias, "Perform");
  return groups;
}

}  // namespace

void TConnectControllerToLayerController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Алиас", "МаппингПараметров", "ТипКонтроллера", "ИмяТочкиПодключения"});
  ComPtr<ILayer> layer = LayerParam(params, "Слой");
  // A different alias is no error: the layer is simply left as it is.
  if (layer->GetDescription()->Get_Alias() == params->Get_AsString("Алиас")) ConnectToLayer(params, *layer);
}

void TConnectControllerToDetailLevevNoController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Объект", "МаппингПараметров", "ТипКонтроллера", "ИмяТочкиПодключения"});
  ComPtr<ILayer> layer = LayerParam(params, "Объект");
  // A missing level counts as 0. Depth starts at 1, so nothing is connected then.
  const int32_t level = params->HasValue("Уровень") ? params->Get_AsInteger("Уровень") : 0;
  if (Depth(*layer) == level) ConnectToLayer(params, *layer);
}

void TCopyVersionDataWithTransferTable::Execute(IParamValues* params) {
  ComPtr<ILayer> target = LayerParam(params, "СлойПриемник");
  // When both spellings are given, the first one wins.
  const char* tableName = params->HasValue("ТаблицаСоответствия") ? "ТаблицаСоответствия" : "ТаблицаСоответсвия";
  ComPtr<ILayer> table = LayerParam(params, tableName);
  TStaticSet* metadata = DataSetOfValue(params->Get_Value("МетаданныеТаблицыСоответствия"));
  if (!metadata)
    throw EIllegalArgumentException(ClassName(), "Не задан набор данных \"МетаданныеТаблицыСоответствия\"", "Perform");
  const std::vector<std::string> fields = Texts(params->Get_Value("СписокПолей"));
  const std::vector<std::string> aliases = Texts(params->Get_Value("СписокАлиасов"));
  // The lists run in parallel: field i is re-coded by the metadata row of alias i.
  if (fields.size() != aliases.size())
    throw EIllegalArgumentException(ClassName(), "Число полей и алиасов классификаторов не совпадает", "Perform");

  // Every listed field with its source and receiver columns, all found before any row changes.
  struct Column {
    TField* own;
    TField* from;
    TField* to;
  };
  std::vector<Column> columns;
  TStaticSet& targetData = *target->GetData();
  TStaticSet& tableData = *table->GetData();
  std::string keyFields;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The metadata must stand on this alias's row before the two column names are read from it
    // below.
    if (!metadata->Locate("Классификатор", Variant(aliases[i])))
      throw EBaseException(ClassName(),
                           kMetadataError + table->GetDescription()->Get_Alias() + ", классификатор: " + aliases[i],
                           "Perform");
    // Fields are kept, not values: each one gives the value of whichever row is current, so one
    // lookup by name serves the whole loop.
    Column column{&targetData.FieldByName(fields[i]), &tableData.FieldByName(TextOf(*metadata, "ИмяПоляИсточника")),
                  &tableData.FieldByName(TextOf(*metadata, "ИмяПоляПриемника"))};
    // Names are joined in the order of `columns`, such as "A;B" for two fields. The key values
    // built for each row must follow the same order.
    keyFields += (keyFields.empty() ? "" : ";") + column.from->FieldName();
    columns.push_back(column);
  }
  if (columns.empty()) return;
  TPositionGuard position(targetData, true);
  for (targetData.First(); !targetData.Eof(); targetData.Next()) {
    std::vector<Variant> key;
    // The whole key is read before any field is written, because the fields being re-coded are
    // also the key. If the table maps (A1, B1) to (A2, B2), a row holding A1 and B1 is found once
    // and gets both new values together.
    for (const Column& column : columns) key.emplace_back(column.own->AsString());
    // A single key column is looked up by a plain value, several by an array. A row whose
    // combination is not in the table keeps its values.
    if (!tableData.Locate(keyFields, key.size() == 1 ? key.front() : Variant::MakeArray(key))) continue;
    targetData.Edit();
    for (const Column& column : columns) column.own->SetValue(column.to->Value());
    targetData.Post();
  }
}

void TVersionningEditorController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"МетаДанные", "ТаблицаСоответсвия"});
  ComPtr<ILayer> table = LayerParam(params, "ТаблицаСоответсвия");
  ComPtr<ILayer> descriptions = LayerParam(params, "Метаданные");
  ComPtr<ILayer> header = LayerParam(params, "Заголовок");
  TStaticSet& headerData = *header->GetData();
  ComPtr<ILayer> groups = GroupOf(*descriptions, TextOf(headerData, "СтарыйКод"), TextOf(headerData, "НовыйКод"),
                                  TextOf(headerData, "Алиас"), ClassName());
  TField& locked = groups->GetData()->FieldByName("Блокировка");
  // A "Блокировка" of 1 gives ReadOnly 0, while 0 or null gives 1, so a group without a value is
  // shown read-only.
  const int32_t readOnly = 1 - static_cast<int32_t>(locked.IsNull() ? 0 : locked.AsInteger());
  ComPtr<ILayerDescription> description = table->GetDescription();
  description->Edit();
  description->FieldByName("ReadOnly").SetAsInteger(readOnly);
  description->Post();
  // Each run connects a new instance, because that controller keeps its last call and its
  // descriptions layer in fields.
  table->ConnectController("ПередачаПараметров", MakeCom<TLayerChangeHandBookVersionAssignParamsController>());
}

void TExecuteConversionController::Execute(IParamValues* params) {
  ComPtr<ILayer> transition = LayerParam(params, "Переход");
  ComPtr<ILayer> steps = transition->GetDetail("ПорядокПерехода", false, false);
  if (!steps) return;
  TStaticSet& data = *steps->GetData();
  data.SetIndexFieldNames("ИДДействия");
  // The destructor clears the step order on every way out, also when a step raises. It sets no
  // index at all and does not bring back an earlier one.
  struct NoIndex {
    TStaticSet& data;
    ~NoIndex() { data.SetIndexFieldNames(""); }
  } noIndex{data};
  // Metadata defines the copying step (a pipeline or a script); without it the transition stops here.
  ComPtr<IController> copy = CreateController("Платформа.Версионность.Формирование.КопироватьДанныеСПерекодировкой");
  auto call = MakeCom<TParamValues>();
  for (data.First(); !data.Eof(); data.Next()) {
    // All steps receive the same parameter object, so both values are set again before each call.
    // A step must not move the cursor of this data set, or Next() would go on from the wrong row.
    call->Set_AsItf("Переход", transition);
    call->Set_AsString("АлиасСлоя", TextOf(data, "Алиас"));
    copy->Execute(call.Get());
  }
}

void TLayerChangeHandBookVersionAssignParamsController::Execute(IParamValues* params) {
  // AssignParams receives only the event, so the call's parameters are stored here before the base
  // class runs.
  call_ = CloneParams(params);
  // The descriptions layer is created on the first call and reused by later ones.
  if (!descriptions_) {
    auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
    if (!manager) throw EClassNotSupported("TLayersManager");
    descriptions_ = manager->CreateLayer(Variant(kTransitionDescriptionsLayer));
    descriptions_->Open(CoVariables::Create().Get(), true);
  }
  TAssignParamsController::Execute(params);
}

void TLayerChangeHandBookVersionAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  const int32_t variant = event->GetAssignVariant();
  if (variant == 2 || variant == 4) throw ENotImplemented(ClassName(), "AssignForSelf", "AssignForSelf");
  if (variant != 1 && variant != 3 && variant != 5) return;
  // Without a field name there is no column to choose an assembly for, and the target parameters
  // stay untouched.
  if (!call_ || !call_->HasValue("ИмяПоля")) return;
  const std::string field = call_->Get_AsString("ИмяПоля");
  auto table = SupportsOrRaise<ILayer>(event->GetObject().Get(), "ILayer");
  ComPtr<ILayer> header = table->GetCaption();
  if (!header)
    throw EBaseException(ClassName(), kMetadataError + table->GetDescription()->Get_Alias() + ", нет заголовка",
                         "AssignParams");
  const std::string oldCode = TextOf(*header->GetData(), "СтарыйКод");
  const std::string newCode = TextOf(*header->GetData(), "НовыйКод");
  // Looked up again on each call, because the header's current row decides which pair of
  // assemblies applies.
  ComPtr<ILayer> groups = GroupOf(*descriptions_, oldCode, newCode, table->GetDescription()->Get_Alias(), ClassName());
  ComPtr<ILayer> members = groups->GetDetail("Состав", false, false);
  TStaticSet* data = members ? members->GetData() : nullptr;
  std::string assembly;
  // The source column is tried first, so a name found in both columns reads the old assembly. If a
  // row names F1 as source and F2 as receiver, field F1 gets the old code and F2 the new one.
  if (data && data->Locate("ИмяПоляИсточника", Variant(field)))
    assembly = oldCode;
  else if (data && data->Locate("ИмяПоляПриемника", Variant(field)))
    assembly = newCode;
  else
    throw EBaseException(ClassName(), kMetadataError + descriptions_->GetDescription()->Get_Alias() + ", поле: " + field,
                         "AssignParams");
  event->GetTargetParams()->Set("$Version.Сборка", Variant(assembly));
}

void RegisterVersioningControllers() {
  auto controllers = ControllersFactory()->Registrator();
  // One instance of each serves all callers. These classes add no fields of their own, so nothing
  // they declare carries over between calls.
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Слои.ПодключитьКонтроллерКДетализацииПоАлиасуСлоя", MakeCom<TConnectControllerToLayerController>()},
      {"Платформа.Слои.ПодключитьКонтроллерКДетализацииУровняХ", MakeCom<TConnectControllerToDetailLevevNoController>()},
      {"Платформа.Версионность.Формирование.ПерекодироватьКлассификаторы", MakeCom<TCopyVersionDataWithTransferTable>()},
      {"Платформа.Версионность.Формирование.ПоказатьТаблицуСоответствияВерсий", MakeCom<TVersionningEditorController>()},
      {"Платформа.Версионность.Формирование.ВыполнитьПереход", MakeCom<TExecuteConversionController>()},
  };
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
}

}  // namespace mv
