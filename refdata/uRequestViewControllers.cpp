/*
 * Chooses the editor view for a layer, gathers selected request documents into one opened header
 * layer for comparison, and passes a record's version on to a receiving layer. The view choice
 * rests on a scan of the layer's field descriptions, and the administrator's variant inherits that
 * logic and overrides just the link names. The request builder turns the documents into a checked
 * ID list, opens the headers by it, compares their alias and version, and fills its output
 * parameters after the checks, so an error leaves them as they were. The classes keep no state
 * between calls.
 */
#include "refdata/uRequestViewControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEntityItf.h"
#include "refdata/uRequestModel.h"

namespace mv {

namespace {

constexpr const char* kModelParam = "Модель";
constexpr const char* kViewNameParam = "ИмяПредставления";
constexpr const char* kLinkNameParam = "ИмяСвязи";
constexpr const char* kTableView = "Платформа.Представления.РедакторТаблицы";
constexpr const char* kLevelView = "Платформа.Интерфейсы.РедакторДокументов.ПредставлениеУровня";
constexpr int32_t kDetailFieldType = 14;
constexpr int32_t kStandaloneDetailFieldType = 19;

constexpr const char* kDocumentsParam = "СписокДокументов";
constexpr const char* kRequestsParam = "СписокЗаявок";
constexpr const char* kLayerVersionParam = "ВерсияСлоя";
// Given as the method name in the errors of the request builder and of its two ID helpers, so they
// all report the same operation.
constexpr const char* kComparisonMethod = "Сравнение заявок";

// Moves the cursor of the description's own data, hence the guard: the loop returns at the first
// detail field, and the position has to be put back on that path too.
bool HasDetailFields(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TPositionGuard position(fields->Data());
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t type = fields->Get_FieldType();
    if (type == kDetailFieldType || type == kStandaloneDetailFieldType) return true;
  }
  return false;
}

// The document's ID as the whole number it must be.
int64_t DocumentID(IEntity& document, const std::string& sender) {
  const Variant id = document.Get_AttributeValue("ID");
  int64_t value = 0;
  // The round trip through text demands the plain spelling of the number: should "007" convert to
  // 7, its text "7" differs from "007" and the ID is refused.
  if (id.IsNullOrEmpty() || !id.TryAsInt64(value) || Variant(value).AsString() != id.AsString())
    throw EIllegalArgumentException(sender, "Идентификатор документа должен быть целым числом: " + id.AsString(),
                                    kComparisonMethod);
  return value;
}

// Documents 5 and 12 give '5','12'. The text is built from the converted integers and not from the
// attribute's own text, so it holds nothing but digits, minus signs, quotes and commas. One
// unsuitable item throws, and the whole list is dropped.
std::string QuotedIDs(IList& documents, const std::string& sender) {
  std::string ids;
  for (int32_t i = 0; i < documents.Size(); ++i) {
    ComPtr<IEntity> document = QueryAs<IEntity>(documents.Get(i).Get());
    if (!document) throw EIllegalArgumentException(sender, "Элемент списка документов не является записью", kComparisonMethod);
    if (!ids.empty()) ids += ',';
    ids += "'" + std::to_string(DocumentID(*document, sender)) + "'";
  }
  return ids;
}

}  // namespace

void TSelectLayerView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kModelParam});
  ComPtr<ILayer> model = QueryAs<ILayer>(params->Get_Value(kModelParam).IfUnknown());
  if (!model) {
    // Both outputs are overwritten, so a view or link left in the parameters by an earlier call
    // cannot be taken for this one's result.
    params->Set_Value(kViewNameParam, Variant::Null());
    params->Set_Value(kLinkNameParam, Variant::Null());
    return;
  }
  const bool level = HasDetailFields(*model);
  params->Set_AsString(kViewNameParam, level ? kLevelView : kTableView);
  // The same flag picks view and link, as a link fits one layout. The link names come from virtual
  // methods, which lets the administrator's class reuse this method whole.
  params->Set_AsString(kLinkNameParam, level ? LevelLink() : TableLink());
}

const char* TSelectLayerView::TableLink() const { return "НСИ.Заявки.Представления.РедакторТаблицы.СвязьСоСлоем"; }
const char* TSelectLayerView::LevelLink() const { return "НСИ.Заявки.РедакторДокументов.СвязьУровняСоСлоем"; }
const char* TAdministrationSelectLayerView::TableLink() const {
  return "НСИ.Заявки.Администратор.Представления.РедакторТаблицы.СвязьСоСлоем";
}
const char* TAdministrationSelectLayerView::LevelLink() const {
  return "НСИ.Заявки.Администратор.РедакторДокументов.СвязьУровняСоСлоем";
}

void TRequestBuilder::Execute(IParamValues* params) {
  ComPtr<IList> documents = QueryAs<IList>(params->Get_Value(kDocumentsParam).IfUnknown());
  if (!documents) return;
  const std::string ids = QuotedIDs(*documents, ClassName());
  ComPtr<ILayer> headers = RequiredLayersManager(ClassName())->CreateLayer(Variant(requests::kHeaderLayer));
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set(requests::kConditionVar, Variant("ID in (" + ids + ")"));
  headers->Open(context.Get(), true);

  TStaticSet& rows = *headers->GetData();
  std::string alias;
  // -1 stands for "no version". If the condition finds no rows, the alias stays empty and this
  // stays -1, yet the opened layer and the empty alias are still handed over.
  int32_t version = -1;
  rows.First();
  if (!rows.Eof()) {
    alias = rows.FieldByName(requests::kLayerAlias).AsString();
    const TField& first = rows.FieldByName(requests::kVersionNumber);
    version = first.IsNull() ? -1 : static_cast<int32_t>(first.AsInteger());
  }
  // The cursor still stands on the row that supplied the alias, so that row is compared with
  // itself first and passes.
  for (; !rows.Eof(); rows.Next()) {
    if (rows.FieldByName(requests::kLayerAlias).AsString() != alias)
      throw EBaseException(ClassName(), "Необходимо выбрать заявки для одного слоя", kComparisonMethod);
    const TField& rowVersion = rows.FieldByName(requests::kVersionNumber);
    if (!rowVersion.IsNull() && rowVersion.AsInteger() != version)
      throw EBaseException(ClassName(), "Необходимо выбрать заявки с одинаковой версией слоя", kComparisonMethod);
  }
  // The loop ended past the last row; the receiver gets the layer standing on its first request.
  rows.First();
  params->Set_Value(kRequestsParam, Variant(headers));
  params->Set_AsString(requests::kLayerAlias, alias);
  // Without a version the parameter is not set at all, so the receiver never sees the -1 marker.
  if (version != -1) params->Set_AsInteger(kLayerVersionParam, version);
}

void TSendLayerVersionToDetailLayer::AssignParams(IAssignParamsEvent* event) {
  ComPtr<ILayer> source = QueryAs<ILayer>(event->GetObject().Get());
  ComPtr<IVariables> target = event->GetTargetParams();
  if (!source || !target) return;
  // Reads the source's current record, so the version passed on depends on where its cursor stands
  // at the moment of the call.
  const TField& version = source->GetData()->FieldByName(requests::kVersionNumber);
  target->Set(requests::kVersionRestrictionVar, Variant(static_cast<int32_t>(version.AsInteger())));
}

}  // namespace mv
