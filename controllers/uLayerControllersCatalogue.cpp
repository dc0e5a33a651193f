/*
 * Binds controller names to the functions that make them and registers the results with the
 * controllers factory. The table is constant data holding function pointers, so no controller
 * exists until RegisterLayerControllers walks it and calls each row's create. That walk chooses
 * between a shared instance and a prototype by the row's cloned flag, then registers the layer
 * rights provider and fills the standard connections, in that order. To add a controller, include
 * its header and add a row. A class with a default constructor uses Make, while one needing an
 * argument needs a maker of its own, as MakeDereference shows.
 */
#include "controllers/uLayerControllersCatalogue.h"

#include <array>

#include "controllers/uApplyExtensionsToLayerController.h"
#include "controllers/uCalcFormulaCalcField.h"
#include "controllers/uCalcFormulaInLayers.h"
#include "controllers/uStandardLayerConnections.h"
#include "controllers/uCalcHandbookController.h"
#include "controllers/uCheckConstrainController.h"
#include "controllers/uCheckDateControllers.h"
#include "controllers/uCheckHandbookValue.h"
#include "controllers/uCheckOperationRights.h"
#include "controllers/uCheckUniqueOnAttributs.h"
#include "controllers/uCompileControllerCondition.h"
#include "controllers/uConvertLayerParamsToConditionWithNull.h"
#include "controllers/uDocumentLinksControllers.h"
#include "controllers/uEnableCascadeUpdates.h"
#include "controllers/uFillNullKeysInDetailFromCaption.h"
#include "controllers/uFindDocumentsCaptions.h"
#include "controllers/uFindLinksOnDocument.h"
#include "controllers/uGenPositionKey.h"
#include "controllers/uHandbookFormShower.h"
#include "controllers/uInitLayerRecordController.h"
#include "controllers/uJoinedLayersControllers.h"
#include "controllers/uLayerCalcClsLevelController.h"
#include "controllers/uLayerCalcSourcesControllers.h"
#include "controllers/uLayerCheckRecordForFilterOnPost.h"
#include "controllers/uLayerDataSetters.h"
#include "controllers/uLayerDereferenceController.h"
#include "controllers/uLayerDescriptionBuildQueryController.h"
#include "controllers/uLayerDescriptionSetters.h"
#include "controllers/uLayerEditLock.h"
#include "controllers/uLayerFilterController.h"
#include "controllers/uLayerHandbookHandlerControllers.h"
#include "controllers/uLayerLinkedFieldSetSourceFilter.h"
#include "controllers/uLayerRegisterControllers.h"
#include "controllers/uLayerRightSystemInfoProvider.h"
#include "controllers/uLayerRights.h"
#include "controllers/uLayerSortByDependencyController.h"
#include "controllers/uLayerUtilityControllers.h"
#include "controllers/uNewRecordSetters.h"
#include "controllers/uReportPanelContext.h"
#include "controllers/uRunCheckDataController.h"
#include "controllers/uSetLastNumberInLayer.h"
#include "controllers/uSetUserPassword.h"
#include "controllers/uSmallUtilityControllers.h"
#include "controllers/uTotalsControllers.h"
#include "engine/fields/uLayerCalculateController.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Gives every default-constructible controller a maker of the same signature, so that its address
// fits the row's create pointer. A class without a default constructor fails to compile here, at
// the row that names it, rather than at run time.
template <class T>
ComPtr<IController> Make() {
  // Each call makes a new object. Sharing comes from the factory holding the one instance
  // registered, not from this function.
  return MakeCom<T>();
}

// The flag is a template argument because create is a plain function pointer taking no parameters
// and has nowhere to carry a value. Each flag value yields a separate function with its own
// address, so the two dereference rows can name the same class and still get different behaviour.
template <bool refreshCache>
ComPtr<IController> MakeDereference() {
  // The setting is fixed when the object is made. The two rows therefore register two objects: the
  // one made with false leaves handbooks alone, and the one made with true releases them before
  // filling.
  return MakeCom<TLayerDereferenceController>(refreshCache);
}

