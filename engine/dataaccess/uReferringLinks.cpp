/*
 * Finds which fields of other layers refer to a given layer and turns each such link into a query
 * that looks for referring rows. Metadata rows are read first, one per linked field, and rows of
 * replaced layers are dropped. The rows are then ordered so that those of one link are adjacent,
 * and a builder folds each run into one TLinkCheckQuery. The query's own condition only selects
 * the referring layer's rows. The comparisons per referred field wait in its link parameters, for
 * the check that runs it to combine. Helpers that mark FieldFlags for cascades also live here.
 */
#include "engine/dataaccess/uReferringLinks.h"

#include <algorithm>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kSortByDependencies = "Платформа.Слои.СортировкаСлоевПоЗависимостям";
// Decides whether an empty string in the referring column counts as no reference, just as null
// does.
constexpr int32_t kStringFieldType = 3;
// The one AggregationType that mask 0 leaves out.
constexpr int32_t kOwnerLinkAggregation = 3;
constexpr uint8_t kReferringLayerOptions = 1;

// Linked fields under a reference field, with the columns of their reference field, the
// referring layer and the referred field.
constexpr const char* kLinkedFieldsSql =
    "select lf.ID as \"ID\", lf.LinkedField as \"LinkedField\", lf.LinkedName as \"LinkedName\", "
    "lf.FieldType as \"FieldType\", lf.FieldRole as \"FieldRole\", lf.DBName as \"DBName\", "
    "lf.FieldName as \"FieldNameSrc\", rf.FieldName as \"FieldName\", rf.NaturalKey as \"NaturalKey\", "
    "rf.ClsName as \"ClsName\", rf.ClsStoredName as \"ClsStoredName\", rf.Formula1 as \"Formula1\", "
    "rf.Formula2 as \"Formula2\", rf.RecordIndex as \"RECORDINDEX\", rf.AggregationType as \"AggregationType\", "
    "rf.LinkedName as \"ParentLinkedName\", rf.HandlerName as \"ParentHandlerName\", l.ID as \"LayerID\", "
    "l.ID as \"Layers_DependencyOrder\", l.Alias as \"Alias\", l.TableName as \"TableName\", cl.ID as \"ClsLayerID\", "
    "mf.Formula1 as \"Mapping1\", mf.Formula2 as \"Mapping2\" "
    "from LayerFields lf "
    "join LayerFields rf on rf.ID = lf.LinkedField "
    "join Layers l on l.ID = rf.RecordIndex "
    "left join Layers cl on upper(cl.Alias) = upper(rf.ClsName) "
    "left join LayerFields mf on mf.RecordIndex = cl.ID and mf.FieldName = lf.LinkedName "
    "where lf.LinkedField <> 0 and (upper(rf.ClsName) = upper(?) or upper(rf.ClsStoredName) = upper(?)) "
    "and upper(coalesce(l.TableName, '')) <> 'CALCDATA' and lf.FieldRole in (1, 2)";

// Fields of the handler "LayerData" whose formula names the layer: each its own reference field.
constexpr const char* kFreeLinksSql =
    "select f.ID as \"ID\", f.ID as \"LinkedField\", f.LinkedName as \"LinkedName\", f.FieldType as \"FieldType\", "
    "f.FieldRole as \"FieldRole\", f.DBName as \"DBName\", f.FieldName as \"FieldNameSrc\", f.FieldName as \"FieldName\", "
    "f.NaturalKey as \"NaturalKey\", cast(? as varchar(255)) as \"ClsName\", f.ClsStoredName as \"ClsStoredName\", "
    "f.Formula1 as \"Formula1\", f.Formula2 as \"Formula2\", f.RecordIndex as \"RECORDINDEX\", "
    "f.AggregationType as \"AggregationType\", f.LinkedName as \"ParentLinkedName\", "
    "f.HandlerName as \"ParentHandlerName\", l.ID as \"LayerID\", l.ID as \"Layers_DependencyOrder\", "
    "l.Alias as \"Alias\", l.TableName as \"TableName\", cast(null as integer) as \"ClsLayerID\", "
    "cast(null as varchar(512)) as \"Mapping1\", cast(null as varchar(512)) as \"Mapping2\" "
    "from LayerFields f join Layers l on l.ID = f.RecordIndex "
    "where f.HandlerName = 'LayerData' "
    "and (upper(f.Formula1) = upper('@' || ?) or upper(f.Formula1) starting with upper('@' || ? || ':')) "
    "and f.FieldRole in (1, 2) and upper(coalesce(l.TableName, '')) <> 'CALCDATA'";

