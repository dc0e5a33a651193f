/*
 * Keeps the paint settings of cells as rows of an in-memory table and moves them between that
 * table and property objects. Seek or LocateCell makes a cell's row current, and Fetch or Store
 * then works on whatever row is current, so positioning must come first; Read and Write join the
 * two steps. Field names turn into IDs through a field list copied from the layer, and font faces
 * into places in a list that only grows. StartUpdates copies the table into a snapshot, from which
 * CancelUpdates brings back all rows and RestoreRecord those of one record.
 */
#include "platform/zelmar5/uSetScopes.h"
#include "ui/layer/paint/uLayerPainter.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <typeinfo>

#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "ui/layer/paint/uLayerPainterDisp.h"

namespace mv {

namespace {

// A name's place is its bit number: fsBold is 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8.
// Reordering them would change the meaning of rows already stored.
constexpr std::array<const char*, 4> kOptionNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// The order is relied on: the constructor gives the first two to the cell index, and Fetch reads
// the four after them by position.
constexpr const char* kPaintColumns[] = {"RecordID", "FieldID", "BgColor", "TextColor", "TextFont", "TextOptions"};

// Switches a set's filter off when it goes, also when the work under the filter fails.
class TFilterOff {
 public:
  TFilterOff(TStaticSet& set, const std::string& filter) : set_(set) {
    set_.SetFilter(filter);
    set_.SetFiltered(true);
  }
  ~TFilterOff() { set_.SetFiltered(false); }
  TFilterOff(const TFilterOff&) = delete;
  TFilterOff& operator=(const TFilterOff&) = delete;

