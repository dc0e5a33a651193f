/*
 * Turns the named parameters of an amendment operation call into checked values and works out how
 * fields of the operation's rows map to fields of a layer. ReadOperationParams finds the layer,
 * the type code and the binding parameters; BuildOperationMapping turns such parameters into
 * pairs, and can take the extra keys and mapping that ReadOperationSwitches reads.
 * AddRegistryFieldsToAmendmentData widens the rows with fields of the operation, request and
 * amendment registers and takes the resolved items out of the mapping text. Mapping texts are
 * parsed through ReadMappingList, so its limits hold for them all. Nothing is kept between calls,
 * but row sets and layer data passed in are changed.
 */
#include "amendments/uModificationHelpers.h"

#include <algorithm>
#include <charconv>

#include "amendments/uModificationEntityAdapters.h"
#include "controllers/uControllerParams.h"
#include "amendments/uAmendmentsRegister.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Accepts a text only if all of it is one int32_t. from_chars skips no blanks and takes no plus
// sign, so "12" and "-5" pass, while "12a" stops early and " 5", "+5", an empty text or an
// overflowing number fail. `what` names the parameter in the message.
int32_t WholeNumber(const std::string& caller, const std::string& what, const std::string& text) {
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw EIllegalArgumentException(caller, caller + ".Perform: " + what + " = \"" + text + "\" не является целым числом",
                                    "Perform");
  return number;
}

}  // namespace

// Takes the ID either as a number or as text. A numeric value is returned directly only when it
// has no fraction; anything else goes through WholeNumber, where a null or empty value becomes an
// empty text and is therefore refused.
int32_t OperationIDParam(const std::string& caller, IParamValues& params) {
  const Variant value = params.Get_Value("Операция.ИД");
  if (value.IsNumeric()) {
    const double number = value.AsDouble();
    if (number == static_cast<int32_t>(number)) return static_cast<int32_t>(number);
  }
  return WholeNumber(caller, "Операция.ИД", value.IsNullOrEmpty() ? std::string() : value.AsString());
}

// Copies restrictions only for fields whose role is 1. For a field X these are "$Layer.X" and
// "$Layer.X.Ограничение", each copied on its own if the source has it; a variable the source lacks
// leaves the target's value as it was.
void CopyKeyFieldRestrictions(ILayer& layer, IVariables& source, IVariables& target) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldRole() != 1) continue;
    const std::string value = "$Layer." + fields->Get_FieldName();
    for (const std::string& name : {value, value + ".Ограничение"})
      if (source.Has(name)) target.Set(name, source.Get(name));
  }
}


// Accepts two forms of call. With an operation type record, the code, parameters and description
// layer come from the record and its binding to the source layer; without one, they are read from
// separate parameters of the call. Both forms must end with a parameter list and a description
// layer, or the call is refused.
TOperationCall ReadOperationParams(const std::string& caller, IParamValues& params) {
  CheckRequiredParams(caller, &params, {"Операция.ИД", "Операция.ИсходныеДанные"});
  TOperationCall call;
  call.layer = RequiredLayerParam(caller, &params, "Операция.ИсходныеДанные");
  call.operationIDs = params.Get_AsString("Операция.ИД");
  // Run only for its exception: every ID in the list must be a whole number, while the call keeps
  // the original text.
  for (const std::string& id : ReadCommaList(call.operationIDs)) WholeNumber(caller, "Операция.ИД", id);
  const std::string alias = call.layer->GetDescription()->Get_Alias();
  auto type = QueryAs<IOperationTypeRecord>(params.Get_AsItf("Операция.ТипОперации").Get());
  if (!type) {
    CheckRequiredParams(caller, &params, {"Операция.Параметры", "Операция.Тип"});
    call.params = QueryAs<IList>(params.Get_AsItf("Операция.Параметры").Get());
    call.typeCode = WholeNumber(caller, "Операция.Тип", params.Get_AsString("Операция.Тип"));
    // Not among the required parameters above, since the check after both branches refuses an
    // empty description layer.
    call.descriptionLayer = params.Get_AsString("Операция.СлойОписания");
  } else {
    call.typeCode = type->GetCode();
    ComPtr<IList> bindings = type->GetBindings();
    // The search does not stop at the first match, so with several bindings to the same alias the
    // last one supplies both the parameters and the description layer. A null binding list skips
    // the loop and ends in the exception below.
    for (int32_t i = 0; bindings && i < bindings->Size(); ++i) {
      auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(i).Get());
      if (!binding || !SameText(binding->GetLayerAlias(), alias)) continue;
      call.params = binding->GetParams();
      call.descriptionLayer = binding->GetDescriptionLayer();
    }
  }
  // Without a binding nothing says where the operation's rows are nor how they map.
  if (!call.params || call.descriptionLayer.empty())
    throw EIllegalArgumentException(caller, caller + ".Perform: у операции типа " + std::to_string(call.typeCode) +
                                                " нет привязки к слою " + alias, "Perform");
  return call;
}

