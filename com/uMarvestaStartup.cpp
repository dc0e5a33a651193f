/*
 * Prepares a process for the layer engine by filling named registration slots with the procedures
 * of the subsystems above it. StartMarvesta is the entry point: its first call sets the headless
 * table, and the first call that finds a QApplication adds the screen table and the hooks that
 * need windows. Both tables go through SetProcedures, and several names occur in both, where the
 * screen entry is a fuller variant of the headless one. Two flags, changed under the mutex in
 * StartMarvesta, record which stages are done, so the function can be called repeatedly. Setting a
 * slot does not run its procedure; the wrappers here execute later, when their slot is run.
 */
#include "com/uMarvestaStartup.h"

#include <QApplication>
#include <QThread>
#include <mutex>
#include <span>

#include "amendments/balancing/qt/uBasisGrid.h"
#include "amendments/balancing/uTruncBalanceRegistration.h"
#include "amendments/qt/uTruncTableDialogs.h"
#include "amendments/qt/uTruncTableFormControllers.h"
#include "amendments/qt/uTruncTableGrouping.h"
#include "amendments/qt/uTruncTableIndexingDialog.h"
#include "amendments/qt/uTruncTableLimitsPanel.h"
#include "amendments/uModificationControllers.h"
#include "amendments/uModificationEntityAdapters.h"
#include "amendments/uTruncTable.h"
#include "com/qt/uViewWaferForm.h"
#include "controllers/uAttachedFilesControllers.h"
#include "controllers/uFilterByDetail.h"
#include "controllers/uGroupDataAndSaveController.h"
#include "controllers/uLayerControllersCatalogue.h"
#include "controllers/uLayerHelpersControllers.h"
#include "controllers/uNoActionController.h"
#include "controllers/uRegistryExchangeControllers.h"
#include "controllers/uSetUserPasswordFormItf.h"
#include "devtools/backups/uDeveloperInterfaceControllers.h"
#include "devtools/designer/uLayersInterfaceRegistration.h"
#include "devtools/ide/uIDEControllers.h"
#include "devtools/qt/uBackupCellDrawController.h"
#include "devtools/qt/uDeveloperForms.h"
#include "devtools/qt/uLayersInterfaceScreens.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "engine/fields/uHandbookFormItf.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uMultiNumericFormItf.h"
#include "engine/manager/uLayersFactory.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/uConstraintParamsControllers.h"
#include "params/newer/uConstraintParamsFactories.h"
#include "params/older/qt/uParamsPanelUiControllers.h"
#include "params/older/uParamsConstraintDefs.h"
#include "params/older/uParamsConstraintFactory.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uButtonCaptions.h"
#include "platform/controls/uControlView.h"
#include "platform/host/uHeapTuning.h"
#include "platform/orvanta/uViewComponent.h"
#include "platform/tarvel5/qt/uControlAdapter.h"
#include "refdata/qt/uComparisonGrid.h"
#include "refdata/qt/uRequestGridStyle.h"
#include "refdata/uRequestsRegistration.h"
#include "registers/qt/uBalancePivotTabs.h"
#include "registers/qt/uBalanceTableGrid.h"
#include "registers/uBalancePivotForm.h"
#include "registers/uBalanceTable.h"
#include "registers/uLayerEnums.h"
#include "registers/uLayerRegister.h"
#include "registers/uSummaryLayerControllers.h"
#include "registers/uSupportOutputReportControllers.h"
#include "sync/qt/uClipboardControllers.h"
#include "sync/uExportImportControllers.h"
#include "sync/uLayerEntityControllers.h"
#include "sync/automation/uLayerBufferFactory.h"
#include "sync/qt/uMatchAndPasteController.h"
#include "sync/schemes/uImportControllerGenerator.h"
#include "sync/schemes/uImportSchemeDefs.h"
#include "sync/schemes/uLayerRecordImportControl.h"
#include "sync/uSynchronizationManager.h"
#include "ui/framework/construction/uTreeModelDef.h"
#include "ui/framework/construction/uViewsFactory.h"
#include "ui/framework/uColumnContextMenu.h"
#include "ui/framework/uComponentsPanelsControllers.h"
#include "ui/framework/uComponentsPanelsDefs.h"
#include "ui/framework/uCoolGridControllers.h"
#include "ui/framework/uDocItemTypeDefs.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uPainterControllers.h"
#include "ui/framework/uPictureColumnControllers.h"
#include "ui/framework/uPopupMenuFactory.h"
#include "ui/framework/uToolBars.h"
#include "ui/framework/uUserInterfaceControllers.h"
#include "ui/framework/uUserInterfacesFactory.h"
#include "ui/framework/uViewDefs.h"
#include "ui/framework/wizards/uMasterDlgRegistration.h"
#include "ui/layer/forms/uFieldTreeControllers.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictures.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"
#include "workflow/locks/uLocksRegistration.h"
#include "workflow/rights/uFacialAccRightsControllers.h"
#include "workflow/signatures/uDSignSupport.h"
#include "workflow/states/qt/uStateScreens.h"
#include "workflow/states/uStateControllers.h"
#include "workflow/states/uStateDefs.h"
#include "workflow/states/uStateErrorsControllers.h"
#include "workflow/states/uStateJumpControllers.h"
#include "workflow/states/uStatesWorkflowFactory.h"
#include "workflow/states/uUserLocks.h"
#include "workflow/versions/uVersioningController.h"
#include "workflow/versions/uVersioningRegistration.h"

