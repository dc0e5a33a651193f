/*
 * Answers which layers and records refer to a given layer, through two controllers that read the
 * same link options. One collects the referring fields into a set, narrows it to the wanted
 * fields, can run a handler on each referring layer, and answers the set as "Ссылки". The other
 * builds reference checks from the layer's links, runs them for the chosen records and answers the
 * referring IDs as "результат". That run depends on FieldFlags changed for its duration, so the
 * flags are saved first and put back afterwards. Registration at the end publishes both, with two
 * controllers defined elsewhere, under their platform names.
 */
#include "engine/dataaccess/uLayerLinksControllers.h"

#include <algorithm>
#include <set>

#include "engine/components/uAblControllers.h"
#include "engine/dataaccess/uCascadeState.h"
#include "engine/dataaccess/uLayerBlobQueries.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uDataSetHolder.h"

namespace mv {

namespace {

constexpr uint8_t kStandaloneLayerOptions = 128;
constexpr int32_t kWithOwnerLinks = 3;
// Replaces a wanted field's own cascade action in FieldFlags while the reference checks are built
// and run.
constexpr int32_t kDeleteOnReference = 0x80;
// A handler asking for the same layer again and again stops here.
constexpr int kMaxRepeats = 1000;
// The parameter passing of a layer opened on behalf of another.
constexpr int32_t kControlPassing = 7;

// Both controllers pass these on unchanged when they ask for links; the mask is 0 when the
// parameters name no aggregation.
struct LinkOptions {
  bool freeLinks;
  int32_t aggregationMask;
};

LinkOptions LinkOptionsOf(IParamValues& params) {
  LinkOptions options{params.HasValue("СвободныеСсылки") && params.Get_AsBoolean("СвободныеСсылки"), 0};
  if (params.HasValue("СсылкиНаВладельца") && params.Get_AsBoolean("СсылкиНаВладельца"))
    options.aggregationMask = kWithOwnerLinks;
  // Read last, so an explicit mask wins: "СсылкиНаВладельца" true with "ТипыАгрегации" 5 gives 5,
  // not 3, and an explicit 0 clears the mask again.
  if (params.HasValue("ТипыАгрегации")) options.aggregationMask = params.Get_AsInteger("ТипыАгрегации");
  return options;
}

// The names of a comma list; empty when the list is.
std::set<std::string> NameSet(const std::string& list) {
  // Names are trimmed and case-folded, so a lookup has to fold its name too. " Code, ,CODE" gives
  // one entry. Callers take an empty set as no restriction, hence a list of nothing but commas
  // also selects all fields.
  std::set<std::string> names;
  for (const std::string& name : SplitText(list, ','))
    if (!Trim(name).empty()) names.insert(FoldCase(Trim(name)));
  return names;
}

ComPtr<IVariables> VariablesParam(IParamValues& params, const char* name) {
  // A collection the caller supplied is used itself, so what is later set in it shows up on the
  // caller's side; a new one is made only when none is there.
  ComPtr<IVariables> variables =
      params.HasValue(name) ? params.Get_Value(name).AsInterface<IVariables>() : ComPtr<IVariables>();
  return variables ? variables : CoVariables::Create();
}

void CopyVariables(IVariables& source, IVariables& target) {
  // Names the source lacks stay in the target, and where copies follow each other the last one
  // decides a shared name.
  for (int32_t i = 0; i < source.Count(); ++i) target.Set(source.NameAt(i), source.ValueAt(i));
}

ComPtr<ILayersManager> Manager() {
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException("TEnumLayerLinksController", "Менеджер слоёв не создан", "Execute");
  return manager;
}

// A controller by name, or a script procedure given as path + "\" + procedure.
ComPtr<IController> HandlerOf(const std::string& name) {
  // Cut at the last backslash: "a\b\Proc" is procedure "Proc" of "a\b". A name without a backslash
  // is looked up as a registered controller.
  const size_t slash = name.rfind('\\');
  if (slash == std::string::npos) return CreateController(name);
  return MakeCom<TABLController>(name.substr(0, slash), "ПараметрыОбработчика", name.substr(slash + 1));
}

void AddVersionContext(IParamValues& params, IVariables& context) {
  // A zero build code or a false switch writes nothing, so values the context already holds under
  // these names are kept.
  if (params.HasValue("КодСборки") && params.Get_AsInteger("КодСборки") != 0)
    context.Set("$Version.Сборка", Variant(params.Get_AsInteger("КодСборки")));
  if (params.HasValue("ТолькоИзСборки") && params.Get_AsBoolean("ТолькоИзСборки"))
    context.Set("$Version.Сборка.ТолькоИзСборки", Variant(int32_t{1}));
  if (params.HasValue("ВклПодчиненные") && params.Get_AsBoolean("ВклПодчиненные"))
    context.Set("$Version.Сборка.ВклПодчиненные", Variant(int32_t{1}));
}

// The values of `column` in the rows of one referring layer, comma-joined.
std::string ColumnOfLayer(TStaticSet& links, int64_t layerId, const char* column) {
  // Moves the cursor of `links` to its end, so it must not be called inside a loop over the same
  // set. Rows come in set order, which lets the lists of two columns be matched by position.
  std::string joined;
  for (links.First(); !links.Eof(); links.Next())
    if (links.FieldByName("LayerID").AsInteger() == layerId)
      joined += (joined.empty() ? "" : ",") + links.FieldByName(column).AsString();
  return joined;
}

// A missing variable and one that does not convert to a number both count as not set.
bool NonZero(IVariables& variables, const char* name) {
  return variables.Has(name) && variables.Get(name).AsInt32Or(0) != 0;
}

// Runs the handler once per referring layer, or more often when it asks. The layer and the context
// are held by reference and must outlive the walk. One parameter collection goes through all
// visits, so what the handler stores at one layer reaches the next.
class LinksWalk {
 public:
  LinksWalk(ILayer& layer, IVariables& context, ComPtr<IController> handler, ComPtr<IVariables> handlerParams)
      : layer_(layer), context_(context), handler_(std::move(handler)), handlerParams_(std::move(handlerParams)) {}

