/*
 * Turns a dataset into a byte string and back. The order is the magic, version, field count, field
 * definitions, row count, then the values row by row with no separators, so a value's meaning
 * depends wholly on its position and its field's type. WriteValue and ReadValue must therefore
 * change together, and a changed layout needs a new kDataPacketVersion. TPacketReader does the
 * bounds checks for ReadDataPacket, which builds the rows in a scratch set and replaces the target
 * last.
 */
#include "metaeditors/documents/uDataPacket.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/belmaro/uText.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TDataPacket";
constexpr std::string_view kMagic = "MVDP";
constexpr uint8_t kLastFieldType = static_cast<uint8_t>(FieldType::Variant);

// Least significant byte first, whatever the machine: 258 in two bytes becomes 02 01.
void PutUInt(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The length goes in front, so the text may hold zero bytes and needs no terminator.
void PutText(std::string& out, std::string_view text) {
  PutUInt(out, text.size(), 4);
  out += text;
}

// A cursor over the packet that refuses to step past its end.
class TPacketReader {
 public:
  explicit TPacketReader(std::string_view packet) : packet_(packet) {}

  uint64_t UInt(int bytes) {
    Need(static_cast<size_t>(bytes));
    uint64_t value = 0;
    // The step through uint8_t matters where char is signed: byte 0x80 would otherwise widen to a
    // negative number and set all the higher bits.
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(packet_[pos_ + i])) << (8 * i);
    pos_ += static_cast<size_t>(bytes);
    return value;
  }
  // The result points into the packet and lives no longer than its bytes; a caller that keeps it
  // must copy it, as ReadDataPacket does with field names.
  std::string_view Bytes(size_t count) {
    Need(count);
    std::string_view bytes = packet_.substr(pos_, count);
    pos_ += count;
    return bytes;
  }
  std::string_view Text(uint64_t maxLength) {
    const uint64_t length = UInt(4);
    if (length > maxLength) Fail("длина текста превышает допустимую");
    return Bytes(static_cast<size_t>(length));
  }
  bool AtEnd() const { return pos_ == packet_.size(); }
  size_t Remaining() const { return packet_.size() - pos_; }
  [[noreturn]] static void Fail(const std::string& why) {
    throw EDataPacketError("Пакет данных повреждён: " + why, "ReadDataPacket");
  }

 private:
  void Need(size_t count) const {
    // pos_ never passes the end, so the subtraction cannot wrap, while pos_ + count could for a
    // huge count.
    if (count > packet_.size() - pos_) Fail("пакет обрывается раньше конца");
  }
  std::string_view packet_;
  size_t pos_ = 0;
};

// An amount travels as its count of ten-thousandths, so any stored amount comes back exactly and
// no count can overflow on the way in.
int64_t RawInteger(const TField& field) {
  return field.DataType() == FieldType::Currency ? field.Value().AsCurrency() : field.AsInteger();
}

// The mirror of RawInteger: an amount of 12.34 travels as 123400 and is put back without scaling.
void SetRawInteger(TField& field, int64_t value) {
  if (field.DataType() == FieldType::Currency)
    field.SetValue(Variant::FromCurrency(value));
  else
    field.SetAsInteger(value);
}

void WriteValue(std::string& out, const TField& field) {
  // A null is the single byte 0, while an empty text is the byte 1 and a zero length, five bytes
  // in all, so the two stay distinct in the packet.
  if (field.IsNull()) {
    out += '\0';
    return;
  }
  out += '\1';
  switch (StorageOf(field.DataType())) {
    case StorageKind::Int32:
    case StorageKind::Int64: PutUInt(out, static_cast<uint64_t>(RawInteger(field)), 8); break;
    case StorageKind::Float64:
      // The bits of the double are copied as they are, so nothing is lost to rounding or text
      // conversion.
      PutUInt(out, std::bit_cast<uint64_t>(IsDateType(field.DataType()) ? field.AsDateTime() : field.AsFloat()), 8);
      break;
    case StorageKind::Bool: out += field.AsBoolean() ? '\1' : '\0'; break;
    case StorageKind::Text:
    case StorageKind::Var: PutText(out, field.AsString()); break;
  }
}

void ReadValue(TPacketReader& reader, TField& field) {
  const uint64_t present = reader.UInt(1);
  if (present > 1) TPacketReader::Fail("неверный признак значения");
  // Nothing is assigned for a null: the caller passes fields of a newly appended record.
  if (present == 0) return;
  switch (StorageOf(field.DataType())) {
    case StorageKind::Int32:
    case StorageKind::Int64: SetRawInteger(field, static_cast<int64_t>(reader.UInt(8))); break;
    case StorageKind::Float64: {
      const double value = std::bit_cast<double>(reader.UInt(8));
      if (IsDateType(field.DataType()))
        field.SetAsDateTime(value);
      else
        field.SetAsFloat(value);
      break;
    }
    case StorageKind::Bool: field.SetAsBoolean(reader.UInt(1) != 0); break;
    case StorageKind::Text:
    // No length limit of its own applies here; the bytes left in the packet are the bound.
    case StorageKind::Var: field.SetAsString(reader.Text(UINT32_MAX)); break;
  }
}

