// The map view: offered after a complete job and equal to `render`'s
// picture, the pointer readout, damaged maps and folders that are no maps,
// zoom and pan around the pointer, and the biome preview.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "render/map_render.h"
#include "settings/block_names.h"
#include "terrain/biome.h"
#include "terrain/biome_explorer.h"
#include "ui/main_window.h"
#include "ui/map_canvas.h"
#include "ui/map_view_window.h"
#include "ui_test_support.h"

using namespace ardoven;
using namespace ardoven::ui;
using namespace ardoven::ui::test;
namespace fs = std::filesystem;

class MapViewTest : public QObject {
  Q_OBJECT
  std::unique_ptr<RecordingPrompter> prompter;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<QTemporaryDir> dir;
  int finished = 0;

  fs::path folder() const { return dir->path().toStdString(); }
  fs::path map() const { return folder() / "New map"; }

  void generate(int size) {
    child<QLineEdit>(window.get(), "Edit1")->setText(QString::number(size));
    const int before = finished;
    window->generate_clicked();
    QVERIFY(wait_until([&] { return finished > before; }, 120000));
  }
  static bool wait_drawn(MapViewWindow* view) {
    return wait_until([view] { return !view->drawing() && !view->canvas()->picture().isNull(); });
  }

 private Q_SLOTS:
  void init() {
    prompter = std::make_unique<RecordingPrompter>();
    window = std::make_unique<MainWindow>(*prompter);
    dir = std::make_unique<QTemporaryDir>();
    prompter->save_answer = QDir(dir->path()).filePath("level.dat");
    finished = 0;
    connect(window.get(), &MainWindow::job_finished, this, [this] { ++finished; });
  }
  void cleanup() {
    window.reset();
    dir.reset();
  }

  // "Show map" in the completion box opens the view on the new map; its
  // picture is render's, pixel for pixel, with the spawn marked.
  void shownAfterAJobAsRenderDrawsIt() {
    prompter->choose_answer = 1;
    generate(6);
    QCOMPARE(prompter->last_buttons, (QStringList{"OK", "Show map"}));
    QVERIFY(prompter->last_text().startsWith("Map generation complete"));
    MapViewWindow* view = window->map_view();
    QVERIFY(view != nullptr);
    QVERIFY(wait_drawn(view));
    QCOMPARE(view->map_folder(), map());
    const MapPicture expected = render_map(map(), RenderOptions{});
    const QImage& shown = view->canvas()->picture();
    QCOMPARE(shown.width(), expected.width);
    QCOMPARE(shown.height(), expected.height);
    const QImage rgba = shown.convertToFormat(QImage::Format_RGBA8888);
    for (int z = 0; z < expected.height; ++z) {
      QVERIFY(std::equal(expected.rgba.begin() + z * expected.width * 4,
                         expected.rgba.begin() + (z + 1) * expected.width * 4, rgba.constScanLine(z)));
    }
    QVERIFY(child<QPlainTextEdit>(view, "InfoPanel")->toPlainText().contains("Level name: New map"));
    QVERIFY(child<QAction>(window.get(), "ShowLastMap")->isEnabled());
  }

  void okOffersNothingMore() {
    prompter->choose_answer = 0;
    generate(6);
    QVERIFY(window->map_view() == nullptr);
  }

  // The block under the pointer: its name and height, from the map's files.
  void pointerNamesTheTopBlock() {
    prompter->choose_answer = 1;
    generate(6);
    MapViewWindow* view = window->map_view();
    QVERIFY(wait_drawn(view));
    const FlatLayer& top = window->settings().flat.layers.back();
    const QString expected = "x 3, z -5: " + QString::fromStdString(std::string(block_name_of_id(top.block & 0xFF))) +
                             ", height " + QString::number(top.start + top.width - 1);
    MapCanvas* canvas = view->canvas();
    canvas->resize(400, 400);
    canvas->fit();
    const QPointF at = canvas->widget_pos_of(QPointF(3.5, -4.5));
    QTest::mouseMove(canvas, at.toPoint());
    QVERIFY(wait_until([&] { return child<QLabel>(view, "PointerLabel")->text() == expected; }, 5000));
    Q_EMIT canvas->hovered(500, 500);  // outside the map
    QCOMPARE(child<QLabel>(view, "PointerLabel")->text(), QString("x 500, z 500: no chunk"));
  }

