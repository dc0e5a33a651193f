// The image button: where picture and caption go, the picture it chooses, groups and clicks.

#include <gtest/gtest.h>

#include "platform/controls/uPanel.h"
#include "ui/layer/forms/uImageButton.h"

namespace mv {
namespace {

// Compares top-left corners computed by GlyphLayout alone, with no button or painting involved.
TEST(ImageButtonLayout, PictureAndCaptionPlaces) {
  struct Case {
    TButtonLayout layout;
    // A margin of -1 centres picture and caption as a block. A spacing of -1 shares out the free
    // room instead of using a fixed gap.
    int margin, spacing;
    QPoint picture;
    QPoint caption;
  };
  // A 16 × 16 picture and a 30 × 10 caption in a 100 × 40 rectangle at 0,0.
  const Case cases[] = {
      {TButtonLayout::blGlyphLeft, -1, 4, {25, 12}, {45, 15}},
      {TButtonLayout::blGlyphRight, -1, 4, {59, 12}, {25, 15}},
      {TButtonLayout::blGlyphLeft, -1, -1, {18, 12}, {52, 15}},
      {TButtonLayout::blGlyphLeft, 10, -1, {10, 12}, {48, 15}},
      {TButtonLayout::blGlyphTop, 2, 4, {42, 2}, {35, 22}},
      {TButtonLayout::blGlyphBottom, 2, 4, {42, 22}, {35, 8}},
  };
  // With spacing 4 the block is 16 + 4 + 30 = 50 wide, so it starts at (100 - 50) / 2 = 25 and the
  // caption at 45. With both at -1 the free 54 splits into three gaps of 18: picture at 18,
  // caption at 52. With margin 10 the caption is centred in the 74 left over: 10 + 16 + 22 = 48.
  // At the bottom the picture is at 40 - 2 - 16 = 22 and the caption at 22 - 4 - 10 = 8.
  for (const Case& c : cases) {
    const TGlyphPlacement place =
        GlyphLayout(QRect(0, 0, 100, 40), QPoint(), QSize(16, 16), QSize(30, 10), c.layout, c.margin, c.spacing);
    EXPECT_EQ(place.picture, c.picture) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(place.caption.topLeft(), c.caption) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
  }
  // The origin and the pressed shift move both; without a caption there is no spacing.
  const TGlyphPlacement shifted = GlyphLayout(QRect(5, 5, 100, 40), QPoint(1, 1), QSize(16, 16), QSize(), TButtonLayout::blGlyphLeft, -1, 4);
  // The picture starts at (100 - 16) / 2 = 42. Had the spacing of 4 been counted without a
  // caption, it would be 40.
  EXPECT_EQ(shifted.picture, QPoint(5 + 42 + 1, 5 + 12 + 1));
  // The same result as the blGlyphRight case in the table.
  EXPECT_EQ(GlyphLayout(QRect(0, 0, 100, 40), {}, QSize(16, 16), QSize(30, 10), TButtonLayout::blGlyphLeft, -1, 4, true).picture,
            QPoint(59, 12))
      << "right to left swaps the sides";
}

// The pixels are left unset: the tests compare list pointers and indexes, and never look at the
// pictures.
ComPtr<TImageList> Pictures(int count) {
  auto list = MakeCom<TImageList>(16, 16);
  for (int i = 0; i < count; ++i) list->Add(QImage(16, 16, QImage::Format_ARGB32));
  return list;
}

TEST(ImageButton, ChoosesItsPictureByState) {
  TImageButton button;
  button.SetBounds(0, 0, 100, 40);
  // Two lists of equal size, so the pointer in the look is what tells which one was chosen.
  auto images = Pictures(5), hot = Pictures(5);
  button.SetImages(images);
  button.SetHotImages(hot);
  // Index 7 is past the end of a list of 5.
  button.SetImageIndex(7);
  EXPECT_EQ(button.CurrentLook().images, nullptr) << "an index outside the list draws no picture";
  button.SetImageIndex(2);
  EXPECT_EQ(button.CurrentLook().images, images.Get());
  EXPECT_FALSE(button.CurrentLook().greyed);
  button.SetFlat(true);
  button.MouseEnter();
  EXPECT_TRUE(button.Hot());
  EXPECT_EQ(button.CurrentLook().images, hot.Get()) << "the hot list under the mouse";
  EXPECT_EQ(button.CurrentLook().index, 2) << "its index falls back to ImageIndex";
  // The mouse leaves before the button is disabled, so the disabled look is not mixed with the hot
  // one.
  button.MouseLeave();
  button.SetEnabled(false);
  const auto disabled = button.CurrentLook();
  EXPECT_EQ(button.ButtonState(), TImageButton::State::Disabled);
  EXPECT_EQ(disabled.images, images.Get());
  EXPECT_TRUE(disabled.greyed) << "without disabled pictures the normal one is drawn greyed";
  button.SetMargin(-5);
  EXPECT_EQ(button.Margin(), -1) << "margins below -1 are refused";
  // Never set in this test, so 4 is the default spacing.
  EXPECT_EQ(button.Spacing(), 4);
}

TEST(ImageButton, GroupsKeepOneButtonDown) {
  TPanel parent;
  // The buttons share one parent, and the group index set below ties the first two together within
  // it.
  auto* first = new TImageButton(&parent);
  auto* second = new TImageButton(&parent);
  auto* alone = new TImageButton(&parent);
  alone->SetDown(true);
  EXPECT_FALSE(alone->Down()) << "a button without a group is never down";
  first->SetGroupIndex(1);
  second->SetGroupIndex(1);
  first->SetDown(true);
  second->SetDown(true);
  EXPECT_FALSE(first->Down()) << "setting one down releases the other";
  EXPECT_TRUE(second->Down());
  EXPECT_EQ(second->ButtonState(), TImageButton::State::Exclusive);

  int clicks = 0;
  second->OnClick = [&](TControl&) { ++clicks; };
  second->SetBounds(0, 0, 30, 20);
  second->MouseDown({5, 5});
  second->MouseUp({5, 5});
  EXPECT_TRUE(second->Down()) << "without AllowAllUp the down button stays down";
  EXPECT_EQ(clicks, 1);
  // Set on one button and read on the other, since the whole group has to agree on whether it may
  // have no button down.
  second->SetAllowAllUp(true);
  EXPECT_TRUE(first->AllowAllUp()) << "the group takes AllowAllUp";
  // The same press as before now releases the button, because the group may be left with none
  // down.
  second->MouseDown({5, 5});
  second->MouseUp({5, 5});
  EXPECT_FALSE(second->Down());
  second->MouseDown({5, 5});
  // The button is 30 wide, so x = 50 is outside. The release there must neither count as a click
  // nor put the button down: the count stays at the 2 clicks made before.
  second->MouseMove({50, 5});
  second->MouseUp({50, 5});
  EXPECT_EQ(clicks, 2) << "a release outside fires no click";
  EXPECT_FALSE(second->Down());
}

}  // namespace
}  // namespace mv
