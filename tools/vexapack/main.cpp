// vexapack: builds installer files and lists, verifies and extracts them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/progress_line.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/extract_installer.h"
#include "tools/vexapack/floppy_image.h"
#include "tools/vexapack/list_installer.h"
#include "tools/vexapack/product_file.h"
#include "tools/vexapack/product_file_init.h"
#include "tools/vexapack/product_file_text.h"
#include "tools/vexapack/verify_installer.h"
#include "tools/vexapack/web_page.h"

namespace {

// The exit code of a command that was understood but did not succeed; a command line or setting
// that is refused ends with command_line::kExitUsage instead.
enum { kExitFailed = 1 };

// One line on stderr and exit code 1 for a refused command.
int Report(bool ok, const std::string& error) {
  // The message is printed as it comes, with no program name put before it, so the error texts
  // passed in have to be complete lines.
  if (!ok) std::fprintf(stderr, "%s\n", shown_text::ShownLines(error).c_str());
  return ok ? 0 : kExitFailed;
}

// The check of an option's value by the rule its product file key shares.
CLI::Validator Rule(vexapack::BuildRule rule, const char* what) {
  // CLI11 takes an empty string from a validator as acceptance and any other text as the reason
  // for refusal, hence the turn from CheckBuildValue's bool. The second argument is the word the
  // help shows for the value.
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
  // The count tells an option that was given from one that kept its default: --default-dir typed
  // with the very default still replaces the file's value. get_option throws on an unknown name,
  // so the names here must match those the AddBuild functions register.
  auto given = [&command](const char* name) { return command.get_option(name)->count() > 0; };
  if (given("--output")) file->output = line.output;
  if (given("--stub")) file->stub = line.stub;
  if (given("--default-dir")) file->defaultDir = line.defaultDir;
  if (given("--required-kb")) file->requiredKb = line.requiredKb;
  // The three flags share the two fields, so any one of them carries over packing and effort
  // together.
  if (given("--store") || given("--compress") || given("--fast")) {
    file->packing = line.packing;
    file->effort = line.effort;
  }
  vexapack::ProductOptions& texts = file->texts;
  // These options leave their optional empty unless they are given, so the value itself answers
  // the question and no name is looked up. The first pair is spelled out so that the type of the
  // list can be deduced; the other braces follow it.
  for (auto [mine, theirs] : {std::pair{&texts.product, &line.texts.product}, {&texts.version, &line.texts.version},
                              {&texts.maker, &line.texts.maker}, {&texts.noticeFile, &line.texts.noticeFile},
                              {&texts.configProgram, &line.texts.configProgram}})
    if (*theirs) *mine = *theirs;
  // The option can only switch checksums off. Without it the product file's choice stands.
  if (given("--no-checksum")) file->checksums = false;
  if (given("--date")) file->date = line.date;
  if (given("--jobs")) file->jobs = line.jobs;
  // Zero means not set. With disk = 1440 in the file and --volume-size 1M on the command line,
  // diskKb becomes 0 and just the volume size stays in force.
  if (given("--disk")) file->diskKb = line.diskKb, file->volumeSize = 0;
  if (given("--reserve")) file->reserve = line.reserve;
  // This has to follow --reserve: room kept free on disk 1 has no meaning without a disk size, so
  // the reserve goes as well, wherever it came from.
  if (given("--volume-size")) file->volumeSize = line.volumeSize, file->diskKb = 0, file->reserve = 0;
  // From here on the fields are copied whether or not their options were given, which replaces
  // what reading the product file left in them.
  file->excludes = line.excludes;
  file->rename = line.rename;
  file->dryRun = line.dryRun;
  file->progress = line.progress;
  file->sourceDateEpoch = line.sourceDateEpoch;
}

bool IsCommand(CLI::App& app, const std::string& word) {
  // With an empty filter CLI11 returns every subcommand that was defined; the call without an
  // argument would return only those already parsed, and this check runs before the parse.
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->get_name() == word) return true;
  return false;
}

