// vexapack: builds installer files and lists, verifies and extracts them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "host_common/local_time.h"
#include "host_common/os/os.h"
#include "tools/common/command_line.h"
#include "tools/common/progress_line.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/extract_installer.h"
#include "tools/vexapack/floppy_image.h"
#include "tools/vexapack/list_installer.h"
#include "tools/vexapack/product_file.h"
#include "tools/vexapack/product_file_init.h"
#include "tools/vexapack/product_file_text.h"
#include "tools/vexapack/verify_installer.h"
#include "tools/vexapack/web_page.h"
#include "tools/common/shown_text.h"

namespace {

enum { kExitFailed = 1 };

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of(os::Separators()) + 1); }

int Build(const vexapack::BuildOptions& options) {
  std::string dosName, why, error;
  // The installer finds its payload through its own path, which DOS (and
  // the host emulation) give as an 8.3 name.
  if (!options.output.empty() && !vexapack::DosFileName(BaseName(options.output), &dosName, &why))
    std::fprintf(stderr, "vexapack: warning: %s: %s; the installer finds itself only under a DOS 8.3 name\n",
                 shown_text::Shown(options.output).c_str(), why.c_str());
  else if (!options.output.empty() && !vexapack::StartsAsProgram(dosName))
    std::fprintf(stderr, "vexapack: warning: %s: DOS starts a program only by the extension .EXE or .COM; "
                         "name the installer %s.EXE\n",
                 shown_text::Shown(options.output).c_str(), dosName.substr(0, dosName.find('.')).c_str());
  if (!vexapack::BuildInstaller(options, &error, stdout)) {
    std::fprintf(stderr, "%s\n", shown_text::ShownLines(error).c_str());
    return kExitFailed;
  }
  return 0;
}

// One line on stderr and exit code 1 for a refused command.
int Report(bool ok, const std::string& error) {
  if (!ok) std::fprintf(stderr, "%s\n", shown_text::ShownLines(error).c_str());
  return ok ? 0 : kExitFailed;
}

// The check of an option's value by the rule its product file key shares.
CLI::Validator Rule(vexapack::BuildRule rule, const char* what) {
  return CLI::Validator(
      [rule](std::string& text) {
        std::string why;
        return vexapack::CheckBuildValue(rule, text, &why) ? std::string() : why;
      },
      what);
}

// The command line's settings over a product file's: each option given
// replaces the file's value (--disk and --volume-size each the other's
// too); --exclude and --rename add to every [[files]] table's.
void OverrideFile(const CLI::App& command, const vexapack::BuildOptions& line, vexapack::BuildOptions* file) {
  auto given = [&command](const char* name) { return command.get_option(name)->count() > 0; };
  if (given("--output")) file->output = line.output;
  if (given("--stub")) file->stub = line.stub;
  if (given("--default-dir")) file->defaultDir = line.defaultDir;
  if (given("--required-kb")) file->requiredKb = line.requiredKb;
  if (given("--store") || given("--compress") || given("--fast")) {
    file->packing = line.packing;
    file->effort = line.effort;
  }
  vexapack::ProductOptions& texts = file->texts;
  for (auto [mine, theirs] : {std::pair{&texts.product, &line.texts.product}, {&texts.version, &line.texts.version},
                              {&texts.maker, &line.texts.maker}, {&texts.noticeFile, &line.texts.noticeFile},
                              {&texts.configProgram, &line.texts.configProgram}})
    if (*theirs) *mine = *theirs;
  if (given("--no-checksum")) file->checksums = false;
  if (given("--date")) file->date = line.date;
  if (given("--jobs")) file->jobs = line.jobs;
  if (given("--disk")) file->diskKb = line.diskKb, file->volumeSize = 0;
  if (given("--reserve")) file->reserve = line.reserve;
  if (given("--volume-size")) file->volumeSize = line.volumeSize, file->diskKb = 0, file->reserve = 0;
  file->excludes = line.excludes;
  file->rename = line.rename;
  file->dryRun = line.dryRun;
  file->progress = line.progress;
  file->sourceDateEpoch = line.sourceDateEpoch;
}

