/*
 * Moves classifier codes between a parameter, its inspector row and the handbook in which the user
 * picks them. The edit button makes a layer, finds the handler for the field, collects codes from
 * a classifier or a handbook and puts them into the parameter with a matching restriction code.
 * The other controllers format the value for the row, turn typed text back into a code and map the
 * check mark to a restriction code. Showing goes through a relaxed mask and reading through the
 * parameter's own mask, so the two must not be exchanged. Nothing is kept between calls.
 */
#include "params/older/qt/uClassifierParamControllers.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/host/uHandBookCollectionItf.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {

// When typed or shown in a row, codes of this value type stay text; the other types go through an
// integer.
constexpr int32_t kTextClassifier = 22;

// Only the space character is replaced and the length is kept, so each digit stays at its mask
// position: "12 4" becomes "1204".
std::string BlanksAsZeros(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '0');
  return text;
}

constexpr const char* kEditButtonMethod = "TEditButtonClickCLSController";

// The handler that serves `fieldName` of the layer, and the fields that share its linked field
// (empty unless the field is a linked one).
struct THandlerChoice {
  ComPtr<IUnknown> handler;
  ComPtr<ILayerFieldDescription> field;
  // Includes the field itself, since its own link matches the filter, so a linked field has at
  // least one.
  ComPtr<IList> siblings;
};

// A field missing from the description is not an error: its name is still looked up among the
// handlers, and `field` stays null.
THandlerChoice FindHandler(ILayer& layer, const std::string& fieldName) {
  THandlerChoice choice;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  std::string handlerName = fieldName;
  if (fields->Find(fieldName)) {
    choice.field = fields->GetFieldDescription();
    if (const int32_t linked = choice.field->Get_LinkedField(); linked != 0) {
      // A link of 7 asks for "ID=7" and must find one master, whose name then replaces the field's
      // own as the handler key.
      ComPtr<IList> masters = fields->GetFieldList("ID=" + std::to_string(linked));
      if (!masters || masters->Size() != 1) throw EBaseException(kEditButtonMethod, "Нарушение ссылочной целосности.");
      handlerName = QueryAs<ILayerFieldDescription>(masters->Get(0))->Get_FieldName();
      choice.siblings = fields->GetFieldList("LinkedField=" + std::to_string(linked));
    }
  }
  ComPtr<IStringKeyMap> handlers = layer.GetCustomizer()->LinkedFieldsList();
  if (handlers && handlers->ContainsKey(handlerName)) choice.handler = handlers->Get(handlerName);
  return choice;
}

// The codes the user picks in the record selection of a handbook handler over the layer's data.
std::vector<std::string> CodesFromHandbook(ILayer& layer, TLayerDataLinkedInfo& handler, const THandlerChoice& choice) {
  const int32_t siblings = choice.siblings ? choice.siblings->Size() : 0;
  // Opened first because the selection below works on the layer's data.
  layer.Open(nullptr, false);
  ComPtr<IList> chosen;
  handler.ShowHandbookForMultiselect(*layer.GetData(), "", chosen, nullptr, siblings <= 1);
  const TFieldLinkInfo* ownLink = handler.FindLinkByField(handler.GetMainFieldName());
  std::vector<std::string> codes;
  // A null list counts as nothing chosen, and items that are no entity are passed over.
  for (int32_t i = 0; chosen && i < chosen->Size(); ++i) {
    auto record = QueryAs<IEntity>(chosen->Get(i));
    if (!record) continue;
    // Without siblings and without a link for the handler's main field no code is collected, which
    // later leaves the parameter unchanged.
    if (siblings > 0 && choice.field)
      codes.push_back(record->Get_AttributeValue(choice.field->Get_LinkedName()).AsString());
    else if (ownLink)
      codes.push_back(record->Get_AttributeValue(ownLink->sourceName).AsString());
  }
  return codes;
}


// The codes a confirmed choice in the classifier's handbook gives; none when cancelled. The
// collection is the project's, the one the layer gives its classifier handlers as their context.
std::vector<std::string> CodesFromClassifier(TClsLinkedFieldInfo& handler) {
  auto collection = QueryAs<IHandBookCollection>(GetProjectServer());
  // Without a handbook collection the result is empty, the same as for a cancelled choice, so the
  // parameter stays as it is.
  if (!collection) return {};
  std::string codes;
  bool confirmed = false;
  collection->SelectClsCodes(GetClsName(handler.ClassifierName()), 0, "", codes, "", confirmed);
  return confirmed ? ReadCommaList(codes) : std::vector<std::string>{};
}

