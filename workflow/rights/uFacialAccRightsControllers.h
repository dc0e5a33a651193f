#pragma once
// The two places personal-account rights act, both asking the provider
// "FacialAccsRightInfoProvider" (restricting nothing without one, or for a user without rows or
// with account 0 among them), and both leaving the rights layer itself alone:
//
// TGetFacialAccRightsConditionController ("ПолучениеОграниченийДляСлоя" of data layers): rows
// without an account or with one in the range of the user's accounts, widened by their
// generalized accounts for the layers that use them. "$FacialAccRights.Disable" with a true value
// (not false, 0 or empty) lifts it for that layer.
//
// TFacialAccRightsCheckController ("Платформа.Права.ПроверитьПраваНаЛицевыеСчета", given "Слой";
// metadata connects it before changes are saved): raises "Вам не разрешена запись по лицевому
// счёту <code>!" for the first modified or inserted record outside the user's own accounts
// (without generalized ones), in storage order; deleted records pass. Only the pending changes
// are read, and the layer's view and position are left alone. It asks for the current user's
// list on every check, so a refreshed provider or another user is checked against the rights in
// force.

#include <vector>

#include "controllers/uConditionController.h"

namespace mv {

inline constexpr const char* kFacialAccRightsCheck = "Платформа.Права.ПроверитьПраваНаЛицевыеСчета";

// The ranges of `codes` on the field: `field` between each code and AccountRangeEnd(code), joined
// by "or" onto `seed` (nil: the first range starts the condition). Nil, restricting nothing, when
// a code is 0 (every account) or nothing was joined.
ComPtr<IDocCondition> AccountRangesCondition(const std::string& field, const std::vector<int32_t>& codes,
                                             ComPtr<IDocCondition> seed);

class TGetFacialAccRightsConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

class TFacialAccRightsCheckController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the provider in the object factory and the check in "System.Controllers", and fills
// the layers manager's slot "ConnectFacialAccRights": every data layer gets the restriction and,
// before a save, the check.
void RegisterFacialAccRights();

}  // namespace mv
