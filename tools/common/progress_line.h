// One line of progress for long work (vexapack build, verify, extract,
// image): "building  120 of 3,400 files  48.2 of 256.0 MB  12.3 MB/s
// 0:17 left", redrawn in place on stderr at most ten times a second and
// removed at the end. Shown only on a terminal, and never with --quiet.
#ifndef VEXA_TOOLS_COMMON_PROGRESS_LINE_H
#define VEXA_TOOLS_COMMON_PROGRESS_LINE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace progress {

// Seconds from any fixed moment; the steady clock unless a test gives one.
using Clock = std::function<double()>;
double SteadySeconds();

// Whether a progress line belongs on out: a terminal, and not quiet.
bool Wanted(std::FILE* out, bool quiet);

class ProgressLine {
 public:
  // A line on out when shown (see Wanted), for work of filesTotal files and
  // bytesTotal bytes (0: not known, then no time left is given).
  ProgressLine(std::FILE* out, bool shown, std::string verb, int64_t filesTotal, int64_t bytesTotal,
               Clock clock = SteadySeconds);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // files and bytes more done. The line is first drawn half a second into
  // the work (quick work shows none) and then at most every tenth of a
  // second.
  void Advance(int64_t files, int64_t bytes);
  // Removes the line, so that what the tool prints next starts a clean
  // line; later calls do nothing.
  void Finish();

  // The text of the line for the figures given, at elapsed seconds.
  static std::string Text(const std::string& verb, int64_t filesDone, int64_t filesTotal, int64_t bytesDone,
                          int64_t bytesTotal, double elapsed);

 private:
  std::FILE* out_;
  bool shown_;
  std::string verb_;
  int64_t filesTotal_, bytesTotal_;
  int64_t filesDone_ = 0, bytesDone_ = 0;
  Clock clock_;
  double start_, lastDrawn_ = -1;
  bool drawn_ = false, finished_ = false;
};

}  // namespace progress

#endif
