// The demo workplace. For now it shows the engine's object model at work: named objects
// found through the process-wide factory, parameter collections handed to a controller-like
// object, values converted the way stored data expects them.

#include <iostream>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uDateTime.h"

using namespace mv;

namespace {
struct IGreeting : virtual IObject {
  MV_INTERFACE("{9D3C1E2A-6B4F-4A8E-B1C2-D3E4F5A6B7C8}", IObject);
  virtual void Execute(IParamValues* params) = 0;
};

// Answers "Результат" from "Кому", as every controller of the system answers its caller.
class TGreeting : public ComImplements<TBaseObject, IGreeting> {
 public:
  void Execute(IParamValues* params) override {
    params->Set_AsString("Результат", "Здравствуйте, " + params->Get_AsString("Кому") + "!");
  }
};
}  // namespace

int main() {
  try {
    auto controllers = MakeCom<TDynamicObjectFactory>();
    ObjectFactory()->RegisterFactory("System.Controllers", controllers, "Контроллеры");
    controllers->Registrator()->RegisterInstance("Платформа.Демо.Приветствие", MakeCom<TGreeting>());
    SystemProperties().Set("ТипСистемы", "Бюджет");

    auto greeting = CreateObjectAs<IGreeting>("платформа.демо.ПРИВЕТСТВИЕ");
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Кому", "планировщик бюджета");
    greeting->Execute(params.Get());

    std::cout << "Тип системы: " << SystemProperties().Get("ТипСистемы") << "\n";
    std::cout << "Контроллер " << greeting->GetClass() << " ответил: " << params->Get_AsString("Результат") << "\n";
    std::cout << "Параметры вызова: " << params->ToString() << "\n";
    std::cout << "Дата 45292 хранится как " << Variant::FromDate(45292).AsString() << ", сумма "
              << Variant::FromCurrency(int64_t{1234567}).AsString() << "\n";
    try {
      controllers->GetChild("Платформа.Демо.Нет");
    } catch (const EClassNotSupported& e) {
      std::cout << "Поиск несуществующего контроллера: " << e.what() << "\n";
    }
    FreeGlobalVars();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Ошибка: " << e.what() << "\n";
    return 1;
  }
}
