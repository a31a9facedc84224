// Bench-only peer: libtesseract through its C++ API on one PNG, LSTM only,
// warmed by one recognition. Prints the median time of the timed runs on the
// first line, then the text of the last run.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s image.png [runs]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  Pix* image = pixRead(argv[1]);
  if (!image) return 1;
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) return 1;
  api.SetImage(image);
  std::unique_ptr<char[]> text(api.GetUTF8Text());  // the warm-up run
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    api.SetImage(image);
    auto start = std::chrono::steady_clock::now();
    text.reset(api.GetUTF8Text());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.1f\n%s", ms[ms.size() / 2], text ? text.get() : "");
  api.End();
  pixDestroy(&image);
  return 0;
}
