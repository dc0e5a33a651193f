#pragma once
// TSpeedButtonView ("Платформа.Представления.КнопкаСКартинкой", over a TSpeedButton):
// "ИндексКартинки" = "ImageIndex" and "НаборКартинок" = "Images" (an image list's handle) choose
// the glyph (the picture shows once both are set); "АвтоРазмер" = "AutoSize" sizes the button to
// its caption (caption width + glyph width + 5) whenever the caption, the picture or the switch
// changes and the caption is not empty; "Подпись" = "Caption", "Плоская" = "Flat", "Лево" =
// "Left", "Прозрачность" = "Transparent", "ПоложениеГлифа" = "Layout". Events: "Клик",
// "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши", "ПеремещениеМыши".

#include "platform/controls/uImageList.h"
#include "platform/controls/uSpeedButton.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

class TSpeedButtonView : public ComImplements<TStdEventsView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 protected:
  std::span<const TViewEvent> Events() const override;
  std::function<void(TControl&)>* NotifyHandler(std::string_view) override { return &Button().OnClick; }

 private:
  TSpeedButton& Button() const { return ControlAs<TSpeedButton>("TSpeedButton"); }
  int32_t ImagesHandle() const;
  void ApplyPicture();
  void FitWidth();

  ComPtr<IImageList> images_;
  int imageIndex_ = -1;
  bool autoSize_ = false;
};

}  // namespace mv
