/*
 * Gives each entry of a folder a DOS name that no other entry there has. A first pass lets valid
 * 8.3 names claim their places in holder and puts the rest in pending with a fault; with rename, a
 * second pass tries ShortName with rising numbers until one is free.
 */
#include "tools/vexapack/dos_rename.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "format/dos_name.h"
#include "tools/vexapack/dos_file_name.h"

namespace vexapack {
namespace {

std::string ValidChars(const std::string& text) {
  std::string out;
  for (char c : text)
    if (IsPortableDosNameChar(static_cast<uint8_t>(c))) out += UpperCase(c);
  return out;
}

}  // namespace

std::string ShortName(const std::string& hostName, int n) {
  // Leading dots are dropped so that .profile yields a base, PROFIL~1; a name of dots alone
  // becomes _~1.
  std::string name = hostName.substr(std::min(hostName.find_first_not_of('.'), hostName.size()));
  size_t dot = name.rfind('.');
  std::string base = ValidChars(name.substr(0, dot));
  std::string ext = dot == std::string::npos ? "" : ValidChars(name.substr(dot + 1)).substr(0, 3);
  if (base.empty()) base = "_";
  std::string tail = "~" + std::to_string(n);
  // A longer tail takes room from the base to keep it within 8: LONGNAME.TEXT gives LONGNA~1.TEX
  // for 1 and LONGN~10.TEX for 10.
  base = base.substr(0, std::min<size_t>(6, 8 - tail.size()));
  return base + tail + (ext.empty() ? "" : "." + ext);
}

std::vector<FolderName> DosNamesOfFolder(const std::vector<std::string>& hostNames, bool rename) {
  std::vector<FolderName> names(hostNames.size());
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  // Both passes follow this byte order, so names and numbers do not depend on the order of
  // hostNames; results are still stored by the caller's index.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  // Valid names first, so that no short name takes one of them.
  std::map<std::string, size_t> holder;
  std::vector<size_t> pending;
  for (size_t i : order) {
    std::string dosName, why;
    if (!DosFileName(hostNames[i], &dosName, &why)) {
      names[i].why = why;
      pending.push_back(i);
    } else if (holder.count(dosName)) {
      names[i].why = "has the same DOS name " + dosName + " as " + hostNames[holder[dosName]];
      names[i].sameAs = static_cast<int>(holder[dosName]);
      pending.push_back(i);
    } else {
      holder[dosName] = i;
      names[i].dosName = dosName;
    }
  }
  if (!rename) return names;
  for (size_t i : pending) {
    for (int n = 1;; ++n) {
      std::string candidate = ShortName(hostNames[i], n);
      if (holder.count(candidate)) continue;
      holder[candidate] = i;
      names[i].dosName = candidate;
      names[i].why.clear();
      names[i].renamed = true;
      break;
    }
  }
  return names;
}

}  // namespace vexapack