  void Run(TStaticSet& links) {
    // The distinct IDs are gathered before the first visit, because a visit moves the cursor of
    // `links`. Rows of layers 5, 7, 5 give the visits 5 and 7, in order of first appearance.
    std::vector<int64_t> layerIds;
    for (links.First(); !links.Eof(); links.Next()) {
      const int64_t id = links.FieldByName("LayerID").AsInteger();
      if (std::find(layerIds.begin(), layerIds.end(), id) == layerIds.end()) layerIds.push_back(id);
    }
    for (int64_t id : layerIds)
      if (!Visit(links, id)) return;
  }

 private:
  // False when the handler asked to stop.
  bool Visit(TStaticSet& links, int64_t layerId) {
    const std::string layerFields = ColumnOfLayer(links, layerId, "LinkedName");
    const std::string referringFields = ColumnOfLayer(links, layerId, "FieldNameSrc");
    for (int repeat = 0;; ++repeat) {
      // Passes 0 to 999 run the handler, so it gets at most 1000 calls for one layer; asking for a
      // repeat after the last of them raises.
      if (repeat == kMaxRepeats)
        throw EBaseException("TEnumLayerLinksController",
                             "Обработчик ссылок на слой повторил обход слоя более " + std::to_string(kMaxRepeats) + " раз",
                             "Execute");
      // Opened anew on every pass, so a repeated handler gets freshly read rows rather than the
      // layer object it worked on before.
      ComPtr<ILayer> referring = OpenReferring(layerId);
      auto params = MakeCom<TParamValues>();
      params->Set_Value("СлойСсылка", Variant(referring));
      params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer_)));
      params->Set_AsString("ПоляСсылки", referringFields);
      params->Set_AsString("ПоляСлоя", layerFields);
      params->Set_Value("ПараметрыОбработчика", Variant(handlerParams_));
      handler_->Execute(params.Get());
      // The answer is taken before the two marks below are read, since the handler may have set
      // them only in its new collection. Without an answer the former collection stays in use.
      if (ComPtr<IVariables> answered = params->Get_Value("ПараметрыОбработчика").AsInterface<IVariables>();
          answered && answered.Get() != handlerParams_.Get())
        handlerParams_ = answered;  // a script handler answers with a new collection
      // Stopping is tested first and so wins when both marks are set.
      if (NonZero(*handlerParams_, "ПрерватьОбход")) return false;
      if (!NonZero(*handlerParams_, "ПовторитьИтерацию")) return true;
      // The repeat mark is used up by one pass. Left in place, it would repeat the layer until the
      // limit raised, even if the handler asked only once.
      handlerParams_->Remove("ПовторитьИтерацию");
    }
  }

  ComPtr<ILayer> OpenReferring(int64_t layerId) {
    ComPtr<ILayer> referring = Manager()->CreateLayerEx(Variant(layerId), layer_.GetLayerOptions());
    // A new collection for each opening keeps these additions out of the walk's shared context.
    // The order decides conflicts: the caller's variables first, then the control alias, then the
    // parameters passed from the main layer, which override both.
    ComPtr<IVariables> context = CoVariables::Create();
    CopyVariables(context_, *context);
    context->Set("$System.ControlLayerAlias", Variant(referring->GetDescription()->Get_Alias()));
    CopyVariables(*CreatePassParamsContext(layer_, kControlPassing), *context);
    referring->Open(context.Get(), false);
    return referring;
  }

  ILayer& layer_;
  IVariables& context_;
  ComPtr<IController> handler_;
  // Replaced during the walk when the handler answers with another collection.
  ComPtr<IVariables> handlerParams_;
};

}  // namespace

