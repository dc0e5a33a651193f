/*
 * Holds one cell's paint values beside two bit masks, one telling which properties are null and
 * one telling which were assigned. A setter or Clear changes a value together with both masks,
 * while Load replaces the four values and the masks at once from a painter row. The painter's
 * StoreInto later skips properties that are not assigned and clears the columns of those marked
 * null, so a value changed without its masks would be lost or stored wrongly.
 */
#include "ui/layer/paint/uLayerPaintProps.h"

namespace mv {

const TAutomationTable<TLayerPaintProps>& TLayerPaintProps::AutomationMembers() {
  using P = TLayerPaintProps;
  using Args = TAutomationArgs;
  // Built on the first call and shared by all objects. A null or empty argument for the two text
  // properties becomes an empty text before the setter sees it.
  static const auto table =
      TAutomationTable<P>("ILayerPaintProps")
          .Member("BgColor", [](P& p, Args) { return p.Get_BgColor(); })
          .Put("BgColor", [](P& p, Args a) { p.Set_BgColor(a[0].AsInt32()); })
          .Member("TextColor", [](P& p, Args) { return p.Get_TextColor(); })
          .Put("TextColor", [](P& p, Args a) { p.Set_TextColor(a[0].AsInt32()); })
          .Member("TextFont", [](P& p, Args) { return p.Get_TextFont(); })
          .Put("TextFont", [](P& p, Args a) { p.Set_TextFont(a[0].IsNullOrEmpty() ? std::string() : a[0].AsString()); })
          .Member("TextOptions", [](P& p, Args) { return p.Get_TextOptions(); })
          .Put("TextOptions", [](P& p, Args a) { p.Set_TextOptions(a[0].IsNullOrEmpty() ? std::string() : a[0].AsString()); })
          .Member("Clear", [](P& p, Args a) { p.Clear(static_cast<uint32_t>(a[0].AsInt64())); })
          .Member("Attribute", [](P& p, Args a) { return p.Get_Attribute(a[0].AsString()); })
          .Put("Attribute", [](P& p, Args a) { p.Set_Attribute(a[0].AsString(), a[1]); });
  return table;
}

void TLayerPaintProps::Set_BgColor(int32_t value) {
  bgColor_ = value;
  // Zero counts as a colour too: it ends the null state like any other value.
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
  // An empty face leaves the null bit alone; StoreInto sets that bit itself before writing.
  if (!value.empty()) nullMask_ &= ~PaintMask::TextFont;
  assigned |= PaintMask::TextFont;
}

void TLayerPaintProps::Set_TextOptions(const std::string& value) {
  textOptions_ = value;
  // StoreInto adds no null bit for empty options, so the bit held before decides whether they are
  // stored as null.
  if (!value.empty()) nullMask_ &= ~PaintMask::TextOptions;
  assigned |= PaintMask::TextOptions;
}

void TLayerPaintProps::Clear(uint32_t flags) {
  // Zero resets the masks and attributes but keeps the colours and texts held; with nothing
  // assigned, a following Store leaves those four columns alone.
  if (flags == 0) {
    nullMask_ = 0;
    assigned = 0;
    if (attributes_) attributes_->Clear();
    return;
  }
  // The tests below look at the merged mask: flags 5 on a mask of 8 give 13, so background, font
  // and options are emptied.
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

void TLayerPaintProps::Load(int32_t bgColor, int32_t textColor, std::string_view textFont, std::string_view textOptions,
                            uint32_t optionBits, uint32_t nullMask) {
  bgColor_ = bgColor;
  textColor_ = textColor;
  // Neighbouring cells mostly share their texts: a comparison costs less than a copy.
  if (textFont_ != textFont) textFont_.assign(textFont);
  if (textOptions_ != textOptions) textOptions_.assign(textOptions);
  optionBits_ = optionBits;
  nullMask_ = nullMask;
  // A Store straight after a Fetch therefore writes all four properties back, changed or not.
  assigned = PaintMask::All;
}

}  // namespace mv