 private:
  // Not owned, so the set must outlive this guard.
  TStaticSet& set_;
};

// Turns "fsBold,fsUnderline" into 1 + 4 = 5; a repeated name adds nothing. An unknown name throws,
// and Store then keeps the columns written before the options.
uint32_t ParseOptions(const std::string& text) {
  uint32_t bits = 0;
  for (const std::string& name : ReadCommaList(text)) {
    size_t bit = 0;
    while (bit < kOptionNames.size() && !SameText(kOptionNames[bit], name)) ++bit;
    if (bit == kOptionNames.size()) throw EBaseException("TLayerPainter", "Неизвестное свойство текста: " + name, "Store");
    bits |= 1u << bit;
  }
  return bits;
}

// The text of the option bits (the four known ones), made once per combination: cells are
// fetched for every painted cell.
const std::string& OptionNames(uint32_t bits) {
  // Sixteen texts cover the combinations of four bits; number 5 becomes "fsBold,fsUnderline" and
  // number 0 stays empty.
  static const std::array<std::string, 16> kTexts = [] {
    std::array<std::string, 16> texts;
    for (uint32_t combination = 0; combination < texts.size(); ++combination)
      for (size_t bit = 0; bit < kOptionNames.size(); ++bit)
        if (combination & (1u << bit))
          texts[combination] += (texts[combination].empty() ? "" : ",") + std::string(kOptionNames[bit]);
    return texts;
  }();
  // Higher bits are cut off to stay inside the table: 21 reads as 5. Fetch passes the uncut bits
  // to Load separately.
  return kTexts[bits & 15u];
}

// The position in the set's index order of the first record for which `compare` answers 0, as
// FindKey finds it, comparing stored values instead of a variant per step; -1 when there is none.
// `compare` answers how a record stands to the key.
template <class Compare>
int FindIndexed(const TStaticSet& set, Compare compare) {
  const std::vector<RecBuf>& view = set.ViewRecords();
  // The binary search works only if the view is sorted the way `compare` judges it, with the
  // negative answers all in front.
  auto it = std::partition_point(view.begin(), view.end(), [&](RecBuf record) { return compare(record) < 0; });
  if (it == view.end() || compare(*it) != 0) return -1;
  return static_cast<int>(it - view.begin());
}

// The keys are the two columns of the paint table's index. Record 7 yields a rule ending in
// "RecordID=7;".
std::string RecordRule(int64_t recordId) {
  return "keys=RecordID,FieldID; default=true; update=false; FieldID=ID; RecordID=" + std::to_string(recordId) + ";";
}

}  // namespace

TLayerPainter::TLayerPainter() {
  int i = 0;
  // Font and options are integers as well, since the table stores a font ID and option bits
  // instead of texts.
  for (const char* column : kPaintColumns) columns_[i++] = &paint_.AddField(column, FieldType::Integer);
  paint_.Open();
  // FindKey in Seek passes its values in this order.
  paint_.SetIndexFieldNames("RecordID;FieldID");
  cells_ = std::make_unique<TPaintCellIndex>(paint_, *columns_[0], *columns_[1]);
  // The painter's own buffer reads its row without holding it: the painter holds the buffer.
  buffer_ = MakeCom<TLayerPaintProps>([this](const std::string& column) { return RowValue(column); });
}

ComPtr<TLayerPainter> TLayerPainter::CreateForLayer(ILayer* layer) {
  auto painter = MakeCom<TLayerPainter>();
  painter->AttachLayer(layer);
  return painter;
}

// New props may outlive every other holder of the painter (a script keeps them): they hold it.
ComPtr<ILayerPaintProps> TLayerPainter::PropsNew() {
  return MakeCom<TLayerPaintProps>(
      [painter = ComPtr<TLayerPainter>(this)](const std::string& column) { return painter->RowValue(column); });
}

// Reads the row current at the moment of the call, so props without their own attributes follow
// every later move of the painter.
Variant TLayerPainter::RowValue(const std::string& column) { return paint_.FieldByName(column).Value(); }

// --- the field list and fonts -----------------------------------------------------------------

TStaticSet& TLayerPainter::FieldList() {
  // Serves a painter without a layer or description: an empty list with just the two columns that
  // name lookup needs.
  if (!fields_) {
    auto list = std::make_unique<TStaticSet>();
    list->AddField("ID", FieldType::Integer);
    list->AddField("FieldName", FieldType::String, 255);
    list->Open();
    AdoptFieldList(std::move(list));
  }
  return *fields_;
}

void TLayerPainter::AdoptFieldList(std::unique_ptr<TStaticSet> list) {
  // FieldRecord searches by name in this index order, so each adopted list needs it.
  list->SetIndexFieldNames("FieldName");
  fieldsWatch_.Watch(list.get());  // leaves the old list while it still lives
  fields_ = std::move(list);
  // The pointers belong to the list just adopted and must be taken anew whenever it is replaced.
  fieldId_ = &fields_->FieldByName("ID");
  fieldName_ = &fields_->FieldByName("FieldName");
}

void TLayerPainter::AttachLayer(ILayer* layer) {
  layer_ = layer;
  ComPtr<ILayerDescription> description = layer ? layer->GetDescription() : ComPtr<ILayerDescription>();
  if (description) {
    TStaticSet& source = description->Fields()->Data();
    auto list = std::make_unique<TStaticSet>();
    list->AssignFields(source);
    list->Open();
    list->PumpData(source, UpdateStatus::Unmodified);
    AdoptFieldList(std::move(list));
  } else {
    // The watch lets go before its list is destroyed. The cached field pointers are stale until
    // FieldList below builds an empty list and sets them again.
    fieldsWatch_.Watch(nullptr);
    fields_.reset();
  }
  TStaticSet& list = FieldList();
  // Finds the first free ID downwards: with -1000 and -1001 taken by the copied list, the next new
  // name gets -1002.
  nextNegativeId_ = -1000;
  while (list.Locate("ID", Variant(nextNegativeId_))) --nextNegativeId_;
}

// Unlike ListedFieldID, this adds a name the list lacks, so it always has an ID to return.
int64_t TLayerPainter::FieldIDByName(const std::string& name) {
  TStaticSet& list = FieldList();
  const RecBuf known = FieldRecord(name);
  if (known != kNoBuffer) return fieldId_->Sector().AsInteger(known);
  list.Append();
  list.FieldByName("ID").SetAsInteger(nextNegativeId_);
  list.FieldByName("FieldName").SetAsString(name);
  list.Post();
  // Returns the ID just used and moves on: if -1000 was free, the first unknown name gets it and
  // the next one gets -1001.
  return nextNegativeId_--;
}

std::string TLayerPainter::AllFieldNames() {
  std::string names;
  TStaticSet& list = FieldList();
  // Reads the records directly, so the list's current record does not move.
  for (RecBuf record : list.VisibleRecords())
    names += (names.empty() ? "" : ",") + list.FieldByName("FieldName").Sector().AsString(record);
  return names;
}

int32_t TLayerPainter::Font(const std::string& face) {
  auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const std::string& f) { return SameText(f, face); });
  // Faces are only appended, which keeps the font IDs in stored rows valid. The iterator is taken
  // from insert because growth of the vector invalidates the old one.
  if (known == fonts_.end()) known = fonts_.insert(fonts_.end(), face);
  return static_cast<int32_t>(known - fonts_.begin()) + 1;
}

// --- cells ------------------------------------------------------------------------------------

