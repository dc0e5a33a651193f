#pragma once
// Side pictures of document grids: small pictures in front of each record (an accepted or a
// rejected document, a record with attached files). A picture brings its own images and answers,
// through the controllers on its events, which of them a record gets and with which hint. A
// scheme merges the grid's own record images and then every picture's images into one list, and
// turns a picture's own image index into an index of that list.
//
// TSidePicture events (direct delegates):
//   "ПолучитьИндексКартинки"     "Грид" (the grid's object handle); a handler answers "Индекс"
//                                and, optionally, "Хинт"
//   "ПолучитьКоллекциюКартинок"  fired once as the picture is built from its definition; a
//                                handler answers "Результат", the picture's image list (an image
//                                list object or its handle); without one the picture has an empty
//                                list of its own
// TSidePictures event: "ДобавлениеНовойКартинки" with "БоковыеКартинки" (the scheme) and
// "БоковаяКартинка" (the picture added).
// A scheme's named properties: any name reads the picture of that exact name (case counts), or
// Null; "Элементы" is listed with the list of pictures.
//
// "System.SidePictures" (caption "БоковыеКартинки") builds one scheme per scheme name on its first
// request and then always answers that object; an unknown name raises "Не удалось найти схему
// боковых картинок". Image lists are counted objects: a picture holds its list while it lives.
// Threads: the UI thread. Errors: "Передана некорректная коллекция боковых картинок" for a
// picture the scheme does not hold; what handlers raise passes on.

#include <string>
#include <vector>

#include "engine/components/uControllerFactory.h"
#include "engine/components/uFactoryMetadataSourceItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/controls/uImageList.h"
#include "ui/layer/paint/uSidePictureDefs.h"

namespace mv {

inline constexpr const char* kSidePicturesFactoryName = "System.SidePictures";
inline constexpr const char* kSidePicturesCaption = "БоковыеКартинки";

struct ISidePicture : virtual IUnknown {
  MV_INTERFACE("{9686C735-C722-4FF2-82C9-1B11A2746BE5}", IUnknown);
  // The picture's own images.
  virtual ComPtr<IImageList> Images() = 0;
  // Asks the picture's handlers for the record the grid stands on: true with the picture's own
  // index and hint (empty when none is given), false leaving both as they were.
  virtual bool GetImageIndex(int64_t grid, int32_t& index, std::string& hint) = 0;
  virtual std::string GetName() = 0;
};

struct ISidePicturesSchema : virtual IUnknown {
  MV_INTERFACE("{3563AB6B-F1D9-4261-8E03-EE61B3BB17A3}", IUnknown);
  // The first picture of exactly that name, or empty.
  virtual ComPtr<ISidePicture> PictureByName(const std::string& name) = 0;
  // EIndexOutOfBoundsException outside 0..Count()-1.
  virtual ComPtr<ISidePicture> PictureByIndex(int32_t index) = 0;
  virtual int32_t Count() = 0;
  // The combined list: the base images, then each picture's in order. The same object for the
  // scheme's whole life, so a grid showing it sees pictures added later.
  virtual ComPtr<TImageList> Images() = 0;
  // Appends the picture's images to the combined list and fires "ДобавлениеНовойКартинки".
  virtual void AddPicture(ISidePicture* picture) = 0;
  // The picture's index for the grid's record in the combined list, with its hint.
  virtual bool GetGlobalImageIndexAndHint(int64_t grid, ISidePicture* picture, std::string& hint, int32_t& index) = 0;
  // Rebuilds the combined list with `images` first (none: the pictures' images alone).
  virtual void SetBaseImages(IImageList* images) = 0;
};

class TSidePicture : public ComImplements<TEventedObject, ISidePicture> {
 public:
  // The picture of a definition: its name, its handlers connected, its images asked of them.
  static ComPtr<TSidePicture> CreateFromDef(ISidePictureDef* definition);
  // A picture of other subsystems' making, over images they give.
  static ComPtr<TSidePicture> CreateWithImages(const std::string& name, ComPtr<IImageList> images);

  ComPtr<IImageList> Images() override { return images_; }
  bool GetImageIndex(int64_t grid, int32_t& index, std::string& hint) override;
  std::string GetName() override { return name_; }

  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  std::string GetClass() override { return "TSidePicture"; }

 private:
  std::string name_;
  ComPtr<IImageList> images_;
};

class TSidePictures : public ComImplements<TEventedObject, ISidePicturesSchema> {
 public:
  TSidePictures();
  // Finalizes the pictures Create built: each is connected to its own handlers, which hold it.
  ~TSidePictures() override;
  // A scheme of the pictures of the definitions (ISidePictureDef items), in their order.
  static ComPtr<TSidePictures> Create(IList* definitions);

  ComPtr<ISidePicture> PictureByName(const std::string& name) override;
  ComPtr<ISidePicture> PictureByIndex(int32_t index) override;
  int32_t Count() override { return static_cast<int32_t>(pictures_.size()); }
  ComPtr<TImageList> Images() override { return images_; }
  void AddPicture(ISidePicture* picture) override;
  bool GetGlobalImageIndexAndHint(int64_t grid, ISidePicture* picture, std::string& hint, int32_t& index) override;
  void SetBaseImages(IImageList* images) override;

  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  std::string GetClass() override { return "TSidePictures"; }

 private:
  // Records where the picture's images begin and appends them.
  void AppendImages(ISidePicture& picture);

  std::vector<ComPtr<ISidePicture>> pictures_;
  std::vector<ComPtr<TSidePicture>> built_;  // the pictures of the definitions, made by Create
  std::vector<int32_t> offsets_;  // offsets_[i]: the first index of picture i's images
  ComPtr<TImageList> images_;
  ComPtr<IImageList> base_;
};

class TSidePicturesFactory : public ComImplements<TMetadataBackedFactory, IFactoryMetadataSource> {
 public:
  // The registered names, then every "Название" of the schemes.
  std::vector<std::string> GetSupportedClassNames() override;
  std::string MetadataLayerName() override { return kSidePictureSchemesLayer; }
  std::string NameFieldName() override { return "Название"; }

 protected:
  // The scheme named so, built and registered as a singleton.
  ComPtr<IObjectFactory> Build(const std::string& name) override;
};

// Registers "System.SidePictures", the definitions' entity lists and the side-picture controllers.
void RegisterSidePictures();

}  // namespace mv
