#pragma once
// A started engine with the user interface's registrations over layer_controllers_fixture.sql:
// the documents layer open, a grid view, and controllers run by their registered names.

#include <gtest/gtest.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "com/uMarvestaStartup.h"

namespace mv::testing {

class LayerControllersTest : public MetadataTest {
 protected:
  LayerControllersTest() : MetadataTest("layer_controllers_fixture.sql") {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
    layer = OpenLayer("Тест.Документы");
    view = CreateObjectAs<IView>("Платформа.Представления.Грид");
    grid = dynamic_cast<TCoolGrid*>(view.As<IViewControl>()->GetControl());
  }
  void TearDown() override {
    view->Finalize();
    view.Reset();
    layer.Reset();
    if (form_) delete form_->Widget();
    MetadataTest::TearDown();
  }

  ComPtr<ILayer> OpenLayer(const char* alias) {
    ComPtr<ILayer> opened = Manager().CreateLayer(Variant(alias));
    opened->Open(nullptr, true);
    return opened;
  }
  // Runs the controller registered under `name` with the parameters; answers them.
  static ComPtr<IParamValues> Run(const char* name, ComPtr<IParamValues> params) {
    CreateController(name)->Execute(params.Get());
    return params;
  }
  // Runs it with "Грид" (the grid view) and "Слой" (the documents layer).
  void RunOnGrid(const char* name) { Run(name, Params({{"Грид", Variant(view)}, {"Слой", Variant(layer)}})); }
  void Connect() { RunOnGrid("Платформа.Слои.Грид.СвязатьСлойСГридом"); }
  THeadlessDialogService& Dialogs() {
    return dynamic_cast<THeadlessDialogService&>(*QueryAs<IDialogService>(static_cast<IRegistry*>(project_.Get())));
  }
  // A form that holds controls that must sit on a window.
  TForm& Form() {
    if (!form_) form_ = new TForm();
    return *form_;
  }
  // Positions the documents layer on the record whose "ID" is `id`.
  void GoTo(int id) {
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next())
      if (data.FieldByName("ID").Value().AsInt64() == id) return;
    FAIL() << "no document " << id;
  }

  ComPtr<ILayer> layer;
  ComPtr<IView> view;
  TCoolGrid* grid = nullptr;

 private:
  TForm* form_ = nullptr;
};

}  // namespace mv::testing
