/*
 * Finds the handbook record behind the owner's current key values and describes it by its natural
 * key. The handler supplies the matching entity, whose ID then locates the row in the handbook's
 * data, where the field labels and texts are read.
 */
#include "engine/fields/uHandbookRecordHint.h"

#include "engine/fields/uHandbookFill.h"
#include "engine/layer/uLayerItf.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

namespace {

constexpr int32_t kTypeInteger = 1;
constexpr int32_t kTypeClassifierCode = 6;

// Whether the handbook describes the field as a whole number (integer or classifier code).
bool IsWholeNumberField(ILayerFieldsDescription* fields, const std::string& name) {
  // Locate also moves the description to the field's row, which is what Get_FieldType reads next.
  if (!fields || !fields->Locate("FieldName", Variant(name), LocateOptions{.caseInsensitive = true})) return false;
  const int32_t type = fields->Get_FieldType();
  return type == kTypeInteger || type == kTypeClassifierCode;
}

}  // namespace

THandbookRecordText HandbookRecordText(ILayerHandbookLookup& handler) {
  THandbookRecordText hint;
  if (handler.IsDialogShown()) return hint;
  // Only the key fields narrow the list: no extra filter is passed and any document state is
  // accepted. The first match is used.
  ComPtr<IList> matches = handler.FilterMatches(*handler.GetMatchList(), *handler.GetKeyFields(), "", HandbookState::Any);
  if (matches->Size() == 0) return hint;
  auto entity = QueryAs<IEntity>(matches->Get(0).Get());
  ComPtr<ILayer> handbook = HandbookObjectOf(handler).GetHandbookLayer();
  TStaticSet& data = *handbook->GetData();
  auto description = handbook->GetDescription();
  ComPtr<ILayerFieldsDescription> described = description ? description->Fields() : nullptr;
  {
    // The handbook's data is shared with the handler, so the move made by Locate is undone when
    // this block ends, also on the early return.
    TPositionGuard position(data);
    if (!entity || !data.Locate("ID", entity->Get_AttributeValue("ID"))) return hint;
    for (const auto& item : SplitText(description ? description->GetNaturalKeyList(false) : std::string(), ',')) {
      const std::string name = Trim(item);
      TField* field = name.empty() ? nullptr : data.FindField(name);
      // Skipping a key name the data lacks before either push keeps names and values in step by
      // index.
      if (!field) continue;
      hint.names.push_back(name);
      hint.values.push_back(IsWholeNumberField(described.Get(), name) && !field->IsNull()
                                ? std::to_string(field->AsInteger())
                                : field->Text());
      hint.text += field->DisplayLabel() + ": " + field->DisplayText() + "\r\n";
    }
  }
  // Drops the line break after the last line.
  if (hint.text.size() >= 2) hint.text.resize(hint.text.size() - 2);
  // Only the text is replaced; names and values still hold the natural key. The value comes from
  // the entity because the data is back on its former row by now.
  if (data.FindField("Name")) hint.text = entity->Get_AttributeValue("Name").AsString();
  return hint;
}

}  // namespace mv
