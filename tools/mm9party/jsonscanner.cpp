// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsonscanner.h"

#include "format/characterfields.h"
#include "partyjson.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace partyjson {

namespace {

[[noreturn]] void Fail(const QString &message) { throw EEditError(message.toStdString()); }

// Text that is not JSON: Qt's parser says where.
struct TNotJson {};

QString ElementPath(const QString &path, std::size_t i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

// Where a value stands in the edits: {"characters": [{"Stats": [1, ...]}]}.
enum class TLevel {
    Top,       // the document
    Party,     // the value of "characters"
    Character, // an entry of it
    Field,     // the value of a character's key
    Element,   // an entry of a field's array
    CodePage,  // the value of "codePage", which the dump prints and the edits ignore
};

// The longest array any edit takes, for keys that take none.
std::size_t LongestField()
{
    std::size_t longest = 0;
    for (const TCharacterField &field : CharacterFields)
        if (field.use == TFieldUse::Editable)
            longest = std::max(longest, field.count);
    return longest;
}

const TCharacterField *EditableArrayField(const QString &key)
{
    for (const TCharacterField &field : CharacterFields)
        if (field.use == TFieldUse::Editable && field.isArray &&
            key == QLatin1String(field.key.data(), qsizetype(field.key.size())))
            return &field;
    return nullptr;
}

bool CharacterTakes(const QString &key)
{
    if (key == QLatin1String(IndexKey) || key == QLatin1String(NameBytesKey))
        return true;
    return std::any_of(CharacterFields.begin(), CharacterFields.end(), [&](const TCharacterField &field) {
        return key == QLatin1String(field.key.data(), qsizetype(field.key.size()));
    });
}

// The keys a character takes: its fields', "index" and "NameBytes".
const qsizetype MaxKeys = qsizetype(CharacterFields.size()) + 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number in the parts JSON writes it in, -?int(.frac)?([eE][+-]?exp)?,
// each part any run of digits, so that 007 and 60. can be told apart from
// text that is no number at all.
struct TNumberParts {
    bool negative = false;
    std::string_view integer;
    bool hasPoint = false;
    std::string_view fraction;
    bool hasExponent = false;
    std::string_view exponent; // with its sign
};

std::optional<TNumberParts> SplitNumber(std::string_view token)
{
    TNumberParts parts;
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < token.size() && IsDigit(token[i]))
            ++i;
        return token.substr(from, i - from);
    };
    if (i < token.size() && token[i] == '-') {
        parts.negative = true;
        ++i;
    }
    parts.integer = digits();
    if (i < token.size() && token[i] == '.') {
        parts.hasPoint = true;
        ++i;
        parts.fraction = digits();
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        parts.hasExponent = true;
        const std::size_t from = ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        digits();
        parts.exponent = token.substr(from, i - from);
    }
    if (i != token.size())
        return std::nullopt;
    return parts;
}

bool HasDigits(std::string_view exponent)
{
    return !exponent.empty() && IsDigit(exponent.back());
}

bool IsJsonNumber(std::string_view token)
{
    const std::optional<TNumberParts> parts = SplitNumber(token);
    return parts && !parts->integer.empty() && (parts->integer.size() == 1 || parts->integer[0] != '0') &&
           (!parts->hasPoint || !parts->fraction.empty()) && (!parts->hasExponent || HasDigits(parts->exponent));
}

// The exponent's value, held at a billion: far beyond the digits 16 MiB of
// edits can hold, so a number that big or small is judged all the same.
long long ExponentValue(std::string_view exponent)
{
    constexpr long long bound = 1'000'000'000;
    long long value = 0;
    for (const char c : exponent)
        if (IsDigit(c))
            value = std::min(bound, value * 10 + (c - '0'));
    return !exponent.empty() && exponent[0] == '-' ? -value : value;
}

// Exactly what the decimal text says: its digits times a power of ten.
TTypedNumber Judge(const TNumberParts &parts, const QString &typed)
{
    TTypedNumber number{typed, false, std::nullopt};
    std::string digits(parts.integer);
    digits.append(parts.fraction);
    long long scale = ExponentValue(parts.exponent) - static_cast<long long>(parts.fraction.size());
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) { // 0, -0, 0.000, 0e7
        number.whole = true;
        number.value = 0;
        return number;
    }
    digits.erase(0, first);
    while (digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (scale < 0)
        return number;
    number.whole = true;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    if (parts.negative || static_cast<long long>(digits.size()) + scale > 10)
        return number;
    std::uint64_t value = std::stoull(digits);
    for (long long i = 0; i < scale; ++i)
        value *= 10;
    if (value <= largest)
        number.value = static_cast<std::uint32_t>(value);
    return number;
}

