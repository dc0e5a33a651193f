/*
 * Lists the records that refer to a document by turning field metadata into filters on the
 * referring layers. Execute positions the document, opens both metadata layers and hands them with
 * a private copy of the field rows to one TLinkSearch. There Search gathers the referring fields,
 * SearchField builds a condition for each, and CollectLinks applies it to a cached layer and
 * appends the links. In recursive mode CollectLinks calls Search again on the layer it found, so
 * the shared metadata sets are refiltered in the middle of an outer pass and have to be restored
 * by guards. The bool passed up this chain means "carry on".
 */
#include "controllers/uFindLinksOnDocument.h"

#include <optional>

#include "controllers/uControllerParams.h"
#include "controllers/uDocLinkInfo.h"
#include "controllers/uDocumentLinkLayers.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr int32_t kReferenceType = 13;
constexpr int32_t kDetailType = 14;
constexpr int32_t kReferenceRole = 5;

// The defaults ask for links of codes 0 and 1. detailOnly is set by the caller and also by
// CollectLinks for its nested search.
struct TSearchFlags {
  bool all = true;
  bool recursive = false;
  bool detailOnly = false;
  bool transitiveOnly = false;
};

// A referring field row of the field metadata.
struct TReferringField {
  int32_t layerID = 0;
  int32_t type = 0;
};

// Keeps a set's view and current record while the guard lives.
// The view goes back first, so that the record it showed can be found again.
struct TSetGuard {
  // Members are destroyed in reverse order of declaration, so position has to stay declared before
  // view.
  explicit TSetGuard(TStaticSet& set) : position(set), view(set) {}
  TPositionGuard position;
  TViewGuard view;
};

// Replaces the filter the set had instead of adding to it, so a caller that borrows a shared set
// needs a TSetGuard first.
void ShowOnly(TStaticSet& set, const std::string& filter) {
  set.SetFilter(filter);
  set.SetFiltered(true);
}

// Reads the current record, so the document layer must stay on its record for the whole search.
Variant DocumentValue(ILayer& document, const std::string& field) { return document.GetData()->FieldByName(field).Value(); }

// The mapping lines "document field=referring field" as conditions on the referring layer.
void AddMapping(TLinkFilter& filter, ILayer& document, const std::string& mapping) {
  // With the document's Код equal to 5, the line Код=Ссылка gives the condition Ссылка = 5, while
  // Тип="A" gives Тип = A. A line without a value adds nothing. The length test keeps a lone
  // quote, which is both first and last character, from passing as a constant.
  for (const std::string& line : ReadCommaList(mapping)) {
    const std::string name = ExtractPairName(line);
    const std::string value = ExtractPairValue(line, false);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      filter.Equals(name, Variant(value.substr(1, value.size() - 2)));
    else if (!value.empty())
      filter.Equals(value, DocumentValue(document, name));
  }
}

class TLinkSearch {
 public:
  TLinkSearch(TStaticSet& fields, TStaticSet& layers, TStaticSet& fieldsCopy, TLinkLayerCache& cache, std::string excluded)
      : fields_(fields), layers_(layers), copy_(fieldsCopy), cache_(cache), excluded_(std::move(excluded)) {}

  // Appends the links to the current record of `document`; false once a search that does not
  // find all stopped.
  bool Search(ILayer& document, std::optional<int32_t> searchLayerID, const TSearchFlags& flags, IList& result) {
    // Taken on each entry, nested ones included, so the outer search finds its filters and current
    // records as it left them.
    TSetGuard fieldsGuard(fields_), layersGuard(layers_), copyGuard(copy_);
    const std::string alias = document.GetDescription()->Get_Alias();
    for (const TReferringField& field : ReferringFields(alias, searchLayerID))
      if (!SearchField(document, alias, field, flags, result)) return false;
    return true;
  }

 private:
  std::vector<TReferringField> ReferringFields(const std::string& alias, std::optional<int32_t> searchLayerID) {
    std::string filter = "[ИмяСубТипа] = " + QuoteExprString(alias) + " and [РольПоля] = " + std::to_string(kReferenceRole);
    if (searchLayerID) filter += " and [СлойИД] = " + std::to_string(*searchLayerID);
    ShowOnly(fields_, filter);
    // The rows are copied out before any is searched, because a nested Search puts another filter
    // on fields_.
    std::vector<TReferringField> found;
    const TSector layerID = fields_.SectorByName("СлойИД"), type = fields_.SectorByName("ТипПоля");
    for (RecBuf record : fields_.VisibleRecords())
      found.push_back({static_cast<int32_t>(layerID.AsInteger(record)), static_cast<int32_t>(type.AsInteger(record))});
    return found;
  }

