#pragma once
// The rights of users and groups on layers ("Слой" objects of the rights service
// "RightSystemInfoManager"): the rows of "Платформа.Права.ПраваПользователейНаСлои" and
// "Платформа.Права.ПраваГруппНаСлои" whose "АлиасСлоя" is the layer's alias and which apply to
// the layer's current record: rows without a "Фильтр", and rows whose "Фильтр", evaluated over
// the current record, is true. The rules of the rows are those of TCommonRightSystemInfoProvider.
//
// The rows of a layer alias are read once and kept until Refresh (which the rights service's
// refresh, and so the layers manager's cache refresh, calls).
//
// Threads: the host thread; nothing is locked. Errors: EIllegalArgumentException when the object
// asked about is no layer; the expression calculator's error for a filter naming a missing field.

#include <map>
#include <string>
#include <vector>

#include "engine/components/uRightSystemInfo.h"

namespace mv {

inline constexpr const char* kLayerUserRightsLayer = "Платформа.Права.ПраваПользователейНаСлои";
inline constexpr const char* kLayerGroupRightsLayer = "Платформа.Права.ПраваГруппНаСлои";

class TLayerRightSystemInfoProvider : public ComImplements<TCommonRightSystemInfoProvider, IRefreshable> {
 public:
  using ComImplements::ComImplements;

  std::string GetObjectTypeName() override { return "Слой"; }
  // New lists of the kept rows that apply to the layer's current record.
  ComPtr<IList> GetUserRights(IUnknown* object) override;
  ComPtr<IList> GetGroupRights(IUnknown* object) override;
  // Forgets the kept rows; the rights layers are read again on the next question.
  void Refresh() override;

 protected:
  std::map<std::string, std::string> GetObjectKeys(IUnknown* object) override;

 private:
  using TRowsCache = std::map<std::string, ComPtr<IList>>;
  ComPtr<IList> ApplyingRows(IUnknown* object, TRowsCache& cache, bool userRows);

  TRowsCache userRows_, groupRows_;
};

// Registers a TLayerRightSystemInfoProvider of the two rights layers and the operations
// "Изменение", "Просмотр", "Прикрепление", "Открепление" and "Отклонение" with the rights service.
// Raises EClassNotSupported "RightSystemInfoManager" when the service is not registered.
void RegisterLayerRightSystemInfoProvider();

}  // namespace mv
