/*
 * Works out which fields of the tree are levels and which are hidden, and supplies the contexts
 * and the layers manager with which the tree's other code opens its layers. Level fields come from
 * matching the configured labels against the tree prototype's description; hidden fields are what
 * then remains of role 1, so the second list depends on the first. Both pass through one property
 * cache. The remaining functions resolve a context's assembly, parse the name formula and
 * rearrange field positions.
 */
#include "engine/fields/uClsTreeConfig.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookFilters.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv {

namespace {

// Marks a list not yet computed; an empty text is different, it is a computed list with no
// entries.
constexpr const char* kNotComputed = "Null";

ComPtr<ILayerFieldsDescription> TreePrototypeFields() {
  return ClsTreeLayersManager()->GetPrototype(Variant(kClsTreeAlias))->GetDescription()->Fields();
}

std::vector<std::string> ComputeKeyFields() {
  auto fieldList = ClsTreeLayersManager()->CreateLayer(Variant(kClsTreeFieldListAlias));
  fieldList->Open(nullptr, false);
  TStaticSet& levels = *fieldList->GetData();
  levels.SetIndexFieldNames("Порядок");
  auto fields = TreePrototypeFields();
  std::vector<std::string> keys;
  for (levels.First(); !levels.Eof(); levels.Next()) {
    // A label matching no tree field adds no level; of several fields with the same label, the
    // first in the description's current order is taken.
    const std::string label = levels.FieldByName("ИмяПоля").AsString();
    for (fields->First(); !fields->Eof(); fields->Next())
      if (SameText(fields->Get_DisplayLabel(), label)) {
        keys.push_back(fields->Get_FieldName());
        break;
      }
  }
  return keys;
}

std::vector<std::string> ComputeHiddenFields() {
  // Reading the levels through the cache means this call may also fill the level property.
  const std::vector<std::string> keys = GetTreeKeyFields();
  auto fields = TreePrototypeFields();
  std::vector<std::string> hidden;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldRole() != 1) continue;
    const std::string name = fields->Get_FieldName();
    bool isKey = false;
    for (const auto& key : keys) isKey = isKey || SameText(key, name);
    if (!isKey) hidden.push_back(name);
  }
  return hidden;
}

// The list kept in `property`, computed by `compute` when not yet there.
std::vector<std::string> CachedList(const char* property, std::vector<std::string> (*compute)()) {
  const std::string kept = ContextualProperties().Get(property, nullptr, kNotComputed);
  if (kept != kNotComputed) return kept.empty() ? std::vector<std::string>{} : ReadCommaList(kept);
  std::vector<std::string> list = compute();
  ContextualProperties().Set(property, CommaText(list));
  return list;
}

}  // namespace

std::vector<std::string> GetTreeKeyFields() { return CachedList(kClsTreeKeysProperty, ComputeKeyFields); }

std::vector<std::string> GetHiddenTreeFields() { return CachedList(kClsTreeHiddenProperty, ComputeHiddenFields); }

namespace {
// The assembly the tree's data version was made from; nothing for a version nobody describes.
std::optional<int32_t> VersionAssembly(const Variant& version) {
  const std::string number = VersionParamValue(version);
  int32_t value = 0;
  // A number beyond those versions have names no version.
  if (number.empty() || std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())
    return std::nullopt;
  ComPtr<IVersionDef> definition = CreateVersionsHelper()->GetVersion(kClsTreeAlias, value);
  ComPtr<IAssemblyDef> assembly = definition ? definition->Get_SourceAssembly() : ComPtr<IAssemblyDef>();
  if (!assembly) return std::nullopt;
  return assembly->Get_Code();
}
}  // namespace

int32_t GetContextAssembly(IVariables* context) {
  if (!context) return -1;
  // The assembly named directly is the fallback: a data version replaces it when its definition
  // yields an assembly, and otherwise leaves it standing.
  int32_t assembly = context->Has("$Version.Сборка") ? context->Get("$Version.Сборка").AsInt32() : -1;
  if (context->Has("$Version.ВерсияДанных"))
    if (auto ofVersion = VersionAssembly(context->Get("$Version.ВерсияДанных"))) assembly = *ofVersion;
  return assembly;
}

std::map<std::string, std::string, TextLessNoCase> ParseNameFieldMap(const std::string& formula) {
  std::string text = formula;
  // "@Level1=@Name1;Level2=Name2" loses its @ signs and yields Level1 -> Name1 and Level2 ->
  // Name2. Items without "=" are dropped, and a level given twice keeps its last name field.
  ReplaceTextAll(text, "@", "");
  std::map<std::string, std::string, TextLessNoCase> names;
  for (const auto& item : SplitText(text, ';')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    names[Trim(item.substr(0, eq))] = Trim(item.substr(eq + 1));
  }
  return names;
}

ComPtr<ILayersManager> ClsTreeLayersManager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

void PutLevelsInLevelOrder(ILayerFieldsDescription& fields, const std::vector<std::string>& levels) {
  TStaticSet& data = fields.Data();
  TDescriptionPositionKeeper keeper(data);
  data.SetIndexFieldNames("FieldPosition");
  // Positions are collected before any is changed. With levels B, A and fields A at 2 and B at 5,
  // the sorted slots are 2 and 5, so B gets 2 and A gets 5; other fields are not assigned a
  // position.
  std::vector<int32_t> positions;
  for (fields.First(); !fields.Eof(); fields.Next())
    if (IndexOfSameText(fields.Get_FieldName(), levels) >= 0) positions.push_back(fields.Get_FieldPosition());
  std::sort(positions.begin(), positions.end());
  size_t next = 0;
  for (const auto& level : levels) {
    if (next == positions.size()) break;
    // Found by name, not by walking on, since each new position can move the record within the
    // FieldPosition index. A level missing from this description uses up no slot.
    if (!fields.Locate("FieldName", Variant(level), {.caseInsensitive = true})) continue;
    fields.Edit();
    fields.Set_FieldPosition(positions[next++]);
    data.CheckBrowseMode();
  }
}

ComPtr<IVariables> AssemblyContext(int32_t assembly) {
  auto context = CoVariables::Create();
  if (assembly != -1) context->Set("$Version.Сборка", Variant(assembly));
  return context;
}

}  // namespace mv
