// vexapack build: the steps in order. The default directory, the tree of
// inputs, the payload packed from it, the stub with its product texts, the
// installer or the volume set, its check, and its place.
#include "tools/vexapack/build_installer.h"

#include "format/mz_layout.h"
#include "format/payload_format.h"
#include "pack/byte_sink.h"
#include "pack/mz_header.h"
#include "pack/payload_stream.h"
#include "tools/common/dosbox_limit.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/default_dir.h"
#include "tools/vexapack/dos_path_check.h"
#include "tools/vexapack/dry_run.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/input_tree.h"
#include "tools/vexapack/payload_limits.h"
#include "tools/vexapack/payload_tree.h"
#include "tools/vexapack/read_back_check.h"
#include "tools/vexapack/required_space.h"
#include "tools/vexapack/stale_volumes.h"
#include "tools/vexapack/stub_file.h"
#include "tools/vexapack/temp_file.h"
#include "tools/vexapack/volume_set_build.h"

namespace vexapack {

bool BuildInstaller(const BuildOptions& options, std::string* error, std::FILE* report) {
  std::string defaultDir, why;
  if (!CheckDefaultDir(options.defaultDir, &defaultDir, &why)) {
    *error = "--default-dir " + options.defaultDir + ": " + why;
    return false;
  }
  TreeOptions treeOptions;
  treeOptions.rename = options.rename;
  treeOptions.excludes = options.excludes;
  treeOptions.output = options.output;
  treeOptions.productFile = options.productFile;
  InputTree tree;
  std::vector<std::string> faults;
  if (!CollectInputTree(options.inputs, treeOptions, &tree, &faults)) {
    error->clear();
    for (const std::string& f : faults) *error += (error->empty() ? "" : "\n") + f;
    return false;
  }
  std::string warning;
  if (!CheckDosPathLimit(tree, defaultDir, &why, &warning)) {
    *error = why;
    return false;
  }
  if (!warning.empty()) std::fprintf(stderr, "vexapack: warning: %s\n", warning.c_str());
  if (report)
    for (const Renamed& r : tree.renamed)
      std::fprintf(report, "%s -> %s\n", shown_text::Shown(r.hostPath).c_str(), r.dosPath.c_str());
  pack::Payload payload;
  payload.defaultDir = defaultDir;
  payload.checksums = options.checksums;
  // A payload of one MZ header stays in memory; a set's goes to disk.
  pack::MemorySink memory;
  pack::FileSink spool;
  if (CutsIntoVolumes(options) && !spool.OpenSpool()) {
    *error = PayloadSinkFault("made");
    return false;
  }
  pack::ByteSink* sink = CutsIntoVolumes(options) ? static_cast<pack::ByteSink*>(&spool) : &memory;
  pack::PayloadStream stream(sink, payload);
  if (!LoadTree(tree, options, &stream, &payload, error)) return false;
  payload.requiredKb = options.requiredKb >= 0 ? static_cast<int32_t>(options.requiredKb) : RequiredKb(payload);
  pack::Layout layout;
  if (!stream.Finish(payload.requiredKb, &layout)) {
    *error = PayloadSinkFault("written");
    return false;
  }
  std::string stubPath;
  pack::Bytes stub;
  if (!LoadStub(options.stub, &stubPath, &stub, error) || !FillProductTexts(options.texts, stubPath, &stub, error) ||
      !CheckConfigProgramFile(stub, tree, error))
    return false;
  std::string noProgram = ConfigProgramWarning(tree, stub);
  if (!noProgram.empty()) std::fprintf(stderr, "vexapack: warning: %s\n", noProgram.c_str());
  // A dry run may have no output to name in its faults.
  const std::string named = options.output.empty() ? "vexapack" : options.output;
  // The figures as packed against what the format's fields hold, before a
  // volume is written.
  std::string overflow = PayloadLimitFault(ReadMzLayout(stub.data()).payloadOffset, sink->Size(),
                                           FilesOf(payload).size(), payload.checksums, false);
  if (!overflow.empty()) {
    *error = Fault(named, overflow);
    return false;
  }
  if (CutsIntoVolumes(options)) return BuildVolumeSet(options, tree, payload, stub, sink, layout, named, error, report);
  pack::Bytes encoded(sink->Size());
  if (!sink->Read(0, encoded.data(), encoded.size())) {
    *error = PayloadSinkFault("read");
    return false;
  }
  pack::Bytes exe;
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
  if (!CheckBuilt(exe, {}, payload, named, error)) return false;
  if (options.dryRun) {
    if (report) WriteDryRun(tree, payload, report);
    return true;
  }
  if (!WriteFileAtomically(options.output, exe.data(), exe.size(), error)) return false;
  for (const std::string& w : RemoveStaleVolumes(options.output, 2, report))
    std::fprintf(stderr, "vexapack: warning: %s\n", w.c_str());
  return true;
}

}  // namespace vexapack
