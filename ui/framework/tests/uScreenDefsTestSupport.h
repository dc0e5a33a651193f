#pragma once
// A layers manager over screendefs_fixture.sql with the layout definitions registered (the
// user-interface side of the registration table leaves them out of a headless engine), and
// access to the fixture's definition rows by layer and "ИД".

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "engine/manager/uRecordAdapter.h"
#include "ui/framework/uLayoutDefs.h"

namespace mv::testing {

class ScreenDefsTest : public MetadataTest {
 protected:
  ScreenDefsTest() : MetadataTest("screendefs_fixture.sql") {}

  // Starts the engine; `requiredFields` (IDs of LayerFields rows) are made required first.
  void Start(std::initializer_list<int> requiredFields = {}) {
    for (int field : requiredFields) Execute("update LayerFields set Required = 1 where ID = " + std::to_string(field));
    SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts);
    StartAs("tester");
  }

  ComPtr<ILayerEntityList> List(const char* layer) {
    return Manager().GetSystemEntityManager()->GetEntityList(layer);
  }
  // The row of `layer` whose "ИД" is `id`, as I (empty when it has no such row or interface).
  template <class I>
  ComPtr<I> Row(const char* layer, int id) {
    ComPtr<IUnknown> row;
    if (!List(layer)->FindByKey({Variant(id)}, IEntity::IID, row)) return {};
    return QueryAs<I>(row);
  }
  // Edits the row's first column of `column` and posts it: the row's list counts a change and
  // lets the row's adapter go.
  void Repost(const char* layer, int id, const char* column, const Variant& value) {
    auto list = QueryAs<ILayerEntityListEx>(List(layer));
    ASSERT_TRUE(list->LocateEntity(Row<IEntity>(layer, id).Get()));
    TStaticSet& data = *list->GetLayer()->GetData();
    data.Edit();
    data.FieldByName(column).SetValue(value);
    data.Post();
  }

  // The method named by the EBaseException the call raises; "no error" when it raises none.
  template <class F>
  static std::string MethodOf(F call) {
    try {
      call();
    } catch (const EBaseException& e) {
      return e.MethodName();
    }
    return "no error";
  }
};

}  // namespace mv::testing