// Reproducible builds and images: no file dated after SOURCE_DATE_EPOCH,
// and UTC. False, with the line printed, when it is set to no number.
bool ReadSourceDateEpoch(int64_t* epoch) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // An unset variable is no error and leaves *epoch as the caller had it.
  if (!text) return true;
  std::string why;
  // The range starts at 0, so a date before 1970 is refused.
  if (command_line::ParseNumber(text, 0, INT64_MAX, epoch, &why)) return true;
  std::fprintf(stderr, "vexapack: SOURCE_DATE_EPOCH: %s\n", why.c_str());
  return false;
}

// vexapack build's command line as given, before it makes the options.
struct BuildLine {
  // The options are registered with pointers into this struct, so it must stay in place from
  // AddBuild until the parse is over. The flags are kept apart from the options because ApplyFlags
  // has to translate them.
  CLI::App* command = nullptr;
  vexapack::BuildOptions options;
  bool store = false, compress = false, fast = false, quiet = false, noChecksum = false, showSettings = false;
  int64_t jobs = 0;
  // Kept as text because it may end in K or M; ApplyFlags turns it into bytes.
  std::string volumeSize, productFile;
  std::vector<std::string> inputs;
  // Kept to ask after the parse whether the option was given, which the value alone would not
  // tell.
  CLI::Option* fileOption = nullptr;
  CLI::Option* reserveOption = nullptr;
};

// A product text's option: set when given, else left to the stub or the
// product file.
void AddText(CLI::App* command, const char* name, std::optional<std::string>* text, const char* help) {
  // The function runs only when the option is on the command line, so an untouched optional stays
  // empty and OverrideFile passes it over.
  command->add_option_function<std::string>(name, [text](const std::string& given) { *text = given; }, help);
}

void AddBuildPlaces(CLI::App* cmd, BuildLine* b) {
  vexapack::BuildOptions& o = b->options;
  cmd->add_option("-o,--output", o.output, "The installer file to write (optional with --dry-run)");
  cmd->add_option("--stub", o.stub, "The MZ program to carry the payload (default: VEXASTUB.EXE in dos/ beside "
                                    "vexapack or in ../share/vexa/)");
  cmd->add_option("--default-dir", o.defaultDir, "The destination the installer offers")->capture_default_str();
  cmd->add_option("--required-kb", o.requiredKb, "Disk space the installer asks for, in KB (default: the files in "
                                                 "whole 4 KB clusters)")
      ->check(Rule(vexapack::BuildRule::kBytes, "NUMBER"));
  CLI::Option* store = cmd->add_flag("--store", b->store, "Store every file as it is");
  // The exclusion works both ways: --store with --compress is refused in either order, so
  // ApplyFlags never has to choose between them.
  cmd->add_flag("--compress", b->compress, "LZW-compress every file")->excludes(store);
}

void AddBuildTexts(CLI::App* cmd, BuildLine* b) {
  vexapack::BuildOptions& o = b->options;
  AddText(cmd, "--product", &o.texts.product, "The product's name on every screen (default VEXA)");
  AddText(cmd, "--product-version", &o.texts.version, "The product's version (default 1.0)");
  AddText(cmd, "--maker", &o.texts.maker, "The maker notice of the title bar, at most 23 characters (default "
                                          "\", (C) 1994 VEXA Project\")");
  AddText(cmd, "--notice", &o.texts.noticeFile, "A text file of 1 to 4 lines: the rights notice of the welcome "
                                                "screen");
  AddText(cmd, "--config-program", &o.texts.configProgram, "The program the final screen offers to start, an 8.3 "
                                                           "name, or none (default CONFIG.EXE)");
  cmd->add_flag("--rename", o.rename, "Give every name that is not 8.3 a short DOS name (NAME~1.EXT) and print the "
                                      "map");
  // An option that fills a vector would otherwise also take the words after it. In "--exclude
  // *.BAK SRC" only *.BAK is the pattern, and SRC stays an input.
  cmd->add_option("--exclude", o.excludes, "Leave out files and folders whose name or path matches GLOB "
                                           "(repeatable)")
      ->allow_extra_args(false);
}

