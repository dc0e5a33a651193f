/*
 * Resolves the links of the amendments register, from operations through requests to amendments,
 * and reads the data rows that operations produced. The readers turn their input into ID texts,
 * write them into a variables context as a list restriction and open a layer with it, in parts
 * when the list is long. The chain reader takes the IDs of each step from the rows of the step
 * before, so an empty step leaves the later ones empty too. One context object serves several
 * openings in a row, and its list variable is rewritten before each of them.
 */
#include "amendments/uAmendmentsRegister.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCaller = "TAmendmentsRegister";
constexpr uint8_t kRegisterOptions = 1;

ComPtr<IVariables> RegisterContext(IVariables* extra) {
  auto context = CoVariables::Create();
  context->Set("$Version.ВыбратьБезОграничений", Variant(int32_t{1}));
  // The caller's variables go in after the default, so a caller that sets
  // "$Version.ВыбратьБезОграничений" itself replaces the 1.
  CopyVariables(extra, context.Get());
  return context;
}

// The items of a comma list of IDs; an item that is no whole number raises.
std::vector<std::string> WholeNumbers(const std::string& list, const char* what) {
  std::vector<std::string> ids = ReadCommaList(list);
  for (const std::string& id : ids) {
    int64_t number = 0;
    // An item holding a space is refused even where the conversion would accept it, because the
    // text itself, not the parsed number, goes on into the restriction.
    if (!TryStrToInt(id, number) || id.find(' ') != std::string::npos)
      throw EIllegalArgumentException(kCaller, std::string(kCaller) + ": " + what + " \"" + id + "\" не является целым числом",
                                      "Open");
  }
  return ids;
}

// Appends `value` unless `items` holds it already.
void AddDistinct(std::vector<std::string>& items, std::string value) {
  if (std::find(items.begin(), items.end(), value) == items.end()) items.push_back(std::move(value));
}

// The distinct non-empty texts of `field` over every row of `data`, in order of first appearance.
// Empty ones are left out: they name no register row, and an empty item would break the list.
std::vector<std::string> DistinctTexts(TStaticSet& data, const char* field) {
  std::vector<std::string> items;
  TPositionGuard keep(data, true);
  TField& column = data.FieldByName(field);
  for (data.First(); !data.Eof(); data.Next()) {
    std::string text = column.IsNull() ? std::string() : column.AsString();
    if (text.empty()) continue;
    AddDistinct(items, std::move(text));
  }
  return items;
}

// Opens `target` (a layer of `alias`) restricted to `ids` by `listVariable` in `context`, in
// parts of `chunk` IDs read through a second layer of the alias and appended unchanged.
void OpenByIDList(ILayer& target, const std::string& alias, IVariables& context, const std::string& listVariable,
                  const std::vector<std::string>& ids, size_t chunk, uint8_t options = kRegisterOptions) {
  // An empty list takes this branch too and opens the layer with an empty list text. A caller that
  // wants an empty layer for no IDs has to call OpenEmpty itself before coming here.
  if (ids.size() <= chunk) {
    context.Set(listVariable, Variant(CommaText(ids)));
    target.Open(&context, true);
    return;
  }
  target.OpenEmpty();
  auto part = RequiredLayersManager(kCaller)->CreateLayerEx(Variant(alias), options);
  // With a chunk of 256, 600 IDs are read as 0..255, 256..511 and 512..599; the min keeps the last
  // part inside the list. Afterwards the context holds the last part only, not the whole list.
  for (size_t start = 0; start < ids.size(); start += chunk) {
    const auto from = ids.begin() + static_cast<std::ptrdiff_t>(start);
    const auto to = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + chunk));
    context.Set(listVariable, Variant(CommaText(std::vector<std::string>(from, to))));
    part->Open(&context, true);
    target.GetData()->PumpData(*part->GetData(), UpdateStatus::Unmodified);
  }
}

// The register layer of `alias` opened for the IDs `ids` ("$Layer.ИД" in `context`); empty IDs
// open it empty.
ComPtr<ILayer> OpenRegisterByIDs(const char* alias, IVariables& context, const std::vector<std::string>& ids) {
  auto layer = RequiredLayersManager(kCaller)->CreateLayer(Variant(alias));
  if (ids.empty()) {
    layer->OpenEmpty();
    return layer;
  }
  context.Set("$Layer.ИД.Ограничение", Variant("in"));
  // SIZE_MAX as the chunk means one opening whatever the length of the list, so the layer is never
  // read in parts here.
  OpenByIDList(*layer, alias, context, "$Layer.ИД", ids, SIZE_MAX);
  return layer;
}

}  // namespace

