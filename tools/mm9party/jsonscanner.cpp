// SPDX-License-Identifier: GPL-3.0-or-later
#include "jsonscanner.h"

#include "partyjson.h"

#include <QSet>

#include <cstring>

namespace partyjson {

namespace {

[[noreturn]] void Fail(const QString &message) { throw EEditError(message.toStdString()); }

QString ElementPath(const QString &path, std::size_t i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

// Qt's JSON parser keeps the last of two equal keys without a word and holds
// every number as a double. One pass over the text, once Qt has found it
// well formed, refuses a key that appears twice in one object (which of the
// two was meant cannot be known) and keeps each number as it was typed, so
// that a message can echo it exactly.
class TJsonScan {
public:
    explicit TJsonScan(const QByteArray &text) : text_(text) {}

    TTypedNumbers Run()
    {
        Value(QString());
        return numbers_;
    }

private:
    char Peek()
    {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr)
            ++at_;
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    void Value(const QString &path)
    {
        const char c = Peek();
        if (c == '{')
            Object(path);
        else if (c == '[')
            Array(path);
        else if (c == '"')
            String();
        else
            Scalar(path);
    }

    void Object(const QString &path)
    {
        ++at_; // {
        QSet<QString> seen;
        while (Peek() != '}') {
            const QString key = String();
            if (seen.contains(key))
                Fail(QStringLiteral("%1: the key \"%2\" appears twice; each key may appear once in an object")
                         .arg(path.isEmpty() ? QStringLiteral("the top level") : path, Excerpt(key)));
            seen.insert(key);
            Peek();
            ++at_; // :
            Value(path.isEmpty() ? key : path + QLatin1Char('.') + key);
            if (Peek() == ',')
                ++at_;
        }
        ++at_;
    }

    void Array(const QString &path)
    {
        ++at_; // [
        for (std::size_t i = 0; Peek() != ']'; ++i) {
            Value(ElementPath(path, i));
            if (Peek() == ',')
                ++at_;
        }
        ++at_;
    }

    // A number, true, false or null: everything up to the next delimiter.
    void Scalar(const QString &path)
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && std::strchr(",]} \t\r\n", text_[at_]) == nullptr)
            ++at_;
        numbers_.insert(path, QString::fromLatin1(text_.mid(start, at_ - start)));
    }

    QString String()
    {
        Peek();
        ++at_; // "
        QString decoded;
        qsizetype plain = at_;
        const auto flush = [&] { decoded += QString::fromUtf8(text_.mid(plain, at_ - plain)); };
        while (text_[at_] != '"') {
            if (text_[at_] != '\\') {
                ++at_;
                continue;
            }
            flush();
            const char escaped = text_[at_ + 1];
            at_ += 2;
            if (escaped == 'u') {
                decoded += QChar(text_.mid(at_, 4).toUShort(nullptr, 16));
                at_ += 4;
            } else {
                const char *from = "bfnrt";
                const char *to = "\b\f\n\r\t";
                const char *found = std::strchr(from, escaped);
                decoded += QLatin1Char(found ? to[found - from] : escaped); // \" \\ \/
            }
            plain = at_;
        }
        flush();
        ++at_;
        return decoded;
    }

    const QByteArray &text_;
    qsizetype at_ = 0;
    TTypedNumbers numbers_;
};

} // namespace

TTypedNumbers ScanJson(const QByteArray &text) { return TJsonScan(text).Run(); }

} // namespace partyjson
