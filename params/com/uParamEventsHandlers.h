#pragma once
// The parameter-event handler co-classes of the type library "Layers": automation objects a host
// hands the events of one of its parameters to (IParamEventsHandler, uParamsCollectionItf.h for
// the parameter). Each converts between what the user sees in a parameter and what the parameter
// gives as its result:
//   MaskParamEventsHandler        classifier codes shown through the parameter's mask
//   StrMaskParamEventsHandler     text whose blanks are shown as "_"
//   EnumParamEventsHandler        an enumeration as check parameters "<name>.<item name>"
//   PickListValParamEventsHandler pick lists of "caption=code" items
//   UserParamEventHandler         a user chosen in the users handbook (IModalFormX)
//   AblParamEventsHandler         answers of scripts below a registry path (InitPath)
// The host creates a handler by class ID and calls Init with its project first: the project must
// offer its database access (IHostQuery), else "TParamEventsHandler.Init: Не могу получить
// интерфейс IQueryManager". Every member is a safe call. Host thread.

#include "platform/com/uComPtr.h"
#include "platform/com/uUnknown.h"

namespace mv {

ComPtr<IUnknown> MakeMaskParamEventsHandler();
ComPtr<IUnknown> MakeStrMaskParamEventsHandler();
ComPtr<IUnknown> MakeEnumParamEventsHandler();
ComPtr<IUnknown> MakePickListValParamEventsHandler();
ComPtr<IUnknown> MakeUserParamEventsHandler();
ComPtr<IUnknown> MakeAblParamEventsHandler();

}  // namespace mv
