/*
 * Colours the rows and cells of a grid whose layer had a backup copy merged into it, and builds
 * the hints of changed cells. Row colours come straight from the row's mark. CellColor and
 * CellHint both go through Differs, which finds the row's current values by ID in the layer that
 * Snapshot returns. The snapshot is looked up once and kept as a stub, so later cells reuse it.
 */
#include "ui/layer/paint/uBackupDifferences.h"

#include "devtools/backups/uBackupMerge.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '-'; }
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int32_t BackupRowColor(int64_t mark) {
  switch (mark) {
    case bmChanged: return kBackupChangedRowColor;
    case bmOnlyNow: return kBackupOnlyNowRowColor;
    case bmOnlyInCopy: return kBackupOnlyInCopyRowColor;
    case bmDetailsChanged: return kBackupDetailsRowColor;
    default: return -1;
  }
}

std::string WrapHintText(std::string_view text, size_t width) {
  std::string result;
  size_t lineStart = 0;   // byte offset of the current line in `text`
  size_t chars = 0;       // characters on the current line
  size_t lastBreak = std::string_view::npos;  // byte offset just after the last break character
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    // Breaks only when a further character arrives, so a text that just fits stays whole. With
    // width 5, "ab cd ef" becomes "ab " and "cd ef": the break character stays at the end of its
    // line, and the characters already read after it are counted again for the new one.
    if (chars >= width && lastBreak != std::string_view::npos) {
      result.append(text.substr(lineStart, lastBreak - lineStart));
      result += "\r\n";
      lineStart = lastBreak;
      chars = 0;
      for (size_t j = lineStart; j < i; ++j) chars += IsContinuationByte(text[j]) ? 0 : 1;
      lastBreak = std::string_view::npos;
    }
    ++chars;
    if (IsBreak(text[i])) lastBreak = i + 1;
  }
  result.append(text.substr(lineStart));
  return result;
}

TBackupDifferences::TBackupDifferences(ILayer& layer) : layer_(layer.GetLayerStub()) {
  TStaticSet& data = *layer.GetData();
  data.FieldByName(kBackupStatusField);
  data.FieldByName("ID");
}

int32_t TBackupDifferences::RowColor(const TStaticSet& set) const {
  const TField* mark = set.FindField(kBackupStatusField);
  return mark ? BackupRowColor(mark->AsInteger()) : -1;
}

ComPtr<ILayer> TBackupDifferences::Snapshot() {
  if (!snapshotResolved_) {
    ComPtr<ILayer> layer = layer_ ? layer_->GetStubLayer() : nullptr;
    if (!layer) return nullptr;
    // Set before the context is searched, so a layer without a snapshot is not searched again for
    // each cell. While the layer itself is gone the flag stays unset.
    snapshotResolved_ = true;
    ComPtr<IVariables> context = layer->GetContextParams();
    if (ComPtr<ILayer> snapshot = context ? context->Get(kBackupSourceLayerKey).AsInterface<ILayer>() : nullptr)
      snapshot_ = snapshot->GetLayerStub();
  }
  return snapshot_ ? snapshot_->GetStubLayer() : nullptr;
}

bool TBackupDifferences::Differs(const TStaticSet& set, const std::string& field, std::string& shown,
                                 std::string& current) {
  const TField* mark = set.FindField(kBackupStatusField);
  const TField* value = set.FindField(field);
  // Rows found on one side only have no counterpart to compare with, so they get a row colour but
  // no cell colours.
  if (!mark || !value || mark->AsInteger() != bmChanged) return false;
  ComPtr<ILayer> snapshot = Snapshot();
  if (!snapshot) return false;
  TStaticSet& rows = *snapshot->GetData();
  const TField* now = rows.FindField(field);
  if (!now) return false;
  // The snapshot is searched by its index: set once, then kept.
  if (rows.IndexFieldNames() != "ID") rows.SetIndexFieldNames("ID");
  if (!rows.FindKey({Variant(set.FieldByName("ID").AsInteger())})) return false;
  shown = value->AsString();
  current = now->AsString();
  return shown != current;
}

int32_t TBackupDifferences::CellColor(const TStaticSet& set, const std::string& field) {
  std::string shown, current;
  return Differs(set, field, shown, current) ? kBackupChangedCellColor : -1;
}

std::string TBackupDifferences::CellHint(const TStaticSet& set, const std::string& field) {
  std::string shown, current;
  if (!Differs(set, field, shown, current)) return {};
  return WrapHintText(shown) + "\r\nТекущее значение: \r\n" + WrapHintText(current);
}

}  // namespace mv