bool IsCommand(CLI::App& app, const std::string& word) {
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->get_name() == word) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds VEXA installer files, and lists, verifies and extracts them.", "vexapack"};
  command_line::Conventions(&app);
  app.require_subcommand(1);

  vexapack::BuildOptions build;
  bool store = false, compress = false, fast = false;
  CLI::App* buildCmd = app.add_subcommand("build", "Make an installer from files and folder trees");
  buildCmd->add_option("-o,--output", build.output, "The installer file to write (optional with --dry-run)");
  buildCmd->add_option("--stub", build.stub, "The MZ program to carry the payload (default: VEXASTUB.EXE "
                                             "in dos/ beside vexapack or in ../share/vexa/)");
  buildCmd->add_option("--default-dir", build.defaultDir, "The destination the installer offers")
      ->capture_default_str();
  buildCmd->add_option("--required-kb", build.requiredKb, "Disk space the installer asks for, in KB "
                                                          "(default: the files in whole 4 KB clusters)")
      ->check(Rule(vexapack::BuildRule::kBytes, "NUMBER"));
  CLI::Option* storeOpt = buildCmd->add_flag("--store", store, "Store every file as it is");
  buildCmd->add_flag("--compress", compress, "LZW-compress every file")->excludes(storeOpt);
  std::string product, version, maker, notice, configProgram;
  CLI::Option* productOpt = buildCmd->add_option("--product", product, "The product's name on every screen "
                                                                       "(default VEXA)");
  CLI::Option* versionOpt = buildCmd->add_option("--product-version", version, "The product's version (default 1.0)");
  CLI::Option* makerOpt = buildCmd->add_option("--maker", maker, "The maker notice of the title bar, at most 23 "
                                                                 "characters (default \", (C) 1994 VEXA Project\")");
  CLI::Option* noticeOpt = buildCmd->add_option("--notice", notice, "A text file of 1 to 4 lines: the rights notice "
                                                                    "of the welcome screen");
  CLI::Option* configOpt = buildCmd->add_option("--config-program", configProgram,
                                                "The program the final screen offers to start, an 8.3 name, or none "
                                                "(default CONFIG.EXE)");
  buildCmd->add_flag("--rename", build.rename, "Give every name that is not 8.3 a short DOS name (NAME~1.EXT) "
                                              "and print the map");
  buildCmd->add_option("--exclude", build.excludes, "Leave out files and folders whose name or path matches GLOB "
                                                    "(repeatable)")
      ->allow_extra_args(false);
  buildCmd->add_flag("--dry-run", build.dryRun, "Print what would be packed and the required space; write nothing");
  buildCmd->add_flag("--fast", fast, "LZW-compress with the longest match at every place: quicker, larger");
  CLI::Validator dateCheck = Rule(vexapack::BuildRule::kDate, "DATE");
  buildCmd->add_option("--date", build.date, "Give every file this date and time: YYYY-MM-DDTHH:MM:SS")
      ->check(dateCheck);
  int64_t jobs = 0;
  buildCmd->add_option("-j,--jobs", jobs, "Threads that encode LZW blocks (default: the machine's cores); the "
                                          "installer is the same for every number")
      ->check(Rule(vexapack::BuildRule::kJobs, "NUMBER"));
  bool quiet = false;
  buildCmd->add_flag("-q,--quiet", quiet, "No progress line on the terminal");
  std::string volumeSize;
  CLI::Option* diskOpt = buildCmd->add_option("--disk", build.diskKb, "Cut the payload into a set of volumes that "
                                                                     "fit floppies of this size in KB: 360, 720, "
                                                                     "1200, 1440 or 2880")
                             ->check(Rule(vexapack::BuildRule::kDiskKb, "KB"));
  // Checked once the product file's disk is known, which --reserve may add to.
  CLI::Option* reserveOpt =
      buildCmd->add_option("--reserve", build.reserve, "With --disk: bytes kept free on disk 1 for more files")
          ->check(Rule(vexapack::BuildRule::kBytes, "NUMBER"));
  buildCmd->add_option("--volume-size", volumeSize, "Cut the payload into volumes of at most SIZE bytes each "
                                                        "(a number, or with K or M)")
          ->check(Rule(vexapack::BuildRule::kVolumeSize, "SIZE"))
          ->excludes(diskOpt);
  bool noChecksum = false;
  buildCmd->add_flag("--no-checksum", noChecksum, "Write the plain format: no CRC-32 of the payload or the files");
  std::vector<std::string> inputs;
  buildCmd->add_option("inputs", inputs, "Files and folder trees, in the order they go in (none: the product "
                                         "file's)");
  std::string productFile;
  CLI::Option* fileOpt = buildCmd->add_option("-f,--file", productFile, "The product file to build from "
                                                                        "(default: vexa.toml, without inputs)");
  bool showSettings = false;
  buildCmd->add_flag("--show-settings", showSettings, "Print the settings in force as a product file; build nothing");
  // A dry run writes nothing, so it needs no output; a product file may
  // give it.
  buildCmd->callback([&] {
    if (build.output.empty() && !build.dryRun && !showSettings && !inputs.empty() && productFile.empty())
      throw CLI::RequiredError("--output");
  });

  std::string initDir = ".";
  CLI::App* initCmd = app.add_subcommand("init", "Write a product file, vexa.toml, for a folder");
  initCmd->add_option("dir", initDir, "The product's folder")->capture_default_str();

  std::string installer, dir = ".", volumesDir;
  const char* volumesHelp = "The folder of a volume set's further volumes (default: beside the installer)";
  CLI::App* listCmd = app.add_subcommand("list", "Show an installer's header and files");
  listCmd->add_option("installer", installer, "The installer file")->required();
  CLI::App* verifyCmd = app.add_subcommand("verify", "Check an installer's whole payload");
  verifyCmd->add_option("installer", installer, "The installer file")->required();
  verifyCmd->add_option("--volumes", volumesDir, volumesHelp);
  bool verifyQuiet = false;
  verifyCmd->add_flag("-q,--quiet", verifyQuiet, "No progress line on the terminal");
  listCmd->add_option("--volumes", volumesDir, volumesHelp);
  CLI::App* extractCmd = app.add_subcommand("extract", "Write an installer's files with their dates");
  extractCmd->add_option("installer", installer, "The installer file")->required();
  extractCmd->add_option("-C,--directory", dir, "The folder to write into")->capture_default_str();
  vexapack::ExtractOptions extract;
  extractCmd->add_option("--volumes", extract.volumesDir, volumesHelp);
  extractCmd->add_flag("--force", extract.force, "Overwrite files that exist in the folder");
  extractCmd->add_flag("-q,--quiet", extract.quiet, "No progress line on the terminal");
  extractCmd->add_flag("--keep-going", extract.keepGoing,
                       "From a damaged installer, write every file that verifies and name the others");

  vexapack::ImageOptions image;
  CLI::App* imageCmd = app.add_subcommand("image", "Make a floppy disk image holding an installer and more files");
  imageCmd->add_option("-o,--output", image.output, "The disk image to write")->required();
  imageCmd->add_option("--format", image.formatKb, "Floppy size in KB: 360, 720, 1200, 1440 or 2880 (default: "
                                                    "a set's own, else 1440)")
      ->check(CLI::IsMember(vexapack::FloppyFormats()));
  CLI::Option* labelOpt = imageCmd->add_option("--label", image.label, "Volume label (1 to 11 characters)");
  bool imageQuiet = false;
  imageCmd->add_flag("-q,--quiet", imageQuiet, "No progress line on the terminal");
  imageCmd->add_option("--date", image.date, "Give every file this date and time: YYYY-MM-DDTHH:MM:SS")
      ->check(dateCheck);
  imageCmd->add_option("installer", image.installer, "The installer file")->required();
  imageCmd->add_option("files", image.files, "More files for the disk (a README, a licence)");

  vexapack::WebOptions web;
  CLI::App* webCmd = app.add_subcommand("web", "Make a folder with a web page that runs the installer in DOSBox");
  webCmd->add_option("-o,--output", web.output, "The folder to write")->required();
  webCmd->add_option("installer", web.installer, "The installer file")->required();

  if (argc > 1 && argv[1][0] != '-' && !IsCommand(app, argv[1])) {
    std::fprintf(stderr, "vexapack: '%s' is not a command (build, init, list, verify, extract, image, web; see vexapack "
                         "--help)\n",
                 shown_text::Shown(argv[1]).c_str());
    return command_line::kExitUsage;
  }
  int parsed = command_line::Parse(&app, argc, argv);
  if (parsed >= 0) return parsed;
  // Reproducible builds and images: no file dated after SOURCE_DATE_EPOCH,
  // and UTC.
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch && (*buildCmd || *imageCmd)) {
    std::string why;
    if (!command_line::ParseNumber(epoch, 0, INT64_MAX, &build.sourceDateEpoch, &why)) {
      std::fprintf(stderr, "vexapack: SOURCE_DATE_EPOCH: %s\n", why.c_str());
      return command_line::kExitUsage;
    }
    image.sourceDateEpoch = build.sourceDateEpoch;
  }
  if (*buildCmd) {
    if (store) build.packing = vexapack::Packing::kStore;
    if (compress) build.packing = vexapack::Packing::kCompress;
    if (*productOpt) build.texts.product = product;
    if (*versionOpt) build.texts.version = version;
    if (*makerOpt) build.texts.maker = maker;
    if (*noticeOpt) build.texts.noticeFile = notice;
    if (*configOpt) build.texts.configProgram = configProgram;
    if (fast) build.effort = pack::LzwEffort::kFast;
    build.checksums = !noChecksum;
    build.jobs = static_cast<unsigned>(jobs);
    build.progress = progress::Wanted(stderr, quiet);
    if (!volumeSize.empty()) build.volumeSize = vexapack::VolumeSizeBytes(volumeSize);
    for (const std::string& in : inputs) build.inputs.push_back(vexapack::TreeInput{in, {}, {}, false});
    if (*fileOpt && !inputs.empty()) {
      std::fprintf(stderr, "vexapack: %s: a product file names the inputs in its [[files]] tables; give no inputs "
                           "on the command line with it\n", shown_text::Shown(productFile).c_str());
      return command_line::kExitUsage;
    }
    if (inputs.empty()) {
      // The product file's settings, and the command line's given over them.
      vexapack::BuildOptions settings = build;
      std::string path = *fileOpt ? productFile : vexapack::kProductFileName, error;
      if (!*fileOpt && !std::filesystem::exists(std::filesystem::u8path(path))) {
        std::fprintf(stderr, "vexapack: no inputs given, and no %s here (vexapack init writes one; see vexapack "
                             "build --help)\n", vexapack::kProductFileName);
        return command_line::kExitUsage;
      }
      if (!vexapack::ReadProductFile(path, &settings, &error)) {
        std::fprintf(stderr, "%s\n", shown_text::ShownLines(error).c_str());
        return command_line::kExitUsage;
      }
      OverrideFile(*buildCmd, build, &settings);
      if (settings.output.empty() && !settings.dryRun && !showSettings) {
        std::fprintf(stderr, "vexapack: %s: gives no output: set output in [build], or give -o\n",
                     shown_text::Shown(path).c_str());
        return command_line::kExitUsage;
      }
      build = settings;
    }
    if (*reserveOpt && build.diskKb == 0) {
      if (build.productFile.empty())
        std::fprintf(stderr, "vexapack: --reserve requires --disk (see vexapack --help)\n");
      else
        std::fprintf(stderr, "vexapack: --reserve requires --disk, or disk in [build] of %s\n",
                     shown_text::Shown(build.productFile).c_str());
      return command_line::kExitUsage;
    }
    if (showSettings) {
      std::string text, error;
      if (!vexapack::WriteSettings(build, vexapack::ProductFileFolder(build.productFile), &text, &error)) {
        std::fprintf(stderr, "vexapack: --show-settings: %s\n", error.c_str());
        return command_line::kExitUsage;
      }
      std::fputs(text.c_str(), stdout);
      return 0;
    }
    return Build(build);
  }
  if (*initCmd) {
    std::string error;
    return Report(vexapack::InitProductFile(initDir, stdout, &error), error);
  }
  std::string error;
  image.progress = progress::Wanted(stderr, imageQuiet);
  if (*imageCmd) {
    image.labelGiven = labelOpt->count() > 0;
    return Report(vexapack::MakeFloppyImage(image, &error), error);
  }
  if (*webCmd) return Report(vexapack::MakeWebPage(web, stdout, &error), error);
  if (*listCmd) return vexapack::ListInstaller(installer, stdout, stderr, volumesDir);
  if (*verifyCmd) return vexapack::VerifyInstaller(installer, stdout, stderr, volumesDir, verifyQuiet);
  return vexapack::ExtractInstaller(installer, dir, extract, stdout, stderr);
}