void TLayerPainter::GroupFieldsInto(int64_t recordId) { paint_.GroupData(&FieldList(), RecordRule(recordId)); }

// Makes a row current and answers whether it was there before; missing rows are added. Without a
// name it works on a whole record, without a record ID on the layer's current record, and without
// both on every record of the layer.
bool TLayerPainter::Seek(int32_t recordId, const std::string& fieldName) {
  int64_t record = recordId;
  if (record == 0 && fieldName.empty()) {
    // A painter not attached yet, or a closed layer, has no records to walk.
    TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
    // This walks the layer's own cursor and leaves it at the end.
    if (data && data->Active())
      for (data->First(); !data->Eof(); data->Next()) GroupFieldsInto(data->FieldByName("ID").AsInteger());
    paint_.First();
    paint_.Locate("RecordID", Variant(0));
    return false;
  }
  if (fieldName.empty()) {
    paint_.First();
    // One row of the record is enough for true; fields without a row are then not filled in.
    if (paint_.Locate("RecordID", Variant(record))) return true;
    GroupFieldsInto(record);
    paint_.First();
    paint_.Locate("RecordID", Variant(record));
    return false;
  }
  if (record == 0) {
    TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
    if (!data || !data->Active() || data->IsEmpty())
      throw EBaseException("TLayerPainter", "TLayerPainter::Seek. Нет записей в слое", "Seek");
    record = data->FieldByName("ID").AsInteger();
  }
  // An unknown name is added to the field list here, whereas LocateCell would just answer false.
  const int64_t fieldId = FieldIDByName(fieldName);
  if (paint_.FindKey({Variant(record), Variant(fieldId)})) return true;
  // Only the keys are set; the values stay null, meaning no property is set. The posted row is
  // current, ready for Fetch or Store.
  paint_.Append();
  paint_.FieldByName("RecordID").SetAsInteger(record);
  paint_.FieldByName("FieldID").SetAsInteger(fieldId);
  paint_.Post();
  return false;
}