// The text of a number, its leading zeros taken away: 7 for 007, -0.5 for
// -00.5. Empty when the rest is no number either.
std::string WithoutLeadingZeros(std::string_view token, const TNumberParts &parts)
{
    std::string_view integer = parts.integer;
    while (integer.size() > 1 && integer[0] == '0')
        integer.remove_prefix(1);
    std::string fixed = parts.negative ? "-" : "";
    fixed.append(integer);
    fixed.append(token.substr(std::size_t(parts.negative) + parts.integer.size()));
    return IsJsonNumber(fixed) ? fixed : std::string();
}

// A decimal point with a digit on each side: 60.0 for 60., -0.5 for -.5.
std::string WithDigitsAroundThePoint(const TNumberParts &parts)
{
    std::string fixed = parts.negative ? "-" : "";
    fixed.append(parts.integer.empty() ? "0" : parts.integer);
    fixed += '.';
    fixed.append(parts.fraction.empty() ? "0" : parts.fraction);
    if (parts.hasExponent) {
        fixed += 'e';
        fixed.append(parts.exponent);
    }
    return IsJsonNumber(fixed) ? fixed : std::string();
}

// 0x10 as decimal, or empty when it is no hexadecimal number a message
// can turn into one.
std::string HexInDecimal(std::string_view token)
{
    const bool negative = token[0] == '-';
    const std::string_view digits = token.substr(negative ? 3 : 2);
    if (digits.empty() || digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }))
        return std::string();
    std::string decimal = negative ? "-" : "";
    decimal.append(std::to_string(std::stoull(std::string(digits), nullptr, 16)));
    return decimal;
}

bool IsHex(std::string_view token)
{
    const std::size_t zero = token[0] == '-' ? 1 : 0;
    return token.size() > zero + 1 && token[zero] == '0' && (token[zero + 1] == 'x' || token[zero + 1] == 'X');
}

// One pass over the text, with no more recursion than the edits' levels.
class TJsonScan {
public:
    explicit TJsonScan(const QByteArray &text) : text_(text) {}

    TScannedEdits Run()
    {
        try {
            Value(QString(), TLevel::Top, QString());
        } catch (const TNotJson &) {
            scanned_.notJsonAt = at_;
        }
        // Made only now: edits refused while scanned are never copied.
        scanned_.forParser = text_;
        for (const auto &[start, end] : numberSpans_) {
            scanned_.forParser[start] = '0';
            for (qsizetype i = start + 1; i < end; ++i)
                scanned_.forParser[i] = ' ';
        }
        return std::move(scanned_);
    }

private:
    char Peek()
    {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr)
            ++at_;
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    void Expect(char c)
    {
        if (Peek() != c)
            throw TNotJson{};
        ++at_;
    }

    // key: the character's key whose value this is, at TLevel::Field.
    void Value(const QString &path, TLevel level, const QString &key)
    {
        const char c = Peek();
        if (c == '{' || c == '[')
            CheckContainer(path, level, c == '[');
        if (c == '{')
            Object(path, level);
        else if (c == '[')
            Array(path, level, key);
        else if (c == '"')
            SkipString();
        else
            Scalar(path);
    }

    // Containers only where the edits have them.
    void CheckContainer(const QString &path, TLevel level, bool isArray)
    {
        const QString found = isArray ? QStringLiteral("an array") : QStringLiteral("an object");
        if (level == TLevel::Top && isArray)
            Fail(QStringLiteral("the edits must be a JSON object of the form %1").arg(EditsShape));
        if (level == TLevel::Party && !isArray)
            Fail(QStringLiteral("characters: expected an array of character objects, found an object"));
        if (level == TLevel::Character && isArray)
            Fail(QStringLiteral("%1: expected a character object, found an array").arg(path));
        if (level == TLevel::Field && !isArray)
            Fail(QStringLiteral("%1: expected a whole number or an array of them, found an object").arg(path));
        if (level == TLevel::Element)
            Fail(QStringLiteral("%1: expected a whole number, found %2; the edits go no deeper").arg(path, found));
        if (level == TLevel::CodePage && isArray)
            Fail(QStringLiteral("%1: expected the object dump prints, found an array").arg(path));
    }

