#pragma once
// The constants of a layer put into a text (ILayer::ReplaceConstsInText). The constants are the
// layer's extended context (its context parameters as the handlers of
// "ПолучитьРасширенныйКонтекстСлоя" extend them). In the text:
//   <Имя>                      the constant's value ('' when it is empty); a constant whose
//                              name begins with "$" is found without the "$" as well;
//   <!--Имя--по умолчанию-->   the constant's value, or the default text when the value is
//                              empty, or nothing without a default;
//   <!--%выражение%--...-->    the value of the expression (a controller-call condition over the
//                              layer in value mode, with "ПодстановкаКонстант" = true,
//                              "Строка" = the text and "Слой" = the layer); Null when it fails;
//   <!--...-->                 any other marked segment: its default text, or nothing.
// Before that, the contextual macros of the project are expanded with the constants as context.
// Names compare without regard to case.
//
// The result is text for people and for text templates only: values go in exactly as they are.
// A text that becomes SQL must not be made this way; its values are bound as parameters.

#include <string>

#include "engine/layer/uLayerItf.h"

namespace mv {

std::string ReplaceConstsInText(ILayer& layer, const std::string& text);

}  // namespace mv
