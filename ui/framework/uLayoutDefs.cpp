/*
 * Presents metadata rows as layout descriptions and layout items. Each of the two list classes
 * finds its columns in InitIndex and makes row objects in MakeItem; the rows then read their
 * record buffer through the list's sectors and write by column name. A layout row collects its
 * items from its child rows, and a container item leads by key to another layout row, which is how
 * layouts nest. Manager names and layout properties are looked up by key in two further layers.
 * RegisterLayerLayouts ties the list classes to their layers.
 */
#include "ui/framework/uLayoutDefs.h"

#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uLayoutDescriptions.h"
#include "ui/framework/uAreaLayoutManager.h"

namespace mv {

namespace {

// These numbers are the ones stored in "ТипЭлемента", so they cannot be renumbered without
// changing the metadata.
enum TItemKind { kControlItem = 0, kContainerItem = 1, kAreaItem = 2 };

// Being noreturn, it can stand as the whole body of a method that has a result, such as Clone of
// the plain item.
[[noreturn]] void NotSupported(const std::string& sender, const char* method) {
  throw ENotImplemented(sender, "Операция не поддерживается описанием из метаданных", method);
}

// The row of a metadata layer whose key is the integer in `sector` of `buffer`, as `iid`; nothing
// for a null key or a missing row.
ComPtr<IUnknown> RowByKey(const TSector& sector, RecBuf buffer, const char* layerName, const GUID& iid,
                          const std::string& sender) {
  if (sector.IsNull(buffer)) return {};
  // Starts empty, so a lookup that finds nothing hands back an empty pointer, the same answer as
  // for a null key.
  ComPtr<IUnknown> row;
  SystemEntityManager(sender, "RowByKey")
      ->GetEntityList(layerName)
      ->FindByKey({Variant(sector.AsInteger(buffer))}, iid, row);
  return row;
}

// A missing row, a row that is no entity and a null or empty value give the same empty string, so
// callers cannot tell these cases apart.
std::string TextOf(const ComPtr<IUnknown>& row, const char* column) {
  auto entity = QueryAs<IEntity>(row);
  if (!entity) return {};
  const Variant value = entity->Get_AttributeValue(column);
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

// --- the description row ---

class TLayoutDef : public ComImplements<TRecordAdapter, ILayoutStyle> {
 public:
  TLayoutDef(TLayoutDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}

  ComPtr<ILayoutDescriptionItemList> Get_Items() override {
    // The kept list serves until the item layer reports a change. A new list is then built instead
    // of refilling the old one, so a caller still walking the old list is not disturbed.
    if (items_ && !IsChildListChanged(kLayoutItemDefsLayer)) return items_;
    auto items = MakeCom<TLayoutDescriptionItemList>();
    // The key goes in as text: the layout with "ИД" 7 asks for the rows whose "ИДРаскладки" is
    // "7".
    ComPtr<IList> rows = GetChildEntities(kLayoutItemDefsLayer, "ИДРаскладки",
                                          std::to_string(ID()));
    // No child list counts as no items, and a row that answers no item interface is left out.
    for (int32_t i = 0; rows && i < rows->Size(); ++i)
      if (auto item = QueryAs<ILayoutDescriptionItem>(rows->Get(i))) items->Add(item);
    items_ = items;
    return items_;
  }
  std::string Get_LayoutManager() override {
    // Looked up on each call and not kept, so a changed "ИДРаскладчика" shows at the next call.
    return TextOf(RowByKey(list_.managerID, GetRecordBuffer(), kLayoutManagerDefsLayer, IEntity::IID, ClassName()),
                  "Имя");
  }
  void Set_LayoutManager(const std::string&) override { NotSupported(ClassName(), "Set_LayoutManager"); }
  ComPtr<IObject> Clone() override {
    auto copy = MakeCom<TLayoutStyle>();
    copy->Assign(static_cast<ILayoutStyle*>(this), true);
    return ComPtr<IObject>(static_cast<IObject*>(copy.Get()));
  }
  void Assign(ILayoutDescription*, bool) override { NotSupported(ClassName(), "Assign"); }
  std::string Get_LayoutManagerParams() override { return {}; }

  std::string Get_Name() override { return list_.name.AsString(GetRecordBuffer()); }
  int32_t Get_StyleVersion() override { return 100; }
  void Set_Name(const std::string& name) override { Set_AttributeValue(list_.name.Name(), Variant(name)); }
  void Set_StyleVersion(int32_t) override { NotSupported(ClassName(), "Set_StyleVersion"); }

 private:
  int64_t ID() { return TBaseRecordAdapter::Get_AttributeValue("ИД").AsInt64(); }

  // The concrete list type is needed here for its sector members. A plain reference does not keep
  // the list alive by itself.
  TLayoutDefList& list_;
  ComPtr<ILayoutDescriptionItemList> items_;
};

// --- item rows ---

class TLayoutItemDef : public ComImplements<TRecordAdapter, ILayoutDescriptionItem> {
 public:
  TLayoutItemDef(TLayoutItemDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}

  // The control, container and area rows override this through CopyAs, each with its own
  // description class.
  ComPtr<IObject> Clone() override { NotSupported(ClassName(), "Clone"); }
  void Assign(ILayoutDescriptionItem*, bool) override { NotSupported(ClassName(), "Assign"); }
  std::string Get_LayoutProperties() override {
    // The text is stored in a row of another layer, reached by key. TLayoutConstructor passes it
    // on unread to the container's manager, which is the one to interpret it.
    return TextOf(
        RowByKey(list_.propertyID, GetRecordBuffer(), kLayoutPropertyDefsLayer, IEntity::IID, ClassName()),
        "ЗначениеСвойства");
  }
  int32_t Get_MaxHeight() override { return Size(list_.maxHeight); }
  int32_t Get_MaxWidth() override { return Size(list_.maxWidth); }
  int32_t Get_MinHeight() override { return Size(list_.minHeight); }
  int32_t Get_MinWidth() override { return Size(list_.minWidth); }
  std::string Get_Name() override { return list_.name.AsString(GetRecordBuffer()); }
  int32_t Get_PreferredHeight() override { return Size(list_.preferredHeight); }
  int32_t Get_PreferredWidth() override { return Size(list_.preferredWidth); }
  double Get_AlignmentX() override { return Alignment(list_.alignmentX); }
  double Get_AlignmentY() override { return Alignment(list_.alignmentY); }
  void Set_LayoutProperties(const std::string&) override { NotSupported(ClassName(), "Set_LayoutProperties"); }
  void Set_MaxHeight(int32_t value) override { SetSize(list_.maxHeight, value); }
  void Set_MaxWidth(int32_t value) override { SetSize(list_.maxWidth, value); }
  void Set_MinHeight(int32_t value) override { SetSize(list_.minHeight, value); }
  void Set_MinWidth(int32_t value) override { SetSize(list_.minWidth, value); }
  void Set_PreferredHeight(int32_t value) override { SetSize(list_.preferredHeight, value); }
  void Set_PreferredWidth(int32_t value) override { SetSize(list_.preferredWidth, value); }
  void Set_Name(const std::string& value) override { Set_AttributeValue(list_.name.Name(), Variant(value)); }
  void Set_AlignmentX(double value) override { SetAlignment(list_.alignmentX, value); }
  void Set_AlignmentY(double value) override { SetAlignment(list_.alignmentY, value); }

 protected:
  // A copy built in code: a new T assigned from this item.
  template <class T>
  ComPtr<IObject> CopyAs() {
    auto copy = MakeCom<T>();
    // The source is passed as ILayoutDescriptionItem, the interface the item kinds share, so one
    // template serves them all.
    copy->Assign(static_cast<ILayoutDescriptionItem*>(this), true);
    return ComPtr<IObject>(static_cast<IObject*>(copy.Get()));
  }
  std::string Text(const TSector& sector) { return sector.AsString(GetRecordBuffer()); }
  void SetText(const TSector& sector, const std::string& value) { Set_AttributeValue(sector.Name(), Variant(value)); }

  TLayoutItemDefList& list_;

 private:
  // The -1 for null matches TLayoutConstructor::ApplyItemSizes, which skips negative sizes: a null
  // column leaves the control's size alone, while a stored 0 is applied.
  int32_t Size(const TSector& sector) {
    return sector.IsNull(GetRecordBuffer()) ? -1 : static_cast<int32_t>(sector.AsInteger(GetRecordBuffer()));
  }
  // ApplyItemSizes copies only alignments above -1, so -1.0 is the value that leaves the control's
  // alignment unchanged; a stored 0.0 is copied.
  double Alignment(const TSector& sector) {
    return sector.IsNull(GetRecordBuffer()) ? -1.0 : sector.AsFloat(GetRecordBuffer());
  }
  // Negative values do not survive a round trip: writing -5 stores null, which reads back as -1.
  void SetSize(const TSector& sector, int32_t value) {
    Set_AttributeValue(sector.Name(), value < 0 ? Variant::Null() : Variant(value));
  }
  // The limit here is 0, not -1: writing -0.5 stores null, which reads back as -1.0.
  void SetAlignment(const TSector& sector, double value) {
    Set_AttributeValue(sector.Name(), value < 0 ? Variant::Null() : Variant(value));
  }
};

class TLayoutControlItemDef : public ComImplements<TLayoutItemDef, ILayoutDescriptionControl> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IObject> Clone() override { return CopyAs<TLayoutDescriptionControl>(); }
  // TLayoutConstructor finds the control source by Get_Source, then asks it for a control by the
  // item's name and this class.
  std::string Get_ControlClass() override { return Text(list_.controlClass); }
  std::string Get_Source() override { return Text(list_.source); }
  void Set_ControlClass(const std::string& value) override { SetText(list_.controlClass, value); }
  void Set_Source(const std::string& value) override { SetText(list_.source, value); }
};

// Deriving from the control row makes a container item answer the control interface as well, so
// code that sorts items by interface must test for the container first.
class TLayoutContainerItemDef : public ComImplements<TLayoutControlItemDef, ILayoutDescriptionContainer> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IObject> Clone() override { return CopyAs<TLayoutDescriptionContainer>(); }
  // The kept description while its row lives; else the row "ИДРаскладкиКонтейнера" names; else
  // an empty description (kept).
  ComPtr<ILayoutDescription> Get_LayoutDescription() override {
    // Only a metadata row can die, so the IEntity query keeps the life check away from a
    // description built in code. Dropping a dead row makes the next step look the key up again.
    if (nested_ && QueryAs<IEntity>(nested_) && !IsEntityAlive(nested_.Get())) nested_.Reset();
    if (!nested_)
      nested_ = QueryAs<ILayoutDescription>(RowByKey(list_.containerLayoutID, GetRecordBuffer(), kLayoutDefsLayer,
                                                     ILayoutDescription::IID, ClassName()));
    // Spares callers a null check. Once kept, this description answers later calls without another
    // lookup.
    if (!nested_) nested_ = MakeCom<TLayoutDescription>();
    return nested_;
  }

