/*
 * Moves values between a controller's parameters and their surroundings for a caller bound to a
 * container object. A mapping's source name selects the root (container, object factory or
 * parameters) and its source string is the path followed from there; unknown source names go to
 * the base class. Values can pass through a named converter controller on the way.
 * RegisterStdControllerCaller installs the maker of such callers.
 */
#include "engine/components/uControllersStd.h"

#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {
// The values are positions in the name list of GetValueFromSource, so the two must be changed
// together.
enum SourceIndex { srcEmpty, srcContainer, srcFactory, srcParams };

Variant AsRoot(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

ComPtr<TAbstractControllerCaller> MakeStdCaller(IObject* container, ComPtr<IController> controller) {
  return MakeCom<TStdControllerCaller>(ComPtr<IObject>(container), std::string(), std::move(controller));
}
}  // namespace

TStdControllerCaller::TStdControllerCaller(ComPtr<IObject> container, const std::string& mappingText,
                                           ComPtr<IController> controller)
    : ComImplements(std::move(controller), mappingText), container_(std::move(container)) {}

// Holds an object made from the definition, not the pointer passed in; null drops the one held.
void TStdControllerCaller::KeepConnectionDef(IControllerConnectionDef* definition) {
  connectionDef_ = definition ? MakeCom<TControllerConnectionDefImpl>(definition) : nullptr;
}

bool TStdControllerCaller::GetValueFromSource(IParamValues* params, const std::string& sourceName,
                                              const std::string& sourceString, Variant& value) {
  switch (IndexOfString(sourceName, {"", "Контейнер", "Фабрика", "Параметры"})) {
    case srcEmpty:
    case srcContainer:
      // Without a container a read reports "no value" by false, while the matching write below is
      // skipped without a sign.
      if (!container_) return false;
      value = GetValueByPath(AsRoot(container_.Get()), sourceString);
      return true;
    case srcFactory:
      value = GetValueByPath(AsRoot(ObjectFactory().Get()), sourceString);
      return true;
    case srcParams:
      value = GetValueByPath(AsRoot(params), sourceString);
      return true;
    default:
      return TAbstractControllerCaller::GetValueFromSource(params, sourceName, sourceString, value);
  }
}

void TStdControllerCaller::SetValueToSource(IParamValues* params, const std::string& sourceName,
                                            const std::string& sourceString, const Variant& value) {
  // The factory cannot be written to, so its name is missing from this list and "Параметры" moves
  // from index 3 to 2. That equals srcFactory, hence the bare number in the case.
  switch (IndexOfString(sourceName, {"", "Контейнер", "Параметры"})) {
    case srcEmpty:
    case srcContainer:
      if (container_) SetValueByPath(AsRoot(container_.Get()), sourceString, value);
      return;
    case 2:  // "Параметры"
      if (!params) return;
      // A dot or bracket marks a path to follow, as in "Заказ.Сумма"; anything else is a parameter
      // name, so " Итог " sets "Итог".
      if (sourceString.find_first_of(".[") != std::string::npos)
        SetValueByPath(AsRoot(params), sourceString, value);
      else
        params->Set_Value(Trim(sourceString), value);
      return;
    default:
      TAbstractControllerCaller::SetValueToSource(params, sourceName, sourceString, value);
  }
}

Variant TStdControllerCaller::PrepareValue(const Variant& value, ICallerParamMappingDef* mapping) {
  const std::string converterName = mapping->Get_ConverterName();
  if (converterName.empty()) return TAbstractControllerCaller::PrepareValue(value, mapping);
  auto converter = CreateController(converterName).As<IValueConverter>();
  // The name may lead to a controller that exists but converts nothing; that raises an error
  // instead of passing the value on unconverted.
  if (!converter)
    throw EIllegalArgumentException(ClassName(), "Контроллер \"" + converterName + "\" не является конвертером значений",
                                    "PrepareValue");
  return converter->Convert(value);
}

void RegisterStdControllerCaller() { SetControllerCallerMaker(&MakeStdCaller); }

}  // namespace mv