  // What can be drawn is drawn; the damaged file is named. A folder that is
  // no map says so.
  void damagedMapsAndFoldersThatAreNoMaps() {
    generate(6);
    const fs::path region = map() / "region" / "r.0.0.mcr";
    fs::resize_file(region, 5000);
    MapViewWindow view(*prompter);
    QVERIFY(view.open_map(map() / "level.dat"));
    QVERIFY(wait_until([&] { return !view.drawing(); }));
    QApplication::processEvents();
    auto* damage = child<QPlainTextEdit>(&view, "DamageList");
    QVERIFY(!damage->isHidden());
    QVERIFY2(damage->toPlainText().contains("r.0.0.mcr"), qPrintable(damage->toPlainText()));
    QVERIFY(!view.canvas()->picture().isNull());  // the other regions

    fs::create_directories(folder() / "empty");
    QVERIFY(view.open_map(map()));  // a drawing under way when the next folder is opened
    QVERIFY(!view.open_map(folder() / "empty"));
    QTest::qWait(200);  // whatever that drawing still sends
    QVERIFY(child<QPlainTextEdit>(&view, "InfoPanel")->toPlainText().contains("is not a map"));
    QVERIFY(view.canvas()->picture().isNull());
  }

  // A map too big for one fine picture is drawn coarse, then finer where the
  // view is zoomed in: the finer pixels are render's at one block a pixel.
  void bigMapsDrawFinerWhereZoomedIn() {
    generate(6);
    MapViewWindow view(*prompter);
    view.set_max_picture_side(32);  // this map's region is 512 blocks wide
    view.resize(600, 500);
    view.show();
    QVERIFY(view.open_map(map()));
    QVERIFY(wait_drawn(&view));
    MapCanvas* canvas = view.canvas();
    QCOMPARE(canvas->picture().width(), 96 / 4);
    // Fitted, the 96 blocks are already larger than the coarse pixels: the
    // whole map is drawn finer. Closer in, only what is visible.
    QVERIFY(wait_until([&] { return canvas->detail().width() == 96; }, 10000));
    canvas->zoom_by(100, QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
    const double visible = canvas->width() / MapCanvas::kMaxZoom + 32;
    QVERIFY(wait_until([&] { return !view.drawing_detail() && canvas->detail().width() <= visible; }, 10000));
    const QImage detail = canvas->detail().convertToFormat(QImage::Format_RGBA8888);
    const MapPicture whole = render_map(map(), RenderOptions{});
    const QPointF corner = canvas->block_at(QPointF(0, 0));
    const int x0 = static_cast<int>(std::floor(corner.x() / 16)) * 16 - whole.chunk_x_min * 16;
    const int z0 = static_cast<int>(std::floor(corner.y() / 16)) * 16 - whole.chunk_z_min * 16;
    for (int z = 0; z < detail.height(); ++z) {
      for (int x = 0; x < detail.width(); ++x) {
        const std::uint32_t expected = whole.pixel(x0 + x, z0 + z);
        const QRgb got = detail.pixel(x, z);
        const auto channel = [](int v) { return static_cast<std::uint32_t>(v); };
        QCOMPARE(
            channel(qRed(got)) << 24 | channel(qGreen(got)) << 16 | channel(qBlue(got)) << 8 | channel(qAlpha(got)),
            expected);
      }
    }
  }

  // Zooming keeps the block under the pointer where it is; dragging moves
  // the map with the pointer.
  void zoomAndPanAroundThePointer() {
    MapCanvas canvas;
    canvas.resize(300, 200);
    QImage picture(64, 32, QImage::Format_RGBA8888);
    picture.fill(Qt::green);
    canvas.set_picture(picture, -512, -256, 16);
    const QPointF pointer(120, 70);
    const QPointF before = canvas.block_at(pointer);
    for (double factor : {2.0, 3.0, 0.5, 40.0}) {
      canvas.zoom_by(factor, pointer);
      QVERIFY(std::abs(canvas.block_at(pointer).x() - before.x()) < 1e-6);
      QVERIFY(std::abs(canvas.block_at(pointer).y() - before.y()) < 1e-6);
    }
    QCOMPARE(canvas.zoom(), MapCanvas::kMaxZoom);
    canvas.zoom_by(1e-6, pointer);
    QVERIFY(canvas.zoom() < 0.3);  // the whole 1024 x 512 blocks fit
    const QPointF block = canvas.block_at(QPointF(150, 100));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(&canvas, QPoint(170, 90));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(170, 90));
    QVERIFY(std::abs(canvas.block_at(QPointF(170, 90)).x() - block.x()) < 1e-6);
    QVERIFY(std::abs(canvas.block_at(QPointF(170, 90)).y() - block.y()) < 1e-6);
  }