// Works on the layer in "Слой"; only without one is "Алиас" required and a layer created from it.
// The version switches go into the context before it is copied to the layer, so an opening here
// already sees them.
void TEnumLayerLinksController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = params->HasValue("Слой") ? params->Get_AsItf("Слой").As<ILayer>() : ComPtr<ILayer>();
  if (!layer) {
    CheckRequiredParams(ClassName(), params, {"Алиас"});
    layer = Manager()->CreateLayerEx(Variant(params->Get_AsString("Алиас")), kStandaloneLayerOptions);
  }
  ComPtr<IVariables> context = VariablesParam(*params, "Контекст");
  const std::string handlerName = params->HasValue("Обработчик") ? params->Get_AsString("Обработчик") : std::string();
  AddVersionContext(*params, *context);
  CopyVariables(*context, *layer->GetContextParams());
  // Only a handler needs the main layer open; listing the referring fields uses just its alias. A
  // layer already active is not opened again.
  if (!handlerName.empty() && (!layer->GetData() || !layer->GetData()->Active())) layer->Open(context.Get(), false);

  const LinkOptions options = LinkOptionsOf(*params);
  std::unique_ptr<TStaticSet> links = BuildReferringFieldsSet(*Manager()->GetQueryManager(),
                                                              layer->GetDescription()->Get_Alias(), options.freeLinks,
                                                              options.aggregationMask);
  const std::set<std::string> wanted = NameSet(params->HasValue("Поля") ? params->Get_AsString("Поля") : "");
  if (!wanted.empty()) {
    // Deleting puts the cursor on the following row, so Next is called only for a row that is
    // kept; calling it after a deletion as well would skip a row unchecked.
    for (links->First(); !links->Eof();) {
      if (wanted.contains(FoldCase(links->FieldByName("LinkedName").AsString()))) links->Next();
      else links->Delete();
    }
    links->CommitUpdates();
  }
  // Runs after the filter, so a referring layer with no wanted field left is not visited and the
  // handler's field lists hold wanted fields only.
  if (!handlerName.empty())
    LinksWalk(*layer, *context, HandlerOf(handlerName), VariablesParam(*params, "ПараметрыОбработчика")).Run(*links);
  // The walk leaves the cursor at the end; the receiver gets the set at its first row. The holder
  // then owns the set.
  links->First();
  params->Set_AsItf("Ссылки", MakeCom<TDataSetHolder>(std::move(links)));
}

namespace {

// One row per found reference: the record's ID, the referring record's ID and the layer that one
// belongs to. A referring record found by two checks gets two rows.
std::unique_ptr<TStaticSet> NewLinkedRecordsSet() {
  auto set = std::make_unique<TStaticSet>();
  set->AddField("RecordID", FieldType::Integer);
  set->AddField("RefID", FieldType::Integer);
  set->AddField("RefLayer", FieldType::Integer);
  set->AddField("RefLayerAlias", FieldType::String, 255);
  set->AddField("RefLayerTable", FieldType::String, 255);
  set->Open();
  return set;
}

// The layer's FieldFlags as they were, put back when the object goes.
class FieldFlagsKeeper {
 public:
  explicit FieldFlagsKeeper(ILayerFieldsDescription& fields) : fields_(fields) {
    for (fields_.First(); !fields_.Eof(); fields_.Next()) saved_.emplace_back(fields_.Get_FieldName(), fields_.Get_FieldFlags());
  }
  // Runs on an exception too, so a failing check cannot leave the description with changed flags.
  // Find makes the field current for the mark to be written to; a field no longer there is
  // skipped.
  ~FieldFlagsKeeper() {
    for (const auto& [name, flags] : saved_)
      if (fields_.Find(name)) SetFieldFlagsMark(fields_, flags);
  }
  FieldFlagsKeeper(const FieldFlagsKeeper&) = delete;
  FieldFlagsKeeper& operator=(const FieldFlagsKeeper&) = delete;

 private:
  ILayerFieldsDescription& fields_;
  std::vector<std::pair<std::string, int32_t>> saved_;
};

// The referring layer's ID, alias and table are resolved once per link here, not again for each
// record checked.
struct LinkCheck {
  ComPtr<TRunCheckConstraintQuery> check;
  int32_t layerId;
  std::string alias;
  std::string table;
};

}  // namespace

