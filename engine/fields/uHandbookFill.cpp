/*
 * Copies the offered handbook records into another layer and holds the small readers of the
 * handler's interfaces that go with it. FillLayerFromHandbook combines the handler's filters,
 * narrows the handbook to the matches, hands over the context, pumps the rows, and then moves the
 * target to the owner's current key. The handbook itself is narrowed only during the pump.
 */
#include "engine/fields/uHandbookFill.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uFilterLayerForEntityList.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

namespace {

constexpr const char* kCalcDataTable = "CalcData";
constexpr const char* kPositionKey = "__poskey__";

template <class I>
I& FaceOf(ILayerHandbookLookup& handler, const char* what) {
  auto face = QueryAs<I>(&handler);
  // `what` names the missing interface both in the message and as the place of the error.
  if (!face) throw EBaseException("TLayerHandbookObject", std::string("Обработчик справочника не отвечает ") + what, what);
  return *face;  // the handler holds itself
}

// The handbook's edit mask of the position key carried into the target and its description.
void CopyPositionKeyMask(ILayer& handbook, ILayer& target) {
  // The dataset field gets the mask whenever both sides have the column; the description follows
  // only if it has a row for it. Locate must come before Edit, because it selects the row being
  // changed.
  TField* targetPosition = target.GetData()->FindField(kPositionKey);
  TField* handbookPosition = handbook.GetData()->FindField(kPositionKey);
  if (!targetPosition || !handbookPosition) return;
  targetPosition->SetEditMask(handbookPosition->EditMask());
  auto description = target.GetDescription();
  ComPtr<ILayerFieldsDescription> described = description ? description->Fields() : nullptr;
  if (!described ||
      !described->Locate("FieldName", Variant(std::string(kPositionKey)), LocateOptions{.caseInsensitive = true}))
    return;
  described->Edit();
  described->Set_Mask(handbookPosition->EditMask());
  described->Post();
}

}  // namespace

ILayerHandbookObject& HandbookObjectOf(ILayerHandbookLookup& handler) {
  return FaceOf<ILayerHandbookObject>(handler, "ILayerHandbookObject");
}

std::string MainFieldOf(ILayerHandbookLookup& handler) {
  return FaceOf<ILinkedFieldHandler>(handler, "ILinkedFieldHandler").GetMainFieldName();
}

// The vector holds its own references, so it stays valid after a temporary `list` is gone, as in
// the loop of FillLayerFromHandbook.
std::vector<ComPtr<IHandbookField>> HandbookFieldList(IList& list) {
  std::vector<ComPtr<IHandbookField>> fields;
  for (int32_t i = 0; i < list.Size(); ++i)
    if (auto field = QueryAs<IHandbookField>(list.Get(i).Get())) fields.push_back(field);
  return fields;
}

bool HandbookHasRecordStates(ILayer& handbook) {
  auto description = handbook.GetDescription();
  return handbook.IsLayerDataClass() || (description && SameText(description->GetTableName(), kCalcDataTable));
}

void FillLayerFromHandbook(ILayerHandbookLookup& handler, ILayer& target) {
  const std::string filter = AddFilterCondition(
      handler.GetDateFilter(), AddFilterCondition(handler.GetUserFilter(), handler.GetFilterByRights(), "and"), "and");
  ILayerHandbookObject& object = HandbookObjectOf(handler);
  ComPtr<ILayer> handbook = object.GetHandbookLayer();
  // The matches are worked out before the handbook is narrowed, from the mapped fields, the joined
  // filter and the state flags.
  ComPtr<IList> matches = handler.FilterMatches(*handler.GetMatchList(), *handler.GetMappedFields(), filter,
                                                handler.GetStateFlags());
  TStaticSet& targetData = *target.GetData();
  {
    // `offered` limits the handbook to the matches for the length of this block, so the pump has
    // to stay inside it; after the block it would no longer see just the offered rows.
    TFilterLayerForEntityList offered(*handbook, *matches);
    ComPtr<IVariables> handbookContext = handbook->GetContextParams();
    ComPtr<IVariables> targetContext = target.GetContextParams();
    // The context goes over before ApplyVersionContext and Open, so that both already work under
    // the handbook's values. Entries of the target that the handbook lacks are kept.
    for (int32_t i = 0; handbookContext && targetContext && i < handbookContext->Count(); ++i)
      targetContext->Set(handbookContext->NameAt(i), handbookContext->ValueAt(i));
    target.ApplyVersionContext();
    // An active target is not reopened, so its rows remain and the pumped ones are added; a caller
    // that wants a fresh list empties it first.
    if (!targetData.Active()) targetData.Open();
    targetData.PumpData(*handbook->GetData(), UpdateStatus::Unmodified);
  }

  std::string keyNames;
  std::vector<Variant> keyValues;
  for (const auto& field : HandbookFieldList(*object.GetHandbookFields())) {
    // Mapped fields are left out even when flagged as keys, as are keys not bound to an owner
    // field.
    if (!field->IsKey() || field->IsOptional() || !field->LayerField()) continue;
    keyNames += (keyNames.empty() ? "" : ";") + field->HandbookFieldName();
    keyValues.push_back(field->LayerField()->Value());
  }
  // One key is passed as a plain value, several as an array in the order of the names: keys K1 and
  // K2 give "K1;K2" with two values. Without usable keys the target is not repositioned, and a
  // search that finds nothing is not an error.
  if (!keyValues.empty())
    targetData.Locate(keyNames, keyValues.size() == 1 ? keyValues[0] : Variant::MakeArray(keyValues),
                      LocateOptions{.caseInsensitive = true});
  CopyPositionKeyMask(*handbook, target);
}

}  // namespace mv