struct TFieldDef {
  std::string name;
  FieldType type;
  int size;
};

}  // namespace

EDataPacketError::EDataPacketError(const std::string& message, std::string methodName)
    : EBaseException(kSender, message, std::move(methodName)) {}

std::string WriteDataPacket(TStaticSet& source) {
  std::string out(kMagic);
  PutUInt(out, kDataPacketVersion, 2);
  PutUInt(out, static_cast<uint64_t>(source.FieldCount()), 4);
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& field = source.Fields(i);
    PutText(out, field.FieldName());
    out += static_cast<char>(field.DataType());
    PutUInt(out, static_cast<uint64_t>(field.Size()), 4);
  }
  const bool open = source.Active();
  // The reader takes exactly this many rows, so the count must match what the loop below visits. A
  // closed set is written as its fields and zero rows.
  PutUInt(out, open ? static_cast<uint64_t>(source.RecordCount()) : 0, 4);
  if (!open) return out;
  // The loop moves the source's cursor, so its place is kept and restored while the bookmark is
  // still valid.
  const TBookmark kept = source.GetBookmark();
  for (source.First(); !source.Eof(); source.Next())
    for (int i = 0; i < source.FieldCount(); ++i) WriteValue(out, source.Fields(i));
  if (source.BookmarkValid(kept)) source.GotoBookmark(kept);
  return out;
}

void ReadDataPacket(std::string_view packet, TStaticSet& target) {
  TPacketReader reader(packet);
  // Tested before the reader is used, so foreign or very short data is reported as not being a
  // packet rather than as a damaged one.
  if (packet.size() < kMagic.size() || packet.substr(0, kMagic.size()) != kMagic)
    throw EDataPacketError("Данные не являются пакетом данных", "ReadDataPacket");
  reader.Bytes(kMagic.size());
  const uint64_t version = reader.UInt(2);
  if (version != kDataPacketVersion)
    throw EDataPacketError("Неподдерживаемая версия пакета данных: " + std::to_string(version), "ReadDataPacket");
  const uint64_t fieldCount = reader.UInt(4);
  if (fieldCount > kMaxPacketFields) TPacketReader::Fail("слишком много полей");
  std::vector<TFieldDef> defs;
  for (uint64_t i = 0; i < fieldCount; ++i) {
    std::string name(reader.Text(kMaxPacketFieldName));
    const uint64_t type = reader.UInt(1);
    const uint64_t size = reader.UInt(4);
    if (name.empty() || type == 0 || type > kLastFieldType || size > INT32_MAX) TPacketReader::Fail("неверное описание поля");
    // Names that differ only in case count as the same field. The field limit above keeps this
    // pairwise comparison small.
    for (const TFieldDef& def : defs)
      if (SameText(def.name, name)) TPacketReader::Fail("поле " + name + " описано дважды");
    defs.push_back({std::move(name), static_cast<FieldType>(type), static_cast<int>(size)});
  }
  const uint64_t rowCount = reader.UInt(4);
  if (rowCount > kMaxPacketRows) TPacketReader::Fail("слишком много записей");
  // Every value takes one byte at least: a row count the bytes left cannot hold is refused before
  // any row is made (rows without fields would cost time and take no bytes at all).
  if (rowCount > 0 && fieldCount == 0) TPacketReader::Fail("записи без полей");
  // Three rows of four fields need at least 12 bytes. The limits above keep the product at
  // 1,024,000,000 or less, so it cannot overflow 64 bits.
  if (rowCount * fieldCount > reader.Remaining()) TPacketReader::Fail("пакет обрывается раньше конца");

  // The rows go into a scratch set first: a packet that fails half way leaves the target alone.
  TStaticSet scratch;
  for (const TFieldDef& def : defs) scratch.AddField(def.name, def.type, def.size);
  scratch.Open();
  for (uint64_t row = 0; row < rowCount; ++row) {
    scratch.Append();
    // Values carry no field number, so they must be read in the order the definitions were added.
    for (int i = 0; i < scratch.FieldCount(); ++i) ReadValue(reader, scratch.Fields(i));
    scratch.Post();
  }
  if (!reader.AtEnd()) TPacketReader::Fail("за концом пакета есть лишние данные");
  scratch.CommitUpdates();

  // The target is changed from here on, after the packet's last check; moving a check below this
  // point would let a bad packet destroy the old contents.
  target.Close();
  target.ClearFields();
  for (const TFieldDef& def : defs) target.AddField(def.name, def.type, def.size);
  target.Open();
  target.PumpData(scratch, UpdateStatus::Unmodified);
  target.CommitUpdates();
  target.First();
}

}  // namespace mv::documents
