#include "tools/common/progress_line.h"

#include <chrono>
#include <cmath>

#include "host_common/os/os.h"
#include "tools/common/grouped_number.h"

namespace progress {
namespace {

constexpr double kFirstDraw = 0.5;  // seconds into the work
constexpr double kRedraw = 0.1;     // at most ten lines a second

// A megabyte is a million bytes here: 1457664 bytes read 1.5.
std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

// 0:17, 12:05, 1:02:03
std::string Duration(double seconds) {
  // Rounded up, so time is not shown as 0:00 while some is left: 16.2 seconds read 0:17.
  int64_t s = static_cast<int64_t>(std::ceil(seconds));
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

}  // namespace

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Wanted(std::FILE* out, bool quiet) { return !quiet && os::IsTerminal(out); }

// The clock argument is moved into clock_, and start_ is read from the member. That needs clock_
// to be declared before start_ in the class, since members are set in that order.
ProgressLine::ProgressLine(std::FILE* out, bool shown, std::string verb, int64_t filesTotal, int64_t bytesTotal,
                           Clock clock)
    : out_(out),
      shown_(shown),
      verb_(std::move(verb)),
      filesTotal_(filesTotal),
      bytesTotal_(bytesTotal),
      clock_(std::move(clock)),
      start_(clock_()) {}

ProgressLine::~ProgressLine() { Finish(); }

std::string ProgressLine::Text(const std::string& verb, int64_t filesDone, int64_t filesTotal, int64_t bytesDone,
                               int64_t bytesTotal, double elapsed) {
  std::string text = verb + "  " + grouped_number::Grouped(filesDone);
  // A total of 0 means that it is not known, and the "of" part is left out. The noun follows the
  // total, as in "1 of 5 files".
  if (filesTotal > 0) text += " of " + grouped_number::Grouped(filesTotal);
  text += filesTotal == 1 ? " file  " : " files  ";
  text += Megabytes(bytesDone);
  if (bytesTotal > 0) text += " of " + Megabytes(bytesTotal);
  text += " MB";
  // Without elapsed time there is no speed to divide by.
  if (elapsed <= 0) return text;
  double rate = static_cast<double>(bytesDone) / elapsed;
  text += "  " + Megabytes(static_cast<int64_t>(rate)) + " MB/s";
  // With 10 of 40 MB done in 4 seconds the rate is 2.5 MB/s, and the other 30 MB give "0:12 left".
  // If more bytes are done than were announced, the estimate would be negative and is left out.
  if (bytesTotal > 0 && rate > 0 && bytesDone <= bytesTotal)
    text += "  " + Duration(static_cast<double>(bytesTotal - bytesDone) / rate) + " left";
  return text;
}

void ProgressLine::Advance(int64_t files, int64_t bytes) {
  filesDone_ += files;
  bytesDone_ += bytes;
  if (!shown_ || finished_) return;
  double now = clock_();
  if (now - start_ < kFirstDraw || (drawn_ && now - lastDrawn_ < kRedraw)) return;
  // Over the line before, to its end: a shorter line leaves nothing of
  // the longer one before it.
  std::string text = Text(verb_, filesDone_, filesTotal_, bytesDone_, bytesTotal_, now - start_);
  // A line as wide as the terminal would wrap, and \r would then redraw
  // only its last part.
  int width = os::TerminalWidth(out_);
  if (width > 1 && text.size() >= static_cast<size_t>(width)) text.resize(static_cast<size_t>(width) - 1);
  os::RedrawLine(out_, text);
  drawn_ = true;
  lastDrawn_ = now;
}

void ProgressLine::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!drawn_) return;
  os::RedrawLine(out_, "");
}

}  // namespace progress
