#pragma once
// A cool bar: rows of bands, each holding one windowed control. Bands run left to right in
// their order; a band whose Break is set starts a new row (the first band always does). A band
// is as wide as its Width, the last band of a row takes the rest of the row; a row is as high
// as its highest control. A band's control stands right of the band's grip. A bar aligned to the
// top or the bottom is as high as its rows and its frame.

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/controls/uControls.h"

namespace mv {

class TCoolBar;

class TCoolBand {
 public:
  explicit TCoolBand(TCoolBar& bar) : bar_(bar) {}

  TWinControl* Control() const { return control_; }
  // Makes the control a child of the bar (nullptr: the band shows nothing; the control it had
  // stays where it is).
  void SetControl(TWinControl* control);
  bool Break() const { return break_; }
  void SetBreak(bool value);
  int Width() const { return width_; }
  void SetWidth(int width);

 private:
  TCoolBar& bar_;
  QPointer<TWinControl> control_;
  bool break_ = false;
  int width_ = 100;
};

class TCoolBar : public TWinControl {
 public:
  // Pixels left of a band's control for its grip.
  static constexpr int kGripWidth = 10;

  explicit TCoolBar(TWinControl* parent = nullptr);

  int BandCount() const { return static_cast<int>(bands_.size()); }
  TCoolBand& Band(int index) { return *bands_.at(static_cast<size_t>(index)); }
  TCoolBand& AddBand();
  // Removes the band; its control stays a child of the bar, hidden.
  void DeleteBand(int index);

 protected:
  // Places the bands' controls in their rows.
  void PlaceUnaligned() override;

 private:
  std::vector<std::unique_ptr<TCoolBand>> bands_;
};

}  // namespace mv
