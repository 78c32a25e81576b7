// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/readfile.h"

namespace os {

std::optional<std::string> ReadWholeFile(const std::string &path, std::int64_t maxSize)
{
    TSharedReadFile file(path);
    if (!file.IsOpen() || file.Size() > maxSize)
        return std::nullopt;
    // A file that shrank meanwhile gives what it still has.
    std::string bytes(std::size_t(file.Size()), '\0');
    bytes.resize(file.ReadUpTo(bytes.data(), bytes.size(), 0));
    return bytes;
}

} // namespace os