void AddBuildRun(CLI::App* cmd, BuildLine* b) {
  cmd->add_flag("--dry-run", b->options.dryRun, "Print what would be packed and the required space; write nothing");
  cmd->add_flag("--fast", b->fast, "LZW-compress with the longest match at every place: quicker, larger");
  cmd->add_option("--date", b->options.date, "Give every file this date and time: YYYY-MM-DDTHH:MM:SS")
      ->check(Rule(vexapack::BuildRule::kDate, "DATE"));
  cmd->add_option("-j,--jobs", b->jobs, "Threads that encode LZW blocks (default: the machine's cores); the "
                                        "installer is the same for every number")
      ->check(Rule(vexapack::BuildRule::kJobs, "NUMBER"));
  cmd->add_flag("-q,--quiet", b->quiet, "No progress line on the terminal");
}

void AddBuildVolumes(CLI::App* cmd, BuildLine* b) {
  vexapack::BuildOptions& o = b->options;
  // The option is kept in a variable because --volume-size excludes it further down: a set is cut
  // by floppy size or by bytes, not by both.
  CLI::Option* disk = cmd->add_option("--disk", o.diskKb, "Cut the payload into a set of volumes that fit "
                                                          "floppies of this size in KB: 360, 720, 1200, 1440 or "
                                                          "2880")
                          ->check(Rule(vexapack::BuildRule::kDiskKb, "KB"));
  // Checked once the product file's disk is known, which --reserve may add to.
  b->reserveOption = cmd->add_option("--reserve", o.reserve, "With --disk: bytes kept free on disk 1 for more files")
                         ->check(Rule(vexapack::BuildRule::kBytes, "NUMBER"));
  cmd->add_option("--volume-size", b->volumeSize, "Cut the payload into volumes of at most SIZE bytes each (a "
                                                  "number, or with K or M)")
      ->check(Rule(vexapack::BuildRule::kVolumeSize, "SIZE"))
      ->excludes(disk);
}

void AddBuild(CLI::App* app, BuildLine* b) {
  // The command is stored in b as well, since RunBuild's helpers ask it which options were given
  // and main asks it whether build was chosen.
  CLI::App* cmd = b->command = app->add_subcommand("build", "Make an installer from files and folder trees");
  AddBuildPlaces(cmd, b);
  AddBuildTexts(cmd, b);
  AddBuildRun(cmd, b);
  AddBuildVolumes(cmd, b);
  cmd->add_flag("--no-checksum", b->noChecksum, "Write the plain format: no CRC-32 of the payload or the files");
  cmd->add_option("inputs", b->inputs, "Files and folder trees, in the order they go in (none: the product file's)");
  b->fileOption = cmd->add_option("-f,--file", b->productFile, "The product file to build from (default: "
                                                               "vexa.toml, without inputs)");
  cmd->add_flag("--show-settings", b->showSettings, "Print the settings in force as a product file; build nothing");
  // A dry run writes nothing, so it needs no output; a product file may
  // give it.
  cmd->callback([b] {
    // The callback runs as part of the parse, so the exception is handled like the library's own
    // usage errors. Only a build from inputs on the command line can be judged here; one from a
    // product file is checked in ReadBuildFile, once the file has been read.
    if (b->options.output.empty() && !b->options.dryRun && !b->showSettings && !b->inputs.empty() &&
        b->productFile.empty())
      throw CLI::RequiredError("--output");
  });
}

// The flags of the command line in the build's options.
void ApplyFlags(BuildLine* b) {
  // Has to run once, and before ReadBuildFile: the inputs are appended, and OverrideFile copies
  // the packing, effort, jobs and volume size that are set here.
  vexapack::BuildOptions& o = b->options;
  if (b->store) o.packing = vexapack::Packing::kStore;
  if (b->compress) o.packing = vexapack::Packing::kCompress;
  if (b->fast) o.effort = pack::LzwEffort::kFast;
  o.checksums = !b->noChecksum;
  // The value has passed the kJobs rule if it was given; otherwise it is still 0.
  o.jobs = static_cast<unsigned>(b->jobs);
  o.progress = progress::Wanted(stderr, b->quiet);
  if (!b->volumeSize.empty()) o.volumeSize = vexapack::VolumeSizeBytes(b->volumeSize);
  // The inputs keep the order of the command line, which is the order they go into the installer.
  for (const std::string& in : b->inputs) o.inputs.push_back(vexapack::TreeInput{in, {}, {}, false});
}

