/*
 * Lets the user pick codes in a dialog and turns the choice into the text and check state of a
 * parameter line. For a parameter built on a layer field, the context's layer is made a scratch
 * layer, the handler serving the field is looked up, the user picks through it, and the codes are
 * formatted. The layer has to be open before a handbook is shown, because the handbook works over
 * a record appended to the layer's data. The account path uses no layer: it sets up a classifier
 * handler itself and hands it the condition text of the user's accounts.
 */
#include "params/newer/uClsHandbookPicks.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/rights/uFacialAccRightsControllers.h"
#include "workflow/rights/uFacialAccsRightInfoItf.h"

namespace mv {

namespace {

constexpr const char* kSender = "TEditButtonClickClsParamController";
constexpr const char* kFacialAccField = "FacialAccCls";
constexpr const char* kFilterEvent = "ФильтрацияСправочника";
constexpr const char* kCommitEvents = "ДоПринятияИзменений,ПослеПринятияИзменений";

// A mask "000.00" becomes "999.99"; the other characters, separators included, stay where they
// are.
std::string ShownMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '0', '9');
  return mask;
}

std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// The version the parameter's panel chose and no date filter of handbooks.
void PrepareScratchLayer(ILayer& layer, IVariables& paramContext) {
  OpenScratchLayer(layer);
  ComPtr<IVariables> context = layer.GetContextParams();
  // An entry that holds no parameter description leaves the layer's version setting as it was.
  if (paramContext.Has("ПараметрВерсия"))
    if (auto version = QueryAs<IParamDescription>(paramContext.Get("ПараметрВерсия").IfUnknown()))
      context->Set("$Version.ВерсияДанных", version->GetValue());
  context->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(true));
}

// Puts the plain values of the sibling parameters into the filter record; whether any was put.
bool FillFilterRecord(ILayer& layer, IParamDescription& param) {
  ComPtr<IParamDescription> owner = param.GetOwner();
  // Without an owner there are no siblings to filter by, and the false makes ChooseInHandbook show
  // the handbook unfiltered.
  if (!owner) return false;
  ComPtr<IStringKeyMap> children = owner->GetChildrenMap();
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TStaticSet& data = *layer.GetData();
  bool filled = false;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string field = fields->Get_FieldName();
    auto sibling = QueryAs<IParamDescription>(children->Get("$Layer." + field));
    if (!sibling || fields->Get_FieldRole() == 5) continue;
    const std::string text = TextOf(sibling->GetValue());
    // A list such as "01,02" or a pattern such as "01_" cannot stand as the value of one field, so
    // this sibling is passed over while the others may still filter.
    if (text.empty() || text.find_first_of(",_") != std::string::npos) continue;
    TField* target = data.FindField(field);
    if (!target) continue;
    // Fields of type 5 get a parsed date instead of relying on the field's own conversion from
    // text.
    if (fields->Get_FieldType() == 5)
      target->SetValue(Variant::FromDate(StringToDateEx(text)));
    else
      target->SetAsString(text);
    // Set only after a value was really written, so a record whose siblings were all skipped
    // counts as no filter.
    filled = true;
  }
  return filled;
}

// The appended record exists only to carry the filter values. It is cancelled on success and on a
// failed showing alike, so the scratch layer keeps no record of the pick.
std::vector<std::string> ChooseInHandbook(ILayer& layer, TLayerDataLinkedInfo& handbook,
                                          const TLinkedHandlerChoice& choice, const std::function<bool()>& fillFilter) {
  TStaticSet& data = *layer.GetData();
  data.Append();
  // An empty record gives the filter event nothing to filter by, so the event is off for this one
  // showing.
  if (!fillFilter()) layer.DisableEvents(kFilterEvent);
  ComPtr<IList> chosen;
  try {
    handbook.ShowHandbookForMultiselect(data, choice.fieldName, chosen, nullptr, true);
  } catch (...) {
    // The event is switched on again and the record dropped before rethrowing; otherwise the next
    // pick on this layer would start with filtering off and a leftover record.
    layer.EnableEvents(kFilterEvent);
    data.Cancel();
    throw;
  }
  layer.EnableEvents(kFilterEvent);
  data.Cancel();
  std::vector<std::string> codes;
  // When a name field was asked for, the handler belongs to its master, so the column to read has
  // to come from the name field's link and not from the handler's main field.
  const bool byName = choice.siblings && choice.siblings->Size() > 0 && choice.nameField;
  const TFieldLinkInfo* own = handbook.FindLinkByField(handbook.GetMainFieldName());
  const std::string column = byName ? choice.nameField->Get_LinkedName() : own ? own->sourceName : std::string();
  // The list stays nil when the handbook hands none back; the loop then does not run and the
  // result is empty.
  for (int32_t i = 0; chosen && i < chosen->Size(); ++i)
    if (auto entity = QueryAs<IEntity>(chosen->Get(i))) codes.push_back(TextOf(entity->Get_AttributeValue(column)));
  return codes;
}

// Several codes: each formatted and check state 4; one: as it came (value type 0) or formatted.
std::optional<TClsPick> Answer(const std::vector<std::string>& codes, IParamDescription& param) {
  if (codes.empty()) return std::nullopt;
  const std::string mask = ShownMask(param.GetMask());
  // A single code gets check state 0, which the result builders treat as an ordinary typed value.
  if (codes.size() == 1)
    return TClsPick{param.GetValueType() == 0 ? codes.front() : FormatClsStr(codes.front(), mask, false), 0};
  std::vector<std::string> shown;
  for (const std::string& code : codes) shown.push_back(FormatClsStr(code, mask, false));
  // Check state 4 lies above the list threshold 2 of the result builders, so they split this text
  // at its commas again.
  return TClsPick{CommaText(shown), 4};
}

}  // namespace

