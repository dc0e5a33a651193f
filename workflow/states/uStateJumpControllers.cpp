/*
 * Implements the checks and actions run when documents change state. The checks walk document
 * contexts, add an error to the context of a failing document and mostly also pass it to a
 * reporter controller; they do not change the state themselves. The actions commit layers, reject
 * linked requests or run a workflow action over listed records. Much of the code works on the
 * current record of a layer, so a layer has to be positioned on the document before its fields,
 * links or details are read. The controllers are registered once and shared, so the data of a run
 * stays in locals or in a helper object made for one document.
 */
#include "platform/zelmar5/uSetScopes.h"
#include "workflow/states/uStateJumpControllers.h"

#include <algorithm>
#include <set>
#include <vector>

#include "controllers/uDocLinkInfo.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStateControllers.h"
#include "workflow/states/uStatesWorkflowFactory.h"

namespace mv {

namespace {

constexpr const char* kReportOnEntity = "Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументе";
constexpr const char* kReportOnDataSet =
    "Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументеЧерезДатаСет";
constexpr const char* kFindLinks = "Платформа.Слои.ЛинкиКДокументу.НайтиЛинки";

// Returns the caller's own list, not a copy, and raises when "Документы" is not a list.
ComPtr<IList> ContextsOf(IParamValues* params) {
  return SupportsOrRaise<IList>(params->Get_AsItf("Документы").Get(), "IList");
}

ComPtr<IDocContext> ContextAt(IList& contexts, int32_t index) {
  return SupportsOrRaise<IDocContext>(contexts.Get(index).Get(), "IDocContext");
}

// The layer of a document that is a record of a layer, standing on that record; empty for any
// other document, or when its record is gone from the layer.
ComPtr<ILayer> LayerOnDocument(IStatefulDocument* document) {
  auto record = QueryAs<ILayerEntity>(document);
  auto entity = QueryAs<IEntity>(document);
  if (!record || !entity) return {};
  ComPtr<ILayer> layer = record->GetOwnerLayer();
  // The layer pointer may be empty, and an inactive data set cannot be searched, so both end as
  // "no layer".
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || !data->Active()) return {};
  // This moves the cursor of the document's own layer and does not put it back. The callers depend
  // on that: they read the returned layer as if it were the document.
  if (!data->Locate("ID", entity->Get_AttributeValue("ID"), LocateOptions{.caseInsensitive = true})) return {};
  return layer;
}

// The text a document is named by in the messages: its natural key.
std::string DocumentText(IEntity& document) {
  // A missing key gives an empty text, so the message is still produced, just without a name.
  const Variant key = document.Get_AttributeValue("NaturalKey");
  return key.IsNullOrEmpty() ? std::string() : key.AsString();
}

// Replaces the first "%s" only and does not scan the inserted value, so a key that itself contains
// "%s" stays as it is. A text without the mark comes back unchanged.
std::string Format(std::string text, const std::string& value) {
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Fresh parameters for each call keep one document's values out of the next report. The checks
// below send level 5 with an empty text for a document that passes, so a pass is reported too.
void Report(IController& reporter, const Variant& document, int32_t level, const std::string& text) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ", document);
  params->Set_AsInteger("УровеньОшибки", level);
  params->Set_AsString("ТекстОшибки", text);
  reporter.Execute(params.Get());
}

}  // namespace

// --- the state field may change ---

void TIsDocStateRefLockedController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы", "Переход"});
  // One reporter serves all documents of the run.
  ComPtr<IController> reporter = CreateController(kReportOnEntity);
  ComPtr<IList> contexts = ContextsOf(params);
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    ComPtr<IDocContext> context = ContextAt(*contexts, i);
    ComPtr<IStatefulDocument> document = context->Get_Document();
    ComPtr<ILayer> layer = LayerOnDocument(document.Get());
    // Documents outside a layer, or whose record is gone, are passed over with neither an error
    // nor a report.
    if (!layer) continue;
    auto entity = QueryAs<IEntity>(document);
    // The question is asked for the current record of the data set, which LayerOnDocument has just
    // placed on this document.
    if (layer->GetCustomizer()->CanModifyField(kDocStateField, layer->GetData(), true)) {
      Report(*reporter, Variant(entity), 5, "");
      continue;
    }
    const std::string text = Format(
        "В документе: %s заблокирована возможность смены состояний (поле DocStateRef)", DocumentText(*entity));
    // The context collects the error for the caller, while the reporter gets the same text for the
    // document itself. Each takes its own level: 1 here and 2 in the report.
    context->AddError(text, false, 1);
    Report(*reporter, Variant(entity), 2, text);
  }
}

