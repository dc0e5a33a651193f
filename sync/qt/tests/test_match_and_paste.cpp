// Pasting clipboard rows into a layer's grid with matching, over the price layer of
// layer_buffer_fixture.sql: rows that match a record by the natural key update it, the others
// are added, hidden columns of the user's grid take no text, and exchange documents, empty or
// oversized clipboards paste nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "sync/qt/uMatchAndPasteController.h"
#include "sync/tests/uExchangeFixture.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

std::string Text(const TField& field) { return field.IsNull() ? "-" : field.AsString(); }

class MatchAndPaste : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    RunSqlScript(db_.Connection(), ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/layer_buffer_fixture.sql"));
    prices = Opened("Тест.Буфер.Цены");
    // Shown for editing, as metadata opens a layer the user edits in a grid.
    prices->GetCustomizer()->SetEditMode(1);
    source.SetDataSet(prices->GetData());
    grid.SetDataSource(&source);
    // The user sees the code, the name and the amount; the extra field is hidden between them.
    for (const char* field : {"Код", "Доп", "Наименование", "Сумма"}) {
      TGridColumn& column = grid.GetActiveColumns().Add();
      column.fieldName = field;
      if (std::string(field) == "Доп") column.options |= 1u << ColumnOption::Hidden;
    }
    grid.GetActiveColumns().Changed();
    grid.OnEditError = [this](TCoolGrid&, const std::string& message) { reported.push_back(message); };
  }
  void TearDown() override {
    grid.SetDataSource(nullptr);
    prices.Reset();
    ExchangeFixture::TearDown();
  }
  void Paste(const QString& text, bool withParams = true) {
    QGuiApplication::clipboard()->setText(text);
    auto params = MakeCom<TParamValues>();
    if (withParams) {
      params->Set_Value("Слой", Variant(prices));
      params->Set_Value("Грид", Variant(grid.ObjectHandle()));
    }
    CreateController(kMatchAndPasteControllerName)->Execute(params.Get());
  }
  std::string Prices() {
    TStaticSet& data = *prices->GetData();
    std::map<std::string, std::string> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows[data.FieldByName("Код").AsString()] =
          Text(data.FieldByName("Наименование")) + "/" + Text(data.FieldByName("Сумма")) + "/" + Text(data.FieldByName("Доп"));
    std::string text;
    for (const auto& [code, values] : rows) (text.empty() ? text : text += ";") += code + "=" + values;
    return text;
  }

  ComPtr<ILayer> prices;
  TDataSource source;
  TCoolGrid grid;
  std::vector<std::string> reported;
};

}  // namespace

TEST_F(MatchAndPaste, MatchingRowsUpdateTheirRecordsAndTheOthersAreAdded) {
  const qsizetype widgets = QApplication::allWidgets().size();
  Paste(QString::fromUtf8("B\tновая\t25\r\nD\tчетвёртая\t40\r\n"));
  EXPECT_EQ(Prices(), "A=первая/10/-;B=новая/25/-;C=-/30/-;D=четвёртая/40/-");
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "the scratch grid goes with its paste";
  // A refused value is reported and ends the paste; the lines before it are merged.
  Paste(QString::fromUtf8("A\tпервая!\t11\nC\tтретья\tмного\nE\tпятая\t50\n"));
  EXPECT_EQ(Prices(), "A=первая!/11/-;B=новая/25/-;C=-/30/-;D=четвёртая/40/-");
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(MatchAndPaste, ClipboardsThatHoldNoRowsPasteNothing) {
  const std::string before = Prices();
  struct Case {
    const char* what;
    QString text;
    bool withParams;
  };
  const std::vector<Case> cases = {
      {"an empty clipboard needs no parameters", QString(), false},
      {"an exchange document", QString::fromUtf8("<?xml version=\"1.0\"?>\n<Документы>") + QString(100, ' '), true},
      {"copied documents", QString::fromUtf8("<Документы>") + QString(100, ' '), true},
  };
  for (const Case& c : cases) {
    Paste(c.text, c.withParams);
    EXPECT_EQ(Prices(), before) << c.what;
  }
  // A short text is rows even when it looks like XML.
  Paste(QString::fromUtf8("<?xml\tкороткая"));
  EXPECT_EQ(Prices(), "<?xml=короткая/-/-;" + before);
}

TEST_F(MatchAndPaste, OversizedTextIsRefusedWithoutPasting) {
  const std::string before = Prices();
  struct Case {
    const char* what;
    QString text;
  };
  const std::vector<Case> cases = {
      {"too many lines", QString("X\n").repeated(kMaxPastedLines + 1)},
      {"too many texts in a line", QString("X") + QString("\tX").repeated(kMaxPastedColumns)},
      {"too many bytes", QString(kMaxPastedBytes / 2 + 1, 'X')},
  };
  for (const Case& c : cases) {
    std::string message;
    try {
      Paste(c.text);
    } catch (const std::exception& error) {
      message = error.what();
    }
    EXPECT_THAT(message, HasSubstr("Вставляемый текст слишком велик")) << c.what;
    EXPECT_EQ(Prices(), before) << c.what;
  }
}