// Mask -1 sets no limit, 0 takes every non-null type but 3, and any other mask takes the types
// sharing a bit with it: mask 1 accepts types 1 and 3 but not 2. The bit test appends its own
// parameter, so the text must follow the two alias placeholders of kLinkedFieldsSql.
std::string AggregationFilter(int32_t mask, std::vector<Variant>& params) {
  if (mask == -1) return {};
  if (mask == 0)
    return " and rf.AggregationType is not null and rf.AggregationType <> " + std::to_string(kOwnerLinkAggregation);
  params.emplace_back(mask);
  return " and bin_and(rf.AggregationType, ?) <> 0";
}

// Drops the rows of layers that the component-replacement service stands another layer for.
void DropReplacedLayers(TStaticSet& set) {
  ComPtr<IDynamicObjectFactoryEx> factory = ObjectFactory();
  // The loop has no step of its own: after Delete the cursor is taken to stand on the following
  // row, so a further Next would skip a row unchecked.
  for (set.First(); !set.Eof();) {
    bool found = false;
    const std::string alias = set.FieldByName("Alias").AsString();
    const std::string replacement = factory->ReplaceComponentName(alias, found);
    // A layer reported as replaced by itself, differing at most in letter case, keeps its rows.
    if (found && !SameText(replacement, alias)) set.Delete();
    else set.Next();
  }
}

bool HasText(const TField& field) { return !field.IsNull() && !field.AsString().empty(); }

}  // namespace

// The parameter set exists from construction on, so the builder can fill it through GetLinkParams
// at once.
TLinkCheckQuery::TLinkCheckQuery(std::string tableName)
    : ComImplements(std::move(tableName)), linkParams_(MakeCom<TParamValues>()) {}

// Returns one row per linked field, positioned on the first; the caller owns the set. `freeLinks`
// adds the fields that name the layer in their formula, and `aggregationMask` does not apply to
// those.
std::unique_ptr<TStaticSet> BuildReferringFieldsSet(IQueryManager& metadata, const std::string& alias, bool freeLinks,
                                                    int32_t aggregationMask) {
  auto set = std::make_unique<TStaticSet>();
  std::vector<Variant> params{Variant(alias), Variant(alias)};
  const std::string sql = kLinkedFieldsSql + AggregationFilter(aggregationMask, params) +
                          " order by l.ID, rf.FieldName, lf.ID";
  metadata.FetchInto(sql, params, *set);
  // These rows are fetched separately, outside the "order by" of the first query, so a caller that
  // groups rows by link has to order the set again. The alias goes in three times: as the ClsName
  // column and for the two formula comparisons.
  if (freeLinks) metadata.FetchInto(kFreeLinksSql, {Variant(alias), Variant(alias), Variant(alias)}, *set);
  DropReplacedLayers(*set);
  set->CommitUpdates();
  set->First();
  return set;
}

// Gives the field a mapping formula takes from layer `alias`, or an empty string when the formula
// has another form or names another layer. With alias "Клиенты", "ВЗЯТЬИЗ(Клиенты, Имя)" gives
// "Имя"; items after the second are ignored.
std::string TakeFromMapping(const std::string& formula, const std::string& alias) {
  const std::string trimmed = Trim(formula);
  std::string rest;
  for (const char* keyword : {"ВЗЯТЬИЗСФИЛЬТРОМ", "ВЗЯТЬИЗ"}) {
    const std::string head = std::string(keyword) + "(";
    // The bracket is part of the compared head, so the shorter keyword cannot match a formula that
    // starts with the longer one. The keyword is matched in any letter case, whereas the alias
    // below must match exactly.
    if (trimmed.size() > head.size() && UpperCase(trimmed.substr(0, head.size())) == head) {
      // Cuts off the last character too, which is taken to be the closing bracket.
      rest = trimmed.substr(head.size(), trimmed.size() - head.size() - 1);
      break;
    }
  }
  if (rest.empty()) return {};
  const std::vector<std::string> items = SplitText(rest, ',');
  if (items.size() < 2 || Trim(items[0]) != alias) return {};
  return Trim(items[1]);
}

