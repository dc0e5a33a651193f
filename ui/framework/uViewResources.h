#pragma once
// The picture lists shared by metadata-built screens, published in the object factory:
// "Представления.Ресурсы.Картинки.ИндикаторыЗаписей" (record indicators of grids),
// "Представления.Ресурсы.Картинки.Кнопки" (button pictures) and
// "Представления.Ресурсы.Картинки.СтатусыДокументовУРМ" (document states of the remote
// workplace), each an IImageList, and "Представления.Ресурсы", the module that holds them.
//
// Pictures by index:
//   record indicators (12x16): 0 current row, 1 row being edited, 2 row being inserted,
//                              3 current row being marked, 4 marked row;
//   buttons (16x16): 0 new, 1 open, 2 save, 3 delete, 4 refresh, 5 filter, 6 print, 7 find,
//                    8 cut, 9 copy, 10 paste, 11 help; the class browser's 24 class, 25 class of
//                    several factories, 28 group, 29 group holding such a class (12–23, 26 and
//                    27 are empty);
//   document states (16x16): 0 draft, 1 sent, 2 accepted, 3 refused, 4 being reviewed.
//
// The pictures are images drawn from shapes: the lists are made in runs without a GUI too.

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uImageList.h"

namespace mv {

inline constexpr const char* kViewResourcesName = "Представления.Ресурсы";
inline constexpr const char* kRecordImagesName = "Представления.Ресурсы.Картинки.ИндикаторыЗаписей";
inline constexpr const char* kToolbarImagesName = "Представления.Ресурсы.Картинки.Кнопки";
inline constexpr const char* kUrmDocStatusImagesName = "Представления.Ресурсы.Картинки.СтатусыДокументовУРМ";

class TViewResources : public ComImplements<TBaseObject> {
 public:
  TViewResources();

  ComPtr<TImageList> ilRecordImages;
  ComPtr<TImageList> ilToolbar;
  ComPtr<TImageList> ilUrmDocStatus;
};

// Makes the module and registers the three lists and then the module under their names.
void RegisterViewResources();

}  // namespace mv
