#pragma once
// Picture lists kept in the project's settings registry: a folder node holds one child node per
// picture list; a list's children are its values: "Высота" (16 when absent) sets the pictures'
// width and "Ширина" (16 when absent) their height, as the stored collections were written,
// "Комментарий" is ignored, and every byte-stream value (rvtBytes) is one bitmap picture named
// by the value's name. Other values are skipped.
//
// "System.PictureLists" (caption "КоллекцииКартинок") answers the name
// "КоллекцииКартинок.<folder path>\<list name>" at the root of the object factory, or the bare
// path asked of the factory itself, with the list as IPictureResource ("%root%" in the path
// stands for the root branch). Folders are read on their first request and lists loaded on
// their first lookup; both stay cached for the factory's life, so registry changes are seen by
// a new factory only.
//
// Errors: "В реестре не найдены ресурсы картинок по пути: <folder path>" for a folder or list
// that is not there; a project without a registry raises the interface error naming
// "IRegistry", a registry without a root kRemoteRegistryError. A picture that is no readable
// bitmap (a truncated stream, a header whose sizes disagree with the stream, an absurd size)
// raises "Ошибка чтения картинки "<name>. Возможно ее размер не корректен"" and leaves the list
// empty and unloaded, so that the next lookup loads it whole again. Threads: the UI thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostItf.h"
#include "platform/controls/uImageList.h"

namespace mv {

inline constexpr const char* kPictureListsFactoryName = "System.PictureLists";
inline constexpr const char* kPictureListsCaption = "КоллекцииКартинок";

struct IPictureResource : virtual IUnknown {
  MV_INTERFACE("{5E0B7F3C-2A61-4C8B-9D1E-6F4A2B8C7D31}", IUnknown);
  // The image index of the picture named `name` (without regard to case); -1 when absent.
  virtual int IndexOfPicture(std::string_view name) = 0;
  // The list's pictures; the same object for the list's whole life.
  virtual ComPtr<IImageList> Images() = 0;
  // The pictures' names, in image order.
  virtual std::vector<std::string> Names() = 0;
  virtual bool Loaded() = 0;
};

// One picture list over its registry node.
class TPictureResource : public ComImplements<TBaseObject, IPictureResource> {
 public:
  explicit TPictureResource(ComPtr<IRegistryNode> entry);

  std::string Name() const { return name_; }
  // Reads the list from its node again; raises (and empties the list) on a picture it cannot read.
  void Load();

  int IndexOfPicture(std::string_view name) override;
  ComPtr<IImageList> Images() override { return images_; }
  std::vector<std::string> Names() override { return names_; }
  bool Loaded() override { return loaded_; }

 private:
  void AddPicture(const std::string& name, const std::string& stream);

  ComPtr<IRegistryNode> entry_;
  std::string name_;
  std::vector<std::string> names_;  // names_[i] names picture i of images_
  ComPtr<TImageList> images_;
  bool loaded_ = false;
};

// The picture lists of one folder node, in the folder's order.
class TPicturesListResource {
 public:
  // `entry` may be empty: a folder that the registry does not hold has no lists.
  explicit TPicturesListResource(const ComPtr<IRegistryNode>& entry);
  // The list named `name` (without regard to case), loaded; empty when the folder has none.
  ComPtr<TPictureResource> Find(std::string_view name);

 private:
  std::vector<ComPtr<TPictureResource>> lists_;
};

class TPictureResourceFactory : public ComImplements<TDynamicObjectFactory> {
 public:
  // A registered list; for a name "КоллекцииКартинок.<path>" the list at <path>, found and
  // registered on first request (raising as the header says). Any other name: empty.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  // The factory of the list at `path` (with or without the caption prefix); raises as the
  // header says.
  ComPtr<IObjectFactory> GetChild(const std::string& path) override;

 private:
  ComPtr<IObjectFactory> Resolve(const std::string& path);
  TPicturesListResource& Folder(const std::string& folderPath);

  std::vector<std::pair<std::string, std::unique_ptr<TPicturesListResource>>> folders_;
};

// The picture in a bitmap stream, or nothing when the stream is not a bitmap whose header
// agrees with its length (sizes from 1 to 4096 pixels).
std::optional<QImage> DecodeBitmapStream(std::string_view stream);

// Registers one TPictureResourceFactory as "System.PictureLists".
void RegisterPicturesListFactory();

}  // namespace mv
