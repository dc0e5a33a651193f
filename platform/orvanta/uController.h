#pragma once
// Finding controllers by name and checking what they are given.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kControllersFactoryName = "System.Controllers";

// The named factory "System.Controllers"; registered (as a plain dynamic factory captioned
// "Контроллеры") when nothing has registered it yet, so controllers can be registered early.
ComPtr<IDynamicObjectFactory> ControllersFactory();

// The controller registered under `name` in "System.Controllers"; EControllerNotRegistered
// when nothing answers.
ComPtr<IController> CreateController(const std::string& name);

// As CreateController, but empty instead of raising when nothing answers.
ComPtr<IController> FindController(const std::string& name);

// Shows `text` to the user as a warning through the hint controller
// "Платформа.Подсказки.ПоказатьПредупреждение" (parameter "Текст"); without one, or when it
// fails, the warning goes to the log under `sender`. Never raises: a warning must not break the
// work that reports it.
inline constexpr const char* kShowWarningController = "Платформа.Подсказки.ПоказатьПредупреждение";
void ShowWarning(const std::string& text, const std::string& sender);

// Raises EIllegalArgumentException (sender `className`) naming the first of `names` that
// `params` does not hold.
void CheckRequiredParams(const std::string& className, IParamValues* params,
                         std::initializer_list<std::string_view> names);

}  // namespace mv
