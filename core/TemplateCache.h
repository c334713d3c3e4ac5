#pragma once
// The workbook cache of the print templates: each template's workbook is
// written beside the program as its UNICNAME in decimal followed by ".xls".
// Start-up removes the cached workbooks that no template uses any more;
// every other file of the folder (a workbook of the user's included) stays.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace template_cache {

// "123.xls", "-7.xls": a decimal number followed by ".xls" exactly.
bool IsCachedTemplateName(std::string_view fileName);
// The cache file name of a template.
std::string CachedTemplateName(long long unicname);

// The regular files of `folder` named as cached templates whose name is not
// in `inUse` (names as CachedTemplateName gives them), in name order.
std::vector<std::filesystem::path> OrphanFiles(const std::filesystem::path& folder,
                                               const std::set<std::string>& inUse);

// Deletes OrphanFiles; returns the files deleted. A file that cannot be
// deleted is left (and not returned).
std::vector<std::filesystem::path> RemoveOrphans(const std::filesystem::path& folder,
                                                 const std::set<std::string>& inUse);

}  // namespace template_cache
