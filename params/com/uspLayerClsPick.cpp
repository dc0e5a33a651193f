#include "params/com/uspLayerClsPick.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "params/newer/uClsHandbookPicks.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {
constexpr const char* kSender = "TClsParamEvents";
constexpr const char* kVersionName = "$Version.ВерсияДанных";

std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// The prefix the parameter was added under: its name without "." and the field name.
std::string PrefixOf(const std::string& name, const std::string& fieldName) {
  const std::string suffix = "." + fieldName;
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return {};
}

// Whether the data version the panel chose differs from the one the layer's context holds; the
// context then takes the chosen one. With no version chosen, the layer's current version is the
// one compared.
bool TakeChosenVersion(TspLayer& owner, ILayer& layer) {
  ComPtr<IParam> version = owner.AddedParam(kVersionName);
  if (!version) return false;
  const std::string chosen = version->ResultText();
  ComPtr<IVariables> context = layer.GetContextParams();
  bool changed = !chosen.empty();
  if (context->Has(kVersionName)) {
    const std::string held = TextOf(context->Get(kVersionName));
    int64_t heldNumber = 0;
    changed = !chosen.empty() ? chosen != held
                              : !TryStrToInt(held, heldNumber) ||
                                    CreateVersionsHelper()->GetCurrentVersion(layer.GetDescription()->Get_Alias()) !=
                                        heldNumber;
  }
  if (changed) context->Set(kVersionName, Variant(chosen));
  return changed;
}
}  // namespace

std::vector<std::string> PickParamCodes(TspLayer& owner, IParam& param, const std::string& fieldName) {
  ComPtr<ILayer> layer = owner.LayerOfPrefix(PrefixOf(param.Name(), fieldName));
  if (!layer->GetData()->Active()) OpenScratchLayer(*layer);
  layer->GetContextParams()->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(true));
  const bool versionChanged = TakeChosenVersion(owner, *layer);
  const TLinkedHandlerChoice choice = FindLinkedHandler(*layer, fieldName, kSender, kSpLayerBrokenLinkedField);
  // Name fields of one master read the handbook of the version their layer now holds.
  if (versionChanged && choice.siblings && choice.siblings->Size() > 0)
    if (auto handbook = QueryAs<ILayerHandbookObject>(choice.handler)) handbook->ReleaseHandbook();
  return PickLinkedCodes(*layer, choice, [] { return false; });
}

bool ShowPickedCodes(IParam& param, const std::vector<std::string>& codes) {
  if (codes.empty()) return false;
  std::string mask = param.Mask();
  std::replace(mask.begin(), mask.end(), '0', '9');
  std::vector<std::string> shown;
  for (const std::string& code : codes) shown.push_back(mask.empty() ? code : FormatClsStr(code, mask, true));
  if (shown.size() == 1) {
    param.SetMarked(false);
    param.SetValue(shown.front());
    return true;
  }
  param.SetValue(CommaText(shown));
  param.SetMarked(true);
  param.SetValueMode(kParamValueModeList);
  return true;
}

}  // namespace mv
