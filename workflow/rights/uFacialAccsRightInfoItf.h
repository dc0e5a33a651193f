#pragma once
// Personal-account rights as their users reach them: the provider "FacialAccsRightInfoProvider"
// of the object factory (IFacialAccsRightInfo, also IRefreshable). Users that find no provider
// restrict nothing.
//
// Account codes are hierarchical: a code stands for the range up to AccountRangeEnd. A 0 in a
// user's own list stands for every account.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uUnknown.h"

namespace mv {

inline constexpr const char* kFacialAccsRightInfoName = "FacialAccsRightInfoProvider";
inline constexpr const char* kFacialAccRightsLayer = "Платформа.Права.ПраваПользователейНаЛицевыеСчета";

struct IFacialAccsRightInfo : virtual IUnknown {
  MV_INTERFACE("{67DC598E-3F23-49DB-8A7E-FA12F394EBBA}", IUnknown);
  // The login's account codes in the order of its rights rows; empty when it has none.
  virtual std::vector<int32_t> GetUserRightInfo(const std::string& login) = 0;
  // The current user's codes, cached once not empty. Raises "Менеджер пользователей и групп не
  // зарегистрирован в фабрике как сервис" without the service "UserAndGroupsManager".
  virtual std::vector<int32_t> GetCurrentUserRightInfo() = 0;
  // For a layer that works with generalized accounts, appends to `codes` the generalized account
  // of each code before the first 0 (accounts without one add nothing); others are left alone.
  virtual void AddGeneralizedAccounts(std::vector<int32_t>& codes, const std::string& layerAlias) = 0;
};

// The last code of the range `code` stands for: a multiple of 1 000 000 covers the next 999 999,
// of 10 000 the next 9 999, of 10 the next 9; any other code only itself.
int32_t AccountRangeEnd(int32_t code);

}  // namespace mv
