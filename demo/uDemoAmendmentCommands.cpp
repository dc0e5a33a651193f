#include "demo/uDemoAmendmentCommands.h"

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kTruncTable = "РеестрПоправок.ТаблицаПоправок.";
// The operations the window adds are additions to the lines (the table's binding of type 2).
constexpr int32_t kAdditionType = 2;

void Execute(const std::string& name, TParamValues& params) {
  CreateController(std::string(kTruncTable) + name)->Execute(&params);
}

}  // namespace

TAmendmentCommandButtons::TAmendmentCommandButtons(TToolBar& bar, IAmendmentCommandsHost& host) : host_(host) {
  Add(bar, kAppendOperationButtonName, "Добавить операцию…", "Добавить операцию в конец заявки столбца",
      "Кнопка_ДобавитьОперацию", "ДобавитьОперацию", 0);
  Add(bar, kDeleteOperationButtonName, "Удалить операцию", "Удалить операцию столбца", "Кнопка_УдалитьОперацию",
      "УдалитьОперацию", 0);
  Add(bar, kOperationLeftButtonName, "Операция ◀", "Поставить операцию столбца перед предыдущей",
      "Кнопка_ОперацияВлево", "ПереместитьОперацию", -1);
  Add(bar, kOperationRightButtonName, "Операция ▶", "Поставить операцию столбца после следующей",
      "Кнопка_ОперацияВправо", "ПереместитьОперацию", 1);
  Add(bar, kRequestLeftButtonName, "Заявка ◀", "Поставить заявку столбца перед предыдущей", "Кнопка_ПоправкаВлево",
      "ПереместитьПоправку", -1);
  Add(bar, kRequestRightButtonName, "Заявка ▶", "Поставить заявку столбца после следующей", "Кнопка_ПоправкаВправо",
      "ПереместитьПоправку", 1);
}

void TAmendmentCommandButtons::Add(TToolBar& bar, const char* name, const QString& caption, const QString& hint,
                                   const char* parameter, const char* controller, int32_t shift) {
  auto* button = new TToolBarButton(&bar);
  button->SetName(name);
  button->SetCaption(caption);
  button->SetHint(hint);
  button->SetEnabled(false);
  button->OnClick = [this, controller, shift](TControl&) { Run(controller, shift); };
  commands_.push_back({parameter, button, MakeCom<TControlView>(button, false)});
}

void TAmendmentCommandButtons::Refresh() {
  try {
    ComPtr<TParamValues> params = host_.TableParams();
    params->Set_AsString("ИмяПоля", host_.FocusedField());
    // The requests layer stands for the document's version: it tells what may be inserted and
    // deleted.
    params->Set_Value("ВерсияДокумента", params->Get_Value("Поправки"));
    for (const Command& command : commands_)
      params->Set_Value(command.parameter, Variant(ComPtr<IUnknown>(ComPtr<IView>(command.view))));
    Execute("ОбновитьКнопки", *params);
  } catch (const std::exception& e) {
    for (const Command& command : commands_) command.button->SetEnabled(false);
    host_.ShowStatus(e.what());
  }
}

// The command acts on stored rows and the table is shown again: typed amounts not saved go, so
// the table's question comes first.
void TAmendmentCommandButtons::Run(const char* controller, int32_t shift) {
  const std::string field = host_.FocusedField();
  try {
    ComPtr<TParamValues> params = host_.TableParams();
    if (ComPtr<ILayer> table = params->Get_Value("Таблица").AsInterface<ILayer>()) table->GetData()->CheckBrowseMode();
    Execute("ЗапроситьПодтверждениеДействийПользователей", *params);
    params->Set_AsString("ИмяПоля", field);
    params->Set_Value("ТипОперации", Variant(kAdditionType));
    params->Set_Value("Смещение", Variant(shift));
    Execute(controller, *params);
  } catch (const std::exception& e) {
    host_.ShowStatus(e.what());
    return;
  }
  host_.Reload(field);
}

}  // namespace mv
