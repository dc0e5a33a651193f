#pragma once
// The events of one parameter-inspector row, as its adapters offer them to controllers: each
// delegate binds one hook of the row and fires with "Объект" = the row's handle, then the
// event's own values, and reads the listeners' answers back into the hook's arguments.
//
// The two row adapters speak two dialects:
//   older (TParamsPropertyAdapter): the state and the text a row is given travel under
//     "ИмяПараметра", the checked mark under "Значение"; a close-up lets every listener answer
//     "Обработано" on its own copy and is handled when any of them says so; there is no hook of
//     "ПолучитьСостояниеЧек" and none of "СвернутьРазвернутьПараметры".
//   newer (TPropertyAccessAdapter): "Состояние", "ПроверяемоеЗначение" and "Текст"; the queries
//     of the value and the check state carry "$Платформа.DisableLog" (true below log level 5);
//     a close-up runs once with "Обработано" false; a user's collapse or expand (kind 2) fires
//     "СвернутьРазвернутьПараметры" inside an update bracket of the inspector.

#include <string_view>

#include "platform/zelmar5/qt/uParamsObjectInspector.h"
#include "ui/layer/adapters/uCopyingDelegate.h"

namespace mv {

inline constexpr std::string_view kParamsRowEvents[] = {
    "ПолучитьРезультат",  "РаскрытьСписок",   "ЗакрытьСписок",         "ПолучитьСостояниеЧек",
    "УстановитьСостояниеЧек", "ПолучитьМетку", "УстановитьМетку",       "ПолучитьЗначение",
    "УстановитьЗначение", "РедактироватьПоКлику", "Редактировать",     "СвернутьРазвернутьПараметры"};

enum class TRowEventDialect { Older, Newer };

class TParamsRowEventWrapper : public ComImplements<TCopyingDelegate> {
 public:
  TParamsRowEventWrapper(std::string eventName, TRowEventDialect dialect)
      : ComImplements(std::move(eventName), 1), dialect_(dialect) {}
  // Makes the delegate the row's hook of the event at `event` (an index of kParamsRowEvents);
  // false when the dialect has no hook for it.
  static bool Bind(ComPtr<TParamsRowEventWrapper> wrapper, TParamsProperty& row, int event);

 private:
  ComPtr<IParamValues> Params(TParamsProperty& row);
  bool CloseUp(TParamsProperty& row, TStrings& list, int index);

  TRowEventDialect dialect_;
};

// "$Платформа.DisableLog" of the newer dialect: the log shows no listener calls below level 5.
bool ParamsRowLogDisabled();

}  // namespace mv