// --- the reject cause is filled ---

void TCheckNoEmptyRejectCauseControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы", "Переход"});
  ComPtr<IController> reporter = CreateController(kReportOnEntity);
  ComPtr<IList> contexts = ContextsOf(params);
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    ComPtr<IDocContext> context = ContextAt(*contexts, i);
    // The value is read from the document as an entity, so unlike the lock check this one needs no
    // positioned layer.
    auto entity = QueryAs<IEntity>(context->Get_Document());
    if (!entity) continue;
    if (!entity->Get_AttributeValue("RejectCause").IsNull()) {
      Report(*reporter, Variant(entity), 5, "");
      continue;
    }
    const std::string text =
        Format("В документе: %s не проставлено значение в поле: Причина отклонения", DocumentText(*entity));
    context->AddError(text, false, 2);
    Report(*reporter, Variant(entity), 2, text);
  }
}

// --- referenced handbook records are accepted ---

namespace {

// A handbook behind one field of the examined layer, collected once per layer and then used for
// each of its records.
struct HandbookLink {
  ComPtr<ILayerHandbookObject> handbook;
  bool owned = false;  // the handbook layer is a detail of some header (aggregation type 3)
};

// Checks one document: starts at its header record, tests the handbook records it refers to, then
// goes down into its aggregated details with the same test. Failures are delivered through the
// context and the reporter; the boolean results only steer the walk. A new object is made for each
// document, while the header map is shared by all documents of the run.
class TReferredCheck {
 public:
  TReferredCheck(IDocContext& context, ILayer& header, ComPtr<IStringKeyMap> headers)
      : context_(context), header_(header), headers_(std::move(headers)) {}

  // Whether the examined layer's records (the current one, or all) refer to accepted records only.
  bool CheckLayer(ILayer& examined, bool allRecords) {
    TStaticSet& data = *examined.GetData();
    // A layer without records refers to nothing and passes.
    if (data.IsEmpty()) return true;
    const std::string alias = examined.GetDescription()->Get_Alias();
    // Details that lead back to a layer on the path would be walked for ever.
    if (!path_.insert(UpperCase(alias)).second) return true;
    // Takes the alias off the path on each way out, exceptions included. So the path holds just
    // the layers from the header down to here, and a layer used by two sibling details is examined
    // both times.
    struct Leave {
      std::set<std::string>& path;
      std::string alias;
      ~Leave() { path.erase(alias); }
    } leave{path_, UpperCase(alias)};

    // Both lists depend on the layer's description, not on a record, so they are built once before
    // the walk.
    std::vector<HandbookLink> links = HandbookLinks(examined);
    std::vector<std::string> details = AggregatedDetails(examined);
    if (links.empty() && details.empty()) return true;
    // The header is checked on its current record alone, the one of the document; its other
    // records are other documents. Details come in with allRecords set.
    if (!allRecords) return CheckRecord(examined, links, details);
    bool result = true;
    TSetUpdateBracket updating(data);
    // Ends at the first record that fails, so later records of the layer are not reported in this
    // run.
    for (data.First(); !data.Eof() && result; data.Next()) result = CheckRecord(examined, links, details);
    return result;
  }

 private:
  static std::vector<HandbookLink> HandbookLinks(ILayer& examined) {
    std::vector<HandbookLink> links;
    ComPtr<IStringKeyMap> handlers = examined.GetCustomizer()->LinkedFieldsList();
    ComPtr<ILayerFieldsDescription> fields = examined.GetDescription()->Fields();
    for (const std::string& fieldName : handlers->Keys()) {
      auto handbook = QueryAs<ILayerHandbookObject>(handlers->Get(fieldName));
      // Not each linked field leads to a handbook; other handlers are ignored.
      if (!handbook) continue;
      ILayerFieldsDescription* field = fields->FindByName(fieldName);
      const int32_t aggregation = field->Get_AggregationType();
      // Fields of aggregation 2 or 3 are not treated as references. Those of aggregation 2 are
      // picked up by AggregatedDetails instead, if their type is 14 or 19.
      if (aggregation == 2 || aggregation == 3) continue;
      if (field->Get_FieldRole() == 4 && SameText(field->Get_HandlerName(), "LayerData")) continue;
      ComPtr<ILayer> handbookLayer = handbook->GetHandbookLayer();
      if (!handbookLayer) continue;
      // One handbook field of aggregation 3 is enough to mark the handbook as owned. CheckRecord
      // then has to find the header of the record before judging it.
      HandbookLink link{handbook, false};
      ComPtr<ILayerFieldsDescription> handbookFields = handbookLayer->GetDescription()->Fields();
      for (handbookFields->First(); !handbookFields->Eof(); handbookFields->Next())
        if (handbookFields->Get_AggregationType() == 3) link.owned = true;
      links.push_back(std::move(link));
    }
    return links;
  }

