/*
 * Supplies the icons and the show-or-skip decision for a screen that lists document errors. The
 * controllers exchange everything through named parameters and keep no state between calls. One
 * maps the current error record to an icon and hint, one connects the icon set to the errors layer
 * and leaves the connection in a cache, and one opens the screen through another controller when a
 * document has errors. The first two depend on the caller's layer, and the first also on the
 * record it stands on.
 */
#include "workflow/states/uStateErrorsControllers.h"

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

namespace {

constexpr const char* kErrorsPictureBind = "Платформа.Состояния.Ошибки.АспектыБоковыеКартинкиВнутренний";

// Stops at the first context with an entry and does not look at levels. An entry that is not a
// document context raises instead of being skipped.
bool AnyContextHasErrors(IList& contexts) {
  for (int32_t i = 0; i < contexts.Size(); ++i) {
    auto context = SupportsOrRaise<IDocContext>(contexts.Get(i).Get(), "IDocContext");
    if (context->Get_Errors()->Size() > 0) return true;
  }
  return false;
}

}  // namespace

void TGetImageIndexControllerForItfErrors::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "БоковыеКартинки"});
  TStaticSet* data = SupportsOrRaise<ILayer>(params->Get_AsItf("Слой").Get(), "ILayer")->GetData();
  // All early exits leave "Индекс" and "Хинт" unset, so the caller must be ready to find no
  // answer.
  if (!data || data->RecordCount() == 0) return;
  TField* level = data->FindField("УровеньОшибки");
  if (!level || level->IsNull()) return;
  // Levels 0 and 1 share picture index 1 and differ only in the hint; level 2 takes index 0.
  switch (level->AsInteger()) {
    case 0:
      params->Set_Value("Индекс", Variant(int32_t{1}));
      params->Set_Value("Хинт", Variant(std::string("Системная ошибка")));
      break;
    case 1:
      params->Set_Value("Индекс", Variant(int32_t{1}));
      params->Set_Value("Хинт", Variant(std::string("Ошибка")));
      break;
    case 2:
      params->Set_Value("Индекс", Variant(int32_t{0}));
      params->Set_Value("Хинт", Variant(std::string("Предупреждение")));
      break;
    default:
      break;
  }
}

void TGetSidePictureForItfErrors::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаБоковыхКартинок", "Кэш", "Слой"});
  // The scheme reads its pictures as named properties, so no screen type is needed here.
  auto schema = SupportsOrRaise<IObjectPropsAccessor>(params->Get_AsItf("СхемаБоковыхКартинок").Get(), "ISidePicturesSchema");
  auto cache = SupportsOrRaise<IObjectCache>(params->Get_AsItf("Кэш").Get(), "IObjectCache");
  auto layer = SupportsOrRaise<IObject>(params->Get_AsItf("Слой").Get(), "ILayer");
  const Variant picture = schema->GetPropValue("Контроль");
  ComPtr<IObjectsBindDef> definition = FindBindDef(kErrorsPictureBind);
  // A missing definition is reported by name here, before a bind is created from it.
  if (!definition) throw EBaseException(ClassName(), std::string("Не удалось найти связь ") + kErrorsPictureBind, "Perform");
  ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
  // The cache's reference keeps the bind alive after this method returns; the local pointer alone
  // would release it and the pictures would lose their connection.
  cache->Put("SidePicturesBind", Variant(bind), true);
  // A scheme without the picture gives an empty model, and the connection is still attempted. Both
  // ends are set before Connect.
  bind->Set_Obj("Модель", picture.IsNullOrEmpty() ? ComPtr<IObject>() : QueryAs<IObject>(picture.AsUnknown()));
  bind->Set_Obj("Объект", layer);
  if (!bind->Connect()) throw EBaseException(ClassName(), "не могу создать связь", "Perform");
}

void TCheckCreateAndShowItfErrors::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяИнтерфейса", "Документы", "ИмяФормы"});
  auto contexts = SupportsOrRaise<IList>(params->Get_AsItf("Документы").Get(), "IList");
  // Leaving here keeps "Результат" unanswered, which a caller can tell from an answer of false.
  if (!AnyContextHasErrors(*contexts)) return;
  // The called controller works on a copy, so of all it writes only "Результат" is carried back,
  // and in another form.
  ComPtr<IParamValues> copy = CloneParams(params);
  CreateController(kShowErrorsInterfaceController)->Execute(copy.Get());
  if (!copy->HasValue("Результат")) return;
  const Variant answer = copy->Get_Value("Результат");
  // A number becomes a boolean: 2 gives false, 1 gives true, and an answer that is null or empty
  // counts as true.
  params->Set_Value("Результат", Variant(answer.IsNullOrEmpty() || answer.AsInt32() != 2));
}

void RegisterStateErrorsControllers() {
  // One instance per name serves all calls, which works because the classes have no fields.
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance("Платформа.Состояния.Ошибки.ПолучитьИндексКартинки", MakeCom<TGetImageIndexControllerForItfErrors>());
  controllers->RegisterInstance("Платформа.Состояния.Ошибки.ПолучитьКоллекциюБоковыхКартинок", MakeCom<TGetSidePictureForItfErrors>());
  controllers->RegisterInstance("Платформа.Состояния.Ошибки.НеобходимоСоздатьИПоказатьИнтерфейсОшибок",
                                MakeCom<TCheckCreateAndShowItfErrors>());
}

}  // namespace mv