// Looks a parameter up by name, ignoring items of another type. A repeated name gives its last
// value; a null list or an unknown name gives an empty text, which the caller can't tell from a
// parameter stored empty.
std::string OperationParam(IList* params, const std::string& name) {
  std::string value;
  for (int32_t i = 0; params && i < params->Size(); ++i)
    if (auto param = QueryAs<IOperationBindingParamRecord>(params->Get(i).Get()); param && SameText(param->GetParamName(), name))
      value = param->GetParamValue();
  return value;
}

// Most switches come from the layer's context, and one that is absent there keeps the default of
// TOperationSwitches. The extra variables come from the call's parameters instead and are null
// when none are given.
TOperationSwitches ReadOperationSwitches(ILayer& layer, IParamValues& params) {
  TOperationSwitches switches;
  ComPtr<IVariables> context = layer.GetContextParams();
  if (context->Has("Поправки.СвернутьПоправки")) switches.collapse = context->Get("Поправки.СвернутьПоправки").AsBoolOr(false);
  if (context->Has("Поправки.ОтметитьИзменения")) switches.mark = context->Get("Поправки.ОтметитьИзменения").AsBoolOr(false);
  const std::string aliases = context->Has("Поправки.ДопАлиасы") ? context->Get("Поправки.ДопАлиасы").AsString() : "";
  if (aliases.empty() || aliases.find(layer.GetDescription()->Get_Alias()) == std::string::npos) {
    if (context->Has("Поправки.ДопКлючи")) switches.extraKeys = context->Get("Поправки.ДопКлючи").AsString();
    if (context->Has("Поправки.ДопМаппинг")) switches.extraMapping = context->Get("Поправки.ДопМаппинг").AsString();
  }
  switches.extraVariables = QueryAs<IVariables>(params.Get_AsItf("ПараметрыОграниченийОпераций").Get());
  return switches;
}

// Builds pairs in the order of the parameter rows, marked 1 when they come from "Маппинг.Ключи"
// and 2 from "Маппинг.Параметры"; other parameters are skipped. The extras are merged into a row
// of their kind, so without such a row they have no effect.
std::vector<TMappingPair> BuildOperationMapping(IList* params, const std::string& extraKeys,
                                                const std::string& extraMapping) {
  std::vector<TMappingPair> mapping;
  for (int32_t i = 0; params && i < params->Size(); ++i) {
    auto param = QueryAs<IOperationBindingParamRecord>(params->Get(i).Get());
    if (!param) continue;
    const bool keys = SameText(param->GetParamName(), "Маппинг.Ключи");
    if (!keys && !SameText(param->GetParamName(), "Маппинг.Параметры")) continue;
    std::string text = param->GetParamValue();
    const std::string& extra = keys ? extraKeys : extraMapping;
    if (!extra.empty()) MergeMappingList(text, extra);
    for (const std::string& item : ReadMappingList("BuildOperationMapping", text))
      mapping.push_back({ExtractPairName(item), ExtractPairValue(item, false), keys ? 1 : 2});
  }
  return mapping;
}

// Cuts one identifier out of an expression, starting at a byte offset that must fall on a
// character boundary. Leading blanks are skipped and dots belong to the name: "  Операция.ИД+1"
// from 0 gives "Операция.ИД". The result is empty if the offset is past the end or another sign
// comes first.
std::string ReadIdentifierToken(std::string_view text, size_t start) {
  if (start >= text.size()) return {};
  // Works on code points because a Cyrillic letter takes two bytes in UTF-8. Ё and ё are listed
  // apart in the test since they lie outside the range А to я.
  const std::u32string chars = ToCodePoints(text.substr(start));
  auto identifier = [](char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё' || c == U'.' || c == U'_' || c == U'\\';
  };
  size_t from = 0;
  while (from < chars.size() && chars[from] == U' ') ++from;
  size_t to = from;
  while (to < chars.size() && identifier(chars[to])) ++to;
  return FromCodePoints(std::u32string_view(chars).substr(from, to - from));
}

