/*
 * Turns the records of the cursor layer into a vector of layers plus an index, and offers the walk
 * over them both as methods and as named properties. The factory has to open and sort the cursor
 * layer before it builds the cursor, because the constructor takes the records in the order it
 * finds them. The mapping strings are not copied: they are looked up by the current basis's alias
 * at each request, which repositions the cursor layer's dataset but not the index.
 */
#include "amendments/balancing/uBasisesCursor.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kCurrent = "ТекущийБазис";
constexpr const char* kNext = "СледующийБазис";
constexpr const char* kPrevious = "ПредыдущийБазис";
constexpr const char* kHasNext = "ЕстьСледующий";
constexpr const char* kHasPrevious = "ЕстьПредыдущий";
constexpr const char* kMappingFields[] = {"МаппингКлючей", "МаппингСумм", "СкрытыеКлючи"};

// A missing layer is reported as Null, so script code can test for the end of the walk.
Variant LayerValue(const ComPtr<ILayer>& layer) { return layer ? Variant(ComPtr<IUnknown>(layer)) : Variant::Null(); }

}  // namespace

TBasisesCursorMan::TBasisesCursorMan(ComPtr<ILayer> cursorLayer) : cursorLayer_(std::move(cursorLayer)) {
  ComPtr<ILayersManager> manager = RequiredLayersManager("TBasisesCursorMan");
  TStaticSet& rows = *cursorLayer_->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    bases_.push_back(manager->CreateLayer(Variant(rows.FieldByName("СлойАлиас").AsString())));
  // Without records the index stays -1, and IsLast() still holds because 0 == -1 + 1; Next and
  // HasNext therefore need no separate test for an empty list.
  if (!bases_.empty()) index_ = 0;
}

ComPtr<ILayer> TBasisesCursorMan::Previous() {
  // Covers both the first basis (0) and the empty list (-1).
  if (index_ <= 0) return {};
  return bases_[--index_];
}

ComPtr<ILayer> TBasisesCursorMan::Current() { return index_ < 0 ? ComPtr<ILayer>() : bases_[index_]; }

ComPtr<ILayer> TBasisesCursorMan::Next(bool move) {
  if (IsLast()) return {};
  if (move) ++index_;
  // The index has already advanced when moving, so both branches yield the same layer: from index
  // 0 it is bases_[1] either way.
  return bases_[move ? index_ : index_ + 1];
}

bool TBasisesCursorMan::HasNext() { return !IsLast(); }

bool TBasisesCursorMan::HasPrevious() { return index_ > 0; }

std::string TBasisesCursorMan::MappingOfCurrent(const std::string& field) {
  ComPtr<ILayer> current = Current();
  if (!current) return {};
  TStaticSet& rows = *cursorLayer_->GetData();
  if (!rows.Locate("СлойАлиас", Variant(current->GetDescription()->Get_Alias()))) return {};
  return rows.FieldByName(field).AsString();
}

std::string TBasisesCursorMan::MapPropName(const std::string& name) {
  if (SameText(name, kCurrent)) return "CurrentBasis";
  return TEventedObject::MapPropName(name);
}

Variant TBasisesCursorMan::Get_PropValue(const std::string& name) {
  if (SameText(name, kCurrent) || SameText(name, "CurrentBasis")) return LayerValue(Current());
  // Two reads in a row from index 0 give bases 1 and 2; past the last basis the value is Null and
  // the index stays put.
  if (SameText(name, kNext)) return LayerValue(Next(true));
  if (SameText(name, kPrevious)) return LayerValue(Previous());
  if (SameText(name, kHasNext)) return Variant(HasNext());
  if (SameText(name, kHasPrevious)) return Variant(HasPrevious());
  for (const char* field : kMappingFields)
    if (SameText(name, field)) return Variant(MappingOfCurrent(field));
  return TEventedObject::Get_PropValue(name);
}

ComPtr<IList> TBasisesCursorMan::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // The neighbours are reported as they are, without walking the cursor there and back.
  const ComPtr<ILayer> previous = HasPrevious() ? bases_[index_ - 1] : ComPtr<ILayer>();
  list->Add(MakePropDescription(kCurrent, pkObject, LayerValue(Current())));
  list->Add(MakePropDescription(kNext, pkObject, LayerValue(Next(false))));
  list->Add(MakePropDescription(kPrevious, pkObject, LayerValue(previous)));
  list->Add(MakePropDescription(kHasNext, pkObject, Variant(HasNext())));
  list->Add(MakePropDescription(kHasPrevious, pkObject, Variant(HasPrevious())));
  ComPtr<ILayer> current = Current();
  // The mapping properties are listed only when the current basis has a cursor record, whereas
  // reading one by name without a record gives an empty string.
  if (current && cursorLayer_->GetData()->Locate("СлойАлиас", Variant(current->GetDescription()->Get_Alias())))
    for (const char* field : kMappingFields)
      list->Add(MakePropDescription(field, pkString, Variant(MappingOfCurrent(field))));
  return list;
}

void TBasisesCursorMan::Finalize() {
  bases_.clear();
  // With the index back at -1, later calls answer as for an empty list instead of indexing the
  // cleared vector.
  index_ = -1;
  TEventedObject::Finalize();
}

ComPtr<IUnknown> TBasisesCursorFactory::CreateObject(const std::string& name) { throw ECreateObjectNotSupported(name); }

bool TBasisesCursorFactory::CreateObjectGetItf(const std::string&, const GUID& iid, ComPtr<IUnknown>& object,
                                               IParamValues* params) {
  object = {};
  CheckRequiredParams("TBasisesCursorFactory", params, {"ТипБазиса"});
  ComPtr<ILayer> cursorLayer;
  // The exception is swallowed so that a raised failure and an empty result both end in the same
  // message below.
  try {
    cursorLayer = CreateObjectAs<ILayer>(kBasisesCursorLayerAlias);
  } catch (const EBaseException&) {
  }
  if (!cursorLayer)
    throw EBaseException("TBasisesCursorFactory", std::string("Не удалось получить слой ") + kBasisesCursorLayerAlias,
                         "CreateObjectGetItf");
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.ТипБазиса", params->Get_Value("ТипБазиса"));
  cursorLayer->Open(context.Get(), true);
  // Must precede the construction of the cursor, whose constructor fixes the order of the bases
  // once.
  cursorLayer->GetData()->SetIndexFieldNames("Уровень");
  auto cursor = MakeCom<TBasisesCursorMan>(cursorLayer);
  // An unsupported interface is no error: the caller gets false and the object emptied at the
  // start.
  if (!Supports(static_cast<IBasisesCursor*>(cursor.Get()), iid)) return false;
  object = ComPtr<IBasisesCursor>(cursor);
  return true;
}

}  // namespace mv
