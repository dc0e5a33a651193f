#include "ui/layer/paint/uLayerPaintProps.h"

namespace mv {

void TLayerPaintProps::Set_BgColor(int32_t value) {
  bgColor_ = value;
  nullMask_ &= ~PaintMask::BgColor;
  assigned |= PaintMask::BgColor;
}

void TLayerPaintProps::Set_TextColor(int32_t value) {
  textColor_ = value;
  nullMask_ &= ~PaintMask::TextColor;
  assigned |= PaintMask::TextColor;
}

void TLayerPaintProps::Set_TextFont(const std::string& value) {
  textFont_ = value;
  if (!value.empty()) nullMask_ &= ~PaintMask::TextFont;
  assigned |= PaintMask::TextFont;
}

void TLayerPaintProps::Set_TextOptions(const std::string& value) {
  textOptions_ = value;
  if (!value.empty()) nullMask_ &= ~PaintMask::TextOptions;
  assigned |= PaintMask::TextOptions;
}

void TLayerPaintProps::Clear(uint32_t flags) {
  if (flags == 0) {
    nullMask_ = 0;
    assigned = 0;
    if (attributes_) attributes_->Clear();
    return;
  }
  nullMask_ |= flags;
  assigned |= flags;
  if (nullMask_ & PaintMask::BgColor) bgColor_ = 0;
  if (nullMask_ & PaintMask::TextColor) textColor_ = 0;
  if (nullMask_ & PaintMask::TextFont) textFont_.clear();
  if (nullMask_ & PaintMask::TextOptions) textOptions_.clear();
}

Variant TLayerPaintProps::Get_Attribute(const std::string& name) {
  if (attributes_) return attributes_->Get(name);
  return readRow_(name);
}

void TLayerPaintProps::Set_Attribute(const std::string& name, const Variant& value) {
  if (!attributes_) attributes_ = CoVariables::Create();
  attributes_->Set(name, value);
}

void TLayerPaintProps::Load(int32_t bgColor, int32_t textColor, std::string textFont, std::string textOptions,
                            uint32_t optionBits, uint32_t nullMask) {
  bgColor_ = bgColor;
  textColor_ = textColor;
  textFont_ = std::move(textFont);
  textOptions_ = std::move(textOptions);
  optionBits_ = optionBits;
  nullMask_ = nullMask;
  assigned = PaintMask::All;
}

}  // namespace mv
