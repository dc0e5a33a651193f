/*
 * Draws the small pictures of three image lists in code and publishes those lists in the object
 * factory. A picture is a function that paints on a QPainter; the shape helpers build such
 * functions, which can be layered, and each is run on a transparent image of its list's own cell
 * size. A picture's index is the order in which it was added, so the order of the drawings in the
 * constructor is what callers depend on. The constructor fills the lists, and the registering
 * function then puts them and their holder under fixed names.
 */
#include "ui/framework/uViewResources.h"

#include <QPainter>
#include <functional>

#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

using TDrawing = std::function<void(QPainter&)>;

QImage Draw(int width, int height, const TDrawing& draw) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so without the fill the area around the shape would
  // be garbage.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return picture;
}

// Shapes only: text would need the fonts of a GUI application.
TDrawing Shape(const QColor& color, std::function<void(QPainter&)> shape) {
  // Captured by value, because the drawing runs after the helper's arguments are gone. The darker
  // pen keeps pale shapes visible: white with darker(150) drops from 255 to about 170, a grey
  // outline.
  return [color, shape](QPainter& p) {
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    shape(p);
  };
}

TDrawing Polygon(const QColor& color, QPolygon points) {
  return Shape(color, [points](QPainter& p) { p.drawPolygon(points); });
}

TDrawing Rect(const QColor& color, QRect rect) {
  return Shape(color, [rect](QPainter& p) { p.drawRect(rect); });
}

// The default suits a 16x16 cell: 2 + 12 = 14, which leaves a margin of two on both sides.
TDrawing Circle(const QColor& color, QRect rect = {2, 2, 12, 12}) {
  return Shape(color, [rect](QPainter& p) { p.drawEllipse(rect); });
}

// A QLine's four numbers are two end points, not a corner and a size as in QRect. The round caps
// let a zero-length line such as {8, 5, 8, 5} show as a dot.
TDrawing Lines(const QColor& color, std::vector<QLine> lines, int width = 2) {
  return [color, lines, width](QPainter& p) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    for (const QLine& line : lines) p.drawLine(line);
  };
}

// The second drawing covers the first where they overlap, so the background goes first.
TDrawing Both(TDrawing first, TDrawing second) {
  return [first, second](QPainter& p) {
    first(p);
    second(p);
  };
}

void AddAll(TImageList& list, std::initializer_list<TDrawing> drawings) {
  for (const TDrawing& drawing : drawings) list.Add(Draw(list.Width(), list.Height(), drawing));
}

const QPolygon kArrow({{3, 3}, {9, 8}, {3, 13}});
const QPolygon kFolder({{1, 4}, {6, 4}, {8, 6}, {15, 6}, {15, 14}, {1, 14}});
// Index the first class browser picture must get. The padding loop only adds, so more than 24
// button pictures before it would shift the class pictures.
constexpr int kToolbarClassImage = 24;

TDrawing Nothing() {
  return [](QPainter&) {};
}

}  // namespace

TViewResources::TViewResources()
    : ilRecordImages(MakeCom<TImageList>(12, 16)),
      ilToolbar(MakeCom<TImageList>(16, 16)),
      ilUrmDocStatus(MakeCom<TImageList>(16, 16)) {
  // Indexes 0 to 4. This cell is only 12 wide, so shapes stay narrower: the corner square {8, 10,
  // 3, 3} ends at 11.
  AddAll(*ilRecordImages, {Polygon(Qt::black, kArrow), Lines(Qt::black, {{6, 3, 6, 13}, {4, 3, 8, 3}, {4, 13, 8, 13}}, 1),
                           Lines(Qt::black, {{6, 4, 6, 12}, {2, 8, 10, 8}, {3, 5, 9, 11}, {3, 11, 9, 5}}, 1),
                           Both(Polygon(Qt::black, kArrow), Rect(Qt::darkBlue, {8, 10, 3, 3})),
                           Rect(Qt::darkBlue, {4, 6, 4, 4})});
  // Indexes 0 to 11; the padding then takes 12 to 23.
  AddAll(*ilToolbar, {
                         Rect(Qt::white, {3, 1, 10, 14}),                                          // new
                         Polygon(QColor(0xe8, 0xc0, 0x50), kFolder),  // open
                         Both(Rect(QColor(0x30, 0x50, 0xa0), {2, 2, 12, 12}), Rect(Qt::white, {5, 3, 6, 4})),  // save
                         Lines(Qt::darkRed, {{4, 4, 12, 12}, {12, 4, 4, 12}}),                   // delete
                         Lines(Qt::darkGreen, {{4, 8, 8, 3}, {8, 3, 12, 8}, {12, 8, 8, 13}}),   // refresh
                         Polygon(Qt::darkBlue, QPolygon({{2, 3}, {14, 3}, {9, 9}, {9, 14}, {7, 14}, {7, 9}})),  // filter
                         Both(Rect(Qt::gray, {2, 6, 12, 6}), Rect(Qt::white, {4, 2, 8, 4})),   // print
                         Both(Circle(Qt::white, {2, 2, 9, 9}), Lines(Qt::black, {{10, 10, 14, 14}})),  // find
                         Lines(Qt::black, {{4, 2, 11, 12}, {12, 2, 5, 12}}),                    // cut
                         Both(Rect(Qt::white, {2, 2, 8, 10}), Rect(Qt::white, {6, 5, 8, 10})),  // copy
                         Both(Rect(QColor(0xd0, 0xb0, 0x80), {3, 2, 10, 12}), Rect(Qt::white, {6, 6, 8, 9})),  // paste
                         Both(Circle(QColor(0x40, 0x70, 0xd0)), Lines(Qt::white, {{8, 7, 8, 11}, {8, 5, 8, 5}})),  // help
                     });
  // The class browser's pictures keep the places their callers know them by; the places
  // before them hold nothing.
  while (ilToolbar->Count() < kToolbarClassImage) AddAll(*ilToolbar, {Nothing()});
  const QColor classColor(0x40, 0x90, 0x40), folderColor(0xe8, 0xc0, 0x50), severalColor(Qt::darkRed);
  // The two empty drawings hold 26 and 27, so that the group pictures land on 28 and 29.
  AddAll(*ilToolbar, {Rect(classColor, {3, 3, 10, 10}),                                                  // 24 class
                      Both(Rect(classColor, {2, 2, 8, 8}), Rect(severalColor, {6, 6, 8, 8})),          // 25 several
                      Nothing(), Nothing(),
                      Polygon(folderColor, kFolder),                                                    // 28 group
                      Both(Polygon(folderColor, kFolder), Rect(severalColor, {9, 9, 5, 5}))});         // 29 group of several
  // Indexes 0 to 4 differ in colour alone.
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
