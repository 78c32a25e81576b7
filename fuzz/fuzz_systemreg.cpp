// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the reading of a prefix's system.reg, as a file
// in memory (/dev/shm, else the temporary folder) read the way the editor
// reads a prefix's: backwards, a piece at a time. The input's first bytes
// place the edge of a piece inside the text (a run of one filler byte after
// the text makes the file long enough), so that keys, lines and values fall
// across it. Whatever the text and wherever the edge, a file with one
// Codepage key gives the page the whole file's text gives.

#include "format/codepage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t PieceSize = 64 * 1024;

// A file of this process's own in memory, taken away at exit.
struct TRegistryFile {
    std::string folder;
    std::string path;

    TRegistryFile()
    {
        const char *memory = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        std::string name = std::string(memory ? memory : "/tmp") + "/mm9fuzz-XXXXXX";
        if (!::mkdtemp(name.data()))
            std::abort();
        folder = name;
        path = folder + "/system.reg";
    }
    ~TRegistryFile()
    {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }

    void Write(const std::string &text) const
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::close(fd) != 0)
            std::abort();
    }
};

// The Codepage keys that start a line of the whole text.
std::size_t KeysIn(std::string_view text)
{
    std::size_t keys = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t at = codepage::CodepageKeyAt(text.substr(from));
        if (at == std::string_view::npos)
            break;
        at += from;
        keys += at == 0 || text[at - 1] == '\n';
        from = at + 1;
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data + 4), size - 4);
    // The edge falls before text[edge]; one or two pieces lie after it.
    const std::size_t edge = (data[0] | data[1] << 8) % (text.size() + 1);
    const std::size_t pieces = 1 + (data[3] & 1);
    std::string file(text);
    if (text.size() <= pieces * PieceSize + edge)
        file.append(pieces * PieceSize + edge - text.size(), char(data[2]));

    static const TRegistryFile registry;
    registry.Write(file);
    const std::optional<int> read = codepage::AnsiPageInRegistryFile(registry.path);
    if (read && !codepage::IsSinglebytePage(*read))
        std::abort();
    if (KeysIn(file) <= 1 && read != codepage::AnsiPageInRegistry(file))
        std::abort(); // where the pieces' edges fall changed the page
    return 0;
}
