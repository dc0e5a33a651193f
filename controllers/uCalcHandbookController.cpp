/*
 * Fills a layer's rows with fields from a stored handbook during the layer's calculation. Execute
 * reads the handbook's alias from the layer's context, StoredHandbook finds or opens that
 * handbook, and MergeRule writes the instruction by which GroupData matches and copies. The
 * handbook is cached by alias and context together, so the same context object serves for lookup,
 * opening and storing.
 */
#include "controllers/uCalcHandbookController.h"

#include "engine/layer/uLayer.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kHandbookAliasVariable = "$System.АлиасХранимогоСправочника";
constexpr const char* kCopiedFields =
    "NaturalKey=NaturalKey;DateOpen=DateOpen;DateClose=DateClose;AcceptDate=AcceptDate;RejectDate=RejectDate;"
    "DocStateRef=DocStateRef";

// The handbook of the alias, opened in the context the layer passes to its sources.
ComPtr<ILayer> StoredHandbook(ILayer& layer, const std::string& alias) {
  ComPtr<IVariables> context = CreateContextForLayer(&layer);
  auto cache = QueryAs<ILayersEntityManager>(layer.GetEntityManager().Get());
  ComPtr<ILayer> handbook = cache ? cache->FindCachedLayer(alias, context.Get()) : nullptr;
  if (!handbook) {
    auto manager = QueryAs<ILayersManager>(layer.GetManager().Get());
    if (!manager) throw EClassNotSupported("TLayersManager");
    handbook = manager->CreateLayer(Variant(alias));
    handbook->Open(context.Get(), false);
    // Storing comes after Open, so a handbook whose opening raised is not cached. Without an
    // entity manager the handbook is opened anew on each call.
    if (cache) cache->PutCachedLayer(alias, context.Get(), handbook.Get());
  } else if (!handbook->GetData()->Active()) {
    handbook->Open(context.Get(), false);
  }
  return handbook;
}

// For keys "A,B" the rule is "insert=false;default=false;keys=A,B;A=A;B=B;" followed by the fixed
// field pairs. The key list is comma-separated, while the parts of the rule are separated by
// semicolons.
std::string MergeRule(const std::string& keys) {
  std::string rule = "insert=false;default=false;keys=" + keys;
  for (const std::string& key : SplitText(keys, ',')) rule += ";" + key + "=" + key;
  return rule + ";" + kCopiedFields;
}

}  // namespace

void TCalcHandbookController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Layer"});
  auto layer = params->Get_Value("Layer").AsInterface<ILayer>();
  if (!layer) return;
  const Variant alias = layer->GetContextParams()->Get(kHandbookAliasVariable);
  if (alias.IsNullOrEmpty() || alias.AsString().empty()) return;
  ComPtr<ILayer> handbook = StoredHandbook(*layer, alias.AsString());
  const std::string keys = layer->GetDescription()->GetKeyFieldList();
  // A layer without key fields has nothing to match rows by, so its data is left untouched.
  if (!keys.empty()) layer->GetData()->GroupData(handbook->GetData(), MergeRule(keys));
}

}  // namespace mv
