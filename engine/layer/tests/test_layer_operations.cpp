// The layer's own operations over a layer of the layers manager on a throw-away database: its rows
// with enumeration values by name, its reference fields, its data as a dataset adapter and the
// layer as the list of its entities.

#include <gmock/gmock.h>

#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Items (layer 30) with a kind (enumeration 5), a set of marks (multi-enumeration 6, whose values
// 10, 20 and 30 are the bits 0, 1 and 2) and two references; notes (layer 31) without references.
constexpr const char* kFixture = R"(
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, KIND INTEGER, MARKS INTEGER, OWNER_REF INTEGER, PARENT_REF INTEGER,
  TITLE VARCHAR(40), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO ITEMS (ID, KIND, MARKS, TITLE) VALUES (1, 1, 5, 'первый');
INSERT INTO ITEMS (ID, KIND, MARKS, TITLE) VALUES (2, 9, 0, 'второй');
INSERT INTO ITEMS (ID, KIND, MARKS, TITLE) VALUES (3, null, null, 'третий');
INSERT INTO ITEMS (ID, KIND, MARKS, TITLE) VALUES (4, 2, 6, 'четвёртый');
INSERT INTO Enums (ID, Name) VALUES (5, 'Виды');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 1, 'Текущий');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 2, 'Капитальный');
INSERT INTO Enums (ID, Name) VALUES (6, 'Отметки');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (6, 30, 'Срочно');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (6, 10, 'Проверено');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (6, 20, 'Согласовано');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (30, 'Позиции', 'ITEMS', 'Тест.Позиции');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (301, 30, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, EnumRef) VALUES (302, 30, 'Вид', 'KIND', 8, 2, 0, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, EnumRef) VALUES (303, 30, 'Отметки', 'MARKS', 18, 2, 0, 3, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (304, 30, 'Владелец', 'OWNER_REF', 13, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (305, 30, 'Родитель', 'PARENT_REF', 13, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (306, 30, 'Название', 'TITLE', 3, 2, 40, 6);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (31, 'Заметки', 'ITEMS', 'Тест.Заметки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (311, 31, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (312, 31, 'Название', 'TITLE', 3, 2, 40, 2);
)";

// Opens the items layer over a fresh copy of the fixture for each test, so a test may delete rows
// or release the layer without touching the next one.
class LayerOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Тест.Позиции"));
    layer_->Open(nullptr, false);
  }
  // The layer goes before the manager that made it, and the globals after both. A test that has
  // already reset layer_ is fine here, since resetting an empty pointer does nothing.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Declared first and so destroyed last: the project, the manager and the layer that work on this
  // database are gone by then.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

}  // namespace

TEST_F(LayerOperations, EnumerationsComeByNameInAnotherSetAndTheLayerKeepsItsCodes) {
  TStaticSet named;
  // The extra field has to disappear: the comparison of field names below fails if CalcEnums adds
  // to the caller's fields instead of replacing them.
  named.AddField("Лишнее", FieldType::Integer);  // a caller's set is given the layer's fields
  layer_->CalcEnums(&named);

  EXPECT_EQ(named.FieldNames(), layer_->GetData()->FieldNames()) << "the same fields in the same order";
  // Both enumeration fields turn from numbers into strings, the set of marks with a far wider size
  // because it holds several names joined by "; ". A reference field keeps the type it has in the
  // layer.
  EXPECT_EQ(named.FieldByName("Вид").DataType(), FieldType::String);
  EXPECT_EQ(named.FieldByName("Вид").Size(), 255);
  EXPECT_EQ(named.FieldByName("Отметки").Size(), 8192);
  EXPECT_EQ(named.FieldByName("Владелец").DataType(), layer_->GetData()->FieldByName("Владелец").DataType());

  // A null kind marks a row where both enumeration fields must be null; the loop below then leaves
  // marks unread.
  struct TRow {
    int64_t id;
    const char* title;
    const char* kind;
    const char* marks;
  };
  // The last row's marks are 6, binary 110, so bits 1 and 2 are set: they stand for the values 20
  // and 30, giving "Согласовано; Срочно". The fixture inserts value 30 first, so names listed in
  // the order of insertion would fail here.
  const TRow expected[] = {
      {1, "первый", "Текущий", "Проверено; Срочно"},  // bits 0 and 2 of 5, in the order of the values
      {2, "второй", "9", ""},                         // a kind the enumeration lacks stays a number; no bit set
      {3, "третий", nullptr, nullptr},                // nothing stays nothing
      {4, "четвёртый", "Капитальный", "Согласовано; Срочно"},
  };
  ASSERT_EQ(named.RecordCount(), 4);
  for (const TRow& row : expected) {
    // Rows are found by ID, so the test does not depend on the order in which CalcEnums writes
    // them.
    ASSERT_TRUE(named.Locate("ID", Variant(row.id))) << row.id;
    EXPECT_EQ(named.FieldByName("Название").AsString(), row.title) << row.id;
    // Null is checked apart from the empty string: marks of 0 give "" in row 2, while null marks
    // stay null in row 3.
    if (!row.kind) {
      EXPECT_TRUE(named.FieldByName("Вид").IsNull()) << row.id;
      EXPECT_TRUE(named.FieldByName("Отметки").IsNull()) << row.id;
      continue;
    }
    EXPECT_EQ(named.FieldByName("Вид").AsString(), row.kind) << row.id;
    EXPECT_EQ(named.FieldByName("Отметки").AsString(), row.marks) << row.id;
  }
  EXPECT_EQ(layer_->GetData()->FieldByName("Вид").DataType(), FieldType::Integer) << "the layer's own rows keep codes";
  // The names went to the caller's set alone, so the layer's option for showing enumerations as
  // strings must still be off.
  EXPECT_EQ(layer_->GetLayerOptions() & LayerOptions::EnumsAsStrings, 0);

  try {
    layer_->CalcEnums(nullptr);
    // FAIL returns from the test and does not throw, so it cannot land in the catch below.
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayer.CalcEnums: в ss требуется TStaticSet");
  }
}

TEST_F(LayerOperations, ReferenceFieldsAreCounted) {
  // Owner and parent are the two references among the six fields of this layer; the notes layer
  // reads the same table but declares neither, so the count comes from the layer's fields and not
  // from the table's columns.
  EXPECT_EQ(layer_->GetReferenceFieldsCount(), 2);
  EXPECT_EQ(manager_->CreateLayer(Variant("Тест.Заметки"))->GetReferenceFieldsCount(), 0);
}

TEST_F(LayerOperations, TheDataAsADatasetAdapterWorksOnTheLayersRowsAndKeepsTheLayer) {
  ComPtr<IUnknown> adapter = layer_->GetLayerData();
  ASSERT_TRUE(QueryAs<IStaticSet>(adapter.Get()));
  // The same pointer, not an equal copy: what is done through the adapter is done to the layer's
  // own rows.
  EXPECT_EQ(DataSetOfAdapter(adapter.Get()), layer_->GetData());
  auto dispatch = QueryAs<IDispatch>(adapter.Get());
  // A property read through IDispatch still takes an argument list, here an empty one.
  std::vector<Variant> none;
  EXPECT_EQ(dispatch->Invoke("RecordCount", DispatchKind::PropertyGet, none).AsInt32(), 4);

  // The raw pointer is taken while layer_ is still set, because afterwards there is no layer to
  // ask. It stays good for as long as adapter lives.
  TStaticSet* data = layer_->GetData();
  layer_.Reset();  // the adapter keeps the layer and so its rows
  EXPECT_EQ(data->RecordCount(), 4);
}

TEST_F(LayerOperations, TheLayerIsTheListOfItsEntities) {
  // The layer object itself answers the list interface, while GetEntityList below gives the list
  // by another way; the deletion at the end is made through the first and counted through the
  // second.
  auto list = QueryAs<ILayerEntityListEx>(layer_.Get());
  ASSERT_TRUE(list);
  auto entities = QueryAs<ILayerEntityListEx>(layer_->GetEntityList().Get());
  EXPECT_EQ(list->Size(), 4);
  EXPECT_FALSE(list->IsEmpty());
  EXPECT_TRUE(QueryAs<IEntity>(list->Get(1).Get()));
  // A layer acting as its own list is both the layer of the list and its source.
  EXPECT_EQ(list->GetLayer().Get(), layer_.Get());
  EXPECT_EQ(list->GetSourceLayer().Get(), layer_.Get());

  ComPtr<IUnknown> found;
  // The entity comes back through the last argument and the result tells whether one was found, so
  // the assertion has to pass before found is used.
  ASSERT_TRUE(list->FindByKeyFields("Название", Variant("третий"), IEntity::IID, found));
  EXPECT_EQ(QueryAs<IEntity>(found.Get())->Get_AttributeValue("ID").AsInt32(), 3);
  // Locating an entity moves the cursor of the layer's data: the dataset then stands on ID 3, and
  // GetCurrentEntity follows the same cursor.
  ASSERT_TRUE(list->LocateEntity(QueryAs<IEntity>(found.Get()).Get()));
  EXPECT_EQ(layer_->GetData()->FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(list->GetCurrentEntity()->Get_AttributeValue("Название").AsString(), "третий");

  // The argument is a position from zero, not an ID. The count falls from 4 to 3 in a list
  // obtained before the deletion, so that list reads the live rows.
  list->Delete(0);
  EXPECT_EQ(entities->Size(), 3) << "the record is deleted from the layer's data";
}