    // An object holds no more keys than a character takes, each once: one
    // with more holds a key the edits do not know, which is refused then,
    // so that an object of a million keys is never kept. Fewer unknown keys
    // are left to the parse, after Qt's parser has had its say.
    void Object(const QString &path, TLevel level)
    {
        ++at_; // {
        QSet<QString> seen;
        QString unknown;
        while (Peek() != '}') {
            if (!seen.isEmpty())
                Expect(',');
            if (Peek() != '"')
                throw TNotJson{};
            const QString key = String();
            if (unknown.isEmpty() && !Takes(level, key))
                unknown = key;
            if (seen.size() == MaxKeys)
                UnknownKey(path, level, unknown);
            if (seen.contains(key))
                Fail(QStringLiteral("%1: the key \"%2\" appears twice; each key may appear once in an object")
                         .arg(path.isEmpty() ? QStringLiteral("the top level") : path, Excerpt(key)));
            seen.insert(key);
            Expect(':');
            // A key the edits do not know is in the path of every message
            // about its value: cut and escaped as the message would show it.
            const QString inner = path.isEmpty() ? Excerpt(key) : path + QLatin1Char('.') + Excerpt(key);
            Value(inner, Inner(level, key), key);
        }
        ++at_;
    }

    static bool Takes(TLevel level, const QString &key)
    {
        if (level == TLevel::CodePage)
            return true;
        return level == TLevel::Top ? key == QLatin1String("characters") || key == QLatin1String(CodePageKey)
                                    : CharacterTakes(key);
    }

    // The level of the value of an object's key.
    static TLevel Inner(TLevel level, const QString &key)
    {
        if (level == TLevel::Top)
            return key == QLatin1String(CodePageKey) ? TLevel::CodePage : TLevel::Party;
        return level == TLevel::CodePage ? TLevel::Element : TLevel::Field;
    }

    [[noreturn]] static void UnknownKey(const QString &path, TLevel level, const QString &key)
    {
        if (level == TLevel::Top)
            Fail(QStringLiteral("unknown key \"%1\" at the top level; the edits have the form %2")
                     .arg(Excerpt(key), EditsShape));
        Fail(QStringLiteral("%1: unknown key \"%2\"; a character takes %3").arg(path, Excerpt(key), CharacterKeys()));
    }

    void Array(const QString &path, TLevel level, const QString &key)
    {
        const TCharacterField *field = level == TLevel::Field ? EditableArrayField(key) : nullptr;
        const std::size_t limit = level == TLevel::Party ? CharacterCount : field ? field->count
                                                                                  : LongestField();
        const TLevel inner = level == TLevel::Party ? TLevel::Character : TLevel::Element;
        ++at_; // [
        std::size_t i = 0;
        for (; Peek() != ']'; ++i) {
            if (i > 0)
                Expect(',');
            if (i == limit)
                TooLong(path, level, field, limit, CountRest(i));
            Value(ElementPath(path, i), inner, QString());
        }
        ++at_;
    }

    // An array longer than its field, refused at once whatever follows.
    [[noreturn]] void TooLong(const QString &path, TLevel level, const TCharacterField *field, std::size_t limit,
                              const QString &count)
    {
        if (level == TLevel::Party)
            Fail(QStringLiteral("characters: %1 entries, but the party has %2 characters").arg(count).arg(limit));
        if (field)
            Fail(QStringLiteral("%1: expected %2 values, found %3").arg(path).arg(limit).arg(count));
        Fail(QStringLiteral("%1: an array of %2 values, where no field takes more than %3").arg(path, count).arg(limit));
    }

