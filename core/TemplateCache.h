#pragma once
// The workbook cache of the print templates: each template's workbook is
// written as its UNICNAME in decimal followed by ".xls" into a folder of its
// own ("templates" in the program folder). Start-up removes the cached
// workbooks that no template uses any more from that folder only: label
// workbooks are named "<number>.xls" too and live in the program folder.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace core::template_cache {

// "123.xls", "-7.xls": a decimal number followed by ".xls" exactly.
bool IsCachedTemplateName(std::string_view fileName);
// The cache file name of a template.
std::string CachedTemplateName(long long unicname);

// The cache folder: "templates" in the program folder.
std::filesystem::path CacheFolder();

// The cached workbook of a template in `folder` (made when missing): written
// only when no file of that name exists, through a temporary file renamed
// into place and then made read-only, so a failed write leaves nothing under
// the valid name. Throws std::runtime_error with a message for the user.
std::filesystem::path EnsureCachedWorkbook(const std::filesystem::path& folder, long long unicname,
                                           std::string_view workbook);

// The regular files of `folder` named as cached templates whose name is not
// in `inUse` (names as CachedTemplateName gives them), in name order.
std::vector<std::filesystem::path> OrphanFiles(const std::filesystem::path& folder,
                                               const std::set<std::string>& inUse);

// Deletes OrphanFiles; returns the files deleted. A file that cannot be
// deleted is left (and not returned).
std::vector<std::filesystem::path> RemoveOrphans(const std::filesystem::path& folder,
                                                 const std::set<std::string>& inUse);

}  // namespace core::template_cache
