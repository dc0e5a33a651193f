/*
 * Binds text names to the controllers of the change requests, so that other code can reach them by
 * name without knowing their classes. Most are created here and registered as ready instances,
 * which means that callers of one name share one object. The controller that discards changes is
 * registered as a creating function instead, because it is built around the layer and cascade flag
 * of a particular call. At the end a shared parameter collection goes into the general object
 * factory, separate from the controllers. The names are the contract: changing one breaks whoever
 * looks it up.
 */
#include "refdata/uRequestsRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uHistoryControllers.h"
#include "refdata/history/uNaturalKeyRewrite.h"
#include "refdata/uApplyRequests.h"
#include "refdata/uComparisonLayer.h"
#include "refdata/uDiscardRequestChanges.h"
#include "refdata/uEventedParamValues.h"
#include "refdata/uHandbookBeforeOpen.h"
#include "refdata/uLoadRequestChanges.h"
#include "refdata/uRequestContextUpgrade.h"
#include "refdata/uRefreshCurrentDetail.h"
#include "refdata/uRequestLocks.h"
#include "refdata/uRequestMaintenance.h"
#include "refdata/uRequestRecordStatus.h"
#include "refdata/uRequestUtilityControllers.h"
#include "refdata/uRequestViewControllers.h"

namespace mv {

// The controllers are constructed as their lines run, so their constructors execute during
// registration. Nothing is caught here: if one line throws, the names above it are already
// registered and those below it are not.
void RegisterNormativeReferenceControllers() {
  ComPtr<IClassRegistrator> controllers = ControllersFactory()->Registrator();
  // Name 2 is a second instance under a platform-wide name, so that layers outside the requests
  // pass versions the same way.
  controllers->RegisterInstance("НСИ.Заявки.ПередатьОграничениеПоВерсии", MakeCom<TSendLayerVersionToDetailLayer>());
  controllers->RegisterInstance("Платформа.ПередатьОграничениеПоВерсии", MakeCom<TSendLayerVersionToDetailLayer>());
  controllers->RegisterInstance("НСИ.Заявки.ПередатьОграничениеПоЛицевомуСчету", MakeCom<TSendLayerFacialCLSToDetailLayer>());
  // Paired like the version names above: the same class under both names, but two separate
  // objects.
  controllers->RegisterInstance("Платформа.ПередатьОграничениеПоЛицевомуСчету", MakeCom<TSendLayerFacialCLSToDetailLayer>());
  controllers->RegisterInstance("НСИ.Заявки.ОбновитьСтатусыЗаписей", MakeCom<TUpdateRecordStatusController>());
  controllers->RegisterInstance("НСИ.Заявки.ЗагрузитьИзмененияСправочника", MakeCom<TLoadModifedHandBook>());
  controllers->RegisterInstance("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя",
                                MakeCom<TBeforeOpenLayerHandBookController>());
  controllers->RegisterInstance("НСИ.Заявки.ПередатьОграничениеПоПравам", MakeCom<TSendLayerUserRightToDetailLayer>());
  // This pair can be shared freely between callers, since the class has no fields and works on the
  // context it is given.
  controllers->RegisterInstance("Платформа.ПередатьОграничениеПоПравам", MakeCom<TSendLayerUserRightToDetailLayer>());
  controllers->RegisterInstance("НСИ.Заявки.УничтожитьОбъектВКэше", MakeCom<TNCIDestroyObjectInCacheController>());
  controllers->RegisterInstance("НСИ.Заявки.ОтключитьФильтрациюFUID", MakeCom<TNCIDisableFUIDFilter>());
  // One instance serves all layers: the layer arrives in the parameters of each call, and the
  // change rows are found from it anew.
  controllers->RegisterInstance("НСИ.Заявки.ЗаполнитьСистемныеПоля", MakeCom<TUpdateSystemFieldController>());
  controllers->RegisterInstance("НСИ.Заявки.ОбновитьТекущуюДеталь", MakeCom<TNCIRefreshCurrentDetail>());
  controllers->RegisterInstance("НСИ.Заявки.ВыбратьСвязьДляДетализации", MakeCom<TSelectLayerView>());
  // This name leads to the subclass, which returns the administrator's links. Exchanging the two
  // classes would still open the right kind of view, but with the links meant for the other
  // audience.
  controllers->RegisterInstance("НСИ.Заявки.Администратор.ВыбратьСвязьДляДетализации",
                                MakeCom<TAdministrationSelectLayerView>());
  controllers->RegisterInstance("НСИ.Заявки.Администратор.ПринятьЗаявки", MakeCom<TApplayRequests>());
  // Must run before a comparison that relies on its outputs, as it is what opens the header layer
  // and settles the common alias and version.
  controllers->RegisterInstance("НСИ.Заявки.Администратор.ОпределитьВыделенныеЗаявки", MakeCom<TRequestBuilder>());
  controllers->RegisterInstance("НСИ.Заявки.Администратор.СформироватьДеревоИзменений",
                                MakeCom<TBuidLayerWithModifedLayers>());
  controllers->RegisterInstance("НСИ.Заявки.ФильтрацияЗаписей", MakeCom<TUpdateFilterRecords>());
  // A discarder works on the level it is made for ("Слой"), with its details when "Каскадно".
  controllers->RegisterClass("НСИ.Заявки.ОтменитьИзмененияТекущейЗаписи", [](IParamValues* params) -> ComPtr<IUnknown> {
    // The parameters may be null or lack either key; the discarder is then made with a null stub
    // and without cascading.
    ComPtr<ILayer> layer = params && params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
    const bool cascade = params && params->HasValue("Каскадно") && params->Get_Value("Каскадно").AsBoolOr(false);
    // Each creation gives a new object, so the stub and flag of one call never reach another. The
    // object is first held as IController, which fixes the interface through which it is converted
    // to the returned IUnknown.
    return ComPtr<IController>(MakeCom<TLayerDiscardUpdates>(layer ? layer->GetLayerStub() : nullptr, cascade));
  });
  controllers->RegisterInstance("НСИ.Заявки.ПроставитьКонтекстЗаголовкаИВерсию", MakeCom<TNCIUpdate20140909>());
  // This name and several below come from constants, so code that uses the same constant follows a
  // rename without further edits.
  controllers->RegisterInstance(kHistoryInitController, MakeCom<TNCICreateInPlaceDetailController>());
  controllers->RegisterInstance(kHistoryOpenController, MakeCom<TNCIOpenInPlaceDetailController>());
  // "НСИ.История.ОпределитьЦветаЗаписей" hooks grids: registered with the grid controllers.
  controllers->RegisterInstance(kHistorySaveBlocker, MakeCom<TNCIBlockDetailUpdateSave>());
  controllers->RegisterInstance("НСИ.История.БлокировкаИзмененияВИстории", MakeCom<TNCILockHistoryInPlace>());
  controllers->RegisterInstance("НСИ.История.ДобавитьБлокировкуИстории", MakeCom<TNCIAddLockForInPlaceHistory>());
  controllers->RegisterInstance("НСИ.История.ПередатьПараметры", MakeCom<TNCIHistoryAssignParams>());
  // The last entry for this registrator; the collection that follows has to be looked up in the
  // object factory, not among the controllers.
  controllers->RegisterInstance(kUpdateNaturalKeyController, MakeCom<TNCIUpdateNaturalKey>());
  // One collection for the whole process: everyone who fetches it shares its values and events.
  ObjectFactory()->Registrator()->RegisterInstance(
      kSharedEventedParamsName, ComPtr<IUnknown>(static_cast<IParamValues*>(MakeCom<TEventedParamValues>().Get())));
}

}  // namespace mv
