// bench_picture_import: "waiterhub-admin pictures import" of a folder of camera-sized photos
// against a plain single-threaded loop of the same Qt work in this process (decode, two smooth
// scalings, a JPEG and a BMP encode per photo), in the same run. Prints both wall times, their
// ratio (target: at most 0.65 on a two-core machine) and the import's peak resident memory
// against four decoded photos (target: at most that). The import's codec decodes a JPEG at a
// reduced scale where libjpeg can (its own 1/2, 1/4, 1/8 transform), which the plain loop does
// not; so the same codec is also timed in one thread, and the import against it shows what the
// second core brings apart from the cheaper decode.
//
//   bench_picture_import [--admin PATH] [--photos N] [--width W] [--height H] [--cache DIR]
//
// The photos are generated once into the cache folder (default /tmp/orvanta-bench-photos-...)
// and reused by later runs.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/file_rows.h"
#include "driven_process.h"
#include "platform/files.h"
#include "qtshell/qt_picture_codec.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  fs::path admin = "build/bin/waiterhub-admin";
  int photos = 500;
  int width = 3000;
  int height = 2000;
  fs::path cache;
};

std::string PhotoName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "P%04d", i);  // the dish file's 5-byte code
  return name;
}

// A photo-like image: smooth gradients with a pattern that changes from photo to photo, so the
// JPEG carries real detail.
void MakePhotos(const Options& o) {
  fs::create_directories(o.cache);
  for (int i = 0; i < o.photos; ++i) {
    const fs::path file = o.cache / (PhotoName(i) + ".jpg");
    if (fs::exists(file)) continue;
    QImage image(o.width, o.height, QImage::Format_RGB32);
    for (int y = 0; y < o.height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < o.width; ++x) {
        line[x] = qRgb((x * 255 / o.width + i * 7) & 0xFF, (y * 255 / o.height) & 0xFF,
                       ((x ^ y) + i * 13) & 0xFF);
      }
    }
    QPainter painter(&image);
    painter.setBrush(QColor((i * 37) & 0xFF, 120, 60));
    painter.drawEllipse(o.width / 4, o.height / 4, o.width / 2, o.height / 2);
    painter.end();
    image.save(QString::fromStdString(file.string()), "JPEG", 90);
    if (i % 50 == 0) std::fprintf(stderr, "\rgenerating photos %d/%d", i, o.photos);
  }
  std::fprintf(stderr, "\r");
}

// The program folder: one dish for each photo.
fs::path MakeRestaurant(const Options& o) {
  const fs::path home =
      fs::temp_directory_path() / ("orvanta-bench-import-" + std::to_string(::getpid()));
  fs::remove_all(home);
  std::vector<orvanta::catalogue::DishRow> dishes;
  for (int i = 0; i < o.photos; ++i) {
    dishes.push_back({PhotoName(i), "01", "dish", "10", "u", "0", "", "Q", "", ""});
  }
  orvanta::platform::WriteFileAtomically(
      home / "txt" / "菜品表.TXT",
      orvanta::catalogue::WriteRows<orvanta::catalogue::DishRow>(dishes));
  fs::create_directories(home / "CaipPic");
  return home;
}

QByteArray Encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  writer.write(image);
  return bytes;
}

// The plain loop: the same Qt work, one photo after the other, nothing written.
double PlainLoopSeconds(const Options& o) {
  const auto start = Clock::now();
  std::size_t bytes = 0;
  for (int i = 0; i < o.photos; ++i) {
    QImageReader reader(QString::fromStdString((o.cache / (PhotoName(i) + ".jpg")).string()));
    const QImage photo = reader.read();
    const QImage picture = photo.scaled(1024, photo.height() * 1024 / photo.width(),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage thumbnail = photo.scaled(266, photo.height() * 266 / photo.width(),
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bytes += Encode(picture.convertToFormat(QImage::Format_RGB888), "jpeg", 85).size();
    bytes += Encode(thumbnail.convertToFormat(QImage::Format_RGB888), "bmp", -1).size();
  }
  if (bytes == 0) std::fprintf(stderr, "the plain loop made nothing\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The import's own codec, one photo after the other, nothing written.
double CodecLoopSeconds(const Options& o) {
  const orvanta::qtshell::QtPictureCodec codec;
  const auto start = Clock::now();
  std::size_t bytes = 0;
  for (int i = 0; i < o.photos; ++i) {
    auto made = codec.MakePictureAndThumbnail(o.cache / (PhotoName(i) + ".jpg"), 1024, 266);
    if (made) bytes += made.Value().picture.size() + made.Value().thumbnail.size();
  }
  if (bytes == 0) std::fprintf(stderr, "the codec loop made nothing\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ImportRun {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

ImportRun AdminImport(const Options& o, const fs::path& home) {
  ImportRun run;
  const auto start = Clock::now();
  const pid_t child = orvanta::bench::SpawnWithOutput(
      {o.admin.string(), "--home", home.string(), "pictures", "import", o.cache.string()},
      home / "import.out");
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--admin")
      o.admin = value;
    else if (flag == "--photos")
      o.photos = std::stoi(value);
    else if (flag == "--width")
      o.width = std::stoi(value);
    else if (flag == "--height")
      o.height = std::stoi(value);
    else if (flag == "--cache")
      o.cache = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  if (o.cache.empty()) {
    o.cache =
        fs::temp_directory_path() / ("orvanta-bench-photos-" + std::to_string(o.photos) + "-" +
                                     std::to_string(o.width) + "x" + std::to_string(o.height));
  }
  MakePhotos(o);
  const fs::path home = MakeRestaurant(o);

  const double plain = PlainLoopSeconds(o);
  const double codecAlone = CodecLoopSeconds(o);
  const ImportRun import = AdminImport(o, home);
  const double photoMb = static_cast<double>(o.width) * o.height * 4 / (1024.0 * 1024.0);
  std::printf("photos %d of %dx%d (%.1f MB decoded each)\n", o.photos, o.width, o.height, photoMb);
  std::printf("plain one-thread loop   %8.2f s\n", plain);
  std::printf("the codec, one thread   %8.2f s\n", codecAlone);
  std::printf("waiterhub-admin import  %8.2f s  (exit %d)\n", import.seconds, import.status);
  std::printf("import / the codec in one thread %.2f (what the second core brings)\n",
              import.seconds / codecAlone);
  const double ratio = import.seconds / plain;
  std::printf("ratio %.2f (target <= 0.65): %s\n", ratio, ratio <= 0.65 ? "ok" : "MISSED");
  std::printf("import's peak resident memory %.0f MB, four decoded photos %.0f MB: %s\n",
              import.peakMb, 4 * photoMb, import.peakMb <= 4 * photoMb ? "ok" : "MISSED");
  const std::string told = orvanta::platform::ReadFile(home / "import.out").value_or("");
  const bool all = told.find(std::to_string(o.photos) +
                             " pictures imported, 0 failed, 0 skipped") != std::string::npos;
  if (!all) std::printf("the import did not make every picture:\n%s", told.c_str());
  fs::remove_all(home);
  return import.status == 0 && all ? 0 : 1;
}
