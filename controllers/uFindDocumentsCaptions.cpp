/*
 * Builds, for each document link passed in, an entry for the topmost document above the linked
 * record, with a text path leading down to that record. The walk goes upwards through field
 * descriptions: a field marked as a header link leads to the next layer, and its linked fields
 * give the key that locates the header record. The current record of each layer's data is the
 * state the steps share, so caption text is taken from a layer before its position changes. Layers
 * come from one cache that serves the whole call and, when the caller supplies its own map,
 * outlives it.
 */
#include "controllers/uFindDocumentsCaptions.h"

#include <optional>
#include <set>
#include <utility>

#include "controllers/uControllerParams.h"
#include "controllers/uDocLinkInfo.h"
#include "controllers/uDocumentLinkLayers.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr int32_t kDynamicDetailType = 19;
// Values of "AGGREGATIONTYPE" in a layer's own fields: 3 marks the field leading to the header
// layer, 2 the one leading to a parent record in the same layer.
constexpr int32_t kHeaderLink = 3;
constexpr int32_t kParentLink = 2;

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

TStaticSet& OwnFields(ILayer& layer) { return layer.GetDescription()->Fields()->Data(); }

// The own field row of `layer` matching the filter: its ID, ClsName, LinkedName and label.
struct TFieldRow {
  int32_t id = 0;
  std::string clsName, linkedName, label;
};

// Takes the first match when several rows fit. The values are copied out, so the caller does not
// depend on the filtered view, which lasts only for this call.
std::optional<TFieldRow> FindFieldRow(ILayer& layer, const std::string& filter) {
  TStaticSet& fields = OwnFields(layer);
  TViewGuard view(fields);
  fields.SetFilter(filter);
  fields.SetFiltered(true);
  if (fields.IsEmpty()) return std::nullopt;
  fields.First();
  return TFieldRow{static_cast<int32_t>(fields.FieldByName("ID").AsInteger()), fields.FieldByName("ClsName").AsString(),
                   fields.FieldByName("LinkedName").AsString(), fields.FieldByName("DisplayLabel").AsString()};
}

std::string Text(const std::string& text) { return QuoteExprString(text); }

// One object serves all links of a call; only the visited set is reset between them.
class TCaptionWalk {
 public:
  TCaptionWalk(const std::string& sender, TLinkLayerCache& cache) : sender_(sender), cache_(cache) {}

  // Raises when the linked record is not in its layer. The returned entry describes the record
  // where the climb stopped, not the linked one.
  ComPtr<TDocLinkInfo> Caption(IDocLinkInfo& link) {
    const std::string alias = link.Get_LayerAlias();
    ComPtr<ILayer> current = cache_.Get(alias, link.Get_Version());
    if (!current->GetData()->Locate("ID", Variant(link.Get_RecordID())))
      throw EBaseException(sender_, "Невозможно найти запись ссылки в слое " + alias, "Perform");
    // Cleared for each link, since two links may properly pass through the same header record.
    visited_.clear();
    Visit(*current);
    std::string caption;
    // Each turn climbs one header level and puts its text in front. For C, a detail of B, itself a
    // detail of A, the caption is first "-> C", then "-> B -> C", and A's own path is added after
    // the loop. The loop ends at a layer without a header link; Visit stops a circular chain.
    while (std::optional<TFieldRow> headerLink = FindFieldRow(*current, "[AGGREGATIONTYPE] = " + std::to_string(kHeaderLink))) {
      ComPtr<ILayer> header = cache_.Get(headerLink->clsName, HeaderVersion(headerLink->clsName, *current));
      caption = "\r\n-> Детализация: \"" + DetailCaption(*header, *current) + "\" Документ: " + DocumentPath(*current) + " " +
                caption;
      MoveToHeader(*header, *current, headerLink->id);
      current = header;
      Visit(*current);
      StepUp(*current, caption);
    }
    ComPtr<TDocLinkInfo> entry = DocLinkOfRecord(*current, 2);
    entry->Set_DocumentPath("Документ: " + DocumentPath(*current) + " " + caption);
    // A version is kept only for layers that use versions; -1 stands for none.
    if (current->GetDescription()->Get_UseVersions() != 1) entry->Set_Version(-1);
    return entry;
  }

