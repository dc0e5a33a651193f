/*
 * Connects the expense workflow to the window's tool bar and grid, using one picture collection
 * for both. The collection is registered under a name first, because the button controller is
 * given only its path. After the buttons and the state column are added, the grid takes the
 * collection's image list, and a controller connected to the grid supplies an index into that same
 * list. The indexes fit only while both come from the same collection.
 */
#include "demo/uDemoStateButtons.h"

#include <QPainter>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/paint/uPictureLists.h"
#include "workflow/states/uStatesWorkflowFactory.h"

namespace mv {

namespace {

// A coloured disc per picture name.
class TDemoStatePictures : public ComImplements<TBaseObject, IPictureResource> {
 public:
  // Each pass adds one image and one name, so a name's position in `names_` is also the index of
  // its image.
  TDemoStatePictures() : images_(MakeCom<TImageList>(16, 16)) {
    for (const auto& [name, color] : kPictures) {
      QImage picture(16, 16, QImage::Format_ARGB32);
      // A new QImage has undefined pixels, so the background is cleared before the disc is drawn.
      picture.fill(Qt::transparent);
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor(color));
      painter.setPen(Qt::darkGray);
      painter.drawEllipse(2, 2, 12, 12);
      images_->Add(picture);
      names_.push_back(name);
    }
  }
  // The match is exact: "проект" gives 0, "отклонить" gives 4, and an unknown name gives -1.
  int IndexOfPicture(std::string_view name) override {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<int>(i);
    return -1;
  }
  ComPtr<IImageList> Images() override { return images_; }
  TImageList& List() { return *images_; }
  std::vector<std::string> Names() override { return names_; }
  bool Loaded() override { return true; }

 private:
  // The order here sets the image indexes: states take 0 to 2 and actions 3 and 4.
  static constexpr std::pair<const char*, const char*> kPictures[] = {
      {"проект", "#f2c94c"}, {"утверждена", "#27ae60"}, {"отклонена", "#eb5757"},
      {"утвердить", "#6fcf97"}, {"отклонить", "#f2994a"}};
  ComPtr<TImageList> images_;
  std::vector<std::string> names_;
};

// The grid's picture of a line: the state's, asked of the workflow's picture controller.
class TLineStatePicture : public ComImplements<TBaseObject, IController> {
 public:
  TLineStatePicture(ComPtr<ILayer> lines, ComPtr<IPictureResource> pictures, ComPtr<IStateWorkflow> workflow)
      : lines_(std::move(lines)), pictures_(std::move(pictures)), workflow_(std::move(workflow)) {}
  // The question goes out in a parameter set of its own, so the grid's set receives only the index
  // and the hint.
  void Execute(IParamValues* params) override {
    auto ask = MakeCom<TParamValues>();
    ask->Set_AsItf("Слой", lines_);
    ask->Set_AsItf("КоллекцияКартинок", pictures_);
    ask->Set_AsItf("СхемаДокументооборота", workflow_);
    CreateController("Платформа.Состояния.ПолучитьИндексКартинки")->Execute(ask.Get());
    // Without an index the grid's parameters stay untouched, hint included.
    if (!ask->HasValue("Индекс")) return;
    params->Set_Value("Индекс", ask->Get_Value("Индекс"));
    params->Set_Value("Хинт", ask->Get_Value("Хинт"));
  }

 private:
  ComPtr<ILayer> lines_;
  ComPtr<IPictureResource> pictures_;
  ComPtr<IStateWorkflow> workflow_;
};

}  // namespace

void ShowExpenseStates(ICompositeView& workplace, ICompositeView& linesEditor, ILayer& lines) {
  auto pictures = MakeCom<TDemoStatePictures>();
  ObjectFactory()->Registrator()->RegisterInstance(std::string(kPictureListsCaption) + "." + kDemoStatePictures, pictures);
  ComPtr<IStateWorkflow> workflow =
      ObjectFactory()->GetFactory(kWorkflowsFactoryName)->GetChild("Расходы")->CreateObject("Расходы").As<IStateWorkflow>();
  ComPtr<IView> bar = workplace.GetView("ПанельИнструментов");
  ComPtr<IView> grid = linesEditor.GetView("Грид");
  // Checked before the controllers run, so a missing part leaves no half-added buttons or column.
  if (!workflow || !bar || !grid) throw EBaseException("TDemoWindow", "Нет схемы «Расходы», панели инструментов или грида строк", "Create");
  ComPtr<ILayer> layer(&lines);

  auto buttons = MakeCom<TParamValues>();
  buttons->Set_AsItf("Слой", layer);
  buttons->Set_AsItf("Представление", bar);
  buttons->Set_AsItf("Грид", grid);
  buttons->Set_AsItf("СхемаДокументооборота", workflow);
  buttons->Set_AsString("ПутьККартинкам", kDemoStatePictures);
  CreateController("Платформа.Состояния.ДобавитьКнопкиСостояний")->Execute(buttons.Get());

  auto column = MakeCom<TParamValues>();
  column->Set_AsItf("Слой", layer);
  column->Set_AsItf("Грид", grid);
  // This controller takes the workflow under "СхемаСостояний", while the button controller above
  // takes it under "СхемаДокументооборота".
  column->Set_AsItf("СхемаСостояний", workflow);
  CreateController("Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию")->Execute(column.Get());

  auto* gridControl = dynamic_cast<TCoolGrid*>(grid.As<IViewControl>()->GetControl());
  // The grid gets a plain pointer to the list; the controller connected below holds a reference to
  // the collection that owns it. A control of another class gets no images, but the controller is
  // connected all the same.
  if (gridControl) gridControl->SetRecordImages(&pictures->List());
  QueryAs<IEventedObject>(grid)->ConnectController("ПолучениеИндексаКартинки",
                                                   MakeCom<TLineStatePicture>(layer, pictures, workflow));
}

}  // namespace mv
