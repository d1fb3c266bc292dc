// The page's files, read once at start from the web folder. Requests are
// answered only from this fixed table, so no request can name a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::gateway {

struct PageFile {
  std::string path;  // as requested: "/", "/korvane.js"
  std::string content_type;
  std::string body;
};

class PageFiles {
 public:
  // Reads the files; returns false after a message naming the one missing.
  bool load(const std::string &folder);
  const PageFile *find(std::string_view path) const;

 private:
  std::vector<PageFile> files_;
};

}  // namespace kv::gateway