  static std::vector<std::string> AggregatedDetails(ILayer& examined) {
    std::vector<std::string> names;
    ComPtr<ILayerFieldsDescription> fields = examined.GetDescription()->Fields();
    for (fields->First(); !fields->Eof(); fields->Next()) {
      const int32_t type = fields->Get_FieldType();
      // Both conditions must hold: type 14 with aggregation 2 is walked as a detail, type 14 with
      // another aggregation is not.
      if ((type == 14 || type == 19) && fields->Get_AggregationType() == 2) names.push_back(fields->Get_FieldName());
    }
    return names;
  }

  bool CheckRecord(ILayer& examined, std::vector<HandbookLink>& links, const std::vector<std::string>& details) {
    bool result = true;
    // This loop does not stop at a failure: a record with two unaccepted references gets two
    // errors. The details after it are walked only if the record has none.
    for (HandbookLink& link : links) {
      // Places the handbook on the record the current row refers to; the reads below depend on
      // that position. Without such a record there is nothing to judge.
      if (!link.handbook->LocateHandbookRecord(*examined.GetData())) continue;
      ComPtr<ILayer> handbookLayer = link.handbook->GetHandbookLayer();
      // A record that belongs to the document under check is not held against it; only records of
      // other documents go on to the test.
      if (link.owned && !IsForeignHeader(*handbookLayer)) continue;
      TStaticSet& handbook = *handbookLayer->GetData();
      TField* accepted = handbook.FindField("AcceptDate");
      TField* state = handbook.FindField(kDocStateField);
      // A reference fails only when the handbook has both fields, the state is filled and the
      // acceptance date is null. A handbook without states, or a record that never got one,
      // passes.
      if (!accepted || !state || state->IsNull() || !accepted->IsNull()) continue;
      const std::string text = "В слое: " + handbookLayer->GetDescription()->Get_Alias() +
                               " не утверждена запись с натуральным ключом: " +
                               handbook.FieldByName("NaturalKey").AsString();
      context_.AddError(text, false, 1);
      ComPtr<IController> reporter = DataSetReporter();
      // The finding is put on the record that holds the reference and on the document's header, so
      // it can be seen from either.
      Report(*reporter, Variant(examined.GetLayerData()), 1, text);
      Report(*reporter, Variant(header_.GetLayerData()), 1, text);
      result = false;
    }
    for (const std::string& name : details) {
      if (!result) break;
      // A detail that cannot be obtained is skipped. One that exists is checked on all its
      // records, and its own details follow by recursion.
      ComPtr<ILayer> detail = examined.GetDetail(name, false, false);
      if (detail) result = CheckLayer(*detail, true);
    }
    return result;
  }

