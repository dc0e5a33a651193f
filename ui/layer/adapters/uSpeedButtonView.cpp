/*
 * Adapts a picture button whose width can follow its caption. The view itself holds the image
 * list, the picture index and the auto-size switch, since the button only receives the finished
 * glyph; properties not handled here go to TStdEventsView under the name the caller used. A change
 * of list or index runs ApplyPicture, which ends in FitWidth, while a new caption or switch runs
 * FitWidth directly.
 */
#include "ui/layer/adapters/uSpeedButtonView.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

namespace {

// Entry i here pairs with entry i of kEnglish, so both tables must change together: "Подпись" and
// "Caption" both sit at 4.
constexpr std::string_view kRussian[] = {"ИндексКартинки", "НаборКартинок", "Плоская", "АвтоРазмер",
                                         "Подпись",        "Лево",          "Прозрачность", "ПоложениеГлифа"};
constexpr std::string_view kEnglish[] = {"ImageIndex", "Images", "Flat", "AutoSize", "Caption", "Left", "Transparent", "Layout"};

// The true marks an own event: the click binds to the button's OnClick through NotifyHandler,
// while the mouse events go through the input filter.
constexpr TViewEvent kEvents[] = {{"Клик", TStdEvent::Click, true},
                                  {"НажатиеКнопкиМыши", TStdEvent::MouseDown},
                                  {"ОтпусканиеКнопкиМыши", TStdEvent::MouseUp},
                                  {"ПеремещениеМыши", TStdEvent::MouseMove}};

}  // namespace

std::span<const TViewEvent> TSpeedButtonView::Events() const { return kEvents; }

std::string TSpeedButtonView::MapPropName(const std::string& name) { return MapThroughTable(name, kRussian, kEnglish); }

int32_t TSpeedButtonView::ImagesHandle() const {
  auto* list = dynamic_cast<TImageList*>(images_.Get());
  return list ? list->ObjectHandle() : 0;
}

// The button keeps no image list of its own: the view answers what it was given.
Variant TSpeedButtonView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "ImageIndex") return Variant(imageIndex_);
  if (mapped == "Images") return Variant(ImagesHandle());
  if (mapped == "AutoSize") return Variant(autoSize_);
  return TStdEventsView::Get_PropValue(name);
}

void TSpeedButtonView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  if (mapped == "ImageIndex") {
    imageIndex_ = value.AsInt32();
    return ApplyPicture();
  }
  if (mapped == "Images") {
    images_ = ComPtr<IImageList>(ObjectOfHandle<TImageList>(HandleOfValue(value), "TImageList"));
    return ApplyPicture();
  }
  if (mapped == "AutoSize") {
    autoSize_ = value.AsBool();
    return FitWidth();
  }
  if (mapped == "Caption") {
    Button().SetCaption(QString::fromStdString(value.AsString()));
    return FitWidth();
  }
  TStdEventsView::Set_PropValue(name, value);
}

void TSpeedButtonView::ApplyPicture() {
  // Lets index and list arrive in either order: with index 3 set first, nothing happens until the
  // list comes.
  if (imageIndex_ < 0 || !images_) return;
  Button().SetGlyph(images_->Picture(imageIndex_));
  FitWidth();
}

void TSpeedButtonView::FitWidth() {
  TSpeedButton& button = Button();
  if (button.Caption().isEmpty() || !autoSize_) return;
  // A caption 40 wide with a glyph 16 wide gives 40 + 16 + 5 = 61; position and height stay.
  const int width = button.TextWidth(button.Caption()) + button.Glyph().width() + 5;
  button.SetBounds(button.Left(), button.Top(), width, button.Height());
}

ComPtr<IList> TSpeedButtonView::EnumProps() {
  ComPtr<IList> list = TStdEventsView::EnumProps();
  list->Add(MakePropDescription("НаборКартинок", pkObjectRef, Variant(ImagesHandle())));
  list->Add(MakePropDescription("ИндексКартинки", pkInteger, Variant(imageIndex_)));
  list->Add(MakePropDescription("АвтоРазмер", pkBoolean, Variant(autoSize_)));
  list->Add(MakePropDescription("Подпись", pkString, Variant(Button().Caption().toStdString())));
  return list;
}

}  // namespace mv