// Row order is registration order; later rows of the same name would replace earlier ones.
constexpr std::array kCatalogue{
    TLayerControllerRow{"Платформа.Слои.СброситьКэш", &Make<TLayerManagerCacheThrowDownController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВычислитьФормулы", &Make<TLayerCalculateController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки", &MakeDereference<false>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовкиСОбновлениемКэша",
                        &MakeDereference<true>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик", &Make<TLayerScriptController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям",
                        &Make<TLayerFilterController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов",
                        &Make<TLayerCalcClsLevelController>},
    TLayerControllerRow{"Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника",
                        &Make<TCalcHandbookController>},
    TLayerControllerRow{kCalcFormulaInLayersController, &Make<TCalcFormulaInLayers>, true},
    TLayerControllerRow{"Платформа.Слои.ВычислитьФормулуВиртуальногоПоля", &Make<TCalcFormulaCalcField>},
    TLayerControllerRow{"Платформа.Слои.СгруппироватьПоКлючам", &Make<TLayerInnerGroupDataController>},
    TLayerControllerRow{kInitLayerRecordController, &Make<TInitLayerRecordController>},
    TLayerControllerRow{"Платформа.Слои.ДобавитьПараметрыВКонтекстСлоя", &Make<TAddContextParamsController>},
    TLayerControllerRow{"Платформа.Слои.СоздатьСлой", &Make<TLayerConstructorController>},
    TLayerControllerRow{"Платформа.Слои.ПроверитьТекущуюЗаписьПоФильтру", &Make<TLayerCheckRecordForFilterOnPost>},
    TLayerControllerRow{"Платформа.Слои.РасчетИтогов.ВычислитьСтрокиИтогов", &Make<TCalcTotalsByLayer>},
    TLayerControllerRow{"Платформа.Слои.РасчетИтогов.ОбновитьСтрокиИтоговНаИзменениеЗаписи",
                        &Make<TRecalcTotalsByLayerOnPost>},
    TLayerControllerRow{"Платформа.Слои.РасчетИтогов.ПодготовитьСлойИтогов", &Make<TPrepareTotalsLayer>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьАлиасыСлоевИсточников", &Make<TGetDependenciesForLayer>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьДанныеИсточников", &Make<TGetLayerCalcSources>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьАлгоритмВычисленияСлоя", &Make<TGetLayerCalcSolveInfo>},
    TLayerControllerRow{"Платформа.Слои.ПреобразоватьПараметрыОграниченийВФильтр",
                        &Make<TConvertLayerParamsToConditionWithNull>},
    TLayerControllerRow{"Платформа.Слои.Детализации.ЗаполнитьПустыеЗначенияИзЗаголовка",
                        &Make<TFillNullKeysInDetailFromCaption>},
    TLayerControllerRow{"Платформа.Слои.Права.РазрешитьРедактирование", &Make<TIsBlockedLayer>},
    TLayerControllerRow{"Платформа.Слои.Права.ПодключитьРазрешениеРедактирования", &Make<TAddLockRightToLayer>},
    TLayerControllerRow{"Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", &Make<TGenerateRightParams>},
    TLayerControllerRow{"Платформа.Слои.Права.ПроверитьПраваГруппНаОперации", &Make<TCheckOperationRights>},
    TLayerControllerRow{"Платформа.Слои.УстановитьФильтрИсточникаДляСправочника",
                        &Make<TLayerLinkedFieldSetSourceFilter>},
    TLayerControllerRow{"Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя", &Make<TSetLastNumberInLayer>},
    TLayerControllerRow{"Платформа.Слои.ПересчитатьВычислимыеПоля", &Make<TLayerRecalcFieldsController>},
    TLayerControllerRow{"Платформа.Слои.ПодключитьАспектКДетализацииПоИмени", &Make<TConnectAspectToLayerDetail>},
    TLayerControllerRow{"Платформа.Слои.УдалитьДетализацииИзОписанияСлоя", &Make<TDeleteDetailsFromLayerDescription>},
    TLayerControllerRow{"Платформа.Слои.ЗадатьОписаниеПоля", &Make<TSetFieldDescrForLayerField>},
    TLayerControllerRow{"Платформа.Слои.ЗадатьОписаниеСлоя", &Make<TSetLayerDescr>},
    TLayerControllerRow{"Платформа.Слои.ЗаменитьСлойДетализацииВОписанииСлоя",
                        &Make<TReplaceDetailInCaptionDescription>},
    TLayerControllerRow{"Платформа.Слои.ЛинкиКДокументу.НайтиЛинки", &Make<TFindLinksOnDocument>},
    TLayerControllerRow{"Платформа.Слои.ЛинкиКДокументу.ЗаписатьЛинкиВСлой", &Make<TFillLinksInLayer>},
    TLayerControllerRow{"Платформа.Слои.ЛинкиКДокументу.ПоказМодальногоОкна", &Make<TShowLinksModalController>},
    TLayerControllerRow{"Платформа.Слои.ЛинкиКДокументу.НайтиЗаголовкиДокументов", &Make<TFindDocumentsCaptions>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьСписокПолейОграниченияДетализации",
                        &Make<TGetLinkedFieldsByDetailFieldName>},
    TLayerControllerRow{"Платформа.ПоказатьСправочникМодально", &Make<THandbookFormShower>},
    TLayerControllerRow{"Платформа.Слои.Права.ПолучитьОграниченияПоПравам", &Make<TGetConditionsByRights>},
    TLayerControllerRow{"Платформа.Слои.ОбновитьДанныеСправочника", &Make<TRefreshLayerHBO>},
    TLayerControllerRow{"Платформа.Слои.ПолучитьСлойСправочника", &Make<TGetSourceLayerHBO>},
    TLayerControllerRow{"Платформа.Слои.ВыполнитьКонтрольСсылочнойЦелостности", &Make<TCheckConstrainController>},
    TLayerControllerRow{"Платформа.Слои.ПроставитьДатуСозданияВНовойЗаписи", &Make<TSetCreateDateInNewRecord>},
    TLayerControllerRow{"Платформа.УстановитьФильтрСлояПоОграничению", &Make<TSetLayerFilterByCondition>},
    TLayerControllerRow{"Платформа.Слои.МногострочныеСлои.ЗапретитьВычисления", &Make<TLayerFixedLineLockCalcController>},
    TLayerControllerRow{kCheckHandbookValueName, &Make<TCheckHandbookValueController>},
    TLayerControllerRow{"Платформа.Слои.ПодключитьКонтроллерПроверкиАктуальностиЗначения",
                        &Make<TConnectCheckHBValueController>},
    TLayerControllerRow{"Платформа.Слои.ПроверитьДатуОткрытияИлиЗакрытия", &Make<TCheckDateOpenCloseController>},
    TLayerControllerRow{"Платформа.Слои.ПроверитьДатуНаВхождениеВДиапазон", &Make<TCheckDateInIntervalController>},
    TLayerControllerRow{"Платформа.Слои.ПроверкаУникальностиЗаписиПоАтрибутам", &Make<TCheckUniqueOnAttributs>},
    TLayerControllerRow{"Платформа.Слои.ВыполнитьКонтрольныеСоотношения", &Make<TRunCheckDataController>},
    TLayerControllerRow{"Платформа.Слои.ПостроитьЗапросОписанияСлоев", &Make<TLayerDescriptionBuildQueryController>},
    TLayerControllerRow{"Платформа.Слои.СортировкаСлоевПоЗависимостям", &Make<TLayerSortByDependencyController>},
    TLayerControllerRow{"Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою", &Make<TApplyExtensionsToLayerController>},
    TLayerControllerRow{"Платформа.Слои.ДобавитьСлойВОбъединенные", &Make<TAddLayerToJoinedController>},
    TLayerControllerRow{"Платформа.Слои.УдалитьСлойИзОбъединенных", &Make<TRemoveLayerFromJoinedController>},
    TLayerControllerRow{"Платформа.Слои.СохранениеОбъединенныхСлоев", &Make<TCommitJoinedLayersController>},
    TLayerControllerRow{"Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета", &Make<TGetCustomConditionFromSPLayer>},
    TLayerControllerRow{"Платформа.Системные.СкомпилироватьУсловиеВызова", &Make<TCompileControllerCondition>},
    TLayerControllerRow{"Платформа.ПолучитьЗначениеИзРеестра", &Make<TGetRegistryValue>},
    TLayerControllerRow{"Платформа.ВызватьОшибку", &Make<TThrowExceptionController>},
    TLayerControllerRow{"Платформа.Слои.КаскадноеОбновление_Включить", &Make<TEnableCascadeUpdates>},
    TLayerControllerRow{"Платформа.Слои.Регистры.ИмпортДанных", &Make<TLayerRegisterImportData>},
    TLayerControllerRow{"Платформа.Слои.Регистры.ПересчитатьИндексы", &Make<TLayerRegisterRecalcIndexes>},
    TLayerControllerRow{"Платформа.Слои.Регистры.СвернутьРегистр", &Make<TLayerRegisterCollapse>},
    TLayerControllerRow{"Платформа.ЗадатьПарольПользователю", &Make<TSetUserPassword>},
    TLayerControllerRow{"Платформа.ГенерироватьПозиционныйКод", &Make<TGenPositionKey>},
    TLayerControllerRow{"Платформа.ЗадатьСимволыПоля", &Make<TSetFieldValidChars>},
    TLayerControllerRow{"РеестрПоправок.ПоправкиКЗакону.ЗаполнитьСистемныеПоляНовойОперации",
                        &Make<TFillSystemFieldsForNewOper>},
};

}  // namespace

