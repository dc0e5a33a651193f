#include "sync/qt/uMatchAndPasteController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerBufferItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "sync/uLayerBuffer.h"

namespace mv {

namespace {

constexpr const char* kSender = "TMatchAndPasteController";
// Ask the rights before every change, and take over fields of role 4.
constexpr int32_t kMergeFlags = layer_buffer::kAskRights | layer_buffer::kWithRole4;
// A clipboard text block (UTF-16 with its closing zero) up to this size is always rows.
constexpr qsizetype kSmallestDocumentBlock = 128;
constexpr qsizetype kExaminedCharacters = 63;

void CheckPastedSize(const QString& text) {
  auto refuse = [](const std::string& what) {
    throw EBaseException(kSender, "Вставляемый текст слишком велик: " + what, "Execute");
  };
  if (static_cast<size_t>(text.size()) * sizeof(char16_t) > kMaxPastedBytes)
    refuse("больше " + std::to_string(kMaxPastedBytes) + " байт");
  const QStringList lines = text.split('\n');
  if (lines.size() > kMaxPastedLines) refuse("больше " + std::to_string(kMaxPastedLines) + " строк");
  for (const QString& line : lines)
    if (line.count('\t') >= kMaxPastedColumns) refuse("больше " + std::to_string(kMaxPastedColumns) + " значений в строке");
}

}  // namespace

bool ClipboardHoldsExchangeDocument(const QString& text) {
  const qsizetype blockBytes = (text.size() + 1) * static_cast<qsizetype>(sizeof(char16_t));
  if (blockBytes <= kSmallestDocumentBlock) return false;
  const QString head = text.left(kExaminedCharacters);
  return head.contains(QStringLiteral("<Документы>")) || head.contains(QStringLiteral("<?xml"));
}

void TMatchAndPasteController::Execute(IParamValues* params) {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  CheckRequiredParams(kSender, params, {"Слой", "Грид"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params);
  TCoolGrid* grid = ObjectOfHandle<TCoolGrid>(params->Get_Value("Грид").AsInt64Or(0), "TCoolGrid");
  if (!grid) throw EIllegalArgumentException(kSender, "в Грид требуется грид", "Execute");
  if (ClipboardHoldsExchangeDocument(text)) return;
  CheckPastedSize(text);

  auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
  if (!factory) throw EClassNotSupported(kLayerBufferFactoryName);
  ComPtr<IDispatch> buffer = factory->CreateBuffer(layer.Get(), 0);
  auto merge = QueryAs<ILayerBufferInternal>(buffer.Get());
  if (!merge) throw EClassNotSupported(kLayerBufferFactoryName);
  {
    // The scratch grid shows the buffer as the user sees the layer, so each pasted text lands in
    // the column the user saw at its place.
    TDataSource source;
    source.SetDataSet(&merge->GetDataSet());
    auto& scratch = *new TCoolGrid();
    // The grid lives as long as its widget: the widget goes here, the grid with it.
    const std::unique_ptr<QWidget> scratchWidget(scratch.Widget());
    scratch.SetDataSource(&source);
    scratch.GetActiveColumns().Assign(grid->GetActiveColumns());
    scratch.OnEditError = [grid](TCoolGrid&, const std::string& message) { grid->ReportEditError(message); };
    scratch.PasteRecords();
    scratch.SetDataSource(nullptr);
  }
  merge->GroupFromBuffer(layer.Get(), kMergeFlags);
}

void RegisterMatchAndPasteController() {
  ControllersFactory()->Registrator()->RegisterInstance(kMatchAndPasteControllerName,
                                                        ComPtr<IController>(MakeCom<TMatchAndPasteController>()));
}

}  // namespace mv
