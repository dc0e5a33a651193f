#pragma once
// The layers manager over a throw-away database with the versioning metadata and version locks
// of versions_fixture.sql, and short texts of what the helper answers.

#include <string>

#include "engine/components/tests/uMetadataFixture.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv::testing {

class VersionsTest : public MetadataTest {
 protected:
  VersionsTest() : MetadataTest("versions_fixture.sql") {}
  void SetUp() override { StartAs("tester"); }

  static std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
  }
  // The codes of a list of assemblies, or the numbers of a list of versions, as comma text.
  static std::string Codes(IList& list) {
    std::vector<std::string> codes;
    for (int32_t i = 0; i < list.Size(); ++i)
      if (auto assembly = QueryAs<IAssemblyDef>(list.Get(i))) codes.push_back(std::to_string(assembly->Get_Code()));
      else if (auto version = QueryAs<IVersionDef>(list.Get(i))) codes.push_back(std::to_string(version->Get_Number()));
    return Join(codes);
  }
  // The first column of each row of `sql`, as comma text.
  std::string Column(const std::string& sql) {
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())->FetchInto(sql, {}, rows);
    std::vector<std::string> values;
    for (rows.First(); !rows.Eof(); rows.Next()) values.push_back(rows.Fields(0).AsString());
    return Join(values);
  }
};

}  // namespace mv::testing