// Overwrites the flags of the field the cursor stands on, so the caller must position `fields`
// first and pass every bit that is to remain.
void SetFieldFlagsMark(ILayerFieldsDescription& fields, int32_t flags) {
  TStaticSet& rows = fields.Data();
  rows.SectorByName("FieldFlags").SetInteger(rows.CurrentRecord(), flags);
}

// An empty `only` marks every field. The mask is or-ed in, so bits already set survive and marking
// twice changes nothing. The cursor of `fields` is left at the end.
void MarkFieldFlags(ILayerFieldsDescription& fields, int32_t mask, const std::vector<std::string>& only) {
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& name) {
          return SameText(name, fields.Get_FieldName());
        }))
      continue;
    SetFieldFlagsMark(fields, fields.Get_FieldFlags() | mask);
  }
}

namespace {

// Builds the link queries of one saving layer.
class LinkQueryBuilder {
 public:
  LinkQueryBuilder(ILayer& layer, ReferenceCheckMode mode)
      : layer_(layer), data_(*layer.GetData()), mode_(mode), manager_(LayersManagerOf(layer)) {}

  // Expects rows with equal LayerID and FieldName to be adjacent, since a query is closed as soon
  // as the key changes; a link split into two runs would yield two queries, each with part of the
  // constraints.
  ComPtr<IList> Build(TStaticSet& links) {
    ComPtr<IList> result = MakeCom<TArrayList>();
    std::string groupKey;
    ComPtr<TLinkCheckQuery> query;
    for (links.First(); !links.Eof(); links.Next()) {
      // A reference field "Клиент" of layer 12 gives the key "12,Клиент", shared by all the fields
      // linked under it.
      const std::string key = links.FieldByName("LayerID").AsString() + "," + links.FieldByName("FieldName").AsString();
      if (key != groupKey) {
        if (query) result->Add(query);
        query.Reset();
        groupKey = key;
      }
      const std::string referred = ReferredField(links);
      // The row has no counterpart in the saving layer. The query is created only at the first row
      // that has one, so a link without any leaves no query and its referring layer is not
      // created.
      if (referred.empty()) continue;
      if (!query) query = NewLinkQuery(links);
      AddLink(*query, links, referred);
    }
    // The last link has no following key change to close it.
    if (query) result->Add(query);
    return result;
  }

 private:
  // With both a class and a stored class given, LinkedName is a field of the class layer, and that
  // field's mapping tells which field of the saving layer it comes from. Otherwise LinkedName is
  // already the referred field. The mapping is kept in two columns and must be joined before it is
  // parsed.
  std::string ReferredField(TStaticSet& links) {
    if (HasText(links.FieldByName("ClsStoredName")) && HasText(links.FieldByName("ClsName")))
      return TakeFromMapping(
          links.FieldByName("Mapping1").AsString() + links.FieldByName("Mapping2").AsString(),
          layer_.GetDescription()->Get_Alias());
    return links.FieldByName("LinkedName").AsString();
  }

