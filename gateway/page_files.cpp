/*
 * Reads a fixed set of page files into memory and finds them by request path. load() has to
 * succeed before find() can serve the whole page, and later changes on disk show only after
 * another load().
 */
#include "page_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::gateway {
namespace {

struct Entry {
  const char *path;
  const char *file;
  const char *type;
};

// A new page file needs a row here; a path without one is not found.
constexpr Entry kEntries[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/korvane.js", "korvane.js", "text/javascript; charset=utf-8"},
    {"/cp437.js", "cp437.js", "text/javascript; charset=utf-8"},
    {"/keys.js", "keys.js", "text/javascript; charset=utf-8"},
    {"/korvane.css", "korvane.css", "text/css; charset=utf-8"},
};

}  // namespace

bool PageFiles::load(const std::string &folder) {
  files_.clear();
  for (const Entry &entry : kEntries) {
    const std::string name = folder + "/" + entry.file;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "korvane-web: the page's file %s cannot be read\n", name.c_str());
      return false;
    }
    std::ostringstream body;
    body << in.rdbuf();
    files_.push_back(PageFile{entry.path, entry.type, body.str()});
  }
  return true;
}

// The pointer leads into files_, so another load() makes it invalid.
const PageFile *PageFiles::find(std::string_view path) const {
  if (path == "/index.html") path = "/";
  for (const PageFile &file : files_)
    if (file.path == path) return &file;
  return nullptr;
}

}  // namespace kv::gateway