  // Whether the handbook record belongs to a document other than the one examined.
  bool IsForeignHeader(ILayer& handbookLayer) {
    // Describes the current handbook record as a link, asks a controller for the header it belongs
    // to, and compares that header with the document's. A different layer or a different value in
    // one key field means another document.
    TStaticSet& handbook = *handbookLayer.GetData();
    ComPtr<ILayerDescription> description = handbookLayer.GetDescription();
    auto link = MakeCom<TDocLinkInfo>();
    link->Set_LayerAlias(description->Get_Alias());
    const std::string keyList = description->GetNaturalKeyStoreList();
    std::string keyNames = keyList;
    // The description separates key names by commas, the link by semicolons: "A,B" becomes "A;B".
    // The reverse replacement is made below on the names that come back.
    std::replace(keyNames.begin(), keyNames.end(), ',', ';');
    link->Set_KeyFieldNames(keyNames);
    std::vector<Variant> keyValues;
    // Values are gathered in the order of the names, so position i in the array belongs to name i.
    for (const std::string& name : ReadCommaList(keyList)) keyValues.push_back(handbook.FieldByName(name).Value());
    link->Set_KeyValues(Variant::MakeArray(std::move(keyValues)));
    link->Set_RecordID(static_cast<int32_t>(handbook.FieldByName("ID").AsInteger()));
    // The version is optional: it is set only when the column exists and is filled.
    if (TField* version = handbook.FindField("LayerVersion"); version && !version->IsNull())
      link->Set_Version(static_cast<int32_t>(version->AsInteger()));
    auto links = MakeCom<TArrayList>();
    links->Add(link);
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Линки", links);
    // The same map is passed to each header search of the run, so whatever the search keeps there
    // is available for the next record and the next document.
    params->Set_AsItf("LayerCache", headers_);
    CreateController("Платформа.Слои.ЛинкиКДокументу.НайтиЗаголовкиДокументов")->Execute(params.Get());
    auto headers = QueryAs<IList>(params->Get_AsItf("Заголовки"));
    // Without a header it cannot be told whose record this is, so the check stops with an error
    // instead of guessing. The name given is that of the controller, since this helper is not one.
    if (!headers || headers->Size() == 0)
      throw EBaseException("TIsAcceptedReferredDocumentsControllers", "Заголовочный слой не найден", "Perform");
    auto first = QueryAs<IDocLinkInfo>(headers->Get(0));
    if (first->Get_LayerAlias() != header_.GetDescription()->Get_Alias()) return true;
    std::string names = first->Get_KeyFieldNames();
    std::replace(names.begin(), names.end(), ';', ',');
    const Variant values = first->Get_KeyValues();
    const std::vector<std::string> fields = ReadCommaList(names);
    TStaticSet& header = *header_.GetData();
    for (size_t i = 0; i < fields.size(); ++i) {
      // The values may come as an array or, for a single key, as a plain value. An empty value is
      // compared as empty text.
      const Variant theirs = values.IsArray() ? values.Array().Items().at(i) : values;
      if (header.FieldByName(fields[i]).AsString() != (theirs.IsNullOrEmpty() ? std::string() : theirs.AsString()))
        return true;
    }
    return false;
  }

  ComPtr<IController> DataSetReporter() {
    // Created at the first failure, so a document without findings does not need this controller.
    if (!dataSetReporter_) dataSetReporter_ = CreateController(kReportOnDataSet);
    return dataSetReporter_;
  }

  IDocContext& context_;
  ILayer& header_;
  ComPtr<IController> dataSetReporter_;
  // Owned jointly with the run that created it; see IsForeignHeader for its use.
  ComPtr<IStringKeyMap> headers_;
  // Upper-case aliases of the layers being walked right now, not of all layers seen.
  std::set<std::string> path_;
};

}  // namespace

void TIsAcceptedReferredDocumentsControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы", "Переход"});
  ComPtr<IList> contexts = ContextsOf(params);
  // Made once outside the loop so that all documents of the run share it.
  auto headers = MakeCom<TStringKeyMap>();
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    ComPtr<IDocContext> context = ContextAt(*contexts, i);
    ComPtr<IStatefulDocument> document = context->Get_Document();
    // Documents that are not records of a layer are left out before the stricter entity test,
    // which raises.
    if (!QueryAs<ILayerEntity>(document)) continue;
    if (!QueryAs<IEntity>(document))
      throw EIllegalArgumentException(ClassName(), "не могу привести к IEntity", "TIsAcceptedReferredDocumentsControllers");
    // Each document is examined in its own layer, on its own record.
    ComPtr<ILayer> layer = LayerOnDocument(document.Get());
    if (!layer) continue;
    TReferredCheck(*context, *layer, headers).CheckLayer(*layer, false);
  }
}

// --- links from other layers ---

namespace {

// The links the finder sees to the document, for a layer standing on it.
ComPtr<IList> LinksTo(IController& finder, IParamValues& search, ILayer& layer) {
  // The finder receives the layer, not a record or an ID, so the layer must already stand on the
  // document. The result may be empty if the finder gives no list.
  search.Set_AsItf("Документ", ComPtr<ILayer>(&layer));
  finder.Execute(&search);
  return QueryAs<IList>(search.Get_AsItf("Линки"));
}

}  // namespace