// Without inputs the build is the product file's, with the command line's
// settings over it. -1 when the build goes on, else the exit code after
// the line was printed.
int ReadBuildFile(BuildLine* b) {
  // An option converts to true when it was given. Inputs and -f together are refused because
  // either one would name the files to pack.
  if (*b->fileOption && !b->inputs.empty()) {
    std::fprintf(stderr, "vexapack: %s: a product file names the inputs in its [[files]] tables; give no inputs on "
                         "the command line with it\n", shown_text::Shown(b->productFile).c_str());
    return command_line::kExitUsage;
  }
  // With inputs the product file is not read at all, even when a vexa.toml lies in the current
  // folder, and the options stay as the command line made them.
  if (!b->inputs.empty()) return -1;
  // The file is read into a copy, so b->options still holds the command line's own values for
  // OverrideFile to take from.
  vexapack::BuildOptions settings = b->options;
  std::string path = *b->fileOption ? b->productFile : vexapack::kProductFileName, error;
  // Only the default name is looked for first, to answer a bare "vexapack build" with a hint. A
  // path given with -f is left to ReadProductFile to open or refuse.
  if (!*b->fileOption && !std::filesystem::exists(std::filesystem::u8path(path))) {
    std::fprintf(stderr, "vexapack: no inputs given, and no %s here (vexapack init writes one; see vexapack build "
                         "--help)\n", vexapack::kProductFileName);
    return command_line::kExitUsage;
  }
  if (!vexapack::ReadProductFile(path, &settings, &error)) {
    std::fprintf(stderr, "%s\n", shown_text::ShownLines(error).c_str());
    return command_line::kExitUsage;
  }
  // The order gives the command line the last word: the file fills the settings first and the
  // options given go over it.
  OverrideFile(*b->command, b->options, &settings);
  // Only now is it known whether the file or the command line named an output. A dry run and
  // --show-settings write no installer and so need none.
  if (settings.output.empty() && !settings.dryRun && !b->showSettings) {
    std::fprintf(stderr, "vexapack: %s: gives no output: set output in [build], or give -o\n",
                 shown_text::Shown(path).c_str());
    return command_line::kExitUsage;
  }
  b->options = settings;
  return -1;
}

// --reserve keeps room on the first floppy, so it needs a disk size from
// the command line or the product file; false with the line printed.
bool ReserveHasDisk(const BuildLine& b) {
  // Looks at the merged options, so it must be called after ReadBuildFile. When --volume-size is
  // given along with a product file, OverrideFile has set diskKb to 0 and --reserve is refused,
  // even if the file names a disk.
  if (!*b.reserveOption || b.options.diskKb != 0) return true;
  if (b.options.productFile.empty())
    std::fprintf(stderr, "vexapack: --reserve requires --disk (see vexapack --help)\n");
  else
    std::fprintf(stderr, "vexapack: --reserve requires --disk, or disk in [build] of %s\n",
                 shown_text::Shown(b.options.productFile).c_str());
  return false;
}