  ComPtr<TLinkCheckQuery> NewLinkQuery(TStaticSet& links) {
    // AddFormulaLinks reads this layer through referring_, so it has to be replaced before any
    // formula of the new link is handled.
    referring_ = manager_->CreateLayerEx(Variant(links.FieldByName("LayerID").AsInteger()), kReferringLayerOptions);
    ComPtr<ILayerDescription> description = referring_->GetDescription();
    auto query = MakeCom<TLinkCheckQuery>(description->GetTableName());
    query->SetDescription("Проверка ссылочной целостности: ссылки на слой [" + layer_.GetDescription()->Get_Alias() +
                          "] из слоя [" + description->Get_Alias() + "].[" + links.FieldByName("FieldName").AsString() +
                          "]");
    // No referring rows is the expected outcome. Finding some is not treated as a failure of this
    // query, because TRunCheckConstraintQuery chooses between a cascade and an error.
    query->SetExpectedRowsAffected(0);
    query->SetCheckCanExecute(false);
    query->SetFailAction(faIgnore);
    query->SetProcessor(MakeCom<TExistSQLQueryProcessor>(layer_.GetCustomizer()->GetLayerQueryManager()));
    ComPtr<IParamValues> params = query->GetLinkParams();
    // The maps must be in place before the first PutParam or PutConstraints, which fetch them by
    // these names and use them directly.
    for (const char* map : {"FieldNames", "EqualConstraints", "NullConstraints"})
      params->Set_AsItf(map, MakeCom<TInterfaceMap>());
    params->Set_Value("RefFieldNames", Variant(CoVariables::Create()));
    params->Set_Value("LinkMap", Variant(CoVariables::Create()));
    params->Set_AsString("RefLayerName", description->Get_Name());
    params->Set_AsString("RefLayerAlias", description->Get_Alias());

    // Natural key fields get a parameter but no constraint, so they do not narrow the search for
    // referring rows.
    if (mode_ == ReferenceCheckMode::Modify && links.FieldByName("NaturalKey").IsNull())
      for (const std::string& name : SplitText(layer_.GetDescription()->GetNaturalKeyList(false), ','))
        if (!Trim(name).empty()) PutParam(*query, Trim(name));

    // Stays null unless the referring layer is of the layer data class, where LayerRef restricts
    // the rows to that layer. The link's own comparisons are deliberately absent here: they are
    // kept per field in EqualConstraints and NullConstraints.
    ComPtr<IDocCondition> condition;
    if (referring_->IsLayerDataClass())
      condition = EqualsValueCondition("LayerRef", Variant(int32_t(links.FieldByName("LayerID").AsInteger())));
    condition = AndConditions(condition, GetLayerRestriction(*referring_, CreateControlContext(layer_, *referring_).Get()));
    query->SetCondition(condition);

    // The formula is stored in two columns, and a pair may run across the boundary, so they are
    // joined first. A lone "@" holds no pairs.
    const std::string formula = links.FieldByName("Formula1").AsString() + links.FieldByName("Formula2").AsString();
    if (formula.size() > 1 && formula[0] == '@') AddFormulaLinks(*query, formula);
    // Here LinkedName of the reference field holds pairs in the same form but without the "@",
    // which is added because AddFormulaLinks drops the first character.
    if (HasText(links.FieldByName("ClsStoredName")) && HasText(links.FieldByName("ParentLinkedName")))
      AddFormulaLinks(*query, "@" + links.FieldByName("ParentLinkedName").AsString());
    return query;
  }

  void PutParam(TLinkCheckQuery& query, const std::string& field) {
    ComPtr<IInterfaceMap> names = query.GetLinkParams()->Get_AsItf("FieldNames").As<IInterfaceMap>();
    // A field can arrive as natural key, formula pair and link; the parameter made first is kept.
    if (!names->ContainsKey(field)) names->Put(field, MakeCom<TSectorQueryParam>(data_, field, false));
  }

  // The referring column equals the referred field's old value, or is null (for a string also
  // empty); a long string compares its columns joined.
  void PutConstraints(TLinkCheckQuery& query, const std::string& referred, const std::string& dbName, bool isString) {
    const std::string column = ColumnExpression(dbName);
    ComPtr<IParamValues> params = query.GetLinkParams();
    // Both maps are keyed by the referred field, so the equality and the null test of one field
    // can be found together.
    params->Get_AsItf("EqualConstraints").As<IInterfaceMap>()->Put(referred,
                                                                    EqualsParamCondition(data_, referred, column, true));
    params->Get_AsItf("NullConstraints").As<IInterfaceMap>()->Put(referred, NullCondition(column, isString));
    PutParam(query, referred);
  }

