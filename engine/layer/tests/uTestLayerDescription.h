#pragma once
// A layer description for tests and benchmarks: "Тест.Слой" (ID 100) over LayerData with an
// amount (default 5), a name, a reference to a record of another layer, an enumeration and a
// calculated amount, read from a throw-away database.

#include "engine/manager/uLayerDescription.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv::testing {

inline constexpr int32_t kTestLayerId = 100;

inline constexpr const char* kTestLayerFixture = R"(
insert into Layers (ID, Name, LayerType, TableName, ReadOnly, Alias)
  values (100, 'Тестовый слой', 1, 'LayerData', 0, 'Тест.Слой');
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, DefaultValue, FieldSize, FieldPosition)
  values (1, 100, 'Сумма', 2, 2, '5', null, 1);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, DefaultValue, FieldSize, FieldPosition)
  values (2, 100, 'Наименование', 3, 4, null, 40, 2);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, DefaultValue, FieldSize, FieldPosition)
  values (3, 100, 'Ссылка', 13, 4, null, null, 3);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, DefaultValue, FieldSize, FieldPosition, EnumRef)
  values (4, 100, 'Вид', 8, 4, null, null, 4, 1);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, DefaultValue, FieldSize, FieldPosition)
  values (5, 100, 'Итог', 2, 3, null, null, 5);
)";

// The description of the test layer read through `queryManager`.
inline ComPtr<ILayerDescription> ReadTestLayerDescription(const ComPtr<IQueryManager>& queryManager) {
  auto description = MakeCom<TLayerDescription>();
  description->Data().SetQueryManager(queryManager);
  description->Fields()->Data().SetQueryManager(queryManager);
  description->Open(kTestLayerId);
  return description;
}

}  // namespace mv::testing