void TFetchLinkedRecords::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  if (!layer || !layer->GetData()) throw EIllegalArgumentException(ClassName(), "Параметр \"Слой\" должен быть открытым слоем", "Execute");
  const LinkOptions options = LinkOptionsOf(*params);
  ComPtr<IList> links = BuildReferenceCheckQueries(*layer, ReferenceCheckMode::Modify, options.freeLinks,
                                                   options.aggregationMask);
  // Without links the method ends before "результат" is set; with links that find nothing, the
  // answer is an empty set.
  if (links->Size() == 0) return;

  const std::set<std::string> wanted = NameSet(params->HasValue("Поля") ? params->Get_AsString("Поля") : "");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  std::unique_ptr<TStaticSet> result = NewLinkedRecordsSet();
  {
    // Must be made before the loop below changes the flags. The block ends its life, restoring
    // them, before the result is handed over.
    FieldFlagsKeeper keeper(*fields);
    for (fields->First(); !fields->Eof(); fields->Next()) {
      // Each field loses its own cascade action, and only wanted ones get the delete mark. This
      // has to precede the building of the checks, which are dropped when they have no options.
      int32_t flags = fields->Get_FieldFlags() & ~kCascadeActionBits;
      if (wanted.empty() || wanted.contains(FoldCase(fields->Get_FieldName()))) flags |= kDeleteOnReference;
      SetFieldFlagsMark(*fields, flags);
    }
    std::vector<LinkCheck> checks;
    ComPtr<ILayersManager> manager = LayersManagerOf(*layer);
    for (int32_t i = 0; i < links->Size(); ++i) {
      ComPtr<ILinkCheckQuery> link = links->Get(i).As<ILinkCheckQuery>();
      auto check = MakeCom<TRunCheckConstraintQuery>(link, ReferenceCheckMode::Delete, 0, nullptr, *layer);
      if (!check->HasOptions()) continue;
      ComPtr<ILayerDescription> referring =
          manager->GetPrototype(Variant(link->GetLinkParams()->Get_AsString("RefLayerAlias")))->GetDescription();
      checks.push_back({check, referring->Get_ID(), referring->Get_Alias(), referring->GetTableName()});
    }
    TStaticSet& data = *layer->GetData();
    std::vector<RecBuf> records;
    if (params->HasValue("ТолькоТекущаяЗапись") && params->Get_AsBoolean("ТолькоТекущаяЗапись")) {
      // With no current record the list stays empty, and so does the result.
      if (data.CurrentRecord() != kNoBuffer) records.push_back(data.CurrentRecord());
    } else {
      records = data.VisibleRecords();
    }
    const TSector ids = data.SectorByName("ID");
    for (RecBuf record : records)
      for (const LinkCheck& link : checks) {
        auto checkParams = MakeCom<TParamValues>();
        checkParams->Set_Value("Данные", Variant(static_cast<int64_t>(record)));
        // The same buffer serves as new and old data, as the record is only looked up, not
        // changed.
        checkParams->Set_Value("СтарыеДанные", Variant(static_cast<int64_t>(record)));
        checkParams->Set_AsBoolean("ИгнорироватьСсылки", true);
        checkParams->Set_AsBoolean("ВернутьСписокСсылок", true);
        link.check->Execute(checkParams.Get());
        const std::string found = checkParams->HasValue("СписокСсылок") ? checkParams->Get_AsString("СписокСсылок") : "";
        // A list "12, 15" for record 3 becomes two rows, both with RecordID 3. Blank pieces are
        // skipped, and a missing list counts as empty.
        for (const std::string& refId : SplitText(found, ',')) {
          if (Trim(refId).empty()) continue;
          result->Append();
          result->FieldByName("RecordID").SetAsInteger(ids.AsInteger(record));
          result->FieldByName("RefID").SetAsInteger(Variant(Trim(refId)).AsInt64());
          result->FieldByName("RefLayer").SetAsInteger(link.layerId);
          result->FieldByName("RefLayerAlias").SetAsString(link.alias);
          result->FieldByName("RefLayerTable").SetAsString(link.table);
          result->Post();
        }
      }
  }
  result->CommitUpdates();
  result->First();
  params->Set_AsItf("результат", MakeCom<TDataSetHolder>(std::move(result)));
}

// Each name is bound to one ready instance, so calls share it; the two controllers implemented
// here keep their working data in locals of Execute.
void RegisterLayerLinksControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Слои.ВключитьПоддержкуДлинныхПолей", MakeCom<TConnectLongFieldsAspect>());
  registrator->RegisterInstance("Платформа.Слои.СброситьПараметрыКаскадногоОбновления",
                                MakeCom<TRunCheckConstraintResetOptions>());
  registrator->RegisterInstance("Платформа.Слои.ПеречислитьСсылкиНаСлой", MakeCom<TEnumLayerLinksController>());
  registrator->RegisterInstance("Платформа.Слои.ПолучитьСсылающиесяЗаписи", MakeCom<TFetchLinkedRecords>());
}

}  // namespace mv
