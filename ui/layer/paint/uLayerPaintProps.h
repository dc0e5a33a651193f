#pragma once
// TLayerPaintProps: the properties of one painted cell as a value object (ILayerPaintProps,
// engine/layer/uLayerPainterItf.h), bound to the painter that made it. Attributes live in a
// variables collection made on the first attribute write; without one an attribute read asks the
// painter's current paint row.
// Threads: the layer's thread.

#include <functional>
#include <string>
#include <string_view>

#include "com/automation/uAutomationObject.h"
#include "engine/layer/uLayerPainterItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace PaintMask {
inline constexpr uint32_t BgColor = 1;
inline constexpr uint32_t TextColor = 2;
inline constexpr uint32_t TextFont = 4;
inline constexpr uint32_t TextOptions = 8;
inline constexpr uint32_t All = 255;
}  // namespace PaintMask

class TLayerPaintProps : public ComImplements<TAutomationObject<TLayerPaintProps, TBaseObject>, ILayerPaintProps> {
 public:
  static const TAutomationTable<TLayerPaintProps>& AutomationMembers();

  // Reads a column of the painter's current row (for attributes this object does not hold).
  using RowReader = std::function<Variant(const std::string& column)>;
  explicit TLayerPaintProps(RowReader readRow) : readRow_(std::move(readRow)) {}

  int32_t Get_BgColor() override { return bgColor_; }
  void Set_BgColor(int32_t value) override;
  int32_t Get_TextColor() override { return textColor_; }
  void Set_TextColor(int32_t value) override;
  std::string Get_TextFont() override { return textFont_; }
  void Set_TextFont(const std::string& value) override;
  std::string Get_TextOptions() override { return textOptions_; }
  void Set_TextOptions(const std::string& value) override;
  void Clear(uint32_t flags) override;
  Variant Get_Attribute(const std::string& name) override;
  void Set_Attribute(const std::string& name, const Variant& value) override;
  uint32_t OptionBits() override { return optionBits_; }
  uint32_t NullMask() override { return nullMask_; }

  // What the painter's Fetch and Store read and write.
  uint32_t assigned = 0;
  // Texts are copied into the ones held, so fetching cell after cell allocates nothing.
  void Load(int32_t bgColor, int32_t textColor, std::string_view textFont, std::string_view textOptions,
            uint32_t optionBits, uint32_t nullMask);
  void SetNullMask(uint32_t mask) { nullMask_ = mask; }
  IVariables* Attributes() const { return attributes_.Get(); }

 private:
  RowReader readRow_;
  ComPtr<IVariables> attributes_;
  int32_t bgColor_ = 0;
  int32_t textColor_ = 0;
  std::string textFont_;
  std::string textOptions_;
  uint32_t optionBits_ = 0;
  uint32_t nullMask_ = 0;
};

}  // namespace mv
