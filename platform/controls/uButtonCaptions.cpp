#include "platform/controls/uButtonCaptions.h"

#include <QCoreApplication>
#include <QTranslator>
#include <array>
#include <cstring>
#include <utility>

namespace mv {

namespace {

// The toolkit's own texts of the standard buttons a box offers, as its platform themes ask for
// them (the generic theme and the GNOME one, whose texts carry mnemonics), and their captions.
constexpr std::array<std::pair<const char*, const char*>, 12> kCaptions{{
    {"OK", "ОК"},
    {"&OK", "&ОК"},
    {"Cancel", "Отмена"},
    {"&Cancel", "&Отмена"},
    {"&Yes", "&Да"},
    {"&No", "&Нет"},
    {"Yes to &All", "Да для &всех"},
    {"N&o to All", "Н&ет для всех"},
    {"Abort", "Прервать"},
    {"Retry", "Повторить"},
    {"Ignore", "Пропустить"},
    {"Close", "Закрыть"},
}};

constexpr const char* kName = "ButtonCaptions";

class TButtonCaptions : public QTranslator {
 public:
  explicit TButtonCaptions(QObject* parent) : QTranslator(parent) { setObjectName(kName); }

  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (!context || !sourceText || (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QGnomeTheme") != 0))
      return {};
    for (const auto& [text, caption] : kCaptions)
      if (std::strcmp(sourceText, text) == 0) return QString::fromUtf8(caption);
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

void InstallButtonCaptions() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly)) return;
  QCoreApplication::installTranslator(new TButtonCaptions(application));
}

}  // namespace mv
