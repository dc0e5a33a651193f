#include "controllers/uFillNullKeysInDetailFromCaption.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr std::string_view kCaption = "Заголовок";
constexpr std::string_view kDetail = "Детализация";
constexpr std::string_view kDetailName = "ИмяДетализации";
constexpr std::string_view kLinks = "ОписаниеСвязи";
constexpr std::string_view kProcessedDetails = "ИменаОбрабатываемыхДетализаций";

std::vector<ComPtr<IDetailRefFieldInfo>> LinksOf(IList& list) {
  std::vector<ComPtr<IDetailRefFieldInfo>> links;
  for (int32_t i = 0; i < list.Size(); ++i)
    if (auto link = QueryAs<IDetailRefFieldInfo>(list.Get(i).Get())) links.push_back(link);
  return links;
}

// One row of the detail (the current one) takes the header's keys.
void FillRow(TStaticSet& caption, TStaticSet& detail, const std::vector<ComPtr<IDetailRefFieldInfo>>& links) {
  detail.Edit();
  try {
    for (const auto& link : links) {
      TField& target = detail.FieldByName(link->DetailFieldName());
      if (link->IsLiteral()) {
        target.SetAsString(link->MasterField());
        continue;
      }
      const TField& source = caption.FieldByName(link->MasterField());
      if (!source.IsNull()) target.SetAsString(source.AsString());
    }
    detail.Post();
  } catch (...) {
    // A row left in editing would be posted again by the next move.
    detail.Cancel();
    throw;
  }
}

}  // namespace

void TFillNullKeysInDetailFromCaption::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kCaption, kDetail, kDetailName, kLinks});
  const std::string processed = params->HasValue(kProcessedDetails) ? params->Get_AsString(kProcessedDetails) : "";
  if (!processed.empty() && !CommaTextHas(processed, params->Get_AsString(kDetailName))) return;
  auto list = QueryAs<IList>(params->Get_AsItf(kLinks).Get());
  const auto links = list ? LinksOf(*list) : std::vector<ComPtr<IDetailRefFieldInfo>>();
  if (links.empty()) return;
  auto caption = QueryAs<ILayer>(params->Get_AsItf(kCaption).Get());
  auto detail = QueryAs<ILayer>(params->Get_AsItf(kDetail).Get());
  TStaticSet& detailData = *detail->GetData();
  TPositionGuard position(detailData, true);
  // The rows are visited from a list taken first: a filtered detail may hide a row it wrote.
  for (RecBuf row : detailData.VisibleRecords())
    if (detailData.GotoRecord(row)) FillRow(*caption->GetData(), detailData, links);
}

}  // namespace mv
