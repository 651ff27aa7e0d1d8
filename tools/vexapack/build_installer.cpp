// vexapack build: the steps in order. The default directory, the tree of
// inputs, the payload packed from it, the stub with its product texts, the
// installer or the volume set, its check, and its place.
#include "tools/vexapack/build_installer.h"

#include "format/mz_layout.h"
#include "host_common/os/os.h"
#include "pack/byte_sink.h"
#include "pack/mz_header.h"
#include "pack/payload_stream.h"
#include "tools/common/dosbox_limit.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/default_dir.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/dos_path_check.h"
#include "tools/vexapack/dry_run.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/payload_limits.h"
#include "tools/vexapack/payload_tree.h"
#include "tools/vexapack/read_back_check.h"
#include "tools/vexapack/required_space.h"
#include "tools/vexapack/stale_volumes.h"
#include "tools/vexapack/stub_file.h"
#include "tools/vexapack/temp_file.h"
#include "tools/vexapack/volume_set_build.h"

namespace vexapack {
namespace {

// The installer finds its payload through its own path, which DOS (and
// the host emulation) give as an 8.3 name: an output that DOS cannot
// start under its name is built, with a warning.
void WarnOfOutputName(const std::string& output, std::vector<std::string>* warnings) {
  if (output.empty()) return;
  std::string dosName, why;
  if (!DosFileName(output.substr(output.find_last_of(os::Separators()) + 1), &dosName, &why))
    warnings->push_back(output + ": " + why + "; the installer finds itself only under a DOS 8.3 name");
  else if (!StartsAsProgram(dosName))
    warnings->push_back(output + ": DOS starts a program only by the extension .EXE or .COM; name the installer " +
                        dosName.substr(0, dosName.find('.')) + ".EXE");
}

// The default directory checked and the tree of inputs collected within
// DOS's path limits; the renamed entries go to report.
bool CollectTree(const BuildOptions& options, std::string* defaultDir, InputTree* tree,
                 std::vector<std::string>* warnings, std::string* error, std::FILE* report) {
  std::string why;
  if (!CheckDefaultDir(options.defaultDir, defaultDir, &why)) {
    *error = "--default-dir " + options.defaultDir + ": " + why;
    return false;
  }
  TreeOptions treeOptions;
  treeOptions.rename = options.rename;
  treeOptions.excludes = options.excludes;
  treeOptions.output = options.output;
  treeOptions.productFile = options.productFile;
  std::vector<std::string> faults;
  if (!CollectInputTree(options.inputs, treeOptions, tree, &faults)) {
    error->clear();
    for (const std::string& f : faults) *error += (error->empty() ? "" : "\n") + f;
    return false;
  }
  std::string warning;
  if (!CheckDosPathLimit(*tree, *defaultDir, error, &warning)) return false;
  if (!warning.empty()) warnings->push_back(warning);
  if (report)
    for (const Renamed& r : tree->renamed)
      std::fprintf(report, "%s -> %s\n", shown_text::Shown(r.hostPath).c_str(), r.dosPath.c_str());
  return true;
}

// The encoded payload: in memory when it goes behind one MZ header, in a
// temporary file when it may be cut into a set.
struct PackedPayload {
  pack::Payload payload;
  pack::Layout layout;
  pack::MemorySink memory;
  pack::FileSink spool;
  pack::ByteSink* sink = &memory;
};

bool PackPayload(const BuildOptions& options, const InputTree& tree, const std::string& defaultDir,
                 PackedPayload* packed, std::string* error) {
  packed->payload.defaultDir = defaultDir;
  packed->payload.checksums = options.checksums;
  if (CutsIntoVolumes(options)) {
    if (!packed->spool.OpenSpool()) {
      *error = PayloadSinkFault("made");
      return false;
    }
    packed->sink = &packed->spool;
  }
  pack::PayloadStream stream(packed->sink, packed->payload);
  if (!LoadTree(tree, options, &stream, &packed->payload, error)) return false;
  int32_t& requiredKb = packed->payload.requiredKb;
  requiredKb = options.requiredKb >= 0 ? static_cast<int32_t>(options.requiredKb) : RequiredKb(packed->payload);
  if (!stream.Finish(requiredKb, &packed->layout)) {
    *error = PayloadSinkFault("written");
    return false;
  }
  return true;
}

// The stub with the product's texts, its configuration program checked
// against the tree.
bool ProductStub(const BuildOptions& options, const InputTree& tree, pack::Bytes* stub,
                 std::vector<std::string>* warnings, std::string* error) {
  std::string stubPath;
  if (!LoadStub(options.stub, &stubPath, stub, error) || !FillProductTexts(options.texts, stubPath, stub, error) ||
      !CheckConfigProgramFile(*stub, tree, error))
    return false;
  std::string noProgram = ConfigProgramWarning(tree, *stub);
  if (!noProgram.empty()) warnings->push_back(noProgram);
  return true;
}

// The one installer file: the stub with the payload in its MZ header,
// checked, and moved into the output's place unless this is a dry run.
bool BuildOneFile(const BuildOptions& options, const InputTree& tree, const PackedPayload& packed,
                  const pack::Bytes& stub, const std::string& named, std::vector<std::string>* warnings,
                  std::string* error, std::FILE* report) {
  pack::Bytes encoded(packed.sink->Size());
  if (!packed.sink->Read(0, encoded.data(), encoded.size())) {
    *error = PayloadSinkFault("read");
    return false;
  }
  pack::Bytes exe;
  std::string why;
  // The stub passed LoadStub's checks, so only the payload's size can fail.
  if (!pack::WidenMzHeader(stub, encoded, &exe, &why)) {
    *error = Fault(named, why + ", which ends at or before byte " + std::to_string(kMaxHeaderEnd) +
                              "; --disk or --volume-size cuts the payload into volumes");
    return false;
  }
  if (exe.size() > kDosBoxMaxFileBytes) {
    *error = Fault(named, "the installer would be " + dosbox_limit::Fault(exe.size()) +
                              "; --disk or --volume-size cuts the payload into volumes");
    return false;
  }
  if (!CheckBuilt(exe, {}, packed.payload, named, error)) return false;
  if (options.dryRun) {
    if (report) WriteDryRun(tree, packed.payload, report);
    return true;
  }
  if (!WriteFileAtomically(options.output, exe.data(), exe.size(), error)) return false;
  for (const std::string& w : RemoveStaleVolumes(options.output, 2, report)) warnings->push_back(w);
  return true;
}

}  // namespace

bool BuildInstaller(const BuildOptions& options, std::vector<std::string>* warnings, std::string* error,
                    std::FILE* report) {
  WarnOfOutputName(options.output, warnings);
  std::string defaultDir;
  InputTree tree;
  PackedPayload packed;
  pack::Bytes stub;
  if (!CollectTree(options, &defaultDir, &tree, warnings, error, report) ||
      !PackPayload(options, tree, defaultDir, &packed, error) || !ProductStub(options, tree, &stub, warnings, error))
    return false;
  // A dry run may have no output to name in its faults.
  const std::string named = options.output.empty() ? "vexapack" : options.output;
  // The figures as packed against what the format's fields hold, before a
  // volume is written.
  std::string overflow = PayloadLimitFault(ReadMzLayout(stub.data()).payloadOffset, packed.sink->Size(),
                                           FilesOf(packed.payload).size(), packed.payload.checksums, false);
  if (!overflow.empty()) {
    *error = Fault(named, overflow);
    return false;
  }
  if (CutsIntoVolumes(options))
    return BuildVolumeSet(options, tree, packed.payload, stub, packed.sink, packed.layout, named, warnings, error,
                          report);
  return BuildOneFile(options, tree, packed, stub, named, warnings, error, report);
}

}  // namespace vexapack
