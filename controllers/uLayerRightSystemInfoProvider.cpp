/*
 * Answers which rights rows of a layer count for its current record. ApplyingRows takes the rows
 * from a cache by alias, filled through the base class on the first question, and tests their
 * filters anew each time, because the current record may have changed since. User and group rows
 * have separate caches. Refresh empties both and has the entity manager drop its copies too, or
 * the next question could bring back the old rows.
 */
#include "controllers/uLayerRightSystemInfoProvider.h"

#include "controllers/uLayerExpressionCalculator.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TLayerRightSystemInfoProvider";

ComPtr<ILayer> LayerOf(IUnknown* object) {
  auto layer = QueryAs<ILayer>(object);
  if (!layer) throw EIllegalArgumentException(kClassName, "Объект прав на слои должен быть слоем", "GetObjectKeys");
  return layer;
}

}  // namespace

std::map<std::string, std::string> TLayerRightSystemInfoProvider::GetObjectKeys(IUnknown* object) {
  return {{"АлиасСлоя", LayerOf(object)->GetDescription()->Get_Alias()}};
}

ComPtr<IList> TLayerRightSystemInfoProvider::GetUserRights(IUnknown* object) {
  return ApplyingRows(object, userRows_, true);
}

ComPtr<IList> TLayerRightSystemInfoProvider::GetGroupRights(IUnknown* object) {
  return ApplyingRows(object, groupRows_, false);
}

ComPtr<IList> TLayerRightSystemInfoProvider::ApplyingRows(IUnknown* object, TRowsCache& cache, bool userRows) {
  ComPtr<ILayer> layer = LayerOf(object);
  // A reference into the map, so the assignment below fills the cache. Should that read throw, the
  // entry stays null and the next question reads again.
  ComPtr<IList>& rows = cache[layer->GetDescription()->Get_Alias()];
  // The base class is named explicitly: a plain virtual call would come back to the overrides here
  // and recurse without end.
  if (!rows)
    rows = userRows ? TCommonRightSystemInfoProvider::GetUserRights(object)
                    : TCommonRightSystemInfoProvider::GetGroupRights(object);
  auto applying = MakeCom<TArrayList>();
  // Built at the first filtered row and reused for the rest, so a layer with unfiltered rows alone
  // does not pay for it.
  ComPtr<TLayerExpressionCalculator> calculator;
  for (int32_t i = 0; i < rows->Size(); ++i) {
    auto row = QueryAs<IEntity>(rows->Get(i));
    const Variant filter = row->Get_AttributeValue("Фильтр");
    if (!filter.IsNullOrEmpty() && !filter.AsString().empty()) {
      if (!calculator) calculator = MakeCom<TLayerExpressionCalculator>(layer);
      if (!VariantToBoolean(calculator->Calculate(filter.AsString()))) continue;
    }
    applying->Add(row);
  }
  return applying;
}

void TLayerRightSystemInfoProvider::Refresh() {
  userRows_.clear();
  groupRows_.clear();
  // The entity manager keeps the rights layers until told: they are read again.
  if (auto entities = CreateObjectAs<ILayersEntityManager>("LayersEntityManager"))
    for (const std::string& layerName : {UserRightsLayer(), GroupRightsLayer()}) entities->InvalidateLayer(layerName);
}

void RegisterLayerRightSystemInfoProvider() {
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EClassNotSupported("RightSystemInfoManager");
  rights->RegisterProvider(MakeCom<TLayerRightSystemInfoProvider>(
      kLayerUserRightsLayer, kLayerGroupRightsLayer,
      std::vector<std::string>{"Изменение", "Просмотр", "Прикрепление", "Открепление", "Отклонение"}));
}

}  // namespace mv
