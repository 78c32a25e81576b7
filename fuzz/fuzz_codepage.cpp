// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the code pages: as a name in the page the first
// byte picks, as the text of --codepage, as a locale's name and as a part
// of a prefix's system.reg. A name decodes to one character per byte before
// its end mark, and its UTF-8 to the same characters, which a message
// shows without a control character; a page that comes out
// of any of the texts is always one a name can be in.

#include "format/codepage.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

void CheckName(int page, std::span<const std::uint8_t> bytes)
{
    const std::u16string text = codepage::DecodeName(page, bytes);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (text.size() != std::size_t(end - bytes.begin()))
        std::abort(); // a byte lost or one made two
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != codepage::ToUnicode(page, bytes[i]) || (bytes[i] < 0x80 && text[i] != bytes[i]) ||
            (text[i] >= 0xD800 && text[i] < 0xE000))
            std::abort(); // not the page's character, or half of one
    const std::string utf8 = codepage::DecodeNameToUtf8(page, bytes);
    const QString decoded = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (decoded.toStdU16String() != text || decoded.toUtf8().toStdString() != utf8)
        std::abort(); // the UTF-8 is not the name
    const std::string shown = codepage::ShownNameToUtf8(page, bytes);
    const QString shownText = QString::fromUtf8(shown.data(), qsizetype(shown.size()));
    if (shownText.toStdString() != shown || std::any_of(shownText.begin(), shownText.end(), [](QChar c) {
            return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
        }))
        std::abort(); // a message would carry a control character of the name
}

void CheckPageFrom(std::optional<int> page)
{
    if (page && !codepage::IsSinglebytePage(*page))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int page = codepage::Pages[data[0] % codepage::Pages.size()];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    CheckName(page, rest);

    const std::string_view text(reinterpret_cast<const char *>(rest.data()), rest.size());
    const std::optional<int> given = codepage::ParsePage(text);
    CheckPageFrom(given);
    if (given && std::to_string(*given) != text)
        std::abort(); // --codepage took something else than the page's number
    CheckPageFrom(codepage::PageOfLocale(text));
    CheckPageFrom(codepage::AnsiPageInRegistry(text));
    const std::size_t key = codepage::CodepageKeyAt(text);
    if (key != std::string_view::npos && key >= text.size())
        std::abort();
    return 0;
}