void TCheckLinksOnDocuments::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы", "УровеньОшибки"});
  const int32_t level = params->Get_AsInteger("УровеньОшибки");
  const bool show = params->HasValue("ПоказатьОкно") && params->Get_Value("ПоказатьОкно").AsBoolOr(false);
  const bool recursive = params->HasValue("Рекурсивно") && params->Get_Value("Рекурсивно").AsBoolOr(false);
  // Showing the window and searching silently are done by two different controllers that take the
  // same parameters. "НайтиВсе" is asked for only with the window; the silent check needs no more
  // than one live link.
  ComPtr<IController> finder =
      CreateController(show ? "Платформа.Слои.ЛинкиКДокументу.НайтиИПоказатьМодально" : kFindLinks);
  auto search = MakeCom<TParamValues>();
  search->Set_AsBoolean("НайтиВсе", show);
  search->Set_AsBoolean("ТолькоТранзитивные", false);
  search->Set_AsBoolean("Рекурсивно", recursive);
  if (params->HasValue("ИсключитьСлои")) search->Set_AsString("ИсключитьСлои", params->Get_AsString("ИсключитьСлои"));
  search->Set_AsBoolean("ПоказатьОтклоненные", false);
  ComPtr<IList> contexts = ContextsOf(params);
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    ComPtr<IDocContext> context = ContextAt(*contexts, i);
    SupportsOrRaise<IEntity>(context->Get_Document().Get(), "IEntity");
    ComPtr<ILayer> layer = LayerOnDocument(context->Get_Document().Get());
    if (!layer) continue;
    // The parameters are reused for each document. Without this, a finder that answers nothing
    // would leave the previous document's links in place.
    search->RemoveValue("Линки");
    ComPtr<IList> links = LinksTo(*finder, *search, *layer);
    bool linked = false;
    // Rejected links do not count, and the loop stops at the first one that is not rejected. Two
    // rejected links and no others leave the document without an error.
    for (int32_t k = 0; links && k < links->Size() && !linked; ++k)
      linked = !QueryAs<IDocLinkInfo>(links->Get(k))->Get_Rejected();
    // A negative level runs the search, and shows the window if asked, but records no error.
    if (linked && level >= 0) context->AddError("На документ имеются ссылки из других слоёв", false, level);
  }
}

// --- saving the documents of an action ---

void TStateDocumentsCommitControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы"});
  ComPtr<IList> documents = SupportsOrRaise<IList>(params->Get_AsItf("Документы").Get(), "IList");
  // An empty list is accepted and nothing is saved.
  if (documents->Size() == 0) return;
  // Commits the layer of the first document only, so the documents must belong to one layer.
  SupportsOrRaise<ILayerEntity>(documents->Get(0).Get(), "ILayerEntity")->GetOwnerLayer()->CommitUpdates(false);
}

// --- rejecting the requests of a rejected normative act ---