RecBuf TLayerPainter::FieldRecord(std::string_view name) {
  TStaticSet& list = FieldList();
  const Column& names = fieldName_->Sector().GetColumn();
  // Storage other than text cannot be compared in place; this way also moves the list's cursor,
  // which the search below does not.
  if (names.Kind() != StorageKind::Text)
    return list.FindKey({Variant(std::string(name))}) ? list.CurrentRecord() : kNoBuffer;
  const int at = FindIndexed(list, [&](RecBuf record) {
    // A null name counts as less than any key, so the search passes over it.
    if (names.IsNull(record)) return -1;
    const int c = names.Text(record).compare(name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  });
  return at < 0 ? kNoBuffer : list.ViewRecords()[static_cast<size_t>(at)];
}

std::optional<int64_t> TLayerPainter::ListedFieldID(const std::string& name) {
  // Called for its effect: it makes the list if there is none, so that the watch and the field
  // pointers have something to refer to.
  FieldList();
  // Must come before the lookup: a name remembered as missing may since have been added by
  // FieldIDByName.
  if (fieldsWatch_.Changed()) {
    listedIds_.Clear();
    fieldsWatch_.Renew();
  }
  // A null pointer means the name was never asked; a pointer to an empty answer means it is known
  // to be missing, which spares the search too.
  if (const TNameMemo::Answer* known = listedIds_.Find(name)) return *known;
  const RecBuf field = FieldRecord(name);
  const TNameMemo::Answer id = field == kNoBuffer ? std::nullopt : TNameMemo::Answer(fieldId_->Sector().AsInteger(field));
  listedIds_.Remember(name, id);
  return id;
}

// The lookup for painting: it adds neither a row nor a name, and on false the paint table's
// current row stays where it was.
bool TLayerPainter::LocateCell(int64_t recordId, const std::string& fieldName) {
  const std::optional<int64_t> fieldId = ListedFieldID(fieldName);
  if (!fieldId) return false;
  const int at = cells_->Find(recordId, *fieldId);
  if (at < 0) return false;
  // Positions from the index start at 0 and record numbers at 1.
  paint_.SetRecNo(at + 1);
  return true;
}

// A cell without a row gets one through Seek, and its props come back with all four properties
// null.
void TLayerPainter::Read(int32_t recordId, const std::string& fields, ILayerPaintProps* props) {
  Seek(recordId, fields);
  Fetch(props);
}

void TLayerPainter::Write(int32_t recordId, const std::string& fields, ILayerPaintProps* props) {
  // Every record of the layer gets its own call with the same fields and props; a closed layer or
  // none makes this a silent no-op.
  if (recordId == LayerPainterOpts::AllRecords) {
    TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
    if (!data || !data->Active()) return;
    TSetUpdateBracket updating(*data);
    for (data->First(); !data->Eof(); data->Next())
      Write(static_cast<int32_t>(data->FieldByName("ID").AsInteger()), fields, props);
    return;
  }
  const std::string list = fields == "*" ? AllFieldNames() : fields;
  // A single name skips the list parsing. An empty text also comes this way, and Seek then takes
  // it as the whole record.
  if (list.find(',') == std::string::npos) {
    Seek(recordId, list);
    return Store(props);
  }
  for (const std::string& field : ReadCommaList(list)) {
    // Store writes the current row, so each field needs its own Seek first.
    Seek(recordId, field);
    Store(props);
  }
}

TLayerPaintProps& TLayerPainter::PropsOf(ILayerPaintProps* props) {
  // No props given means the painter's shared buffer, whose contents the next such Fetch replaces.
  if (!props) return *buffer_;
  // Props of exactly this class, the only ones there are, skip the search a cross cast makes
  // (painting passes them for every cell): the whole object is found from its table.
  if (typeid(*props) == typeid(TLayerPaintProps)) return *static_cast<TLayerPaintProps*>(dynamic_cast<void*>(props));
  // A class derived from TLayerPaintProps fails the exact test above and is found here. Any other
  // implementation is refused, because Fetch and Store use members the interface lacks.
  auto* own = dynamic_cast<TLayerPaintProps*>(props);
  if (!own) throw EIllegalArgumentException("TLayerPainter", "Объект не является свойствами ячейки", "PropsOf");
  return *own;
}

void TLayerPainter::Fetch(ILayerPaintProps* to) {
  TLayerPaintProps& target = PropsOf(to);
  const RecBuf row = paint_.ActiveBuffer();
  // BgColor, TextColor, TextFont, TextOptions: the columns after the two keys.
  int64_t values[4] = {};
  uint32_t nulls = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    // Reads the integer storage directly, without a variant per value. Bit i matches the PaintMask
    // constants, so a row with null font and options gives 4 + 8 = 12.
    const Column& column = paint_.Relation().ColumnAt(columns_[2 + i]->Index());
    if (column.IsNull(row)) nulls |= 1u << i;
    else values[i] = column.Int32Data()[row];
  }
  // Static, because `face` may refer to it until Load has copied the text.
  static const std::string kNoFace;
  const int64_t font = values[2];
  // Font IDs start at 1: ID 2 is fonts_[1]. A null font reads as 0 and, like an ID past the list,
  // gives an empty face.
  const std::string& face = font >= 1 && font <= static_cast<int64_t>(fonts_.size()) ? fonts_[static_cast<size_t>(font - 1)] : kNoFace;
  const auto bits = static_cast<uint32_t>(values[3]);
  target.Load(static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]), face, OptionNames(bits), bits, nulls);
}

// Every write of cell values goes through here: the cell index survives one that leaves the
// cell's keys as they were (attributes may name any column, the keys too).
void TLayerPainter::Store(ILayerPaintProps* from) {
  TLayerPaintProps& source = PropsOf(from);
  // Made before Edit and released after Post on both ways out, so it spans the whole write.
  TPaintCellIndex::TValueWrite keysKept(*cells_);
  paint_.Edit();
  try {
    StoreInto(source);
  } catch (...) {
    // What was written before the failure stays.
    paint_.Post();
    throw;
  }
  paint_.Post();
}

void TLayerPainter::StoreInto(TLayerPaintProps& source) {
  // Without this an empty face would be entered in the font list and get an ID. The bit is set in
  // the caller's props, so it stays there after the write.
  if (source.Get_TextFont().empty()) source.SetNullMask(source.NullMask() | PaintMask::TextFont);
  const uint32_t nulls = source.NullMask();
  // An unassigned property keeps its column, an assigned null clears it, anything else is written.
  // The value is a function so that Font and ParseOptions run only when needed: the first may add
  // a face, the second may throw.
  auto write = [&](uint32_t bit, const char* column, auto value) {
    if (!(source.assigned & bit)) return;
    TField& field = paint_.FieldByName(column);
    if (nulls & bit) field.Clear();
    else field.SetAsInteger(value());
  };
  write(PaintMask::BgColor, "BgColor", [&] { return int64_t{source.Get_BgColor()}; });
  write(PaintMask::TextColor, "TextColor", [&] { return int64_t{source.Get_TextColor()}; });
  write(PaintMask::TextFont, "TextFont", [&] { return int64_t{Font(source.Get_TextFont())}; });
  write(PaintMask::TextOptions, "TextOptions", [&] { return int64_t{ParseOptions(source.Get_TextOptions())}; });
  // Attributes come last, so one named after a paint column overrides the value just written to
  // it.
  if (IVariables* attributes = source.Attributes())
    for (int32_t i = 0; i < attributes->Count(); ++i) paint_.FieldByName(attributes->NameAt(i)).SetValue(attributes->ValueAt(i));
}

