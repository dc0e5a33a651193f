/*
 * Keeps a set of layers by alias in a header layer's context and processes them together with the
 * header. The controllers share no members, only that stored collection, which they reach through
 * JoinedLayersOf. Adding creates the collection when needed; removing and committing merely look
 * it up, so they never leave an empty one behind.
 */
#include "controllers/uJoinedLayersControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr std::string_view kJoinedLayers = "JoinedLayers";

enum JoinedOperation : int32_t { kSave = 0, kCancel = 1, kAccept = 2 };

// A value that is no interface gives an empty pointer, which lets callers treat it as no layer at
// all.
ComPtr<ILayer> LayerValue(const Variant& value) {
  return value.IsUnknown() ? value.AsInterface<ILayer>() : ComPtr<ILayer>();
}

bool BoolParam(IParamValues* params, std::string_view name) {
  return params->HasValue(name) && params->Get_Value(name).AsBoolOr(false);
}

}  // namespace

ComPtr<IVariables> JoinedLayersOf(ILayer& header, bool create) {
  ComPtr<IVariables> context = header.GetContextParams();
  const Variant held = context->Get(kJoinedLayers);
  ComPtr<IVariables> joined = held.IsUnknown() ? held.AsInterface<IVariables>() : ComPtr<IVariables>();
  if (joined || !create) return joined;
  joined = CoVariables::Create();
  context->Set(kJoinedLayers, Variant(joined));
  return joined;
}

void TAddLayerToJoinedController::Execute(IParamValues* params) {
  const bool create = BoolParam(params, "СоздатьСлой");
  // The name checked depends on the mode: creation needs the alias to know what to make, while a
  // given layer can supply its own alias.
  CheckRequiredParams(ClassName(), params, {create ? "АлиасСлоя" : "Слой", "Заголовок"});
  ComPtr<ILayer> header = RequiredLayerParam(ClassName(), params, "Заголовок");
  ComPtr<ILayer> given = create ? ComPtr<ILayer>() : RequiredLayerParam(ClassName(), params, "Слой");
  std::string alias = params->HasValue("АлиасСлоя") ? params->Get_AsString("АлиасСлоя") : std::string();
  if (alias.empty() && given) alias = given->GetDescription()->Get_Alias();

  ComPtr<IVariables> joined = JoinedLayersOf(*header, true);
  // An alias that holds something other than a layer counts as free, and its value is overwritten
  // below.
  if (!LayerValue(joined->Get(alias))) {
    if (create) {
      given = CreateObjectAs<ILayer>(alias);
      if (!given) throw EBaseException(ClassName(), "Не удалось создать слой: " + alias, "Perform");
      params->Set_AsBoolean("СозданСлой", true);
    }
    joined->Set(alias, Variant(given));
  }
  // Read back from the collection because the held layer wins: offering layer B under an alias
  // that already holds A returns A to the caller.
  params->Set_Value("Слой", LayerValue(joined->Get(alias)));
}

void TRemoveLayerFromJoinedController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Заголовок", "АлиасСлоя"});
  ComPtr<ILayer> header = RequiredLayerParam(ClassName(), params, "Заголовок");
  const std::string alias = params->Get_AsString("АлиасСлоя");
  if (ComPtr<IVariables> joined = JoinedLayersOf(*header, false); joined && joined->Has(alias)) joined->Remove(alias);
}

void TCommitJoinedLayersController::Execute(IParamValues* params) {
  ComPtr<ILayer> header = RequiredLayerParam(ClassName(), params, "Слой");
  // A value that cannot be read as an integer falls back to saving, as a missing one does.
  const int32_t operation = params->HasValue("Операция") ? params->Get_Value("Операция").AsInt32Or(kSave) : kSave;
  // Taken once before the loop, since it decides both whether to go on and whether the event fires
  // at the end. A forced run over a header with pending changes processes the joined layers but
  // fires no event.
  const bool changed = header->GetUpdatesPending();
  if (changed && !BoolParam(params, "Принудительно")) return;
  if (ComPtr<IVariables> joined = JoinedLayersOf(*header, false))
    for (int32_t i = 0; i < joined->Count(); ++i) {
      ComPtr<ILayer> layer = LayerValue(joined->ValueAt(i));
      if (!layer) continue;
      if (operation == kSave) layer->CommitUpdates(true);
      else if (operation == kCancel) layer->Rollback(true);
      else if (operation == kAccept) layer->ApplyUpdates();
    }
  if (!changed) header->Get_ConnectionPoints()->FireEvent("ПослеОтменыИзменений", MakeCom<TParamValues>().Get());
}

}  // namespace mv