bool LayerHasModifications(int32_t layerID) {
  try {
    auto layer = RequiredLayersManager(kCaller)->CreateLayer(Variant(layerID));
    const std::string table = layer->GetDescription()->GetTableName();
    if (SameText(table, "CalcData")) return true;
    if (!IsTableOfLayerDataClass(table)) return false;
    TStaticSet counter;
    TQueryManagerLease lease(counter, layer->GetCustomizer()->GetLayerQueryManager());
    // A table name cannot be bound as a query parameter, so it is joined into the text, and only a
    // name that passed the layer-data class test gets this far. The layer ID is bound as pLayerID.
    counter.SetSQL("[PumpData]{\r\n/*Проверка наличия поправок в слое*/\r\n SELECT count(*) as cnt FROM " + table +
                   "\r\n   WHERE LAYERREF=@pLayerID AND UpdateGroupIndex IS NOT NULL\r\n}");
    counter.SetParam("pLayerID", std::to_string(layerID));
    counter.Open();
    counter.First();
    return !counter.Eof() && counter.FieldByName("cnt").AsInteger() > 0;
  } catch (...) {
    return false;
  }
}

ComPtr<ILayer> OpenAmendmentRequests(IVariables* extra) {
  auto requests = RequiredLayersManager(kCaller)->CreateLayerEx(Variant(kRequestsRegisterLayer), kRegisterOptions);
  const bool listed = extra && extra->Has("$Layer.ИД");
  const std::vector<std::string> ids =
      listed ? WholeNumbers(extra->Get("$Layer.ИД").AsString(), "идентификатор заявки") : std::vector<std::string>();
  auto context = RegisterContext(extra);
  if (!listed) {
    requests->Open(context.Get(), true);
    return requests;
  }
  if (!ids.empty()) context->Set("$Layer.ИД.Ограничение", Variant("in"));
  OpenByIDList(*requests, kRequestsRegisterLayer, *context, "$Layer.ИД", ids, kRequestsChunk);
  return requests;
}

ComPtr<ILayer> OpenLayerDataOfOperations(const std::string& alias, const std::string& operationIDs, IVariables* extra) {
  auto data = RequiredLayersManager(kCaller)->CreateLayerEx(Variant(alias), 0);
  const std::vector<std::string> ids = WholeNumbers(operationIDs, "идентификатор операции");
  if (ids.empty()) {
    data->OpenEmpty();
    return data;
  }
  auto context = CoVariables::Create();
  context->Set("$Version.ВыбратьБезОграничений", Variant(int32_t{1}));
  context->Set("$Layer.UpdateGroupIndex.Ограничение", Variant("in"));
  // Copied after the two defaults, so the caller can replace the version variable and the "in"
  // operator. The ID list is written later, in OpenByIDList, and therefore comes from operationIDs
  // whatever the caller's variables hold.
  CopyVariables(extra, context.Get());
  OpenByIDList(*data, alias, *context, "$Layer.UpdateGroupIndex", ids, kAmendmentRowsChunk, 0);
  return data;
}

ComPtr<ILayer> GetOperationsOfRequests(ILayer* requests, IVariables* extra) {
  auto operations = RequiredLayersManager(kCaller)->CreateLayerEx(Variant(kOperationsRegisterLayer), kRegisterOptions);
  std::vector<std::string> ids;
  // A list in the caller's variables wins over the rows of `requests`, even when it is empty: then
  // the result is an empty layer, with no fall-back to the rows.
  if (extra && extra->Has("$Layer.Заявка_ИД"))
    ids = WholeNumbers(extra->Get("$Layer.Заявка_ИД").AsString(), "идентификатор заявки");
  else if (requests && requests->GetData() && requests->GetData()->Active())
    ids = DistinctTexts(*requests->GetData(), "ИД");
  if (ids.empty()) {
    operations->OpenEmpty();
    return operations;
  }
  auto context = RegisterContext(extra);
  context->Set("$Layer.Заявка_ИД.Ограничение", Variant("in"));
  OpenByIDList(*operations, kOperationsRegisterLayer, *context, "$Layer.Заявка_ИД", ids, kRequestsChunk);
  return operations;
}

TModificationChain GetModificationChain(int32_t mask, TStaticSet& data) {
  TModificationChain chain;
  const bool wantRequests = (mask & 2) != 0;
  const bool wantAmendments = (mask & 1) != 0;
  auto context = RegisterContext(nullptr);
  auto operations = OpenRegisterByIDs(kOperationsRegisterLayer, *context, DistinctTexts(data, "UpdateGroupIndex"));
  // The mask decides what is returned, not what is read on the way: mask 1 returns the amendments
  // alone, yet operations and requests are opened to find them. Mask 5 returns operations and
  // amendments, mask 4 stops after the operations.
  if (mask == 0 || (mask & 4) != 0) chain.operations = operations;
  if (!wantRequests && !wantAmendments) return chain;
  auto requests = OpenRegisterByIDs(kRequestsRegisterLayer, *context,
                                    DistinctTexts(*operations->GetData(), "Заявка_ИД"));
  if (wantRequests) chain.requests = requests;
  if (!wantAmendments) return chain;
  chain.amendments = OpenRegisterByIDs(kAmendmentsRegisterLayer, *context,
                                       DistinctTexts(*requests->GetData(), "Поправка_ИД"));
  return chain;
}

}  // namespace mv