void TRejectAuthoritiesLinkedToNPA::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документы", "ИмяСхемыСостояний", "АлиасСлоя"});
  const std::string schemeName = params->Get_AsString("ИмяСхемыСостояний");
  ComPtr<IList> documents = SupportsOrRaise<IList>(params->Get_AsItf("Документы").Get(), "IList");
  ComPtr<IStateWorkflow> workflow;
  // A scheme that cannot be created and one that comes back empty end in the same message below,
  // which names the scheme.
  try {
    workflow = WorkflowNamed(schemeName);
  } catch (const EBaseException&) {
  }
  if (!workflow) throw EBaseException(ClassName(), "Невозможно создать схему состояний " + schemeName, "Perform");
  ComPtr<IController> finder = CreateController(kFindLinks);
  auto search = MakeCom<TParamValues>();
  search->Set_AsBoolean("Рекурсивно", true);
  search->Set_AsBoolean("ТолькоТранзитивные", true);
  // The search is limited to one layer, which is why the links of all documents can later be
  // handled in a single layer.
  search->Set_AsString("СлойПоиска", params->Get_AsString("АлиасСлоя"));
  auto collected = MakeCom<TArrayList>();
  for (int32_t i = 0; i < documents->Size(); ++i) {
    auto entity = SupportsOrRaise<IEntity>(documents->Get(i).Get(), "IEntity");
    ComPtr<ILayer> owner = SupportsOrRaise<ILayerEntity>(entity.Get(), "ILayerEntity")->GetOwnerLayer();
    // The finder looks at the layer's current record, so the layer is moved to the document first.
    owner->GetData()->Locate("ID", entity->Get_AttributeValue("ID"));
    search->RemoveValue("Линки");
    if (ComPtr<IList> links = LinksTo(*finder, *search, *owner))
      for (int32_t k = 0; k < links->Size(); ++k) collected->Add(links->Get(k));
    owner->CommitUpdates(false);
  }
  // Nothing refers to the documents, so no request layer is created or opened. Their own layers
  // are already committed by then.
  if (collected->Size() == 0) return;
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  // Each link carries the ID of its layer; the first one is taken for all.
  ComPtr<ILayer> requests = manager->CreateLayer(Variant(QueryAs<IDocLinkInfo>(collected->Get(0))->Get_LayerID()));
  requests->Open(CoVariables::Create().Get(), false);
  TStaticSet& data = *requests->GetData();
  auto rejected = MakeCom<TArrayList>();
  for (int32_t i = 0; i < collected->Size(); ++i) {
    // A linked record that the opened layer does not contain is skipped.
    if (!data.Locate("ID", Variant(QueryAs<IDocLinkInfo>(collected->Get(i))->Get_RecordID()))) continue;
    ComPtr<IStatefulDocument> document = GetLayerStatefulDocument(requests.Get(), workflow.Get());
    ComPtr<IState> state = workflow->GetStateByCode(document->GetStateCode());
    // A record in no state of the workflow is none of the requests it rejects.
    if (!state || state->Get_Name() != "На рассмотрении") continue;
    rejected->Add(document);
    data.Edit();
    {
      // The reject cause is a system field: users may not edit it, the rejection writes it.
      TField& cause = data.FieldByName("RejectCause");
      TFieldWriteGuard writable(cause);
      cause.SetAsString("Отклонён определяющий НПА");
    }
    data.Post();
  }
  // The causes are posted before the action runs, so a check that reads "RejectCause" finds it
  // filled. The action then takes all collected requests in one call, and the commit after it
  // saves cause and state together.
  workflow->MakeActionForDocs(rejected.Get(), "Отклонение");
  requests->CommitUpdates(false);
}

// --- running an action over listed records ---

