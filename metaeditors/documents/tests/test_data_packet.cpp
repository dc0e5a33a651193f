// Data packets: what is written reads back the same; a packet cut anywhere, of another kind or
// version, or with trailing bytes is refused and leaves the target as it was.

#include <gmock/gmock.h>

#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;
using ::testing::HasSubstr;

namespace {

// One row has every field set and the other only its ID, so both values and nulls of all seven
// types pass through a packet.
void MakeMixed(TStaticSet& set) {
  set.AddField("ID", FieldType::Integer);
  set.AddField("Big", FieldType::LargeInt);
  set.AddField("Sum", FieldType::Float);
  set.AddField("Name", FieldType::String, 40);
  set.AddField("Flag", FieldType::Boolean);
  set.AddField("Day", FieldType::Date);
  set.AddField("Amount", FieldType::Currency);
  set.Open();
  set.Append();
  set.FieldByName("ID").SetAsInteger(-7);
  // 2^40 does not fit in 32 bits, so a narrowed value would show up.
  set.FieldByName("Big").SetAsInteger(int64_t{1} << 40);
  set.FieldByName("Sum").SetAsFloat(12.5);
  set.FieldByName("Name").SetAsString("Смета; \"квартал\"");
  set.FieldByName("Flag").SetAsBoolean(true);
  set.FieldByName("Day").SetAsDateTime(45000);
  set.FieldByName("Amount").SetValue(Variant::FromCurrency(int64_t{INT64_MAX}));  // the largest amount
  set.Post();
  set.Append();
  set.FieldByName("ID").SetAsInteger(8);  // the rest stays null
  set.Post();
}

// Writes nulls as "<null>" to keep them apart from empty strings; the second row of MakeMixed
// becomes "8|" and six times "<null>|". The cursor is left at the end, so callers must move it
// before reading a field.
std::string Rows(TStaticSet& set) {
  std::string out;
  for (set.First(); !set.Eof(); set.Next()) {
    for (int i = 0; i < set.FieldCount(); ++i)
      out += set.Fields(i).IsNull() ? std::string("<null>|") : set.Fields(i).AsString() + "|";
    out += "\n";
  }
  return out;
}

}  // namespace

TEST(DataPacket, FieldsRowsAndNullsReadBackAsWritten) {
  TStaticSet source;
  MakeMixed(source);
  TStaticSet target;
  // A field the packet lacks: the count of 7 below shows that reading replaces the target's fields
  // and does not add to them.
  target.AddField("Old", FieldType::Integer);
  ReadDataPacket(WriteDataPacket(source), target);
  ASSERT_EQ(target.FieldCount(), 7);
  EXPECT_EQ(target.Fields(3).FieldName(), "Name");
  EXPECT_EQ(target.Fields(3).Size(), 40);
  EXPECT_EQ(target.Fields(5).DataType(), FieldType::Date);
  EXPECT_EQ(Rows(target), Rows(source));
  target.First();
  // Compared as an integer because a double cannot hold INT64_MAX exactly, and a rounded amount
  // has to fail here.
  EXPECT_EQ(target.FieldByName("Amount").Value().AsCurrency(), INT64_MAX) << "amounts come back exactly";
  EXPECT_FALSE(target.UpdatesPending()) << "rows read from the registry are no changes to save";
}

TEST(DataPacket, EveryCutForeignKindOtherVersionAndTrailingBytesAreRefusedLeavingTheTarget) {
  TStaticSet source;
  MakeParams(source, {{"Бюджет", true, true}, {"Период", false, false}}, false);
  const std::string packet = WriteDataPacket(source);
  std::string otherVersion = packet;
  // Byte 4 comes right after the four letters "MVDP" and is the low byte of the version, which is
  // 1 in a valid packet.
  otherVersion[4] = 2;
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"<?xml version=\"1.0\"?><DATAPACKET/>", "не являются пакетом"},
      {otherVersion, "версия пакета данных: 2"},
      {packet + "x", "лишние данные"},
  };
  TStaticSet target;
  MakeParams(target, {{"Старый", false, true}}, false);
  const std::string before = Rows(target);
  for (const auto& [bytes, message] : refused) {
    SCOPED_TRACE(message);
    // Caught by hand because the message is checked too; an exception of another type escapes and
    // fails the test.
    try {
      ReadDataPacket(bytes, target);
      ADD_FAILURE() << "accepted";
    } catch (const EDataPacketError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
  }
  // Runs from the empty packet to one that is a single byte short.
  for (size_t cut = 0; cut < packet.size(); ++cut)
    EXPECT_THROW(ReadDataPacket(std::string_view(packet).substr(0, cut), target), EDataPacketError) << "cut at " << cut;
  // Compared once after all refusals, since the same target went through each of them.
  EXPECT_EQ(Rows(target), before);
}

TEST(DataPacket, CountsBeyondTheLimitsOrTheBytesAreRefusedBeforeAnythingIsRead) {
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  const std::string head("MVDP\x01\x00", 6);
  // Counts are four bytes, lowest first: 01 00 00 00 is one field, and 40 42 0F 00 below is
  // 0x000F4240, or 1,000,000 rows.
  const std::string oneField = head + std::string("\x01\x00\x00\x00", 4) + std::string("\x02\x00\x00\x00ID\x01", 7) +
                               std::string(4, '\0');
  for (const std::string& packet : {head + std::string(4, '\xFF'),                          // 2^32-1 fields
                                    head + std::string(4, '\0') + std::string("\x40\x42\x0F\x00", 4),  // a million rows, no fields
                                    oneField + std::string("\x40\x42\x0F\x00", 4) + "\x00"}) {  // a million rows, one byte
    TStaticSet target;
    EXPECT_THROW(ReadDataPacket(packet, target), EDataPacketError);
  }
}