    // How many entries the array has, `before` of them already seen: the
    // rest skipped without a look inside, for the count in a message. In
    // text that ends inside the array, as many as there are.
    QString CountRest(std::size_t before)
    {
        std::size_t count = before + 1;
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                at_ = StringEndOrTextEnd();
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth-- == 0)
                    return QString::number(count);
            } else if (c == ',' && depth == 0) {
                ++count;
            }
        }
        return QStringLiteral("at least %1 (the text ends inside the array)").arg(count);
    }

    // A number, true, false or null: everything up to the next delimiter.
    void Scalar(const QString &path)
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && std::strchr(",]} \t\r\n", text_[at_]) == nullptr)
            ++at_;
        const std::string_view token(text_.constData() + start, std::size_t(at_ - start));
        if (token == "true" || token == "false" || token == "null")
            return;
        if (token.empty() || (token[0] != '-' && !IsDigit(token[0])))
            throw TNotJson{};
        const std::optional<TNumberParts> parts = SplitNumber(token);
        if (IsHex(token) || !parts || !IsJsonNumber(token))
            NotANumber(start, token, parts);
        const qsizetype length = std::min<qsizetype>(at_ - start, MaxExcerpt + 1);
        scanned_.numbers.insert(path, Judge(*parts, Excerpt(QString::fromLatin1(text_.mid(start, length)))));
        // Qt's parser sees a 0 there, which it can hold whatever was typed.
        numberSpans_.emplace_back(start, at_);
    }

    // A number as other languages write it, or text that is none.
    [[noreturn]] void NotANumber(qsizetype start, std::string_view token, const std::optional<TNumberParts> &parts)
    {
        const auto [line, column] = LineAndColumn(text_, start);
        const QString where = QStringLiteral("line %1, column %2: ").arg(line).arg(column);
        const QString typed = Excerpt(QString::fromUtf8(token.data(), qsizetype(token.size())));
        const auto either = [&](const std::string &fixed, const char *example) {
            return fixed.empty() || fixed.size() > std::size_t(MaxExcerpt) ? QString::fromLatin1(example)
                                                                           : QStringLiteral("write %1, not %2")
                                                                                 .arg(QString::fromStdString(fixed), typed);
        };
        if (IsHex(token)) {
            const std::string decimal = HexInDecimal(token);
            Fail(where + QStringLiteral("numbers are written in decimal (%1)")
                             .arg(decimal.empty() ? QStringLiteral("16, not 0x10")
                                                  : QStringLiteral("%1, not %2").arg(QString::fromStdString(decimal), typed)));
        }
        if (parts && parts->integer.size() > 1 && parts->integer[0] == '0')
            Fail(where + QStringLiteral("a number may not start with 0 (%1)")
                             .arg(either(WithoutLeadingZeros(token, *parts), "write 7, not 007")));
        if (parts && parts->hasPoint && (parts->integer.empty() || parts->fraction.empty()))
            Fail(where + QStringLiteral("a decimal point needs a digit on each side (%1)")
                             .arg(either(WithDigitsAroundThePoint(*parts), "write 60.0, not 60.")));
        if (!parts)
            throw TNotJson{}; // more than a number: Qt's parser says where it ends
        Fail(where + QStringLiteral("%1 is not a number").arg(typed));
    }

    // The closing quote of the string at the position, or the text's end.
    qsizetype StringEndOrTextEnd() const
    {
        qsizetype end = at_ + 1;
        while (end < text_.size() && text_[end] != '"')
            end += text_[end] == '\\' ? 2 : 1;
        return std::min(end, text_.size());
    }

    // The end of a string, at its closing quote, without decoding it.
    qsizetype StringEnd() const
    {
        const qsizetype end = StringEndOrTextEnd();
        if (end >= text_.size())
            throw TNotJson{};
        return end;
    }

    void SkipString() { at_ = StringEnd() + 1; }

    // A key, decoded; a key longer than any the edits take is decoded only
    // as far as a message shows it.
    QString String()
    {
        const qsizetype end = StringEnd();
        const qsizetype stop = std::min(end, at_ + 1 + 4 * (MaxExcerpt + 1) + 6);
        ++at_; // "
        QString decoded;
        qsizetype plain = at_;
        const auto flush = [&] { decoded += QString::fromUtf8(text_.mid(plain, at_ - plain)); };
        while (at_ < stop) {
            if (text_[at_] != '\\') {
                ++at_;
                continue;
            }
            flush();
            const char escaped = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
            at_ += 2;
            if (escaped == 'u') {
                decoded += QChar(text_.mid(at_, 4).toUShort(nullptr, 16));
                at_ += 4;
            } else {
                const char *from = "bfnrt";
                const char *to = "\b\f\n\r\t";
                const char *found = escaped != '\0' ? std::strchr(from, escaped) : nullptr;
                decoded += QLatin1Char(found ? to[found - from] : escaped); // \" \\ \/
            }
            plain = at_;
        }
        at_ = std::min(at_, stop);
        flush();
        if (stop < end)
            decoded += QStringLiteral("..."); // cut: no such key, and Excerpt cuts before this
        at_ = end + 1;
        return decoded;
    }

    const QByteArray &text_;
    qsizetype at_ = 0;
    TScannedEdits scanned_;
    std::vector<std::pair<qsizetype, qsizetype>> numberSpans_; // [start, end) of each number judged
};

} // namespace

TScannedEdits ScanEdits(const QByteArray &text) { return TJsonScan(text).Run(); }

std::pair<qsizetype, qsizetype> LineAndColumn(const QByteArray &text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArray before = text.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return {before.count('\n') + 1, QString::fromUtf8(before.mid(lineStart)).size() + 1};
}

} // namespace partyjson