namespace mv {

namespace {

// Set at the end of the headless stage and never cleared, so that stage completes at most once per
// process.
bool headlessInstalled = false;
// Kept apart from headlessInstalled because a process may get its QApplication after an earlier
// headless start. RegisterNoActionControllerAndMissingScreens reads it too, to decide whether the
// substitute forms are needed.
bool screensInstalled = false;

// The forms engine code asks the object factory for by class name and cannot do without; in a
// headless process each answers that there are no screens.
constexpr const char* kScreenForms[] = {kHandbookFormName, kClsTreeHandbookFormName, kLayerResultViewName,
                                        kSetUserPasswordFormName, kMultiNumericFormName};

// Registers a creator that throws for each name in kScreenForms. Registration itself succeeds, so
// a headless process starts normally and meets EScreensUnavailable only when something asks for
// one of these forms. The lambda copies the pointer to the name, which refers to a constant and
// outlives the loop.
void RegisterUnavailableScreens() {
  ComPtr<IClassRegistrator> registrator = ObjectFactory()->Registrator();
  for (const char* form : kScreenForms)
    registrator->RegisterClass(form, [form](IParamValues*) -> ComPtr<IUnknown> { throw EScreensUnavailable(form); });
}

// Runs after the extension libraries: the screens' forms stand in for no form of theirs.
void RegisterNoActionControllerAndMissingScreens() {
  // The no-action controller is registered with or without screens; only the substitute forms
  // depend on the flag.
  RegisterNoActionController();
  // The flag is read when the slot runs, not when the table is installed. If StartMarvesta has
  // added the screens by then, no throwing creators are registered over the real forms.
  if (!screensInstalled) RegisterUnavailableScreens();
}

// The exchange registers its layer buffers with its synchronization manager.
void RegisterSynchronizationManagerAndBuffers() {
  // The manager has to come first, because the buffer factory registers with it. One slot holds
  // both calls, so their order does not depend on the order in which slots are run.
  RegisterSynchronizationManager();
  RegisterLayerBufferFactory();
}

// The procedures of every subsystem above the engine that needs no screen, by their slots.
const TRegistrationProcedure kHeadlessProcedures[] = {
    {"RegisterLayerVersions", &RegisterLayerVersions},
    {"RegisterLayerHelpersControllers", &RegisterLayerHelpersControllers},
    {"RegisterLayerControllers", &RegisterLayerControllers},
    {"RegisterAttachedFilesControllers", &RegisterAttachedFilesControllers},
    {"RegisterStateDefs", &RegisterStateDefs},
    {"RegisterStatesWorkflowFactory", &RegisterStatesWorkflowFactory},
    {"RegisterRegistryExchangeControllers", &RegisterRegistryExchangeControllers},
    {"RegisterGroupDataAndSaveController", &RegisterGroupDataAndSaveController},
    {"RegisterViewDef", &RegisterViewDef},
    {"RegisterDocItemTypeDef", &RegisterDocItemTypeDef},
    {"RegisterModificationControllers", &RegisterModificationControllers},
    {"RegisterTruncTableControllers", &RegisterTruncTableControllers},
    {"RegisterTruncBalanceTable", &RegisterTruncBalanceTable},
    {"RegisterPainterControllers", &RegisterPainterControllers},
    {"RegisterLocks", &RegisterLocks},
    {"RegisterModificationEntityLists", &RegisterModificationEntityLists},
    {"RegisterModificationOperationControllers", &RegisterModificationOperationControllers},
    {"RegisterTreeModelDef", &RegisterTreeModelDef},
    {"RegisterParamsConstraintFactory", &RegisterParamsConstraintFactory},
    {"RegisterParamsConstraintDefs", &RegisterParamsConstraintDefs},
    {"RegisterComponentsPanels", &RegisterComponentsPanels},
    {"RegisterConstraintParamsDefs", &RegisterConstraintParamsDefs},
    {"RegisterConstraintParamsControllers", &RegisterConstraintParamsControllers},
    {"RegisterFacialAccRights", &RegisterFacialAccRights},
    {"RegisterFilterByDetailControllers", &RegisterFilterByDetailControllers},
    {"RegisterSynchronizationManager", &RegisterSynchronizationManagerAndBuffers},
    {"RegisterSynchronizationControllers", &RegisterSynchronizationControllers},
    {"RegisterLayerEntityControllers", &RegisterLayerEntityControllers},
    {"RegisterNoActionController", &RegisterNoActionControllerAndMissingScreens},
    {"RegisterStateControllers", &RegisterStateControllers},
    {"RegisterStateJumpControllers", &RegisterStateJumpControllers},
    {"RegisterVersioningControllers", &RegisterVersioningControllers},
    {"RegisterStateErrorsControllers", &RegisterStateErrorsControllers},
    {"RegisterUserLocks", &RegisterUserLocks},
    {"RegisterSupportOutputReportControllers", &RegisterSupportOutputReportControllers},
    {"RegisterLayerEnumsFactory", &RegisterLayerEnumsFactory},
    {"RegisterSummaryLayers", &RegisterSummaryLayers},
    {"RegisterBalancePivotFormControllers", &RegisterBalancePivotFormControllers},
    {"RegisterBalanceTableControllers", &RegisterBalanceTableControllers},
    {"RegisterLayersInterfaceControllers", &RegisterLayersInterfaceControllers},
    {"RegisterNormativeReferenceControllers", &RegisterNormativeReferenceControllers},
    {"RegisterIDEControllers", &RegisterIDEControllers},
    {"RegisterDeveloperInterfaceControllers", &RegisterDeveloperInterfaceControllers},
    {"RegisterDSignControllers", &RegisterDSignControllers},
    {"RegisterImportDefs", &RegisterImportDefs},
    {"RegisterImportControllers", &RegisterImportControllers},
    {"RegisterLayerRecordImportControl", &RegisterLayerRecordImportControl},
};

// Hands over each entry's name and function pointer without calling the procedure. For a name
// present in both tables, StartMarvesta passes the headless entry first and the screen entry
// second, so the screen variant is the last one set.
void SetProcedures(std::span<const TRegistrationProcedure> procedures) {
  for (const TRegistrationProcedure& procedure : procedures) SetRegistrationProcedure(procedure.name, procedure.run);
}

// The older parameter panel's rows and the exchange's paste with matching sit on the layer screens.
void RegisterLayerViewsWithParamsPanel() {
  // RegisterLayerViews has no entry in the headless table, so without screens neither the layer
  // views nor the two controller groups that build on them are set up by this file.
  RegisterLayerViews();
  RegisterParamsPanelUiControllers();
  RegisterMatchAndPasteController();
}

// The amendments table's controllers with those of its grouped grid and its dialogs.
void RegisterTruncTableControllersWithGrid() {
  // This wrapper is set under the same slot name as the plain RegisterTruncTableControllers and
  // therefore calls it itself, before the grid, dialog, form, limits panel and indexing parts.
  // Leaving that call out would drop the controllers that a headless process has. A new screen
  // part of the amendments table belongs here, and one that works without screens belongs in
  // RegisterTruncTableControllers.
  RegisterTruncTableControllers();
  RegisterTruncTableGridControllers();
  RegisterTruncTableDialogs();
  RegisterTruncTableFormControllers();
  RegisterTruncTableLimitsPanel();
  RegisterTruncTableIndexingDialog();
}

// The change requests' controllers with those of a handbook's grid inside a request.
void RegisterNormativeReferenceControllersWithGrid() {
  // Shares its slot name with the headless procedure, so it repeats that call and then adds the
  // two grid controller groups.
  RegisterNormativeReferenceControllers();
  RegisterRequestGridControllers();
  RegisterComparisonGridControllers();
}

// The backup copies' controllers with the colouring of their differences in grids.
void RegisterDeveloperInterfaceControllersWithGrid() {
  // The headless part comes first here too; only the cell colouring is extra, since it has no use
  // without a grid.
  RegisterDeveloperInterfaceControllers();
  RegisterBackupCellDrawController();
}

// The exchange's controllers with those of the clipboard, which needs the screens' application.
void RegisterSynchronizationControllersWithClipboard() {
  // The headless table names RegisterSynchronizationControllers directly, which keeps the
  // clipboard controllers out of a process that has no QApplication.
  RegisterSynchronizationControllers();
  RegisterClipboardControllers();
}

// A view's "Компонент" for scripts: the adapter of the control it wraps.
ComPtr<IDispatch> ControlAdapterOfView(IView& view) {
  // Two cases give an empty result instead of an error: a view that does not answer IViewControl,
  // and one that answers it but has no control at the moment. Only a real control reaches
  // GetControlAdapter, together with the project server.
  auto wrapped = QueryAs<IViewControl>(&view);
  TControl* control = wrapped ? wrapped->GetControl() : nullptr;
  return control ? GetControlAdapter(GetProjectServer().Get(), control, 0) : ComPtr<IDispatch>();
}

// The screens' registration procedures, by their slots.
const TRegistrationProcedure kScreenProcedures[] = {
    {"RegisterViewDef", &RegisterViewDefWithViews},
    {"RegisterLayerViews", &RegisterLayerViewsWithParamsPanel},
    {"RegisterLayerLayouts", &RegisterLayerLayouts},
    {"RegisterUserInterfacesDef", &RegisterUserInterfacesDef},
    {"RegisterUserInterfacesStd", &RegisterUserInterfacesStd},
    {"RegisterMenuDef", &RegisterMenuDef},
    {"RegisterCoolGridControllers", &RegisterCoolGridControllers},
    {"RegisterPictureColumns", &RegisterPictureColumns},
    {"RegisterColCtxtMenu", &RegisterColCtxtMenu},
    {"RegisterPicturesListFactory", &RegisterPicturesListFactory},
    {"RegisterToolBarDef", &RegisterToolBarDef},
    {"RegisterComponentsPanels", &RegisterComponentsPanelsOnScreen},
    {"RegisterAutoGroupOnGrid", &RegisterAutoGroupOnGrid},
    {"RegisterSidePictures", &RegisterSidePictures},
    {"RegisterMasterDlg", &RegisterMasterDlg},
    {"RegisterLayersInterfaceControllers", &RegisterLayersInterfaceControllersWithScreens},
    {"RegisterIDEControllers", &RegisterIDEControllersWithScreens},
    {"RegisterSynchronizationControllers", &RegisterSynchronizationControllersWithClipboard},
    {"RegisterTruncTableControllers", &RegisterTruncTableControllersWithGrid},
    {"RegisterTruncBalanceTable", &RegisterTruncBalanceTableWithGrid},
    {"RegisterNormativeReferenceControllers", &RegisterNormativeReferenceControllersWithGrid},
    {"RegisterDeveloperInterfaceControllers", &RegisterDeveloperInterfaceControllersWithGrid},
    {"RegisterBalancePivotFormControllers", &RegisterBalancePivotFormControllersWithTabs},
    {"RegisterBalanceTableControllers", &RegisterBalanceTableControllersWithGrid},
};

// Runs once, from StartMarvesta, after a QApplication has been found and after the headless table
// is set. That order matters for the slot names shared by both tables.
void InstallScreensSet() {
  SetProcedures(kScreenProcedures);
  // This hook and the next are given as function pointers, so nothing is registered or created at
  // this point; the field tree controllers and the component adapters are made when their owners
  // call back.
  SetFieldTreeControllersRegistration(&RegisterFieldTreeControllers);
  SetViewComponentMaker(&ControlAdapterOfView);
  InstallConstraintParamsScreenControllers();
  InstallStateScreens();
  InstallViewWaferWindow();
}

}  // namespace

// Derives from EClassNotSupported, so code that already handles an unsupported class also handles
// a missing screen. The form name is passed both as the class name and inside the message shown to
// the user.
EScreensUnavailable::EScreensUnavailable(const std::string& form)
    : EClassNotSupported(form, "Форма \"" + form + "\" недоступна: экранные формы не запущены (у процесса нет QApplication)") {}

// Can be called any number of times, from a process with or without screens. Suppose the first
// call comes before a QApplication exists: the headless stage runs and the function returns. A
// second call after its creation skips that stage, installs the screens and goes on to the button
// captions. A third call skips both stages and reaches only the captions.
void StartMarvesta() {
  // Function-local, so it is initialised on the first call, and held until return. A second thread
  // calling meanwhile waits and then finds the stages done. The mutex is not recursive, so nothing
  // called from here may call StartMarvesta again on the same thread.
  static std::mutex starting;
  const std::lock_guard lock(starting);
  if (!headlessInstalled) {
    // Heap tuning comes before the slots are filled, so it is in effect for the allocations that
    // follow.
    TuneHeapForManySmallObjects();
    SetProcedures(kHeadlessProcedures);
    // A name that is no layer alias may be an accounting register's.
    SetLayerKindMaker(&CreateLayerRegisterByAlias);
    // Set last: if a step above throws, the flag stays false and the next call repeats the whole
    // stage.
    headlessInstalled = true;
  }
  // The cast gives null both when there is no application object and when there is only a plain
  // QCoreApplication, as in a console or service process. Either way the process stays headless,
  // and a later call can still add the screens.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (!screensInstalled) {
    // As in the headless stage, the flag follows the work, so an exception leaves the screen stage
    // to be tried again.
    InstallScreensSet();
    screensInstalled = true;
  }
  // Once per application (a process may make its QApplication again), from its own thread.
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) InstallButtonCaptions();
}

// Tells whether a slot name occurs in the screen table, by exact comparison. It looks at the table
// and not at screensInstalled, so the answer is the same in a headless process. A name found in
// both tables counts as a screen registration: "RegisterViewDef" gives true, while
// "RegisterLocks", which only the headless table has, gives false.
bool IsScreenRegistration(std::string_view name) {
  for (const TRegistrationProcedure& procedure : kScreenProcedures)
    if (name == procedure.name) return true;
  // Unknown names end here as well, so false does not prove that a slot of that name exists.
  return false;
}

}  // namespace mv
