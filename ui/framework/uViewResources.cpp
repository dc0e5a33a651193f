#include "ui/framework/uViewResources.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

using TDrawing = std::function<void(QPainter&)>;

QPixmap Draw(int width, int height, const TDrawing& draw) {
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return picture;
}

void Fill(QPainter& p, const QColor& color) {
  p.setPen(color.darker(150));
  p.setBrush(color);
}

TDrawing Triangle() {
  return [](QPainter& p) {
    Fill(p, Qt::black);
    p.drawPolygon(QPolygon({{3, 3}, {9, 8}, {3, 13}}));
  };
}

TDrawing Text(const QString& text, const QColor& color) {
  return [text, color](QPainter& p) {
    p.setPen(color);
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, p.device()->width(), p.device()->height()), Qt::AlignCenter, text);
  };
}

TDrawing Circle(const QColor& color) {
  return [color](QPainter& p) {
    Fill(p, color);
    p.drawEllipse(QRect(2, 2, 12, 12));
  };
}

TDrawing Rect(const QRect& rect, const QColor& color) {
  return [rect, color](QPainter& p) {
    Fill(p, color);
    p.drawRect(rect);
  };
}

TDrawing Both(TDrawing first, TDrawing second) {
  return [first, second](QPainter& p) {
    first(p);
    second(p);
  };
}

void AddAll(TImageList& list, std::initializer_list<TDrawing> drawings) {
  for (const TDrawing& drawing : drawings) list.Add(Draw(list.Width(), list.Height(), drawing));
}

}  // namespace

TViewResources::TViewResources()
    : ilRecordImages(MakeCom<TImageList>(12, 16)),
      ilToolbar(MakeCom<TImageList>(16, 16)),
      ilUrmDocStatus(MakeCom<TImageList>(16, 16)) {
  AddAll(*ilRecordImages, {Triangle(), Text("I", Qt::black), Text("*", Qt::black),
                           Both(Triangle(), Rect({8, 10, 3, 3}, Qt::darkBlue)), Rect({4, 6, 4, 4}, Qt::darkBlue)});
  AddAll(*ilToolbar,
         {Rect({3, 1, 10, 14}, Qt::white), Rect({1, 4, 14, 10}, QColor(0xe8, 0xc0, 0x50)),
          Both(Rect({2, 2, 12, 12}, QColor(0x30, 0x50, 0xa0)), Rect({5, 3, 6, 4}, Qt::white)), Text("✕", Qt::darkRed),
          Text("↻", Qt::darkGreen), Text("▼", Qt::darkBlue), Both(Rect({2, 6, 12, 6}, Qt::gray), Rect({4, 2, 8, 4}, Qt::white)),
          Both(Circle(Qt::white), Rect({11, 11, 3, 3}, Qt::black)), Text("✂", Qt::black), Text("⧉", Qt::black),
          Rect({3, 2, 10, 12}, QColor(0xd0, 0xb0, 0x80)), Text("?", Qt::darkBlue)});
  AddAll(*ilUrmDocStatus, {Circle(Qt::gray), Circle(Qt::blue), Circle(Qt::darkGreen), Circle(Qt::red),
                           Circle(QColor(0xe0, 0xa0, 0x00))});
}

void RegisterViewResources() {
  auto resources = MakeCom<TViewResources>();
  // The module holds the lists; the factory keeps the module (and with it the lists) alive.
  auto registrator = ObjectFactory()->Registrator();
  registrator->RegisterInstance(kRecordImagesName, ComPtr<IUnknown>(resources->ilRecordImages));
  registrator->RegisterInstance(kToolbarImagesName, ComPtr<IUnknown>(resources->ilToolbar));
  registrator->RegisterInstance(kUrmDocStatusImagesName, ComPtr<IUnknown>(resources->ilUrmDocStatus));
  registrator->RegisterInstance(kViewResourcesName, ComPtr<IUnknown>(resources));
}

}  // namespace mv
