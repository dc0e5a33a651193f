/*
 * Finds the innermost bind of a chain and reloads the layer behind it. Execute keeps three
 * pointers: the bind it was given, the bind the walk started from and the bind reached. Comparing
 * them decides which layer is reopened and whether the caller's parameters apply. The reload runs
 * between Disconnect and Connect, and the record filter comes last, on the reopened layer.
 */
#include "refdata/uRefreshCurrentDetail.h"

#include "engine/components/uObjectPaths.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStatus.h"

namespace mv {

namespace {

constexpr const char* kLevelBindPath = "Элемент[НСИ.Заявки.РедакторДокументов.СвязьУровняСоСлоем]";
constexpr const char* kDetailBindPath = "Кэш[СвязьДетали]";
constexpr int kMaxDetailDepth = 64;

// The bind held at `path` from `bind`: none for nothing held, an error for anything else.
ComPtr<IObjectsBind> BindByPath(IObjectsBind& bind, const char* path) {
  const Variant held = GetValueByPath(Variant(ComPtr<IUnknown>(&bind)), path);
  if (held.IsNullOrEmpty()) return {};
  ComPtr<IObjectsBind> found = held.Type() == VarType::Unknown ? held.AsInterface<IObjectsBind>() : nullptr;
  if (!found) throw EBaseException("TNCIRefreshCurrentDetail", "Не могу получить объект связи для детализации", "GetBindByPath");
  return found;
}

}  // namespace

void TNCIRefreshCurrentDetail::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Связь"});
  const Variant held = params->Get_Value("Связь");
  if (held.IsNullOrEmpty()) return;
  ComPtr<IObjectsBind> given = held.Type() == VarType::Unknown ? held.AsInterface<IObjectsBind>() : nullptr;
  if (!given) throw EBaseException(ClassName(), "Не могу получить объект связи для детализации", "Perform");
  ComPtr<IObjectsBind> start = BindByPath(*given, kLevelBindPath);
  ComPtr<IObjectsBind> current = start ? start : given;
  // The bound ends a chain that loops back on itself; at 64 the bind reached is refreshed, with no
  // error.
  for (int depth = 0; depth < kMaxDetailDepth; ++depth) {
    ComPtr<IObjectsBind> next = BindByPath(*current, kDetailBindPath);
    if (!next) break;
    current = next;
  }
  // With no editor level `start` is null and never equals `current`, so this applies only when the
  // walk began at the level's bind and found no detail below it.
  if (current.Get() == start.Get()) current = given;
  ComPtr<IVariables> openWith;
  if (current.Get() == given.Get() && params->HasValue("Параметры")) {
    const Variant value = params->Get_Value("Параметры");
    if (value.Type() == VarType::Unknown) openWith = value.AsInterface<IVariables>();
  }
  current->Disconnect();
  ComPtr<ILayer> model = QueryAs<ILayer>(current->Get_Obj("Модель").Get());
  if (!model) throw EBaseException(ClassName(), "Слой не задан. Укажите слой на панели параметров", "Perform");
  // Also taken when "Параметры" held something other than IVariables. A layer without a context of
  // its own is opened with an empty set.
  if (!openWith) {
    openWith = CoVariables::Create();
    if (ComPtr<IVariables> own = model->GetContextParams()) openWith->Assign(own.Get());
  }
  model->Open(openWith.Get(), true);
  current->Connect();
  if (model->GetDescription()->Get_Alias() == requests::kHeaderLayer) return;
  auto filter = MakeCom<TParamValues>();
  filter->Set_Value("Слой", Variant(model));
  MakeCom<TUpdateFilterRecords>()->Execute(filter.Get());
}

}  // namespace mv