// The settings in force as a product file on stdout.
int ShowSettings(const vexapack::BuildOptions& options) {
  std::string text, error;
  // The text is made in full before it is printed, so a failure leaves stdout empty and a
  // redirected file does not end up with half the settings.
  if (!vexapack::WriteSettings(options, vexapack::ProductFileFolder(options.productFile), &text, &error)) {
    std::fprintf(stderr, "vexapack: --show-settings: %s\n", error.c_str());
    return command_line::kExitUsage;
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

int RunBuild(BuildLine* b) {
  // Comes before the product file is read, because ReadBuildFile works on a copy of the options
  // and OverrideFile carries the date over.
  if (!ReadSourceDateEpoch(&b->options.sourceDateEpoch)) return command_line::kExitUsage;
  ApplyFlags(b);
  int code = ReadBuildFile(b);
  // A negative code means go on; 0 or more is the exit code, and the message has already been
  // printed.
  if (code >= 0) return code;
  if (!ReserveHasDisk(*b)) return command_line::kExitUsage;
  // Stands after the merge and the check of --reserve, so what is shown is what a build would use.
  if (b->showSettings) return ShowSettings(b->options);
  std::vector<std::string> warnings;
  std::string error;
  bool built = vexapack::BuildInstaller(b->options, &warnings, &error, stdout);
  // The warnings are printed whether or not the build succeeded, and before its error, so the
  // error is the last line on the terminal.
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "vexapack: warning: %s\n", shown_text::ShownLines(warning).c_str());
  return Report(built, error);
}

struct InitLine {
  CLI::App* command = nullptr;
  std::string dir = ".";
};

void AddInit(CLI::App* app, InitLine* init) {
  init->command = app->add_subcommand("init", "Write a product file, vexa.toml, for a folder");
  init->command->add_option("dir", init->dir, "The product's folder")->capture_default_str();
}

// list, verify and extract: an installer read.
struct ReadLine {
  CLI::App *list = nullptr, *verify = nullptr, *extract = nullptr;
  // The three commands share these fields, which works because a run has exactly one command. The
  // folder for extract's further volumes is not here but in its own options.
  std::string installer, dir = ".", volumesDir;
  bool verifyQuiet = false;
  vexapack::ExtractOptions extractOptions;
};

void AddReading(CLI::App* app, ReadLine* r) {
  const char* volumesHelp = "The folder of a volume set's further volumes (default: beside the installer)";
  // Each command registers its own options, though several write to the same variable; a change to
  // a shared one has to be made at each command.
  r->list = app->add_subcommand("list", "Show an installer's header and files");
  r->list->add_option("installer", r->installer, "The installer file")->required();
  r->verify = app->add_subcommand("verify", "Check an installer's whole payload");
  r->verify->add_option("installer", r->installer, "The installer file")->required();
  r->verify->add_option("--volumes", r->volumesDir, volumesHelp);
  r->verify->add_flag("-q,--quiet", r->verifyQuiet, "No progress line on the terminal");
  r->list->add_option("--volumes", r->volumesDir, volumesHelp);
  CLI::App* extract = r->extract = app->add_subcommand("extract", "Write an installer's files with their dates");
  vexapack::ExtractOptions& x = r->extractOptions;
  extract->add_option("installer", r->installer, "The installer file")->required();
  extract->add_option("-C,--directory", r->dir, "The folder to write into")->capture_default_str();
  extract->add_option("--volumes", x.volumesDir, volumesHelp);
  extract->add_flag("--force", x.force, "Overwrite files that exist in the folder");
  extract->add_flag("-q,--quiet", x.quiet, "No progress line on the terminal");
  extract->add_flag("--keep-going", x.keepGoing,
                    "From a damaged installer, write every file that verifies and name the others");
}

int RunReading(const ReadLine& r) {
  if (*r.list) return vexapack::ListInstaller(r.installer, stdout, stderr, r.volumesDir);
  if (*r.verify) return vexapack::VerifyInstaller(r.installer, stdout, stderr, r.volumesDir, r.verifyQuiet);
  // Reached when neither list nor verify was chosen, so the function may be called only after the
  // commands it does not know have been ruled out.
  return vexapack::ExtractInstaller(r.installer, r.dir, r.extractOptions, stdout, stderr);
}

struct ImageLine {
  CLI::App* command = nullptr;
  vexapack::ImageOptions options;
  bool quiet = false;
  // Kept so that RunImage can tell a label that was given from one that was not, whatever its
  // text.
  CLI::Option* label = nullptr;
};

void AddImage(CLI::App* app, ImageLine* im) {
  CLI::App* cmd = im->command = app->add_subcommand("image", "Make a floppy disk image holding an installer and "
                                                             "more files");
  vexapack::ImageOptions& o = im->options;
  cmd->add_option("-o,--output", o.output, "The disk image to write")->required();
  cmd->add_option("--format", o.formatKb, "Floppy size in KB: 360, 720, 1200, 1440 or 2880 (default: a set's own, "
                                          "else 1440)")
      ->check(CLI::IsMember(vexapack::FloppyFormats()));
  im->label = cmd->add_option("--label", o.label, "Volume label (1 to 11 characters)");
  cmd->add_flag("-q,--quiet", im->quiet, "No progress line on the terminal");
  cmd->add_option("--date", o.date, "Give every file this date and time: YYYY-MM-DDTHH:MM:SS")
      ->check(Rule(vexapack::BuildRule::kDate, "DATE"));
  // Positional words are handed out in the order they are registered: the first is the installer
  // and the rest are the further files, so these two lines must not be swapped.
  cmd->add_option("installer", o.installer, "The installer file")->required();
  cmd->add_option("files", o.files, "More files for the disk (a README, a licence)");
}

int RunImage(ImageLine* im) {
  if (!ReadSourceDateEpoch(&im->options.sourceDateEpoch)) return command_line::kExitUsage;
  im->options.progress = progress::Wanted(stderr, im->quiet);
  im->options.labelGiven = im->label->count() > 0;
  std::string error;
  // Report takes the error by reference, so it sees the text that MakeFloppyImage writes,
  // whichever argument is evaluated first.
  return Report(vexapack::MakeFloppyImage(im->options, &error), error);
}

struct WebLine {
  CLI::App* command = nullptr;
  vexapack::WebOptions options;
};

void AddWeb(CLI::App* app, WebLine* w) {
  w->command = app->add_subcommand("web", "Make a folder with a web page that runs the installer in DOSBox");
  w->command->add_option("-o,--output", w->options.output, "The folder to write")->required();
  w->command->add_option("installer", w->options.installer, "The installer file")->required();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds VEXA installer files, and lists, verifies and extracts them.", "vexapack"};
  command_line::Conventions(&app);
  // Exactly one command per run, which the chain of tests at the end of main relies on.
  app.require_subcommand(1);
  // This and the structs below are locals of main because the parser keeps pointers to their
  // fields: they have to live, unmoved, until the parse is done.
  BuildLine build;
  AddBuild(&app, &build);
  InitLine init;
  AddInit(&app, &init);
  ReadLine reading;
  AddReading(&app, &reading);
  ImageLine image;
  AddImage(&app, &image);
  WebLine web;
  AddWeb(&app, &web);

  // Checked before the parse, to answer an unknown first word with the list of commands. Words
  // that begin with a dash, such as --help, go on to the parser. A new command has to be added to
  // the message by hand.
  if (argc > 1 && argv[1][0] != '-' && !IsCommand(app, argv[1])) {
    std::fprintf(stderr, "vexapack: '%s' is not a command (build, init, list, verify, extract, image, web; see vexapack "
                         "--help)\n",
                 shown_text::Shown(argv[1]).c_str());
    return command_line::kExitUsage;
  }
  int parsed = command_line::Parse(&app, argc, argv);
  // Help or a usage error ends the run here with its exit code; a negative value means that a
  // command was parsed and has to be run.
  if (parsed >= 0) return parsed;
  // A subcommand converts to true when it was on the command line.
  if (*build.command) return RunBuild(&build);
  if (*init.command) {
    std::string error;
    return Report(vexapack::InitProductFile(init.dir, stdout, &error), error);
  }
  if (*image.command) return RunImage(&image);
  if (*web.command) {
    std::string error;
    return Report(vexapack::MakeWebPage(web.options, stdout, &error), error);
  }
  // What is left is list, verify or extract. A new command needs its own test above, or it would
  // end up here and be run as extract.
  return RunReading(reading);
}
