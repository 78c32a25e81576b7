// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsonscanner.h"

#include "format/characterfields.h"
#include "partyjson.h"

#include <QSet>

#include <algorithm>
#include <cstring>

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

// One pass over the text, with no more recursion than the edits' levels.
class TJsonScan {
public:
    explicit TJsonScan(const QByteArray &text) : text_(text) {}

    TTypedNumbers Run()
    {
        try {
            Value(QString(), TLevel::Top, QString());
        } catch (const TNotJson &) {
        }
        return numbers_;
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
        if (at_ == start)
            throw TNotJson{};
        const qsizetype length = std::min<qsizetype>(at_ - start, MaxExcerpt + 1);
        numbers_.insert(path, Excerpt(QString::fromLatin1(text_.mid(start, length))));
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
    TTypedNumbers numbers_;
};

} // namespace

TTypedNumbers ScanEdits(const QByteArray &text) { return TJsonScan(text).Run(); }

} // namespace partyjson