  void AddLink(TLinkCheckQuery& query, TStaticSet& links, const std::string& referred) {
    // A link to a field the saving layer does not have is an error in the metadata and stops the
    // building of all its checks, whereas a formula pair with an unknown field is merely skipped.
    if (!data_.FindField(referred))
      throw EBaseException("TLayerDataAccess",
                           "В поле \"" + referred + "\" слоя \"" + query.GetLinkParams()->Get_AsString("RefLayerAlias") +
                               "\" имеется некорректная ссылка на текущий сохраняемый слой \"" +
                               layer_.GetDescription()->Get_Alias() + "\"",
                           "BuildReferenceCheckQueries");
    PutConstraints(query, referred, links.FieldByName("DBName").AsString(),
                   links.FieldByName("FieldType").AsInteger() == kStringFieldType);
    ComPtr<IParamValues> params = query.GetLinkParams();
    ComPtr<IVariables> refFields = params->Get_Value("RefFieldNames").AsInterface<IVariables>();
    // Only link rows enter RefFieldNames; formula pairs are recorded in LinkMap alone. The two
    // differ: this one names the reference field, LinkMap the linked field below it that holds the
    // value.
    if (!refFields->Has(referred)) refFields->Set(referred, Variant(links.FieldByName("FieldName").AsString()));
    params->Get_Value("LinkMap").AsInterface<IVariables>()->Set(referred,
                                                                 Variant(links.FieldByName("FieldNameSrc").AsString()));
  }

  // "@referred=referring;...": pairs that narrow the link's condition but never start a check.
  void AddFormulaLinks(TLinkCheckQuery& query, const std::string& formula) {
    ComPtr<ILayerFieldsDescription> fields = referring_->GetDescription()->Fields();
    // "@Код=КодКлиента;Дата=ДатаДок" gives two pairs: Код is compared with the referring field
    // КодКлиента, Дата with ДатаДок. An item without "=", such as a bare layer alias, gives none.
    for (const std::string& item : SplitText(formula.substr(1), ';')) {
      const size_t equals = item.find('=');
      if (equals == std::string::npos) continue;
      const std::string referred = Trim(item.substr(0, equals));
      const std::string referringField = Trim(item.substr(equals + 1));
      // Find must come first: it puts the cursor on the referring field, and the role here and the
      // column and type below are read from that position. Roles from 3 up are left out, in line
      // with the queries above, which take only roles 1 and 2.
      if (!fields->Find(referringField) || !data_.FindField(referred) || fields->Get_FieldRole() >= 3) continue;
      PutConstraints(query, referred, fields->Get_DBName(), fields->Get_FieldType() == kStringFieldType);
      query.GetLinkParams()->Get_Value("LinkMap").AsInterface<IVariables>()->Set(referred, Variant(referringField));
    }
  }

  ILayer& layer_;
  TStaticSet& data_;
  ReferenceCheckMode mode_;
  ComPtr<ILayersManager> manager_;
  // The referring layer of the link being built, replaced with each new query.
  ComPtr<ILayer> referring_;
};

// One field with a cascade action bit is enough. The cursor of the layer's fields is moved.
bool AsksForCascade(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldFlags() & kCascadeActionBits) return true;
  return false;
}

// Hands the set itself to the sorting controller, which finds the layers by the Alias column and
// is asked for the reversed order.
void SortByDependencies(TStaticSet& links) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Датасет", Variant(links.ObjectHandle()));
  params->Set_AsString("ИмяПоля", "Alias");
  params->Set_AsBoolean("Обратить", true);
  params->Set_AsBoolean("Рекурсивно", false);
  params->Set_AsBoolean("ДобавитьВсе", false);
  CreateController(kSortByDependencies)->Execute(params.Get());
}

}  // namespace

// Returns one query per link, or an empty list when nothing refers to the layer. The order of the
// layers matters only when a cascade may change them, so the dependency sort is run only if some
// field asks for one.
ComPtr<IList> BuildReferenceCheckQueries(ILayer& layer, ReferenceCheckMode mode, bool freeLinks,
                                         int32_t aggregationMask) {
  ComPtr<ILayersManager> manager = LayersManagerOf(layer);
  std::unique_ptr<TStaticSet> links =
      BuildReferringFieldsSet(*manager->GetQueryManager(), layer.GetDescription()->Get_Alias(), freeLinks, aggregationMask);
  if (!links->IsEmpty() && AsksForCascade(layer)) SortByDependencies(*links);
  // Rows of one link stay together whatever order the layers were sorted in.
  links->SetIndexFieldNames("Layers_DependencyOrder;LayerID;FieldName");
  return LinkQueryBuilder(layer, mode).Build(*links);
}

}  // namespace mv
