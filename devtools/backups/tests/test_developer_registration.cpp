// The developer-interface controllers as the product's start-up registers them: the rows in
// their order, each resolving by name to its one instance.

#include <gmock/gmock.h>

#include <algorithm>

#include "devtools/backups/uDeveloperInterfaceControllers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Every instance row of the registration, in its order; the last row of the table, the class
// that colours backup differences in grids, is registered by the screens after these.
const std::vector<std::string> kAllRows{
    "Платформа.ПроверитьМаскуВДанных",
    "Платформа.ПрикладныеТипы.ПроверитьПоляВДанных",
    "Платформа.РезервноеКопирование.ЗаписатьСлои",
    "Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя",
    "Платформа.РезервноеКопирование.ЗаменитьСлойНаБэкап",
    "Платформа.РезервноеКопирование.СопоставитьКопию",
    "Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой",
    "Платформа.РезервноеКопирование.ВосстановитьКопию",
    "Платформа.РезервноеКопирование.СоздатьСлой",
    "Платформа.Компоненты.ИзмененияВДанных_ПоказатьЗаписи",
    "Платформа.РезервноеКопирование.АудитИзменений_Сохранить",
};

TEST(DeveloperInterfaceRegistration, RowsAreInTheirOrderAndEachResolvesToItsSingleton) {
  // The layers manager runs the registration as the engine starts.
  TestDatabase db;
  ComPtr<THostProject> project = mv::testing::TestHostProject(db);
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  std::vector<std::string> rows;
  for (const TDeveloperControllerRow& row : DeveloperInterfaceControllerRows()) rows.push_back(row.name);
  EXPECT_EQ(rows, kAllRows);

  for (const std::string& name : rows) {
    ComPtr<IController> first = CreateController(name);
    ASSERT_TRUE(first) << name;
    EXPECT_EQ(first.Get(), CreateController(name).Get()) << name << " is one instance";
    EXPECT_EQ(QueryAs<IObject>(first.Get())->GetInternalObjectName(), name);
  }
  manager.Reset();
  project.Reset();
  FreeGlobalVars();
}

}  // namespace
