#pragma once
// Layout descriptions read from metadata: the rows of "Платформа.Представления.Раскладки.
// ОписаниеРаскладок" answer ILayoutStyle, the rows of "...ОписаниеКомпонентовРаскладки" answer an
// item interface by their "ТипЭлемента" (0 control, 1 container, 2 area, anything else a plain
// item); the layout manager's name and an item's constraint text are read from
// "...ОписаниеРаскладчиков" and "...ОписаниеСвойствРаскладчиков". The factory
// "System.LayoutsDef" hands out descriptions by "Имя" (any letter case).
//
// Null sizes read -1 and null alignments -1.0; writing a negative size or alignment stores null.
// Operations the metadata does not support (Assign, Set_LayoutManager, Set_StyleVersion,
// Set_LayoutProperties, Clone of a plain item) raise ENotImplemented with their name as method.
// Clone answers an independent description built in code (platform/orvanta/uLayoutDescriptions.h).
//
// Threads: the thread of the metadata layers.

#include "engine/components/uMetadataRowFactory.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

inline constexpr const char* kLayoutDefsLayer = "Платформа.Представления.Раскладки.ОписаниеРаскладок";
inline constexpr const char* kLayoutItemDefsLayer = "Платформа.Представления.Раскладки.ОписаниеКомпонентовРаскладки";
inline constexpr const char* kLayoutManagerDefsLayer = "Платформа.Представления.Раскладки.ОписаниеРаскладчиков";
inline constexpr const char* kLayoutPropertyDefsLayer =
    "Платформа.Представления.Раскладки.ОписаниеСвойствРаскладчиков";
inline constexpr const char* kLayoutDefFactoryName = "System.LayoutsDef";

class TLayoutDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector name, managerID;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TLayoutItemDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector layoutID, name, kind, controlClass, source, containerLayoutID, propertyID;
  TSector minWidth, minHeight, maxWidth, maxHeight, preferredWidth, preferredHeight;
  TSector multiple, alignmentX, alignmentY;

 protected:
  // The row class by "ТипЭлемента".
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

// "System.LayoutsDef": the description row of a name as the interface asked for.
class TLayoutDefFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TLayoutDefFactory() : ComImplements(kLayoutDefsLayer, "Имя") {}
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
};

// Registers the four list classes in "Layers.EntityListFactory" and the factory "System.LayoutsDef".
void RegisterLayerLayouts();

}  // namespace mv
