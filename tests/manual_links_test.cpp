// The README and the manual in docs/ link each other by relative paths and
// heading anchors; pages move and headings change, so every such link must
// still lead somewhere.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The anchor a Markdown renderer gives a heading: lower case, blanks as
// hyphens, other punctuation dropped.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
      anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

// The anchors of a page's headings, outside code blocks.
std::set<std::string> Anchors(const std::string& text) {
  std::set<std::string> anchors;
  std::istringstream lines(text);
  bool code = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) code = !code;
    if (code || line.empty() || line[0] != '#') continue;
    size_t start = line.find_first_not_of('#');
    if (start == std::string::npos || line[start] != ' ') continue;
    anchors.insert(Anchor(line.substr(start + 1)));
  }
  return anchors;
}

std::vector<fs::path> Pages() {
  fs::path root = VEXA_SOURCE_DIR;
  std::vector<fs::path> pages = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  return pages;
}

TEST(Manual, EveryRelativeLinkLeadsToAFileAndHeading) {
  std::vector<fs::path> pages = Pages();
  ASSERT_GT(pages.size(), 5u);
  std::regex link("\\]\\(([^)\\s]+)\\)");
  size_t links = 0;
  for (const fs::path& page : pages) {
    std::string text = Slurp(page);
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      std::string target = (*it)[1];
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      ++links;
      size_t hash = target.find('#');
      std::string file = target.substr(0, hash);
      fs::path to = file.empty() ? page : page.parent_path() / file;
      EXPECT_TRUE(fs::exists(to)) << page.filename() << ": " << target << ": no such file";
      if (hash == std::string::npos || !fs::exists(to)) continue;
      EXPECT_TRUE(Anchors(Slurp(to)).count(target.substr(hash + 1)))
          << page.filename() << ": " << target << ": no such heading";
    }
  }
  EXPECT_GT(links, 10u);
}

}  // namespace
