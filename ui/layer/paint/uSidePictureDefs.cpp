/*
 * Backs the two metadata layers with row objects that read their columns by name, and with entity
 * lists made of such rows. Going from a scheme to its pictures, or from a picture to its handler
 * connections, is a search for the rows whose link field names the owner. Registration ties each
 * layer name to its list class.
 */
#include "ui/layer/paint/uSidePictureDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"

namespace mv {

namespace {

class TSidePictureDef : public ComImplements<TMetadataRow, ISidePictureDef> {
 public:
  using ComImplements::ComImplements;
  std::string GetName() override { return Text("Название"); }
  int32_t GetPosition() override { return Integer("Позиция"); }
  ComPtr<IList> GetConnections() override { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
};

class TSidePictureSchemaDef : public ComImplements<TMetadataRow, ISidePictureSchemaDef> {
 public:
  using ComImplements::ComImplements;
  std::string GetName() override { return Text("Название"); }
  ComPtr<IList> GetPictures() override { return Related(kSidePicturesLayer, "СсылкаНаСхему"); }
};

struct TSidePictureDefList : ComImplements<TDefinitionList<TSidePictureDef>> {
  // The last argument orders the list. TSidePictures::Create adds pictures in that order, so it
  // also decides where their images fall in the combined list.
  explicit TSidePictureDefList(ILayer& layer)
      : ComImplements(layer, {"Название", "Позиция", "СсылкаНаСхему"}, "Позиция") {}
};

struct TSidePictureSchemaDefList : ComImplements<TDefinitionList<TSidePictureSchemaDef>> {
  explicit TSidePictureSchemaDefList(ILayer& layer) : ComImplements(layer, {"Название"}) {}
};

}  // namespace

void RegisterSidePictureDefs() {
  RegisterEntityListClass<TSidePictureDefList>(kSidePicturesLayer);
  RegisterEntityListClass<TSidePictureSchemaDefList>(kSidePictureSchemesLayer);
}

}  // namespace mv