// The picked codes into the parameter: all converted before anything is set.
void ApplyCodes(IParamBase& param, const std::vector<std::string>& codes) {
  if (codes.empty()) return;
  const std::string mask = RelaxedClsMask(param.GetMask(), false);
  std::vector<std::string> shown;
  // A code that fails to convert raises here, before either setter has run, so the parameter never
  // holds half a choice.
  for (const std::string& code : codes) shown.push_back(FormatCLS(Variant(code).AsInt64(), mask, false));
  param.SetValue(Variant(CommaText(shown)));
  // Picks 5 and 12 make two items and give "in"; 5 alone gives "between".
  param.SetConstraintType(shown.size() > 1 ? "in" : "between");
}

}  // namespace

void TEditButtonClickCLSController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "ИмяСлоя", "ИмяПоля"});
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  ComPtr<ILayersManager> manager = PanelLayersManager(ClassName(), kEditButtonMethod);
  ComPtr<ILayer> layer = manager->CreateLayer(Variant(params->Get_AsString("ИмяСлоя")));
  // Switched off before the handler is looked up and the layer opened, so the whole choice runs
  // without these events.
  layer->DisableEvents("ФильтрацияСправочника");
  const THandlerChoice choice = FindHandler(*layer, params->Get_AsString("ИмяПоля"));
  // A null handler fails both casts, so the call ends without a change. The classifier test comes
  // first and wins if a handler is of both types.
  if (auto* classifier = dynamic_cast<TClsLinkedFieldInfo*>(choice.handler.Get()))
    ApplyCodes(*param, CodesFromClassifier(*classifier));
  else if (auto* handbook = dynamic_cast<TLayerDataLinkedInfo*>(choice.handler.Get()))
    ApplyCodes(*param, CodesFromHandbook(*layer, *handbook, choice));
}

// Other characters and the length stay as they are: "00.AA" gives "99.AA", or "99.aa" with
// `lowerLetters`.
std::string RelaxedClsMask(const std::string& mask, bool lowerLetters) {
  std::string relaxed = mask;
  for (char& c : relaxed) {
    if (c == '0') c = '9';
    else if (lowerLetters && c == 'A') c = 'a';
  }
  return relaxed;
}

void TSetValueCLSController::SetParamValue(IParamBase& param, const std::string& text) {
  // Clearing is kept apart from the mask functions, so an empty text is never parsed as a code.
  if (text.empty()) {
    param.SetValue(Variant(std::string()));
    return;
  }
  const std::string typed = BlanksAsZeros(text);
  const std::string mask = param.GetMask();
  // The conversion is finished before SetValue is called, which is why a rejected text cannot
  // disturb the old value.
  param.SetValue(param.GetValueType() == kTextClassifier ? Variant(UnFormatClsStr(typed, mask))
                                                         : Variant(UnFormatCLS(typed, mask)));
}

// Items are formatted one at a time and the row is written once at the end, so a bad item raises
// with the row's old text still in place.
void TSetValueParamClsViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Модель", "Текст"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  const std::string mask = RelaxedClsMask(param->GetMask(), true);
  std::vector<std::string> shown;
  for (const std::string& item : ReadCommaList(params->Get_AsString("Текст")))
    shown.push_back(param->GetValueType() == kTextClassifier ? FormatClsStr(item, mask, true)
                                                             : FormatCLS(Variant(item).AsInt64(), mask, true));
  row->SetValue(CommaText(shown));
}

void TGetValueParamClsViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Текст"});
  // The result goes back under the same name, so the caller reads its answer from the entry it
  // passed in.
  params->Set_AsString("Текст", BlanksAsZeros(params->Get_AsString("Текст")));
}

// State 0 sets an empty code, which still goes through SetConstraintType, whereas an unlisted
// state makes no call at all.
void TSetCheckStateCLSController::SetParamCheckState(IParamBase& param, int32_t state) {
  switch (state) {
    case 0: param.SetConstraintType(""); break;
    case 1: param.SetConstraintType("="); break;
    case 4: param.SetConstraintType("in"); break;
    default: break;
  }
}

}  // namespace mv
