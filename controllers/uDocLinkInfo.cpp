/*
 * Builds link entries and key paths from the record a layer's data currently stands on, so the
 * caller must position the layer first. KeyFields fixes the order of the key fields, and the path,
 * the key names and the key values all follow it. The functions only read the layer.
 */
#include "controllers/uDocLinkInfo.h"

#include <vector>

#include "platform/belmaro/uText.h"
#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

namespace {

// Blank items are dropped and the rest trimmed, because the names go straight into FieldByName:
// "Год, ,Номер" gives "Год" and "Номер".
std::vector<std::string> KeyFields(ILayer& layer) {
  std::vector<std::string> names;
  for (std::string& name : SplitText(layer.GetDescription()->GetKeyFieldList(), ',')) {
    name = Trim(name);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

int32_t IntegerOr(TStaticSet& data, const char* name, int32_t byDefault) {
  TField* field = data.FindField(name);
  return field && !field->IsNull() ? static_cast<int32_t>(field->AsInteger()) : byDefault;
}

}  // namespace

int32_t LayerVersionOf(ILayer& layer) { return IntegerOr(*layer.GetData(), "LayerVersion", -1); }

std::string DocumentPath(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  std::string path;
  for (const std::string& name : KeyFields(layer)) {
    const TField& field = data.FieldByName(name);
    path += field.DisplayLabel() + "=" + field.DisplayText() + "; ";
  }
  // pop_back on an empty string is undefined, hence the check for a layer without key fields.
  if (!path.empty()) path.pop_back();
  return path;
}

ComPtr<TDocLinkInfo> DocLinkOfRecord(ILayer& layer, int32_t code) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  TStaticSet& data = *layer.GetData();
  const std::vector<std::string> keys = KeyFields(layer);
  std::vector<Variant> values;
  std::string names;
  // One pass fills both, so value i belongs to name i. The values are AsString texts, while the
  // path uses DisplayText, so the two can differ.
  for (const std::string& name : keys) {
    values.emplace_back(data.FieldByName(name).AsString());
    names += (names.empty() ? "" : ";") + name;
  }
  auto link = MakeCom<TDocLinkInfo>();
  link->Set_DocumentKind(description->Get_Name());
  link->Set_LayerAlias(description->Get_Alias());
  link->Set_LayerID(description->Get_ID());
  link->Set_LinkKind("Ссылка");
  link->Set_LinkKindCode(code);
  link->Set_RecordID(IntegerOr(data, "ID", 0));
  link->Set_DocumentPath(DocumentPath(layer));
  link->Set_KeyFieldNames(names);
  link->Set_KeyValues(Variant::MakeArray(std::move(values)));
  link->Set_Version(LayerVersionOf(layer));
  // A layer without the field counts as not rejected.
  TField* rejected = data.FindField("RejectDate");
  link->Set_Rejected(rejected && !rejected->IsNull());
  return link;
}

}  // namespace mv
