// Refreshing the detail level a request's editor shows: the bind reached is reopened with the
// given parameters or its layer's own, and reconnected; a bind without a layer says so.

#include <gmock/gmock.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/tests/uRequestEditorSupport.h"

using namespace mv;

namespace {

// A bind of one layer that tells how often it was connected and whether it is now.
class TCountingBind : public ComImplements<TAbstractObjectsBind> {
 public:
  TCountingBind() : ComImplements(TBindObjectNames{"Модель"}) {}
  int connects = 0;
  bool connected = true;

 protected:
  bool DoReconnect(const std::string&) override {
    ++connects;
    connected = true;
    return true;
  }
  void DoDisconnect(const std::string&) override { connected = false; }
};

class RefreshCurrentDetail : public mv::testing::RequestEditorDatabase {
 protected:
  void Refresh(TCountingBind& bind, ComPtr<IVariables> given = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Связь", Variant(ComPtr<IUnknown>(static_cast<IObjectsBind*>(&bind))));
    if (given) params->Set_Value("Параметры", Variant(given));
    CreateController("НСИ.Заявки.ОбновитьТекущуюДеталь")->Execute(params.Get());
  }
};

TEST_F(RefreshCurrentDetail, ABindWithoutLevelsReopensItsOwnLayerWithTheGivenParameters) {
  ComPtr<ILayer> codes = Layer(mv::testing::kHandbookAlias);
  codes->Open(nullptr, true);
  ASSERT_EQ(codes->GetData()->RecordCount(), 2);
  auto bind = MakeCom<TCountingBind>();
  bind->Set_Obj("Модель", QueryAs<IObject>(codes.Get()));
  auto onlyA = CoVariables::Create();
  onlyA->Set("$Layer.Шифр", Variant("A"));
  Refresh(*bind, onlyA);
  EXPECT_EQ(codes->GetData()->RecordCount(), 1);
  EXPECT_EQ(bind->connects, 1);
  EXPECT_TRUE(bind->connected);

  // Without parameters the layer's own context, restriction included, serves again.
  Execute("insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD01) values (503, 2992, 'A', 'Альфа вторая')");
  Refresh(*bind);
  EXPECT_EQ(codes->GetData()->RecordCount(), 2);
}

TEST_F(RefreshCurrentDetail, ABindWithoutALayerIsRefusedAndStaysDisconnected) {
  auto bind = MakeCom<TCountingBind>();
  try {
    Refresh(*bind);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Слой не задан. Укажите слой на панели параметров"));
  }
  EXPECT_FALSE(bind->connected);
  EXPECT_EQ(bind->connects, 0);
}

}  // namespace