namespace {

// Keeps code 0 and an empty name when the action offers no jump.
struct Target {
  int32_t code = 0;
  std::string name;
};

// The final state of the last available jump of the action.
Target TargetOf(IAction& action) {
  Target target;
  // Each jump overwrites the one before, so with final states A and then B the result is B.
  ComPtr<IList> jumps = action.GetAvailableJumps();
  for (int32_t i = 0; i < jumps->Size(); ++i) {
    ComPtr<IState> state = QueryAs<IJump>(jumps->Get(i))->Get_FinalState();
    target = {state->Get_Code(), state->Get_Name()};
  }
  return target;
}

// The state is named through the start of an available jump, since that is where its name can be
// read; a document with no available jump gives an empty name.
std::string SourceName(IStateWorkflow& workflow, IStatefulDocument& document) {
  std::string name;
  ComPtr<IList> jumps = workflow.GetAvailableJumps(&document);
  for (int32_t i = 0; i < jumps->Size(); ++i) name = QueryAs<IJump>(jumps->Get(i))->Get_StartState()->Get_Name();
  return name;
}

// A column the layer does not have and a null value are treated alike, so layers without these
// columns can be processed too.
std::string TextOf(TStaticSet& data, const char* field) {
  TField* found = data.FindField(field);
  return found && !found->IsNull() ? found->AsString() : std::string();
}

// Joins without spaces: 5 and 7 give "5,7", and no IDs give an empty text, which the caller has to
// replace.
std::string IdListText(const std::vector<int64_t>& ids) {
  std::string text;
  for (int64_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

}  // namespace

void TStateDocumentsPerformActionControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний"});
  auto workflow = SupportsOrRaise<IStateWorkflow>(params->Get_AsItf("СхемаСостояний").Get(), "IStateWorkflow");
  // A name fixed in the object takes precedence; otherwise the parameter decides.
  const std::string actionName = action_ ? std::string(action_) : params->Get_AsString("Действие");
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой"));
  if (!layer) throw EBaseException(ClassName(), "Не задан слой документов (параметр \"Слой\")", "Perform");
  // Looked up before a layer is opened, so a wrong action name stops the run before it touches
  // data.
  ComPtr<IAction> action = workflow->GetActionByName(actionName);
  if (!action)
    throw EBaseException(ClassName(),
                         "Действие " + actionName + " отсутствует в схеме " + workflow->Get_Name(), "Perform");
  // The IDs are turned into numbers and written out again for the restriction, so the parameter's
  // own text is not used there.
  const std::vector<int64_t> ids =
      ParseIntegerList(params->Get_AsString("ИДДокументов"), ClassName(), "недопустимый ИД документа");
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(ClassName(), "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис", "Perform");
  const std::string login = users->GetCurrentUserLogin();

  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  ComPtr<ILayer> history = manager->CreateLayer(Variant(kTransitionHistoryLayer));
  // Opened without rows, since it only receives new ones. The same layer object is used for all
  // records of the run.
  history->OpenEmpty();

  ComPtr<IVariables> context = CoVariables::Create();
  // An empty list would lift the restriction: no ID stands for no record.
  context->Set("$Layer.ID", Variant(ids.empty() ? std::string("0") : IdListText(ids)));
  context->Set("$Layer.ID.Ограничение", Variant("in"));
  layer->Open(context.Get(), false);
  TStaticSet& data = *layer->GetData();
  {
    // The destructor undoes these in reverse order, also when an action throws in the middle of
    // the walk.
    data.DisableControls();
    data.BeginUpdate();
    struct Restore {
      TStaticSet& data;
      ~Restore() {
        data.EndUpdate();
        data.EnableControls();
      }
    } restore{data};
    for (data.First(); !data.Eof(); data.Next()) {
      ComPtr<IStatefulDocument> document = GetLayerStatefulDocument(layer.Get(), workflow.Get());
      // Target and source are read before MakeAction, because the action may change the state from
      // which they are determined.
      const Target target = TargetOf(*action);
      const std::string source = SourceName(*workflow, *document);
      workflow->MakeAction(document.Get(), actionName);
      // The history row is joined to the layer before its commit, so both are saved together.
      const bool moved = document->GetStateCode() == target.code && source != target.name;
      if (moved) {
        TField* version = data.FindField("LayerVersion");
        WriteTransitionHistory(workflow->Get_Name(), source, target.name, TextOf(data, "NaturalKey"),
                               TextOf(data, "_DSCheckInfo"),
                               version && !version->IsNull() ? static_cast<int32_t>(version->AsInteger()) : 0, *layer,
                               *history, login);
      }
      // Runs for each record, moved or not, before the cursor goes on to the next.
      layer->CommitUpdates(false);
    }
  }
  // Opened again without the ID variables set above, so the layer is not left limited to the
  // processed records. This comes after the block, when the controls are enabled again.
  layer->Open(CoVariables::Create().Get(), false);
}

void RegisterStateJumpControllers() {
  // One instance is shared by all calls under a name, so an Execute must not leave data of a run
  // in fields.
  auto controllers = ControllersFactory()->Registrator();
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Состояния.Переходы.ПроверкаЗалоченностиПоляСостоянияДокумента", MakeCom<TIsDocStateRefLockedController>()},
      {"Платформа.Состояния.Переходы.ПроверкаПринятостиСсылающихсяДокументов",
       MakeCom<TIsAcceptedReferredDocumentsControllers>()},
      {"Платформа.Состояния.Переходы.ПолеПричинаОтклоненияПроверитьНаЗаполненность",
       MakeCom<TCheckNoEmptyRejectCauseControllers>()},
      {"Платформа.Состояния.Действия.СохранитьДокументы", MakeCom<TStateDocumentsCommitControllers>()},
      {"Платформа.Состояния.Переходы.ПроверитьСсылкиНаДокументы", MakeCom<TCheckLinksOnDocuments>()},
      {"Платформа.Состояния.Переходы.ОтклонитьЗаявкиСНПА", MakeCom<TRejectAuthoritiesLinkedToNPA>()},
      {"Платформа.Состояния.Переходы.УтвердитьДокументы", MakeCom<TStateDocumentsApprovedControllers>()},
      {"Платформа.Состояния.Переходы.ВыполнитьДействиеДляДокументов", MakeCom<TStateDocumentsPerformActionControllers>()},
  };
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
}

}  // namespace mv
