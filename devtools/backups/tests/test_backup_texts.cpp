// The texts a backup copy is built from: the detail kinds of the header's options, the alias of
// a backup layer, the chunks of source IDs and the INSERT ... SELECT that copies them.

#include <gmock/gmock.h>

#include "devtools/backups/uBackupStorage.h"
#include "devtools/backups/uBackupWriter.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(BackupTexts, DetailKindsNameTheLowFourBitsInOrder) {
  // The kinds are a bit set: 5 is 1 + 4 and yields the first and third names, 15 sets all four.
  // Bits above the low four add no text, so 16 gives an empty string and 0x18 (16 + 8) gives only
  // "Контекст".
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""}, {1, "Объект"}, {5, "Объект, Владелец"}, {15, "Объект, Элемент, Владелец, Контекст"}, {16, ""},
      {0x18, "Контекст"}};
  for (const auto& [kinds, text] : cases) EXPECT_EQ(DetailKindsText(kinds), text) << kinds;
}

TEST(BackupTexts, TheBackupAliasAppendsTheCopyMarkerWithoutASpace) {
  // The marker follows the alias directly, yet a space stands between the number and the closing
  // bracket; both are part of the exact text.
  EXPECT_EQ(BackupLayerAlias("Тест.Расходы", 42), "Тест.Расходы[резервная копия 42 ]");
}

TEST(BackupTexts, IDsGoInChunksOfAtMost512) {
  std::vector<int64_t> ids;
  // 1100 IDs fill two chunks of 512 and leave 76, so the third chunk starts at 2 * 512 + 1 = 1025.
  for (int64_t id = 1; id <= 1100; ++id) ids.push_back(id);
  const std::vector<Variant> chunks = ChunkIDs(ids);
  // Fatal on purpose: the checks below index chunks[2], which must exist.
  ASSERT_EQ(chunks.size(), 3u);
  const auto items = [](const Variant& list) { return list.Array().Items(); };
  EXPECT_EQ(items(chunks[0]).size(), 512u);
  EXPECT_EQ(items(chunks[1]).size(), 512u);
  EXPECT_EQ(items(chunks[2]).size(), 76u);
  EXPECT_EQ(items(chunks[2]).front().AsInt64(), 1025);
  EXPECT_EQ(items(chunks[2]).back().AsInt64(), 1100);
  EXPECT_TRUE(ChunkIDs({}).empty());
  // The second argument replaces the default chunk size: three IDs by two make chunks of 2 and 1.
  const std::vector<Variant> small = ChunkIDs({7, 8, 9}, 2);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_THAT(items(small[0]), ElementsAre(Variant(7), Variant(8)));
  EXPECT_THAT(items(small[1]), ElementsAre(Variant(9)));
}

TEST(BackupTexts, TheInsertSelectCarriesItsCommentAndJoinsTheListOfIDs) {
  // The quoted column name comes out without its quotes, and the whole list of IDs is reached
  // through a single parameter.
  const std::string text = BackupInsertStatementText("Тест.Расходы", "LayerData", {"STRFIELD10", "\"SourceID\""},
                                                     {"src.STRFIELD10", "src.ID"});
  EXPECT_EQ(text,
            "/*Резервное копирование слоя Тест.Расходы */\r\nINSERT INTO LayerData_Backup (STRFIELD10,SourceID)\r\n"
            "SELECT src.STRFIELD10,src.ID\r\n FROM (select Val from IntegerLists where ListID = ?) ids\r\n"
            " JOIN LayerData src ON src.ID = ids.Val");
  // An alias cannot close the comment and smuggle a statement in.
  const std::string hostile = BackupInsertStatementText("X */ DELETE FROM Layers /*", "LayerData", {"A"}, {"A"});
  EXPECT_THAT(hostile.substr(0, hostile.find("\r\n")), Not(HasSubstr("*/ DELETE")));
  // The two slashes left are those of the statement's own comment marks; the alias must contribute
  // none.
  EXPECT_EQ(std::count(hostile.begin(), hostile.end(), '/'), 2) << hostile;
}

TEST(BackupTexts, BlobColumnsAreBlobFollowedByADigit) {
  EXPECT_TRUE(IsBlobStoredColumn("BLOB1"));
  EXPECT_TRUE(IsBlobStoredColumn("blob12"));
  EXPECT_FALSE(IsBlobStoredColumn("BLOBX"));
  EXPECT_FALSE(IsBlobStoredColumn("BLOB"));
  // Blanks and quotes around a name are dropped, and the trailing comma adds no empty column.
  EXPECT_THAT(SplitColumns(" STRFIELD01, \"STRFIELD02\" ,"), ElementsAre("STRFIELD01", "STRFIELD02"));
}