 private:
  ComPtr<ILayoutDescription> nested_;
};

class TLayoutAreaItemDef : public ComImplements<TLayoutItemDef, ILayoutDescriptionArea> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IObject> Clone() override { return CopyAs<TLayoutDescriptionArea>(); }
  bool Get_Multiple() override {
    // Null reads as false and any number but 0 as true: a stored 2 gives true, though the setter
    // itself writes only 1 or 0.
    return !list_.multiple.IsNull(GetRecordBuffer()) && list_.multiple.AsInteger(GetRecordBuffer()) != 0;
  }
  void Set_Multiple(bool value) override { Set_AttributeValue(list_.multiple.Name(), Variant(int32_t(value ? 1 : 0))); }
};

}  // namespace

ComPtr<TRecordAdapter> TLayoutDefList::MakeItem(RecBuf buffer) { return MakeCom<TLayoutDef>(*this, buffer); }

void TLayoutDefList::InitIndex(const std::string& alias) {
  TIDIndexedLayerEntityList::InitIndex(alias);
  // Rows read their name and manager key through these members, so both must be resolved before a
  // row is used.
  name = DataSet().SectorByName("Имя");
  managerID = DataSet().SectorByName("ИДРаскладчика");
}

ComPtr<TRecordAdapter> TLayoutItemDefList::MakeItem(RecBuf buffer) {
  // Must come before the kind is read: without a given buffer, the active record decides the row
  // class, and the row is made on that same buffer.
  if (buffer == kNoBuffer) buffer = DataSet().ActiveBuffer();
  // Null becomes -1, which matches no kind, so it falls to the plain item as an unknown number
  // does: 1 makes a container row, null or 7 a plain one. The class is fixed when the row object
  // is made; a later write to "ТипЭлемента" does not change an object already handed out.
  const int64_t itemKind = kind.IsNull(buffer) ? -1 : kind.AsInteger(buffer);
  switch (itemKind) {
    case kControlItem: return MakeCom<TLayoutControlItemDef>(*this, buffer);
    case kContainerItem: return MakeCom<TLayoutContainerItemDef>(*this, buffer);
    case kAreaItem: return MakeCom<TLayoutAreaItemDef>(*this, buffer);
    default: return MakeCom<TLayoutItemDef>(*this, buffer);
  }
}