  bool SearchField(ILayer& document, const std::string& alias, const TReferringField& field, const TSearchFlags& flags,
                   IList& result) {
    // A layer absent from layers_ is skipped. This is how the restriction Execute opens that layer
    // with takes effect.
    if (!layers_.Locate("ID", Variant(field.layerID))) return true;
    const std::string linkAlias = layers_.FieldByName("АлиасСлоя").AsString();
    if (FindText(excluded_, linkAlias) != std::string::npos) return true;
    // -1 gives a layer that is not multi-version its single pass. For a multi-version layer the
    // list is replaced, and an empty one means no search at all.
    std::vector<int32_t> versions{-1};
    if (layers_.FieldByName("Многоверсионный").AsInteger() == 1)
      versions = VersionsUsingDocument(linkAlias, alias, LayerVersionOf(document));
    // Both filter builders look only at the fields of this referring layer, so copy_ is narrowed
    // before they run.
    ShowOnly(copy_, "[СлойИД] = " + std::to_string(field.layerID));
    int32_t code = 0;
    TLinkFilter filter;
    if (field.type == kReferenceType && !flags.detailOnly) {
      ReferenceFilter(document, alias, linkAlias, filter);
    } else if (field.type == kDetailType) {
      code = flags.detailOnly ? 2 : 1;
      DetailFilter(document, alias, linkAlias, filter);
    }
    // No condition means no usable relation, for example a reference field in detail-only mode.
    // Going on would run over the referring layer without a restriction.
    if (filter.Empty()) return true;
    for (int32_t version : versions)
      if (!CollectLinks(cache_.Get(linkAlias, version), filter.Text(), code, flags, result)) return false;
    return true;
  }

  // The referring records of a reference field: its sub-fields hold the document's values.
  void ReferenceFilter(ILayer& document, const std::string& alias, const std::string& linkAlias, TLinkFilter& filter) {
    if (!copy_.Locate("ИмяСубТипа;ТипПоля", Variant::MakeArray({Variant(alias), Variant(kReferenceType)}))) return;
    const std::string name = copy_.FieldByName("ИмяПоля").AsString();
    TStaticSet& own = document.GetDescription()->Fields()->Data();
    TPositionGuard ownPosition(own);
    // A reference the document declares back is its detail, found as such.
    if (own.Locate("LinkedName;ClsName", Variant::MakeArray({Variant(name), Variant(linkAlias)}))) return;
    // The ID is read while the reference field is still current, before the new filter takes
    // effect. Each sub-field then gives one condition: ИмяПоля "ДокИД" with ТипРазыменовки "ID"
    // and a document whose ID is 7 gives ДокИД = 7.
    ShowOnly(copy_, "[ГлавноеПолеИД] = " + std::to_string(copy_.FieldByName("ID").AsInteger()));
    for (RecBuf record : copy_.VisibleRecords())
      filter.Equals(copy_.SectorByName("ИмяПоля").AsString(record),
                    DocumentValue(document, copy_.SectorByName("ТипРазыменовки").AsString(record)));
  }

  void DetailFilter(ILayer& document, const std::string& alias, const std::string& linkAlias, TLinkFilter& filter) {
    TStaticSet& own = document.GetDescription()->Fields()->Data();
    TSetGuard ownGuard(own);
    // The lookup has to see all fields of the document, whatever filter its description had;
    // ownGuard brings that filter back.
    own.SetFiltered(false);
    // The document's own declaration wins. Once it is found, the mapping text is not consulted,
    // even if the declaration has no sub-fields.
    if (own.Locate("ClsName", Variant(linkAlias))) {
      ShowOnly(own, "[LinkedField] = " + std::to_string(own.FieldByName("ID").AsInteger()));
      for (RecBuf record : own.VisibleRecords())
        filter.Equals(own.SectorByName("LinkedName").AsString(record),
                      DocumentValue(document, own.SectorByName("FieldName").AsString(record)));
      return;
    }
    if (copy_.Locate("ИмяСубТипа", Variant(alias))) AddMapping(filter, document, copy_.FieldByName("ТипРазыменовки").AsString());
  }