 private:
  // A record met twice means the metadata or the data link in a circle.
  void Visit(ILayer& layer) {
    // The alias is upper-cased so that spellings differing in case count as one layer. The ID
    // alone would not do, as records of different layers may share it.
    const std::string alias = AliasOf(layer);
    if (!visited_.emplace(UpperCase(alias), layer.GetData()->FieldByName("ID").AsInteger()).second)
      throw EBaseException(sender_, "Зацикливание заголовков документов в слое " + alias, "Perform");
  }

  // Gives -1 for a header layer without versions, and also when no header version uses this
  // detail; of several versions the first is taken.
  int32_t HeaderVersion(const std::string& headerAlias, ILayer& detail) {
    ComPtr<ILayer> prototype = RequiredLayersManager(sender_)->GetPrototype(Variant(headerAlias));
    if (prototype->GetDescription()->Get_UseVersions() != 1) return -1;
    const std::vector<int32_t> versions = VersionsUsingDocument(headerAlias, AliasOf(detail), LayerVersionOf(detail));
    return versions.empty() ? -1 : versions.front();
  }

  // The header's label for the detail: its field of the detail's alias, else the one dynamic
  // detail field (type 19) that holds the alias.
  std::string DetailCaption(ILayer& header, ILayer& detail) {
    const std::string detailAlias = AliasOf(detail), headerAlias = AliasOf(header);
    if (std::optional<TFieldRow> field = FindFieldRow(header, "[ClsName] = " + Text(detailAlias))) return field->label;
    // The dynamic detail fields (type 19): their names and labels.
    std::vector<std::pair<std::string, std::string>> dynamic;
    {
      TStaticSet& fields = OwnFields(header);
      TViewGuard view(fields);
      fields.SetFilter("FieldType = " + std::to_string(kDynamicDetailType));
      fields.SetFiltered(true);
      for (RecBuf record : fields.VisibleRecords())
        dynamic.emplace_back(fields.SectorByName("FieldName").AsString(record), fields.SectorByName("DisplayLabel").AsString(record));
    }
    // A detail that knows its header layer names the header record it belongs to; otherwise
    // any header record may declare it.
    ComPtr<ILayer> known = detail.GetCaption();
    TStaticSet& source = known ? *known->GetData() : *header.GetData();
    std::vector<RecBuf> records = source.VisibleRecords();
    if (known) records = {source.CurrentRecord()};
    // Labels are collected as a set, so two dynamic fields declaring the detail under the same
    // label count as one, while two different labels raise the error below. Fields absent from the
    // source data are skipped.
    std::set<std::string> labels;
    for (const auto& [name, label] : dynamic) {
      const TSector sector = source.FindSector(name);
      for (RecBuf record : records)
        if (sector && record != kNoBuffer && SameText(sector.AsString(record), detailAlias)) labels.insert(label);
    }
    if (labels.size() > 1)
      throw EBaseException(sender_,
                           "Слой " + detailAlias + " объявленн как детализация " + headerAlias +
                               "через несколько динамических детализаций",
                           "Perform");
    if (labels.empty())
      throw EBaseException(sender_, "Слой " + detailAlias + " не является детализацией слоя " + headerAlias, "Perform");
    return *labels.begin();
  }

  // `linkFieldID` is the ID of the detail's header link field. The detail's fields whose
  // "LinkedField" equals it supply the key: "LinkedName" is the header's field, "FieldName" the
  // detail's field holding the value.
  void MoveToHeader(ILayer& header, ILayer& detail, int32_t linkFieldID) {
    std::vector<std::string> headerFields, values;
    std::vector<Variant> keys;
    {
      TStaticSet& fields = OwnFields(detail);
      TViewGuard view(fields);
      fields.SetFilter("[LinkedField] = " + std::to_string(linkFieldID));
      fields.SetFiltered(true);
      for (RecBuf record : fields.VisibleRecords()) {
        headerFields.push_back(fields.SectorByName("LinkedName").AsString(record));
        const TField& value = detail.GetData()->FieldByName(fields.SectorByName("FieldName").AsString(record));
        keys.push_back(value.Value());
        values.push_back(value.AsString());
      }
    }
    TStaticSet& data = *header.GetData();
    // A filter left on the header could hide the wanted record. It stays off afterwards, and
    // StepUp then searches the same data.
    data.SetFiltered(false);
    const std::string keyList = JoinText(headerFields, ";");
    // One key is passed as a plain value, several as an array in the order of the field list: "A"
    // with a value, "A;B" with two. With no linked fields there is nothing to search by, and the
    // error is raised.
    if (!headerFields.empty() && data.Locate(keyList, keys.size() == 1 ? keys[0] : Variant::MakeArray(keys))) return;
    TField* naturalKey = detail.GetData()->FindField("NaturalKey");
    throw EBaseException(sender_,
                         "[" + sender_ + "] Невозможно найти запись в родительском слое(" + AliasOf(header) + "):\n\r [" +
                             keyList + "]=\"" + JoinText(values, "; ") + "\"\n\rдля записи в слое " + AliasOf(detail) +
                             ", НК=" + (naturalKey ? naturalKey->AsString() : std::string()),
                         "Perform");
  }

