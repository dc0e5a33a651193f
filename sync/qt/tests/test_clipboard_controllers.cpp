// Exchange documents through the clipboard, offscreen: the controllers as the product's start-up
// registers them, a Cyrillic document put and got back, other formats, NUL-cut text and the
// characters windows-1251 lacks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <string_view>

#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "sync/qt/uClipboardControllers.h"
#include "sync/uSynchronizationManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Every character outside ASCII here, the dash, ё and № included, exists in windows-1251, so the
// put accepts the document. The &quot; entities make the trip cover escaped markup too.
constexpr const char* kDocumentSet =
    "<Документы><Коллекция Класс=\"Справочник.КБК\"><Объект Код=\"0102\" Наименование=\"Глава &quot;субъекта&quot; "
    "— ёлка №5\"/></Коллекция></Документы>";

class ClipboardControllers : public ::testing::Test {
 protected:
  // The exchange's slot as the start-up filled it for a process with screens.
  static void SetUpTestSuite() {
    // Runs the one start-up procedure these tests need, picked by name, once before the first test
    // of the suite; an entry with an empty run is passed over.
    for (const TRegistrationProcedure& procedure : RegistrationProcedures())
      if (std::string_view(procedure.name) == "RegisterSynchronizationControllers" && procedure.run) procedure.run();
  }

  static ComPtr<IExchangeDocument> Document(const std::string& text) {
    auto document = MakeCom<TExchangeDocument>();
    document->Document() = TXmlDocument::LoadFromText(text, "тест");
    return document;
  }
  static void Put(const ComPtr<IExchangeDocument>& document) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Объект", Variant(document));
    CreateController(kPutToClipboardController)->Execute(params.Get());
  }
  // Each call starts from fresh parameters, so the answer cannot be something a put left in them.
  static std::string Get(int32_t format) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsInteger("ТипОбъекта", format);
    CreateController(kGetFromClipboardController)->Execute(params.Get());
    return params->Get_AsString("Объект");
  }
};

TEST_F(ClipboardControllers, ADocumentPutIsGotBackEqual) {
  ComPtr<IExchangeDocument> document = Document(kDocumentSet);
  Put(document);
  const std::string text = Get(kClipboardText);
  EXPECT_THAT(text, HasSubstr("ёлка №5"));
  // The put rewrites the XML declaration, so the raw texts are not compared: the clipboard's text
  // is parsed again and both documents are saved in one encoding.
  EXPECT_EQ(TXmlDocument::LoadFromText(text, "буфер").SaveToText("windows-1251"),
            document->Document().SaveToText("windows-1251"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text) << "other programs read the same characters";
}

TEST_F(ClipboardControllers, OtherFormatsAndNulCutTextAnswerAsThePlainTextAllows) {
  // The NUL stands at index 7, right after the seven characters of "до нуля", so the cut keeps
  // exactly those.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("до нуля") + QChar(0) + QString::fromUtf8("после"));
  struct Case {
    int32_t format;
    const char* answer;
  } const cases[] = {{kClipboardText, "до нуля"}, {0, ""}, {2, ""}, {13, ""}, {-1, ""}};
  // Format 0 is also what the get assumes when "ТипОбъекта" is missing; the text is still on the
  // clipboard for each case, so an empty answer comes from the format alone.
  for (const Case& c : cases) EXPECT_EQ(Get(c.format), c.answer) << c.format;
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(Get(kClipboardText), "");
}

TEST_F(ClipboardControllers, ACharacterWindows1251LacksIsRefusedByNameAndTheClipboardKept) {
  // A known text goes in first, so the last check can tell a kept clipboard from a cleared or
  // overwritten one.
  QGuiApplication::clipboard()->setText("прежнее");
  try {
    Put(Document("<Документы><Объект Наименование=\"Müller\"/></Документы>"));
    ADD_FAILURE() << "no refusal";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("«ü» (U+00FC)"));
    EXPECT_THAT(e.what(), HasSubstr("windows-1251"));
  }
  EXPECT_EQ(Get(kClipboardText), "прежнее");
}

TEST_F(ClipboardControllers, AnythingButADocumentIsRefused) {
  auto params = MakeCom<TParamValues>();
  EXPECT_ANY_THROW(CreateController(kPutToClipboardController)->Execute(params.Get()));
  // XML passed as a string is not a document object, so it is refused rather than parsed.
  params->Set_AsString("Объект", "<Документы/>");
  EXPECT_ANY_THROW(CreateController(kPutToClipboardController)->Execute(params.Get()));
}

}  // namespace
