// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary words to the two command lines: mm9edit's start options,
// and mm9party's, its first word the verb. Words are separated by zero
// bytes, which no argument holds; the input's first byte picks the program.
// Whatever the words, what either says of them (a usage error, a refusal)
// is text a terminal shows as it is, of a readable length; what mm9edit
// takes is one of the words and a page a name can be in.

#include "commandline.h"
#include "format/codepage.h"
#include "startoptions.h"
#include "verbs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Longer than any message of a usage error: a word is echoed cut short.
constexpr std::size_t MaxMessage = 1024;

bool Printable(std::string_view message)
{
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = std::uint8_t(message[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return false;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < message.size() && std::uint8_t(message[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

void CheckMessage(std::string_view message)
{
    if (message.size() > MaxMessage || !Printable(message))
        std::abort(); // a word reaches the terminal as it was given
}

std::vector<std::string> Words(std::string_view bytes)
{
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

void StartOptions(const std::vector<std::string> &words)
{
    const TStartOptions options = ParseStartOptions(words, "1.0");
    if (options.exitStatus == 2)
        CheckMessage(options.text);
    else if (options.exitStatus && *options.exitStatus != 0)
        std::abort();
    if (!options.fileName.empty() && std::find(words.begin(), words.end(), options.fileName) == words.end())
        std::abort(); // a file nobody named
    if (options.codePage && !codepage::IsSinglebytePage(*options.codePage))
        std::abort();
}

void PartyCommand(const std::vector<std::string> &words)
{
    try {
        const TVerb &verb = FindVerb(Verbs(), words.front());
        ParseCommand(verb, std::vector<std::string>(words.begin() + 1, words.end()));
    } catch (const EUsageError &error) {
        CheckMessage(error.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::string> words = Words({reinterpret_cast<const char *>(data + 1), size - 1});
    if (data[0] & 1)
        PartyCommand(words);
    else
        StartOptions(words);
    return 0;
}