  // Returns false after the first matching record when flags.all is off; SearchField and Search
  // pass that on, ending the remaining versions and fields too.
  bool CollectLinks(const ComPtr<ILayer>& link, const std::string& filter, int32_t code, const TSearchFlags& flags,
                    IList& result) {
    TStaticSet& data = *link->GetData();
    ShowOnly(data, filter);
    for (RecBuf record : data.VisibleRecords()) {
      // Makes the record current, since the nested Search reads its values from the layer's
      // current record.
      data.GotoRecord(record);
      // With transitiveOnly a code 0 record is not added itself but can still lead to its details
      // below.
      if (!flags.transitiveOnly || code == 2) result.Add(ComPtr<IUnknown>(DocLinkOfRecord(*link, code)));
      // Goes one level deeper at most, as inner.recursive is off. The nested search drops the
      // search layer restriction but keeps the excluded aliases, and its links get code 2.
      if (flags.recursive && code == 0) {
        TSearchFlags inner = flags;
        inner.detailOnly = true;
        inner.recursive = false;
        if (!Search(*link, std::nullopt, inner, result) && !flags.all) return false;
      }
      if (!flags.all) return false;
    }
    return true;
  }

  // The sets and the cache belong to Execute and must outlive the search.
  TStaticSet& fields_;
  TStaticSet& layers_;
  TStaticSet& copy_;
  TLinkLayerCache& cache_;
  std::string excluded_;
};

// The document layer positioned on the document.
ComPtr<ILayer> DocumentOf(const std::string& sender, const Variant& value) {
  // A layer is taken at its current record. An entity moves its owner layer to the record with its
  // ID, and that position is not put back.
  if (ComPtr<ILayer> layer = QueryAs<ILayer>(value.IfUnknown())) return layer;
  auto entity = QueryAs<IEntity>(value.IfUnknown());
  auto item = QueryAs<ILayerEntity>(value.IfUnknown());
  ComPtr<ILayer> layer = item ? item->GetOwnerLayer() : nullptr;
  if (!entity || !layer) throw EBaseException(sender, "Неверный формат параметра \"Документ\"", "Perform");
  layer->GetData()->Locate("ID", entity->Get_AttributeValue("ID"));
  return layer;
}

ComPtr<ILayer> OpenMetadata(ILayersManager& manager, const char* alias, IVariables* context) {
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(alias));
  layer->Open(context, false);
  return layer;
}

}  // namespace

void TFindLinksOnDocument::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Документ"});
  ComPtr<ILayer> document = DocumentOf(ClassName(), params->Get_Value("Документ"));
  TSearchFlags flags;
  flags.all = OptionalBoolParam(*params, "НайтиВсе", true);
  flags.recursive = OptionalBoolParam(*params, "Рекурсивно", false);
  flags.detailOnly = OptionalBoolParam(*params, "ТолькоДеталь", false);
  flags.transitiveOnly = OptionalBoolParam(*params, "ТолькоТранзитивные", false);
  const std::string excluded = params->HasValue("ИсключитьСлои") ? params->Get_AsString("ИсключитьСлои") : std::string();

  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  std::optional<int32_t> searchLayerID;
  if (params->HasValue("СлойПоиска")) searchLayerID = manager->GetLayerID(params->Get_AsString("СлойПоиска"), true);
  ComPtr<IVariables> notCalculated = CoVariables::Create();
  // Together these two variables restrict the layer metadata to rows whose ТаблицаБД differs from
  // CalcData.
  notCalculated->Set("$Layer.ТаблицаБД", Variant("CalcData"));
  notCalculated->Set("$Layer.ТаблицаБД.Ограничение", Variant("<>"));
  ComPtr<ILayer> fields = OpenMetadata(*manager, "Платформа.Слои.ОписанияПолей", nullptr);
  ComPtr<ILayer> layers = OpenMetadata(*manager, "Платформа.Слои.ОписанияСлоев", notCalculated.Get());
  // A second set over the same rows has its own filter and position, so looking up sub-fields does
  // not disturb fields.
  TStaticSet fieldsCopy;
  fieldsCopy.AssignFields(*fields->GetData());
  fieldsCopy.Open();
  fieldsCopy.PumpData(*fields->GetData(), UpdateStatus::Unmodified);

  TLinkLayerCache cache(MakeCom<TStringKeyMap>());
  auto result = MakeCom<TArrayList>();
  // The returned bool is dropped because false is a normal end when one link was enough. The
  // result is set even if the list stays empty.
  TLinkSearch(*fields->GetData(), *layers->GetData(), fieldsCopy, cache, excluded)
      .Search(*document, searchLayerID, flags, *result);
  params->Set_Value("Линки", Variant(ComPtr<IUnknown>(static_cast<IList*>(result.Get()))));
}

}  // namespace mv
