#pragma once
// TMatchAndPasteController, "Платформа.Слои.ВставитьДанныеИзБуфераССопоставлением": rows copied
// from a grid or another program (tab-separated lines) are pasted into a layer shown in a grid
// so that they match the layer's records instead of being appended blindly. The lines are
// pasted into a scratch grid laid out like the user's grid (same columns, order, titles, options
// and visibility) over an empty layer buffer (sync/uLayerBuffer.h), which is then merged into the
// layer asking the layer's rights before every change and taking over fields of role 4 too
// (merge flags 256 + 1024). A line whose value a field refuses is reported through the user's
// grid and ends the paste; the lines before it are merged.
//
// Parameters: "Слой" (the layer) and "Грид" (the user's grid's handle); they are looked at only
// when the clipboard holds text. Clipboard text that is an exchange document (a block above
// 128 bytes with "<Документы>" or "<?xml" in its first 63 characters) is not pasted: it belongs
// to the exchange's clipboard controllers. Pasted text is data only and bounded: more than
// kMaxPastedBytes bytes, kMaxPastedLines lines or kMaxPastedColumns texts in a line is refused
// with "Вставляемый текст слишком велик: ...".
//
// Registered with the layer screens' controllers (it needs Qt). Threads: the GUI thread.

#include <QString>
#include <cstddef>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kMatchAndPasteControllerName = "Платформа.Слои.ВставитьДанныеИзБуфераССопоставлением";
inline constexpr size_t kMaxPastedBytes = 16u << 20;
inline constexpr int kMaxPastedLines = 100000;
inline constexpr int kMaxPastedColumns = 1000;

// Whether clipboard text is an exchange document rather than rows.
bool ClipboardHoldsExchangeDocument(const QString& text);

class TMatchAndPasteController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterMatchAndPasteController();

}  // namespace mv
