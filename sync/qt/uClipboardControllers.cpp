/*
 * Moves exchange documents between controller parameters and the system clipboard as Unicode text.
 * The put serialises the document, checks that windows-1251 can carry each character and only then
 * touches the clipboard; the get reads plain text back into the same parameter name. Both reach
 * the clipboard through one helper that answers null without a GUI application, and they share no
 * other state.
 */
#include "sync/qt/uClipboardControllers.h"

#include <QClipboard>
#include <QGuiApplication>

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "sync/uSynchronizationManager.h"

namespace mv {

namespace {

constexpr const char* kSender = "TPutToClipboardController";

// QGuiApplication::clipboard() needs a GUI application, so the instance's type is checked first; a
// null instance or a plain QCoreApplication gives null.
QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// The document as text without an encoding in its declaration: the clipboard holds characters,
// not bytes, so whoever reads it parses the characters as they are.
std::string DocumentText(const TXmlDocument& document) {
  // Only the declaration is replaced, up to and including its "?>"; text that does not start with
  // one is returned unchanged.
  std::string text = document.SaveToText("UTF-8");
  if (text.starts_with("<?xml")) {
    const size_t end = text.find("?>");
    if (end != std::string::npos) text.replace(0, end + 2, "<?xml version=\"1.0\"?>");
  }
  return text;
}

}  // namespace

void TPutToClipboardController::Execute(IParamValues* params) {
  CheckRequiredParams(kSender, params, {"Объект"});
  ComPtr<IExchangeDocument> document = ExchangeDocumentParam(params, "Объект");
  if (!document) throw EIllegalArgumentException(kSender, std::string(kSender) + ": в Объект требуется документ XML", "Perform");
  const std::string text = DocumentText(document->Document());
  char32_t refused = 0;
  // The conversion serves only as a check, its result is dropped; it must stay ahead of setText so
  // that a refusal leaves the clipboard alone.
  if (!Utf8ToCp1251Strict(text, &refused))
    throw EBaseException(kSender,
                         "Документ содержит символ " + CharacterName(refused) +
                             ", которого нет в кодировке windows-1251: в буфер обмена он не помещён",
                         "Perform");
  if (QClipboard* clipboard = Clipboard()) clipboard->setText(QString::fromStdString(text));
}

void TGetToClipboardController::Execute(IParamValues* params) {
  const int32_t format = OptionalIntParam(*params, "ТипОбъекта", 0);
  QClipboard* clipboard = Clipboard();
  if (format != kClipboardText || !clipboard) {
    params->Set_AsString("Объект", "");
    return;
  }
  QString text = clipboard->text();
  // A NUL at index 0 leaves an empty text; without one indexOf gives -1 and nothing is cut.
  if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0) text.truncate(zero);
  params->Set_AsString("Объект", text.toStdString());
}

void RegisterClipboardControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance(kPutToClipboardController, MakeCom<TPutToClipboardController>());
  registrator->RegisterInstance(kGetFromClipboardController, MakeCom<TGetToClipboardController>());
}

}  // namespace mv
