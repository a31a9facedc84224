// Bench-only peer: libtesseract through its C++ API on one PNG, LSTM only,
// warmed by one recognition. Prints the median time and the median CPU time
// of the timed runs (milliseconds, on the first line), then the text of the
// last run. A third argument names the folder of the language data to use
// instead of the installed one.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s image.png [runs [tessdata-folder]]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const char* tessdata = argc > 3 ? argv[3] : nullptr;
  Pix* image = pixRead(argv[1]);
  if (!image) return 1;
  tesseract::TessBaseAPI api;
  if (api.Init(tessdata, "eng", tesseract::OEM_LSTM_ONLY) != 0) return 1;
  api.SetImage(image);
  std::unique_ptr<char[]> text(api.GetUTF8Text());  // the warm-up run
  std::vector<double> ms;
  std::vector<double> cpu;
  for (int i = 0; i < runs; ++i) {
    api.SetImage(image);
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_ms();
    text.reset(api.GetUTF8Text());
    cpu.push_back(cpu_ms() - cpu_start);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("%.1f %.1f\n%s", median(ms), median(cpu), text ? text.get() : "");
  api.End();
  pixDestroy(&image);
  return 0;
}