namespace {

// A field the extended grouping adds: to the operation rows or to the layer's data.
struct TNewField {
  std::string name;
  // The type and size used when no register field is found to copy them from; size 0 makes
  // AddNewFields leave the size alone.
  int32_t typeCode = 3;
  int32_t size = 0;
  bool toLayer = false;
};

// The same name may be listed once for the rows and once for the layer, hence the flag in the
// match. The pointer refers into the vector and is valid only until the next push_back.
const TNewField* FindNewField(const std::vector<TNewField>& fields, const std::string& name, bool toLayer) {
  for (const TNewField& field : fields)
    if (field.toLayer == toLayer && SameText(field.name, name)) return &field;
  return nullptr;
}

// Moves the items of `items` that name `prefix` + "." into a grouping rule (last item first),
// each with the prefix taken out; their targets the rows lack become new fields typed as the
// register field.
std::string CollectRegistryFieldRules(ILayer* registerLayer, const std::string& prefix, std::vector<std::string>& items,
                                      TStaticSet& rows, std::vector<TNewField>& fields) {
  std::string rule;
  if (!registerLayer) return rule;
  const std::string marker = prefix + ".";
  ComPtr<ILayerFieldsDescription> described = registerLayer->GetDescription()->Fields();
  // Going backwards lets the erase below remove an item without shifting those still to be
  // visited.
  for (size_t i = items.size(); i-- > 0;) {
    const size_t at = FindText(items[i], marker);
    if (at == std::string::npos) continue;
    const std::string name = ExtractPairName(items[i]);
    if (!rows.FindField(name) && !FindNewField(fields, name, false)) {
      TNewField field{name};
      if (described->Locate("FieldName", Variant(ReadIdentifierToken(items[i], at + marker.size())),
                            LocateOptions{.caseInsensitive = true})) {
        field.typeCode = described->Get_FieldType();
        field.size = described->Get_FieldSize();
      }
      fields.push_back(field);
    }
    std::string item = items[i];
    ReplaceTextAll(item, marker, "");
    rule += item + ";";
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return rule;
}

// The targets of the items left that the layer's data lacks, typed as the register field their
// source names when there is one.
void CollectSourceFieldsToAdd(const std::vector<std::string>& items, TStaticSet& data, std::vector<TNewField>& fields) {
  for (size_t i = items.size(); i-- > 0;) {
    const std::string target = ExtractPairName(items[i]);
    const std::string source = ExtractPairValue(items[i], true);
    if (data.FindField(target) || FindNewField(fields, target, true)) continue;
    TNewField field{target};
    if (const TNewField* typed = FindNewField(fields, ReadIdentifierToken(source, 0), false)) {
      field.typeCode = typed->typeCode;
      field.size = typed->size;
    }
    field.toLayer = true;
    fields.push_back(field);
  }
}

void AddNewFields(TStaticSet& data, const std::vector<TNewField>& fields, bool toLayer) {
  for (const TNewField& field : fields) {
    if (field.toLayer != toLayer || data.FindField(field.name)) continue;
    TField& added = CreateLayerField(data, field.typeCode, field.name);
    if (field.size > 0) added.SetSize(field.size);
  }
}

// The rule already ends each item with ";" and simply follows the options. Key "UpdateGroupIndex"
// with rule "UpdateGroupIndex=ИД;" gives "keys=UpdateGroupIndex; insert=false; default=false;
// UpdateGroupIndex=ИД;", which matches the rows to the register by its ИД.
void MergeRegistryFields(TStaticSet& rows, ILayer* registerLayer, const std::string& rule, const std::string& key) {
  if (registerLayer && !rule.empty())
    rows.GroupData(registerLayer->GetData(), "keys=" + key + "; insert=false; default=false; " + rule);
}

}  // namespace

void AddRegistryFieldsToAmendmentData(TStaticSet& rows, const std::string& rowsAlias, ILayer& layer,
                                      ILayer* operations, std::string& mapping, ILayer* requests) {
  // The bits build on each other because a register is reached through the one before it: requests
  // through operations, amendments through requests. A mapping that names only "Поправка."
  // therefore gets 7 and needs all three; one that names none leaves everything untouched.
  int32_t flags = 0;
  if (FindText(mapping, "Операция.") != std::string::npos) flags |= 1;
  if (FindText(mapping, "Заявка.") != std::string::npos) flags |= 3;
  if (FindText(mapping, "Поправка.") != std::string::npos) flags |= 7;
  if (flags == 0) return;
  std::vector<std::string> items = ReadMappingList("AddRegistryFieldsToAmendmentData", mapping);
  if ((flags & 1) && operations) items.push_back("UpdateGroupIndex=Операция.ИД");
  if (flags & 2) {
    // The two items share a target but end up in different rules. The first fills the request ID
    // from the operations register, and the second makes it the key for the requests register; the
    // amendment ID below is chained the same way.
    items.push_back("Modif_ИДЗаявки=Операция.Заявка_ИД");
    items.push_back("Modif_ИДЗаявки=Заявка.ИД");
  }
  ComPtr<ILayer> amendments;
  if (flags & 4) {
    items.push_back("Modif_ИДПоправки=Заявка.Поправка_ИД");
    items.push_back("Modif_ИДПоправки=Поправка.ИД");
    amendments = RequiredLayersManager("AddRegistryFieldsToAmendmentData")->CreateLayer(Variant(kAmendmentsRegisterLayer));
    amendments->Open(nullptr, true);
  }
  try {
    std::vector<TNewField> fields;
    const std::string operationRule = CollectRegistryFieldRules(operations, "Операция", items, rows, fields);
    const std::string requestRule = CollectRegistryFieldRules(requests, "Заявка", items, rows, fields);
    const std::string amendmentRule = CollectRegistryFieldRules(amendments.Get(), "Поправка", items, rows, fields);
    CollectSourceFieldsToAdd(items, *layer.GetData(), fields);
    // New fields are added before the merges because the grouping rules write into them.
    AddNewFields(rows, fields, false);
    AddNewFields(*layer.GetData(), fields, true);
    // The order of the merges matters: operations fill "Modif_ИДЗаявки", the key of the second
    // merge, which in turn fills "Modif_ИДПоправки", the key of the third.
    MergeRegistryFields(rows, operations, operationRule, "UpdateGroupIndex");
    MergeRegistryFields(rows, requests, requestRule, "Modif_ИДЗаявки");
    MergeRegistryFields(rows, amendments.Get(), amendmentRule, "Modif_ИДПоправки");
  } catch (const std::exception& e) {
    throw EBaseException("AddRegistryFieldsToAmendmentData",
                         "Ошибка при расширенной группировке данных поправок слоя " + rowsAlias + ": \r\n" + e.what(),
                         "AddRegistryFieldsToAmendmentData");
  }
  // Reached only on success, so after an exception the caller's mapping text is unchanged, though
  // fields may already have been added. What remains are the items no register rule took.
  mapping = CommaText(items);
}

// Checks the text before it is split. The limit counts bytes, so Cyrillic names use it up twice as
// fast; an odd number of quotes means one is left open, while a doubled quote inside a value keeps
// the count even.
std::vector<std::string> ReadMappingList(const std::string& caller, const std::string& text) {
  if (text.size() > kMaxMappingText)
    throw EIllegalArgumentException(caller, caller + ": текст соответствия полей длиннее " +
                                                std::to_string(kMaxMappingText) + " байт", "ReadMappingList");
  if (std::count(text.begin(), text.end(), '"') % 2 != 0)
    throw EIllegalArgumentException(caller, caller + ": в тексте соответствия полей не закрыта кавычка: " + text,
                                    "ReadMappingList");
  return ReadCommaList(text);
}

// Applies `extra` to `base`, where "-Name" takes an item out and "-*" drops the whole base. Base
// "A=1,B=2" with extra "-A,A=3" leaves B=2 and A=3. The size limit applies to both texts joined.
void MergeMappingList(std::string& base, const std::string& extra) {
  constexpr const char* kCaller = "MergeMappingList";
  std::vector<std::string> items = ReadMappingList(kCaller, base + "," + extra);
  if (std::find(items.begin(), items.end(), "-*") != items.end()) {
    items = ReadMappingList(kCaller, extra);
    std::erase(items, "-*");
  }
  // Removals are only marked here, so the indexes stay valid while both loops run over the same
  // list.
  std::vector<bool> removed(items.size(), false);
  for (size_t i = items.size(); i-- > 0;) {
    const std::string item = Trim(items[i]);
    // Joining with a comma leaves a blank item when either text is empty; it is dropped here.
    if (item.empty()) {
      removed[i] = true;
    } else if (item.front() == '-') {
      removed[i] = true;
      const std::string name = item.substr(1);
      // The search starts from the front, so base items go before those of `extra`. Each "-Name"
      // removes one item; a second "-Name" passes over the one already marked and takes the next.
      for (size_t k = 0; k < items.size(); ++k)
        if (!removed[k] && SameText(ExtractPairName(items[k]), name)) {
          removed[k] = true;
          break;
        }
    }
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < items.size(); ++i)
    if (!removed[i]) kept.push_back(items[i]);
  base = CommaText(kept);
}

}  // namespace mv
