#pragma once
// The general balance and the drill-down over sum_detail_fixture.sql: its layers opened through
// the product's layers manager, the planning years 2026–2028 and the drill-down of request 22
// (amendment 5, other amendment 6, assembly 0) on line A of "Тест.ДетБазис".

#include <gtest/gtest.h>

#include <string>

#include "amendments/balancing/uSumDetail.h"
#include "engine/manager/tests/uHostedLayersDatabase.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::testing {

class SumDetailDatabase : public HostedLayersDatabase {
 protected:
  SumDetailDatabase() : HostedLayersDatabase(MV_SUM_DETAIL_FIXTURE) {}
  void SetUp() override {
    HostedLayersDatabase::SetUp();
    ContextualProperties().Set("Планирование.ПлановыйГод", "2026");
    ContextualProperties().Set("Планирование.ПлановыйГод1", "2027");
    ContextualProperties().Set("Планирование.ПлановыйГод2", "2028");
    basis_ = Opened("Тест.ДетБазис");
    scope_.otherAmendments = {6};
    scope_.amendmentID = 5;
    scope_.requestID = 22;
    scope_.assemblyCode = 0;
    OnLine("A");
  }
  void TearDown() override {
    basis_.Reset();
    ContextualProperties().ClearSources();
    HostedLayersDatabase::TearDown();
  }
  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
  void OnLine(const char* line) { ASSERT_TRUE(basis_->GetData()->Locate("КБК", Variant(line))) << line; }

  ComPtr<ILayer> basis_;
  TSumDetailScope scope_;
};

}  // namespace mv::testing