// A field with LinkedField 12 is served by the field with "ID=12", and its siblings are the fields
// with "LinkedField=12". A field that is not found, or whose link is 0, keeps its own name for the
// lookup and has no siblings.
TLinkedHandlerChoice FindLinkedHandler(ILayer& layer, const std::string& fieldName, const char* sender,
                                       const std::string& brokenLink) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TLinkedHandlerChoice choice{nullptr, fieldName, nullptr, nullptr};
  if (fields->Find(fieldName) && fields->Get_LinkedField() > 0) {
    const std::string master = std::to_string(fields->Get_LinkedField());
    choice.nameField = fields->GetFieldDescription();
    ComPtr<IList> masters = fields->GetFieldList("ID=" + master);
    // No master and several masters are refused alike, so the Get(0) below has exactly one item to
    // take.
    if (masters->Size() != 1) throw EBaseException(sender, brokenLink, "FindLinkedHandler");
    choice.fieldName = QueryAs<ILayerFieldDescription>(masters->Get(0))->Get_FieldName();
    choice.siblings = fields->GetFieldList("LinkedField=" + master);
  }
  ComPtr<IStringKeyMap> handlers = layer.GetCustomizer()->LinkedFieldsList();
  // The handler stays nil when the customizer lists none, and PickLinkedCodes then gives no codes.
  if (handlers->ContainsKey(choice.fieldName)) choice.handler = handlers->Get(choice.fieldName);
  return choice;
}

// The order matters: the field flags are relaxed before Customize runs, and the data options are
// changed before the layer opens. Nothing here puts the flags back, so the layer's description
// stays relaxed for whoever uses it next.
void OpenScratchLayer(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    fields->Edit();
    fields->Set_Required(false);
    fields->Set_ValidateValues(false);
    fields->Post();
  }
  layer.Customize(0);
  TStaticSet& data = *layer.GetData();
  data.SetOptions(data.Options() & ~SetOptions::CachedUpdates);
  layer.OpenEmpty();
}

std::vector<std::string> PickLinkedCodes(ILayer& layer, const TLinkedHandlerChoice& choice,
                                         const std::function<bool()>& fillFilter) {
  // `fillFilter` is called only on the handbook branch; a classifier choice ignores the sibling
  // values.
  if (auto* classifier = dynamic_cast<TClsLinkedFieldInfo*>(choice.handler.Get())) {
    std::string chosen;
    return classifier->SelectCodes("", chosen) ? ReadCommaList(chosen) : std::vector<std::string>();
  }
  if (auto* handbook = dynamic_cast<TLayerDataLinkedInfo*>(choice.handler.Get()))
    return ChooseInHandbook(layer, *handbook, choice, fillFilter);
  return {};
}

std::optional<TClsPick> PickClsCodes(IParamDescription& param) {
  ComPtr<IVariables> context = param.GetContext();
  auto layer = QueryAs<ILayer>(context->Get("Layer").IfUnknown());
  if (!layer)
    throw EIllegalArgumentException(kSender, "Параметр " + param.GetName() + " не построен по полю слоя", "PickClsCodes");
  // This comes before the handler lookup because it runs Customize, and FindLinkedHandler reads
  // the customizer's handlers.
  PrepareScratchLayer(*layer, *context);
  const TLinkedHandlerChoice choice =
      FindLinkedHandler(*layer, TextOf(context->Get("FieldName")), kSender, kBrokenLinkedField);
  // The lambda runs inside ChooseInHandbook after the Append, so the sibling values land in the
  // new record.
  return Answer(PickLinkedCodes(*layer, choice, [&] { return FillFilterRecord(*layer, param); }), param);
}

std::string FacAccRightsFilter() {
  auto provider = CreateObjectAs<IFacialAccsRightInfo>(kFacialAccsRightInfoName);
  if (!provider) return {};
  ComPtr<IDocCondition> condition = AccountRangesCondition("ID", provider->GetCurrentUserRightInfo(), nullptr);
  return condition ? condition->Text() : std::string();
}

// This handler comes from no layer customizer, so its field name, classifier name and server
// context have to be set here before SelectCodes.
std::optional<TClsPick> PickFacAccClsCodes(IParamDescription& param) {
  auto classifier = MakeCom<TClsLinkedFieldInfo>();
  classifier->SetMainFieldName(kFacialAccField);
  classifier->SetParam("ClsName", Variant(kFacialAccField));
  classifier->SetContext(GetProjectServer());
  std::string chosen;
  if (!classifier->SelectCodes(FacAccRightsFilter(), chosen)) return std::nullopt;
  const std::vector<std::string> codes = ReadCommaList(chosen);
  if (codes.empty()) return std::nullopt;
  // Ranges ("lo-hi") stay as they came, and so does everything without a mask; codes are shown
  // through the mask.
  const std::string mask = ShownMask(param.GetMask());
  auto shown = [&](const std::string& code) {
    // A range such as "1000-1999" has to bypass the formatting, since it cannot be converted to
    // one integer.
    return mask.empty() || code.find('-') != std::string::npos ? code : FormatCLS(Variant(code).AsInt64(), mask, false);
  };
  // A lone range is one item and also gets check state 0; the account result builder looks for a
  // dash in that state too.
  if (codes.size() == 1) return TClsPick{shown(codes.front()), 0};
  std::vector<std::string> items;
  for (const std::string& code : codes) items.push_back(shown(code));
  return TClsPick{CommaText(items), 4};
}

}  // namespace mv
