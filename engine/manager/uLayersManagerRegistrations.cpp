#include "engine/manager/uLayersManagerRegistrations.h"

#include <array>
#include <cstring>

#include "controllers/uAttachedFilesControllers.h"
#include "controllers/uGroupDataAndSaveController.h"
#include "controllers/uFilterByDetail.h"
#include "controllers/uLayerControllersCatalogue.h"
#include "controllers/uLayerHelpersControllers.h"
#include "controllers/uNoActionController.h"
#include "controllers/uRegistryExchangeControllers.h"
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
#include "ui/framework/construction/uTreeModelDef.h"
#include "ui/framework/uComponentsPanelsDefs.h"
#include "ui/framework/uDocItemTypeDefs.h"
#include "ui/framework/uPainterControllers.h"
#include "ui/framework/uViewDefs.h"
#include "workflow/locks/uLocksRegistration.h"
#include "workflow/rights/uFacialAccRightsControllers.h"
#include "workflow/states/uStateDefs.h"
#include "workflow/states/uStatesWorkflowFactory.h"
#include "workflow/versions/uVersioningRegistration.h"

namespace mv {

namespace {
std::array<TRegistrationProcedure, 76> kProcedures{{
    {"RegisterLayerEntities", &RegisterLayerEntities},
    {"RegisterCoreEntitiesDef", &RegisterCoreEntitiesDef},
    {"RegisterControllersDef", &RegisterControllersDef},
    {"RegisterControllersStd", &RegisterControllersStd},
    {"RegisterBlockDescriptorsDef", &RegisterBlockDescriptorsDef},
    {"RegisterLayerVersions", &RegisterLayerVersions},
    {"RegisterVersionsDef", &RegisterVersionsDef},
    {"RegisterLayer", &RegisterLayer},
    {"RegisterObjectsBindDef", &RegisterObjectsBindDef},
    {"RegisterObjectsBindStd", &RegisterObjectsBindStd},
    {"RegisterLayerHelpersControllers", &RegisterLayerHelpersControllers},
    {"RegisterObjectCache", &RegisterObjectCache},
    {"RegisterPropertiesStoredInLayer", &RegisterPropertiesStoredInLayer},
    {"RegisterRightSystemInfo", &RegisterRightSystemInfo},
    {"RegisterLayerControllers", &RegisterLayerControllers},
    {"RegisterAttachedFilesControllers", &RegisterAttachedFilesControllers},
    {"RegisterLayerDataAccessControllers", &RegisterLayerDataAccessControllers},
    {"RegisterStateControllers", nullptr},
    {"RegisterStateDefs", &RegisterStateDefs},
    {"RegisterStatesWorkflowFactory", &RegisterStatesWorkflowFactory},
    {"RegisterSynchronizationManager", nullptr},
    {"RegisterSynchronizationControllers", nullptr},
    {"RegisterNaturalKeyControllers", &RegisterNaturalKeyControllers},
    {"RegisterAssignParamsDelegate", &RegisterAssignParamsDelegate},
    {"RegisterLayerRecordImportControl", nullptr},
    {"RegisterBalanceTableControllers", nullptr},
    {"RegisterMasterDlg", nullptr},
    {"RegisterRegistryExchangeControllers", &RegisterRegistryExchangeControllers},
    {"RegisterGroupDataAndSaveController", &RegisterGroupDataAndSaveController},
    {"RegisterViewDef", &RegisterViewDef},
    {"RegisterLayerViews", nullptr},
    {"RegisterLayerLayouts", nullptr},
    {"RegisterUserInterfacesDef", nullptr},
    {"RegisterUserInterfacesStd", nullptr},
    {"RegisterModificationControllers", nullptr},
    {"RegisterMenuDef", nullptr},
    {"RegisterIDEControllers", nullptr},
    {"RegisterDocItemTypeDef", &RegisterDocItemTypeDef},
    {"RegisterTruncTableControllers", nullptr},
    {"RegisterAutoGroupOnGrid", nullptr},
    {"RegisterCoolGridControllers", nullptr},
    {"RegisterVersioningControllers", nullptr},
    {"RegisterPictureColumns", nullptr},
    {"RegisterPicturesListFactory", nullptr},
    {"RegisterPainterControllers", &RegisterPainterControllers},
    {"RegisterLocks", &RegisterLocks},
    {"RegisterColCtxtMenu", nullptr},
    {"RegisterToolBarDef", nullptr},
    {"RegisterLayerEntityControllers", nullptr},
    {"RegisterSidePictures", nullptr},
    {"RegisterModificationEntityLists", nullptr},
    {"RegisterModificationOperationControllers", nullptr},
    {"RegisterTreeModelDef", &RegisterTreeModelDef},
    {"RegisterParamsConstraintFactory", nullptr},
    {"RegisterParamsConstraintDefs", nullptr},
    {"RegisterComponentsPanels", &RegisterComponentsPanels},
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
    {"RegisterFacialAccRights", &RegisterFacialAccRights},
    {"RegisterClsTreeControllers", &RegisterClsTreeControllers},
    {"RegisterDSignControllers", nullptr},
    {"RegisterFilterByDetailControllers", &RegisterFilterByDetailControllers},
    {"RegisterDeveloperInterfaceControllers", nullptr},
    {"RegisterNoActionController", &RegisterNoActionController},}};
}  // namespace

std::span<const TRegistrationProcedure> RegistrationProcedures() { return kProcedures; }

void SetRegistrationProcedure(const char* name, void (*run)()) {
  for (auto& procedure : kProcedures)
    if (std::strcmp(procedure.name, name) == 0) {
      procedure.run = run;
      return;
    }
  throw EBaseException("TLayersManager", std::string("Неизвестная процедура регистрации: ") + name,
                       "SetRegistrationProcedure");
}

}  // namespace mv