  // One step to the parent record of a layer that is its own parent.
  void StepUp(ILayer& layer, std::string& caption) {
    const std::string alias = AliasOf(layer);
    std::optional<TFieldRow> parentLink =
        FindFieldRow(layer, "[ClsName] = " + Text(alias) + " and [AGGREGATIONTYPE] = " + std::to_string(kParentLink));
    if (!parentLink) return;
    TStaticSet& data = *layer.GetData();
    TLinkFilter filter;
    for (const std::string& line : ReadCommaList(parentLink->linkedName)) {
      const std::string name = ExtractPairName(line), value = ExtractPairValue(line, false);
      // In a pair "name=value", the value names a field of the current record, whose content the
      // parent must hold in field `name`. Quoted literals and empty values add no condition.
      if (!value.empty() && value.front() != '"') filter.Equals(name, data.FieldByName(value).Value());
    }
    if (filter.Empty()) return;
    const int64_t currentID = data.FieldByName("ID").AsInteger();
    std::optional<int64_t> parentID;
    {
      TViewGuard view(data);
      data.SetFilter(filter.Text());
      data.SetFiltered(true);
      // Only an unambiguous match counts as the parent: with no record or several, the climb stays
      // where it is.
      if (data.RecordCount() == 1) {
        data.First();
        parentID = data.FieldByName("ID").AsInteger();
      }
    }
    // The search moved the position, and the caption below must describe the child, so the child
    // is located again before the move to the parent.
    data.Locate("ID", Variant(currentID));
    if (!parentID || *parentID == currentID) return;
    caption = "\r\n-> Детализация: \"" + DetailCaption(layer, layer) + "\" Документ: " + DocumentPath(layer) + " " + caption;
    data.Locate("ID", Variant(*parentID));
    Visit(layer);
  }

  std::string sender_;
  TLinkLayerCache& cache_;
  std::set<std::pair<std::string, int64_t>> visited_;
};

// Any other text gives -1, so such a kind keeps only links whose own code is -1; an empty kind is
// handled by the caller as no restriction.
int32_t KindCode(const std::string& kind) {
  if (kind == "Ссылка") return 0;
  if (kind == "Детализация") return 1;
  return -1;
}

}  // namespace

// Skipped links leave no placeholder, so positions in "Заголовки" may differ from those in
// "Линки". If "Линки" is not a list, the result is an empty list. An error on one link ends the
// call before any result is set.
void TFindDocumentsCaptions::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Линки"});
  auto links = QueryAs<IList>(params->Get_Value("Линки").IfUnknown());
  const std::string kind = params->HasValue("ТипСсылок") ? params->Get_AsString("ТипСсылок") : std::string();
  const bool cacheGiven = params->HasValue("LayerCache");
  ComPtr<IStringKeyMap> map = cacheGiven ? QueryAs<IStringKeyMap>(params->Get_Value("LayerCache").IfUnknown()) : nullptr;
  // A "LayerCache" value that is not a string-key map is replaced by a new map, which is handed
  // back at the end.
  if (!map) map = MakeCom<TStringKeyMap>();
  TLinkLayerCache cache(map);
  TCaptionWalk walk(ClassName(), cache);
  auto captions = MakeCom<TArrayList>();
  for (int32_t i = 0; links && i < links->Size(); ++i) {
    auto link = QueryAs<IDocLinkInfo>(links->Get(i).Get());
    if (!link || (!kind.empty() && link->Get_LinkKindCode() != KindCode(kind))) continue;
    captions->Add(ComPtr<IUnknown>(walk.Caption(*link)));
  }
  params->Set_Value("Заголовки", Variant(ComPtr<IUnknown>(static_cast<IList*>(captions.Get()))));
  if (cacheGiven) params->Set_Value("LayerCache", Variant(ComPtr<IUnknown>(map)));
}

}  // namespace mv