// --- snapshots --------------------------------------------------------------------------------

void TLayerPainter::StartUpdates() {
  // A snapshot whose field count no longer matches the table is rebuilt with the table's present
  // fields.
  if (snapshot_ && snapshot_->FieldCount() != paint_.FieldCount()) snapshot_.reset();
  if (!snapshot_) {
    snapshot_ = std::make_unique<TStaticSet>();
    snapshot_->AssignFields(paint_);
    snapshot_->Open();
  }
  // The old rows go first, or they would remain beside the new copy.
  snapshot_->Clear();
  snapshot_->PumpData(paint_, UpdateStatus::Unmodified);
}

void TLayerPainter::ApplyUpdates() {
  // The snapshot is renewed only if StartUpdates made one before; otherwise the changes are just
  // committed.
  if (snapshot_) StartUpdates();
  paint_.CommitUpdates();
}

void TLayerPainter::CancelUpdates() {
  // Without a snapshot, undoing the cached changes is all that happens; with one, its rows then
  // replace the whole table.
  paint_.CancelUpdates();
  if (!snapshot_) return;
  paint_.Clear();
  paint_.PumpData(*snapshot_, UpdateStatus::Unmodified);
}

void TLayerPainter::RestoreRecord(int64_t recordId) {
  if (!snapshot_) return;
  const std::string filter = "RecordID=" + std::to_string(recordId);
  {
    // The block ends the table's filter before rows are copied back; the clearing is meant for
    // this record's rows only.
    TFilterOff own(paint_, filter);
    paint_.Clear();
  }
  // The same filter on the snapshot limits what is copied back to this record.
  TFilterOff saved(*snapshot_, filter);
  paint_.GroupData(snapshot_.get(), "keys=*;");
}

// --- adapters, clones and events -----------------------------------------------------------------

ComPtr<IDispatch> TLayerPainter::Data() {
  // Each adapter holds the painter, so a script keeping one never reaches a freed table.
  return GetDataSetAdapter(nullptr, paint_, ComPtr<IUnknown>(static_cast<IObject*>(this)));
}

ComPtr<IDispatch> TLayerPainter::Fields() {
  return GetDataSetAdapter(nullptr, FieldList(), ComPtr<IUnknown>(static_cast<IObject*>(this)));
}

Variant TLayerPainter::GetImplementator() {
  // The local pointer keeps the face alive during the call. The member does not count, since two
  // counted references would keep painter and face alive forever.
  ComPtr<TLayerPainterDisp> face(face_);
  if (!face) {
    face = MakeCom<TLayerPainterDisp>(ComPtr<TLayerPainter>(this));
    face_ = face.Get();
  }
  return face->GetImplementator();
}

// The clone starts with an empty paint table, no fonts, no snapshot and no layer; the event
// connections are what it takes over.
ComPtr<ILayerPainterInternal> TLayerPainter::CloneWithControllers() {
  auto clone = MakeCom<TLayerPainter>();
  clone->CopyConnectionsFrom(this);
  return clone;
}

ComPtr<IControllerDelegate> TLayerPainter::CreateDelegateForEvent(const std::string& eventName) {
  // These two names must match the ones EnumConnectionPoints lists; other events get the base
  // class's delegate.
  if (SameText(eventName, kCellPropsEvent) || SameText(eventName, kFieldValueChangedPaintEvent))
    return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TLayerPainter::EnumConnectionPoints() {
  static constexpr std::string_view kEvents[] = {kCellPropsEvent, kFieldValueChangedPaintEvent};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

void RegisterLayerPainter() {
  // A painter made here has no layer until AttachLayer is called; its field list is then built on
  // first use.
  ObjectFactory()->Registrator()->RegisterClass(kLayerPainterClass, [](IParamValues*) -> ComPtr<IUnknown> {
    return ComPtr<IUnknown>(static_cast<IObject*>(MakeCom<TLayerPainter>().Get()));
  });
}

}  // namespace mv
