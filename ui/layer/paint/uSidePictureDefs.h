#pragma once
// The metadata of side pictures: schemes and the pictures each holds, read as entity lists.
//
//   "Платформа.Представления.БоковыеКартинки.Схемы"     ISidePictureSchemaDef: "ИД", "Название"
//   "Платформа.Представления.БоковыеКартинки.Картинки"  ISidePictureDef: "ИД", "Название",
//       "Позиция" (the list is kept in this order), "СсылкаНаСхему" (the scheme's "ИД")
//
// A picture's handler connections are the rows of "Платформа.Компоненты.ОписаниеПодключенийОбработчиков"
// whose "ИДЗаголовка" is the picture's "ИД". Both row interfaces carry one interface ID; a row
// answers only its own.
// Threads: the thread of the system entity manager.

#include <string>

#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kSidePictureSchemesLayer = "Платформа.Представления.БоковыеКартинки.Схемы";
inline constexpr const char* kSidePicturesLayer = "Платформа.Представления.БоковыеКартинки.Картинки";

struct ISidePictureDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(ISidePictureDef, "{11D7444A-F5FE-404F-8CF2-37DB8C48CA43}", IEntity);
  virtual std::string GetName() = 0;
  virtual int32_t GetPosition() = 0;
  // The picture's handler connections (IControllerConnectionDef items).
  virtual ComPtr<IList> GetConnections() = 0;
};

struct ISidePictureSchemaDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(ISidePictureSchemaDef, "{11D7444A-F5FE-404F-8CF2-37DB8C48CA43}", IEntity);
  virtual std::string GetName() = 0;
  // The scheme's pictures (ISidePictureDef items) by their position.
  virtual ComPtr<IList> GetPictures() = 0;
};

// Maps both layers to their list classes in "Layers.EntityListFactory".
void RegisterSidePictureDefs();

}  // namespace mv
