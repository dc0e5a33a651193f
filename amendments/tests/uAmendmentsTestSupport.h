#pragma once
// The throw-away database of the amendments tests: the register (amendments, requests,
// operations) and data layers with amendment rows (tests/amendments_fixture.sql), a host
// project with its user, and the layers manager the product start-up makes.

#include <string>

#include "engine/manager/tests/uHostedLayersDatabase.h"

namespace mv::testing {

class AmendmentsDatabase : public HostedLayersDatabase {
 protected:
  AmendmentsDatabase() : HostedLayersDatabase(MV_AMENDMENTS_FIXTURE) {}
  // The layer opened with `context` (may be nil).
  ComPtr<ILayer> Opened(const char* alias, IVariables* context = nullptr) {
    auto layer = manager_->CreateLayer(Variant(alias));
    layer->Open(context, true);
    return layer;
  }
  // A context that reads the amendment rows of a data layer with its base rows.
  static ComPtr<IVariables> WithAmendmentRows() {
    auto context = CoVariables::Create();
    context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
    return context;
  }
  // The texts of `field` of every row, in order, joined by ",".
  static std::string Column(ILayer* layer, const char* field) {
    std::string out;
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next()) out += (out.empty() ? "" : ",") + data.FieldByName(field).AsString();
    return out;
  }
};

}  // namespace mv::testing
