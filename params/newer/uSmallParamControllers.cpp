/*
 * Prepares the value, pick list and editing state of single parameter lines. The three controllers
 * work independently and share no state; each gets its parameter through Perform and reaches
 * layers, the project server or another controller from there. The value they set refers to the
 * pick list, either by the ID in an item or by an entry's position.
 */
#include "params/newer/uSmallParamControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

void TSetValueParamLayerByAliasController::Perform(IParamDescription& param, IParamValues& call) {
  auto line = InterfaceArgument<IObjectPropsAccessor>(&call, "Представление", "представлением строки", ClassName());
  const std::string alias = call.Get_AsString("Алиас");
  auto manager = RequiredLayersManager(ClassName());
  // The second creation call is a fallback for a null answer only; an exception from the first
  // passes through.
  ComPtr<ILayer> layer = manager->CreateLayerWithConditions(Variant(alias));
  if (!layer) layer = manager->CreateLayerEx(Variant(alias), 1);
  if (!layer) throw EBaseException(ClassName(), "Не удалось создать слой " + alias, "Perform");
  auto description = layer->GetDescription();
  const int32_t id = description->Get_ID();
  // The item joins the list before the ID is written to the line, so the ID already has a name
  // there: a layer "A" with ID 12 gives "A=12".
  param.AddValueListItem(PickListItem(description->Get_Name(), std::to_string(id)));
  line->SetPropValue("Значение", Variant(id));
}

void TInitParamModificationsDocumentController::Perform(IParamDescription& param, IParamValues&) {
  param.SetExpandable(true);
  ComPtr<ILayer> projects = RequiredLayersManager(ClassName())->CreateLayer(Variant(kLawProjectsLayer));
  projects->Open(nullptr, true);
  // This first item pairs with the value -1 set below, so the parameter starts as not chosen.
  std::string list = PickListItem("Не выбран", "-1");
  TStaticSet& rows = *projects->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    list += "," + PickListItem(rows.FieldByName("Документ_Имя").AsString(),
                               std::to_string(rows.FieldByName("ИД").AsInteger()));
  param.SetValue(Variant(int32_t{-1}));
  param.AddValueListItem(list);
}

void TSetCheckStateParamUserController::Perform(IParamDescription& param, IParamValues& call) {
  const int32_t state = call.Get_AsInteger("Состояние");
  param.SetCheckState(state);
  param.SetReadOnly(state != 0);
  param.SetPropValue("ЭтоСписок", Variant(state == 0));
  if (state != 0) {
    if (auto connection = QueryAs<IDataBaseConnect>(GetProjectServer())) {
      const std::string login = connection->GetUserName();
      // The value becomes a zero-based position: a login first matched in the third entry gives 2.
      // If the server offers no IDataBaseConnect, the value stays as it was.
      int32_t index = -1;
      const auto items = ReadCommaList(param.GetValueList());
      for (size_t i = 0; i < items.size() && index < 0; ++i)
        if (SameText(ExtractPairName(items[i]), login)) index = static_cast<int32_t>(i);
      param.SetValue(Variant(index));
    }
  } else {
    param.SetValue(Variant(std::string()));
  }
  auto builder = CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.ПостроитьПараметрДляПредставления");
  // The parameter has already changed by now; without the builder or "Объект" only the rebuilding
  // of the line is left out.
  if (!builder || !call.HasValue("Объект")) return;
  auto rebuild = MakeCom<TParamValues>();
  rebuild->Set_Value("МодельПараметра", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&param))));
  rebuild->Set_Value("Объект", call.Get_Value("Объект"));
  builder->Execute(rebuild.Get());
}

}  // namespace mv