// The span points into the constant table, which has static storage, so callers may keep it for
// the life of the process. Reading it creates no controller, and it can be called before
// registration.
std::span<const TLayerControllerRow> LayerControllerCatalogue() { return kCatalogue; }

// Not written to be repeated: a second call would make a new object for each row and register it
// under the same name again. There is no rollback either. If a constructor or a registration
// raises midway, the rows before it stay registered, the rows after it are absent, and neither of
// the two closing steps runs.
void RegisterLayerControllers() {
  // One registrator is obtained up front and used for the whole walk, so the controllers factory
  // must already exist at this point.
  auto registrator = ControllersFactory()->Registrator();
  // Controllers are made one at a time, each registered before the next is constructed. A
  // constructor could therefore look up names from earlier rows but not from later ones, which is
  // a reason to keep the order when editing the table.
  for (const TLayerControllerRow& row : kCatalogue) {
    // In this table only the row of kCalcFormulaInLayersController sets the flag, and the others
    // take the default false. An instance registered the other way is one object behind its name,
    // so anything kept in its fields is seen by every layer that uses it. A controller that must
    // hold settings for a single user belongs in a cloned row.
    if (row.cloned)
      registrator->RegisterPrototype(row.name, row.create());
    else
      registrator->RegisterInstance(row.name, row.create());
  }
  // Comes after the walk, so when the rights service is absent and this raises, the controllers
  // can already be found by name, but the standard connections below are not filled.
  RegisterLayerRightSystemInfoProvider();
  // Runs last, when every name in the table is already registered, so a connection that refers to
  // one of these controllers by name can be resolved.
  FillStandardLayerConnections();
}

}  // namespace mv
