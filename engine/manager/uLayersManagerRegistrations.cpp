/*
 * Keeps one process-wide table that pairs each registration name with the function to run, and
 * lets a slot be refilled by name. Readers take the table through RegistrationProcedures and go by
 * position; writers go through SetRegistrationProcedure and go by name, so a slot can change its
 * function but not its place. Nothing here runs a procedure: storing a pointer has an effect only
 * for whoever walks the table afterwards. The table is shared and unlocked, so slots have to be
 * filled before that walk begins.
 */
#include "engine/manager/uLayersManagerRegistrations.h"

#include <array>
#include <cstring>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uBlockDescriptorsDefImpl.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/components/uVersionsDef.h"
#include "engine/components/uControllerFactory.h"
#include "engine/components/uCoreEntitiesDef.h"
#include "engine/components/uStandardControllers.h"
#include "engine/components/uAspectControllers.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/dataaccess/uLayerQueryWiring.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/fields/uClsTreeControllers.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayersEntityManager.h"
#include "engine/manager/uObjectCache.h"
#include "engine/manager/uPropertiesStoredInLayer.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
// Position is the running order, so an entry cannot be moved freely. kComponentModelRegistrations
// cuts the table after its first 5 entries: indexes 0 to 4 end with RegisterBlockDescriptorsDef,
// and RegisterLayerVersions at index 5 opens the rest. Inserting or removing an entry among the
// first five means changing that constant too. The array size must match the entries: one too many
// does not compile, while one too few leaves a last element with a null name, which the strcmp in
// SetRegistrationProcedure must not meet.
std::array<TRegistrationProcedure, 76> kProcedures{{
    {"RegisterLayerEntities", &RegisterLayerEntities},
    {"RegisterCoreEntitiesDef", &RegisterCoreEntitiesDef},
    {"RegisterControllersDef", &RegisterControllersDef},
    {"RegisterControllersStd", &RegisterControllersStd},
    {"RegisterBlockDescriptorsDef", &RegisterBlockDescriptorsDef},
    {"RegisterLayerVersions", nullptr},
    {"RegisterVersionsDef", &RegisterVersionsDef},
    {"RegisterLayer", &RegisterLayer},
    {"RegisterObjectsBindDef", &RegisterObjectsBindDef},
    {"RegisterObjectsBindStd", &RegisterObjectsBindStd},
    {"RegisterLayerHelpersControllers", nullptr},
    {"RegisterObjectCache", &RegisterObjectCache},
    {"RegisterPropertiesStoredInLayer", &RegisterPropertiesStoredInLayer},
    {"RegisterRightSystemInfo", &RegisterRightSystemInfo},
    {"RegisterLayerControllers", nullptr},
    {"RegisterAttachedFilesControllers", nullptr},
    {"RegisterLayerDataAccessControllers", &RegisterLayerDataAccessControllers},
    {"RegisterStateControllers", nullptr},
    {"RegisterStateDefs", nullptr},
    {"RegisterStatesWorkflowFactory", nullptr},
    {"RegisterSynchronizationManager", nullptr},
    {"RegisterSynchronizationControllers", nullptr},
    {"RegisterNaturalKeyControllers", &RegisterNaturalKeyControllers},
    {"RegisterAssignParamsDelegate", &RegisterAssignParamsDelegate},
    {"RegisterLayerRecordImportControl", nullptr},
    {"RegisterBalanceTableControllers", nullptr},
    {"RegisterMasterDlg", nullptr},
    {"RegisterRegistryExchangeControllers", nullptr},
    {"RegisterGroupDataAndSaveController", nullptr},
    {"RegisterViewDef", nullptr},
    {"RegisterLayerViews", nullptr},
    {"RegisterLayerLayouts", nullptr},
    {"RegisterUserInterfacesDef", nullptr},
    {"RegisterUserInterfacesStd", nullptr},
    {"RegisterModificationControllers", nullptr},
    {"RegisterMenuDef", nullptr},
    {"RegisterIDEControllers", nullptr},
    {"RegisterDocItemTypeDef", nullptr},
    {"RegisterTruncTableControllers", nullptr},
    {"RegisterAutoGroupOnGrid", nullptr},
    {"RegisterCoolGridControllers", nullptr},
    {"RegisterVersioningControllers", nullptr},
    {"RegisterPictureColumns", nullptr},
    {"RegisterPicturesListFactory", nullptr},
    {"RegisterPainterControllers", nullptr},
    {"RegisterLocks", nullptr},
    {"RegisterColCtxtMenu", nullptr},
    {"RegisterToolBarDef", nullptr},
    {"RegisterLayerEntityControllers", nullptr},
    {"RegisterSidePictures", nullptr},
    {"RegisterModificationEntityLists", nullptr},
    {"RegisterModificationOperationControllers", nullptr},
    {"RegisterTreeModelDef", nullptr},
    {"RegisterParamsConstraintFactory", nullptr},
    {"RegisterParamsConstraintDefs", nullptr},
    {"RegisterComponentsPanels", nullptr},
    {"RegisterStateErrorsControllers", nullptr},
    {"RegisterStateJumpControllers", nullptr},
    {"RegisterSupportOutputReportControllers", nullptr},
    {"RegisterLayerEnumsFactory", nullptr},
    {"RegisterSummaryLayers", nullptr},
    {"RegisterTruncBalanceTable", nullptr},
    {"RegisterBalancePivotFormControllers", nullptr},
    {"RegisterLayersInterfaceControllers", nullptr},
    {"RegisterImportControllers", nullptr},
    {"RegisterImportDefs", nullptr},
    {"RegisterConstraintParamsDefs", nullptr},
    {"RegisterConstraintParamsControllers", nullptr},
    {"RegisterNormativeReferenceControllers", nullptr},
    {"RegisterUserLocks", nullptr},
    {"RegisterFacialAccRights", nullptr},
    {"RegisterClsTreeControllers", &RegisterClsTreeControllers},
    {"RegisterDSignControllers", nullptr},
    {"RegisterFilterByDetailControllers", nullptr},
    {"RegisterDeveloperInterfaceControllers", nullptr},
    {"RegisterNoActionController", nullptr},}};
}  // namespace

// The span looks straight into the table and copies nothing, so a slot filled later shows through
// a span taken earlier. Callers must test `run` before calling it, since empty slots stay in the
// sequence with a null pointer.
std::span<const TRegistrationProcedure> RegistrationProcedures() { return kProcedures; }

// The match is exact and case-sensitive: "RegisterLocks" finds its slot, "registerlocks" raises.
// `name` must be a real zero-terminated string, because it goes to strcmp and into the message
// unchecked.
void SetRegistrationProcedure(const char* name, void (*run)()) {
  for (auto& procedure : kProcedures)
    if (std::strcmp(procedure.name, name) == 0) {
      // Replaces whatever the slot held, including a function set in the initialiser above, with
      // no way back to the earlier one.
      procedure.run = run;
      // Names in the table are distinct, so the first match is the only one.
      return;
    }
  // Reached only when no name matched, with the table unchanged. An unknown name is not appended,
  // because it would have no defined place in the running order.
  throw EBaseException("TLayersManager", std::string("Неизвестная процедура регистрации: ") + name,
                       "SetRegistrationProcedure");
}

}  // namespace mv