void TLayoutItemDefList::InitIndex(const std::string& alias) {
  TIDIndexedLayerEntityList::InitIndex(alias);
  TStaticSet& data = DataSet();
  // The setters take their column names from these sectors too, so a wrong name here affects both
  // reading and writing. A new column needs a member in the list, a line here and its accessors in
  // the row class.
  layoutID = data.SectorByName("ИДРаскладки");
  name = data.SectorByName("Имя");
  kind = data.SectorByName("ТипЭлемента");
  controlClass = data.SectorByName("КлассЭлемента");
  source = data.SectorByName("Источник");
  containerLayoutID = data.SectorByName("ИДРаскладкиКонтейнера");
  propertyID = data.SectorByName("ИДСвойстваРаскладки");
  minWidth = data.SectorByName("МинимальнаяШирина");
  minHeight = data.SectorByName("МинимальнаяВысота");
  maxWidth = data.SectorByName("МаксимальнаяШирина");
  maxHeight = data.SectorByName("МаксимальнаяВысота");
  preferredWidth = data.SectorByName("РекомендуемаяШирина");
  preferredHeight = data.SectorByName("РекомендуемаяВысота");
  multiple = data.SectorByName("МножественнаяОбласть");
  alignmentX = data.SectorByName("ВыравниваниеПоГоризонтали");
  alignmentY = data.SectorByName("ВыравниваниеПоВертикали");
}

bool TLayoutDefFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                           IParamValues*) {
  // The parameter values are ignored; the name alone selects the row, and `iid` decides which of
  // its interfaces is returned.
  return FindRow(name, iid, object);
}

void RegisterLayerLayouts() {
  // Needed before descriptions are read, since these list classes are what give the rows their
  // layout interfaces.
  RegisterEntityListClass<TLayoutDefList>(kLayoutDefsLayer);
  RegisterEntityListClass<TLayoutItemDefList>(kLayoutItemDefsLayer);
  // Rows of the manager and property layers are read only by column, through IEntity in TextOf, so
  // a general list class is enough for both.
  RegisterEntityListClass<TIndexedLayerEntityList>(kLayoutManagerDefsLayer);
  RegisterEntityListClass<TIndexedLayerEntityList>(kLayoutPropertyDefsLayer);
  ObjectFactory()->RegisterFactory(kLayoutDefFactoryName, MakeCom<TLayoutDefFactory>(), "");
}

}  // namespace mv