  // The biome preview's colours are the biome explorer's for the SID, and
  // its legend names the biomes it shows.
  void biomePreview() {
    auto* type = child<QComboBox>(window.get(), "ComboBox1");
    auto* button = child<QPushButton>(window.get(), "PreviewBiomes");
    QVERIFY(button->isHidden());
    type->setCurrentIndex(1);
    QVERIFY(!button->isHidden());
    child<QLineEdit>(window.get(), "Edit4")->setText("42");
    child<QLineEdit>(window.get(), "Edit1")->setText("32");
    button->click();
    MapViewWindow* view = window->map_view();
    QVERIFY(view != nullptr);
    QVERIFY(wait_drawn(view));
    const QImage picture = view->canvas()->picture().convertToFormat(QImage::Format_RGB32);
    // The map is chunks -16..15: blocks -256..255, with a margin of 128.
    BiomeRect r;
    r.scale = 4;
    r.x = (-256 - 128) / 4;
    r.z = (-256 - 128) / 4;
    r.width = picture.width();
    r.depth = picture.height();
    QCOMPARE(picture.width(), (512 + 256) / 4);
    const std::vector<int> ids = explore_biomes(42, r);
    QStringList names;
    for (const QPoint p : {QPoint(0, 0), QPoint(40, 100), QPoint(191, 191), QPoint(96, 96)}) {
      const int id = ids[static_cast<std::size_t>(p.y() * r.width + p.x())];
      QCOMPARE(picture.pixel(p) & 0xFFFFFF, biome_of(id).color & 0xFFFFFF);
      names << QString::fromStdString(biome_of(id).name);
    }
    auto* legend = child<QListWidget>(view, "BiomeLegend");
    for (const QString& name : names) QVERIFY(!legend->findItems(name, Qt::MatchStartsWith).isEmpty());
    // Zoomed in, every block: the explorer's ids at one block a cell.
    MapCanvas* canvas = view->canvas();
    canvas->zoom_by(1000, QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
    QVERIFY(wait_until([&] { return !canvas->detail().isNull() && canvas->detail().width() < 200; }, 10000));
    const QImage detail = canvas->detail().convertToFormat(QImage::Format_RGB32);
    const QPointF corner = canvas->block_at(QPointF(0, 0));
    BiomeRect fine{static_cast<int>(std::floor(corner.x())), static_cast<int>(std::floor(corner.y())), detail.width(),
                   detail.height(), 1};
    const std::vector<int> fine_ids = explore_biomes(42, fine);
    for (int k = 0; k < fine.depth; k += 7) {
      for (int i = 0; i < fine.width; i += 5) {
        QCOMPARE(detail.pixel(i, k) & 0xFFFFFF,
                 biome_of(fine_ids[static_cast<std::size_t>(k) * fine.width + i]).color & 0xFFFFFF);
      }
    }
    type->setCurrentIndex(0);
    QVERIFY(button->isHidden());
  }
};

QTEST_MAIN(MapViewTest)
#include "map_view_test.moc"
